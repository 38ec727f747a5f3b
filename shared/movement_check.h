// The movement check after a posting of kind "08": the suite's movements of
// the loan on the process date under the operation number, against the posting
// amount plus the extra amount. A difference raises 000009359 or 000009360.
#pragma once

#include <cstdint>
#include <string_view>

#include "shared/key_areas.h"
#include "shared/layout/field.h"
#include "shared/layout/suite_records.h"
#include "shared/suite_call.h"

namespace zivuder {

struct MovementCheck {
    int64_t movement_sum = 0;
    int64_t movement_extra_sum = 0;
    Record<movement::size> movement;
    MovementKeyAreas keys;

    void run(SuiteCalls& calls, const Bytes& loan, std::string_view operation_number, int64_t posting_amount,
             int64_t extra_amount, char tax_flag);
};

}  // namespace zivuder
