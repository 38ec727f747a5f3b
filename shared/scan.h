// The guard of a scan: a get greater or equal, then get next until the loop's
// own end. The suite hands the records back in ascending order of the scan's
// key path, each after the one before; a record whose key goes back, the same
// record again, or more than kMaxReads records stop the scan as a read error of
// its loop, so no answer of the suite keeps a program scanning for ever.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>

#include "shared/layout/field.h"

namespace zivuder {

// A record's own unique key: it tells the same record again from another one
// under the same key of the scan's path.
struct RecordKey {
    Field field;
};

class ScanGuard {
public:
    // `path`: the byte ranges of the record that lead the scan's key path, in
    // order. A record of a file without a unique key is told from the one
    // before by its whole bytes.
    ScanGuard(std::initializer_list<Field> path);
    ScanGuard(std::initializer_list<Field> path, RecordKey identity);

    // True when `record`, just read, may be taken as the scan's next record.
    bool advances(const Bytes& record);

    static constexpr std::size_t kMaxReads = 100'000;

private:
    static constexpr std::size_t kMaxParts = 4;
    Field path_[kMaxParts] = {};
    std::size_t parts_ = 0;
    std::optional<Field> identity_;
    std::size_t reads_ = 0;
    // The last record's path key and identity, and the one just read: kept
    // from read to read so that a scan allocates once.
    std::string last_key_, key_;
    std::string last_identity_;
};

}  // namespace zivuder
