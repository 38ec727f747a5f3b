/*
 * Adds up the loan's movements under one operation number on the process date, then holds that sum
 * against the posted amount and raises a suite message when the two differ. A single scan fills
 * both sums. The comparison runs however the scan ended, be it by a failed read or a change of
 * loan, so it works on whatever was added until then.
 */
#include "shared/movement_check.h"

#include "shared/layout/numbers.h"
#include "shared/scan.h"
#include "shared/suite_messages.h"

namespace zivuder {

void MovementCheck::run(SuiteCalls& calls, const Bytes& loan, std::string_view operation_number, int64_t posting_amount,
                        int64_t extra_amount, char tax_flag) {
    StatusBlock& sb = calls.status_block();
    const CommonArea& common = calls.common();
    movement_sum = 0;
    movement_extra_sum = 0;
    const Bytes m = movement.view();
    // Character zeros behind the date make this the lowest key of the day, so the greater-or-equal
    // read starts ahead of the day's operation numbers.
    m.fill(movement::key, '0');
    m.copy(movement::client_key, loan, loan::client_key);
    m.copy(movement::loan_number, loan, loan::loan_number);
    m.put(movement::date, common.text(common::process_date));

    ScanGuard scan{movement::key};
    const auto read_movement = [&](std::string_view access_code) {
        sb.set(access_code, "0000", 0);
        keys.call(calls, "OCREA58", movement.data());
        return sb.ok() && scan.advances(m);
    };

    bool more = read_movement(access::get_greater_or_equal);
    while (more) {
        if (m.text(movement::client_key) != loan.text(loan::client_key) ||
            m.text(movement::loan_number) != loan.text(loan::loan_number))
            break;
        if (m.text(movement::date) == common.text(common::process_date) &&
            m.text(movement::operation_number) == operation_number) {
            // Amounts 0 to 14 without 6 make fourteen; amount 15 goes to its own sum below.
            for (std::size_t k = 0; k < movement::extra_amount; ++k) {
                if (k == movement::unused_amount) continue;
                movement_sum = add15(movement_sum, read_packed15(m, movement::amount(k)));
            }
            movement_extra_sum = add15(movement_extra_sum, read_packed15(m, movement::amount(movement::extra_amount)));
        }
        more = read_movement(access::get_next);
    }

    // Without the tax flag the suite's extra movement is set against P first.
    const int64_t expected = add15(posting_amount, extra_amount);
    // Posting 10000, extra 500, extra movements 500 and a flag other than 'S' give 10000: a sum of
    // 10200 raises 000009359, 9800 raises 000009360.
    const int64_t compared = tax_flag == 'S' ? expected : sub15(expected, movement_extra_sum);
    if (sub15(compared, movement_sum) < 0)
        raise_suite_message(calls, "000009359");
    else if (compared > movement_sum)
        raise_suite_message(calls, "000009360");
}

}  // namespace zivuder
