/*
 * Walks the items stored under the loan's key, looks up the type of each and sums into amount. The
 * item record doubles as search key and read buffer, so each read replaces the key that gather()
 * built.
 */
#include "shared/extra_amount.h"

#include "shared/layout/numbers.h"
#include "shared/scan.h"

namespace zivuder {

// The comparison is by characters: "0001" qualifies, "0002" does not, and four spaces do, since a
// space sorts below "0".
bool ExtraAmount::applies(const Bytes& loan, const Bytes& operation_code) {
    return loan.text(loan::field_144) < std::string_view("0002") || operation_code.is(operation_code::kind, "08");
}

void ExtraAmount::gather(SuiteCalls& calls, const Bytes& loan) {
    StatusBlock& sb = calls.status_block();
    const Bytes i = item.view();
    // Key bytes that the copies below leave alone stay "0", so the greater-or-equal read starts at
    // the low end of the loan's items.
    i.fill(loan_item::key, '0');
    i.copy(loan_item::client_key, loan, loan::client_key);
    i.copy(loan_item::loan_groups, loan, loan::product_key);
    i.copy(loan_item::item_key_part, loan, loan::item_key_part);

    ScanGuard scan{loan_item::key};
    const auto read_item = [&](std::string_view access_code) {
        sb.set(access_code, "0000", -2);
        item_keys.call(calls, "OCREA42", item.data());
        return sb.ok() && scan.advances(i);
    };
    const auto belongs_to_loan = [&] {
        return i.text(loan_item::client_key) == loan.text(loan::client_key) &&
               i.text(loan_item::loan_group_1) == loan.text(loan::loan_group_1) &&
               i.text(loan_item::loan_group_2) == loan.text(loan::loan_group_2) &&
               i.text(loan_item::item_key_part) == loan.text(loan::item_key_part);
    };

    if (!read_item(access::get_greater_or_equal)) return;
    // Needed from the first read on: greater-or-equal can land on another loan's item.
    while (belongs_to_loan()) {
        const Bytes t = type.view();
        t.copy(item_type::company_code, i, loan_item::company_code);
        t.copy(item_type::type_1, i, loan_item::item_type_1);
        t.copy(item_type::type_2, i, loan_item::item_type_2);
        sb.set(access::get_equal, "0000", -2);
        type_keys.call(calls, "OCREA01", type.data());
        const ReadOutcome outcome = read_outcome(sb);
        // An error ends the walk and keeps the sum so far; a type merely not found skips this item
        // alone.
        if (outcome == ReadOutcome::error) return;
        if (outcome == ReadOutcome::found && t.is(item_type::flag, "1"))
            amount = add15(amount, read_packed15(i, loan_item::amount));
        if (!read_item(access::get_next)) return;
    }
}

}  // namespace zivuder
