// Suite data by field name, for tests and the demo seeders: a blank record of a
// file's record length, fields put in their stored forms (the Field constants
// of shared/layout/suite_records.h), inserted into the named file of the suite's store.
//
//   SuiteRecord(files::clients)
//       .text(client::key, "000100000001")
//       .text(client::name, "PEREZ GOMEZ JUAN")
//       .add();
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/layout/field.h"
#include "suite/suite.h"

namespace zivuder::suite {

class SUITE_API SuiteRecord {
public:
    // A record of spaces as long as the file's records (the file must be defined).
    explicit SuiteRecord(std::string_view file);
    // A record of spaces of the given size, for a record that no file keeps.
    SuiteRecord(std::string_view file, std::size_t size);

    SuiteRecord& text(Field f, std::string_view value);  // left-justified, space-padded
    SuiteRecord& digits(Field f, uint64_t value);        // zero-padded display digits
    SuiteRecord& packed(Field f, int64_t value);         // signed packed decimal, 15 digits in 8 bytes
    SuiteRecord& fill(Field f, char c);
    SuiteRecord& fill(char c);

    const std::string& bytes() const { return bytes_; }
    std::string_view text(Field f) const { return std::string_view(bytes_).substr(f.offset, f.length); }
    Bytes view() { return Bytes(bytes_.data(), bytes_.size()); }

    // Into the suite's store: the record manager's status (0, 5 duplicate key...).
    int insert() const;
    // The same; any status but 0 throws std::runtime_error naming file and status.
    void add() const;

private:
    std::string file_;
    std::string bytes_;
};

}  // namespace zivuder::suite
