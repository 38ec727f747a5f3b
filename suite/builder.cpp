/*
 * Builds one fixed-length record in memory through chained setters that write into the same bytes,
 * then inserts it into the suite's store under the file name given at construction.
 */
#include "suite/builder.h"

#include <stdexcept>

#include "shared/layout/numbers.h"

namespace zivuder::suite {

SuiteRecord::SuiteRecord(std::string_view file) : SuiteRecord(file, Suite::get().store().def(file).record_length) {}

SuiteRecord::SuiteRecord(std::string_view file, std::size_t size) : file_(file), bytes_(size, ' ') {}

SuiteRecord& SuiteRecord::text(Field f, std::string_view value) {
    view().put(f, value);
    return *this;
}

SuiteRecord& SuiteRecord::digits(Field f, uint64_t value) {
    write_display(view(), f, value);
    return *this;
}

SuiteRecord& SuiteRecord::packed(Field f, int64_t value) {
    // Fifteen digits and a sign fill 16 half-bytes, hence 8 bytes; another field length is refused
    // before the record is touched.
    if (f.length != kPackedLength) throw std::invalid_argument("a packed amount takes 8 bytes");
    write_packed15(view(), f, value);
    return *this;
}

SuiteRecord& SuiteRecord::fill(Field f, char c) {
    view().fill(f, c);
    return *this;
}

SuiteRecord& SuiteRecord::fill(char c) {
    view().fill(c);
    return *this;
}

int SuiteRecord::insert() const { return Suite::get().store().insert(file_, bytes_); }

// Turns a status such as 5 into an exception, so a seeder stops at the first record refused.
void SuiteRecord::add() const {
    if (const int s = insert(); s != btr::success)
        throw std::runtime_error("suite file " + file_ + ": insert answered status " + std::to_string(s));
}

}  // namespace zivuder::suite
