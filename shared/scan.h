// The guard of a scan: a get greater or equal, then get next until the loop's
// own end. The suite hands the records back in ascending order of the scan's
// key path, each after the one before; a record whose key goes back, the same
// record again, or more than kMaxReads records stop the scan as a read error of
// its loop, so no answer of the suite keeps a program scanning for ever.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "shared/field.h"

namespace zivuder {

class ScanGuard {
public:
    // The byte ranges of the record that lead the scan's key path, in order.
    ScanGuard(std::initializer_list<Field> key);

    // True when `record`, just read, may be taken as the scan's next record.
    bool advances(const Bytes& record);

    static constexpr std::size_t kMaxReads = 100'000;

private:
    static constexpr std::size_t kMaxParts = 4;
    Field key_[kMaxParts] = {};
    std::size_t parts_ = 0;
    std::size_t reads_ = 0;
    std::string last_key_;
    std::string last_record_;
};

}  // namespace zivuder
