// The extra-amount gathering of the payment family's postings: the amounts of
// the loan's items whose item type is flagged "1". Read errors and a missing
// item type only stop the adding.
#pragma once

#include <cstdint>

#include "shared/key_areas.h"
#include "shared/layout/field.h"
#include "shared/layout/suite_records.h"
#include "shared/suite_call.h"

namespace zivuder {

struct ExtraAmount {
    int64_t amount = 0;
    Record<loan_item::size> item;
    KeyAreas<loan_item::key_area_size, loan_item::key_area_size> item_keys;
    Record<item_type::size> type;
    KeyAreas<item_type::key_area_size> type_keys;

    // Whether the posting gathers it: loan bytes 144-147 below "0002" (as
    // text), or an operation of kind "08".
    static bool applies(const Bytes& loan, const Bytes& operation_code);
    void gather(SuiteCalls& calls, const Bytes& loan);
};

}  // namespace zivuder
