// The installment table the inquiry hands the suite's computation (OCRER596,
// OCRER597) and reads back: 391 KB, of which a request reads the trailer and
// the entries the trailer counts.
//
// Storage without an initial value starts as spaces. Space-filling the whole
// table for every request would be half the inquiry's work, so the table is
// kept apart from the program's storage, by the process, and each request
// makes ready only what it can read: the trailer and every entry that a
// request before it had counted, the rest having been left as spaces. The
// suite writes the entries it counts; one it counts and does not write reads as
// spaces, as in a table filled whole.
#pragma once

#include <cstddef>

#include "shared/layout/field.h"
#include "shared/layout/inquiry_area.h"

namespace zivuder {

class InstallmentTable {
public:
    // Takes a table of the process's (a new one, filled whole, when every
    // table is taken) with everything a request can read as spaces.
    InstallmentTable();
    // Hands it back, remembering how many entries its last count covered.
    ~InstallmentTable();
    InstallmentTable(const InstallmentTable&) = delete;
    InstallmentTable& operator=(const InstallmentTable&) = delete;

    char* data();
    // The entries in use as the trailer counts them, at most the 1200 the
    // table holds.
    std::size_t entry_count();
    // Entry `position` (1..1200).
    Bytes entry(std::size_t position);

    struct Kept;

private:
    Kept* kept_;
    std::size_t counted_ = 0;  // the most entries a count of this request covered
};

}  // namespace zivuder
