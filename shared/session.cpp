/*
 * Prepares the common area for suite calls, turns a payment reference into its digit key, and
 * brackets a program's work in a TRANSAC transaction. The bracket begins one only when the common
 * area's state flag shows none open, and marks it as its own. At the end it puts the caller's flag
 * back, then ends or rolls back only its own transaction. The destructor rolls back one still
 * owned, so an early exit leaves none open.
 */
#include "shared/session.h"

#include "shared/numbers.h"

namespace zivuder {

void session_start(CommonArea& common, SuiteCalls& calls, char (&session_result)[2]) {
    common.put(common::session_user_code, "00000001");
    common.put(common::calling_program_name, "Zivuder");
    calls.plain("sconr136", {session_result});
    calls.cancel("sconr136");
}

std::array<char, 12> build_reference_key(std::string_view payment_reference) {
    std::array<char, 12> key;
    key.fill('0');
    // Reference positions 20 down to 9 go to key positions 12 down to 1.
    for (std::size_t k = key.size(); k-- > 0;) {
        // Index 11 takes reference character 19 and index 0 character 8. With only 15 characters,
        // indexes 7 to 11 fall past the end and stay '0'.
        const std::size_t r = k + 8;
        key[k] = r < payment_reference.size() ? as_digit(payment_reference[r]) : '0';
    }
    return key;
}

namespace {
// A TRANSAC that answers no status must not pass for a begin or an end that
// succeeded, as the previous call's "0000000" left in the block would.
void clear_status(StatusBlock& sb) { sb.set_status("       "); }
}  // namespace

bool TransactionBracket::begin(CommonArea& common, StatusBlock& sb, SuiteCalls& calls) {
    const char flag = common.text(common::transaction_state_flag)[0];
    saved_state[0] = '0';
    saved_state[1] = flag;
    // The finish chooses between end and rollback by this flag, so an error left from before the
    // bracket must not count.
    common.put(common::suite_error_flag, "0");
    if (flag != '2') {
        sb.set_access(access::begin_transaction);
        clear_status(sb);
        calls.record("TRANSAC", {});
        calls.cancel("TRANSAC");
        // Returning here leaves the state flag unchanged and nothing owned.
        if (!sb.ok()) return false;
        own_transaction[0] = '0';
        own_transaction[1] = '1';
        began_with_ = &calls;
    }
    common.put(common::transaction_state_flag, "2");
    return true;
}

void TransactionBracket::restore_state(CommonArea& common) const {
    common.put(common::transaction_state_flag, std::string_view(&saved_state[1], 1));
}

bool TransactionBracket::end_transaction(StatusBlock& sb, SuiteCalls& calls) {
    sb.set_access(btrieve::end_transaction);
    clear_status(sb);
    calls.record("TRANSAC", {});
    calls.cancel("TRANSAC");
    // Judged before the rollback, whose own TRANSAC call reuses the same status block.
    const bool failed = !sb.ok();
    if (failed && own()) rollback_transaction(sb, calls);
    own_transaction[0] = own_transaction[1] = '0';
    return failed;
}

void TransactionBracket::rollback_transaction(StatusBlock& sb, SuiteCalls& calls) {
    sb.set_access(btrieve::abort_transaction);
    calls.record("TRANSAC", {});
    calls.cancel("TRANSAC");
    own_transaction[0] = own_transaction[1] = '0';
}

TransactionBracket::~TransactionBracket() {
    if (!own() || began_with_ == nullptr) return;
    try {
        rollback_transaction(began_with_->status_block(), *began_with_);
    } catch (...) {
        // TRANSAC itself cannot be reached: nothing more can be done from here.
    }
}

bool TransactionBracket::finish(CommonArea& common, StatusBlock& sb, SuiteCalls& calls, bool abort_anyway) {
    restore_state(common);
    const bool no_error = common.is(common::suite_error_flag, "0") && !abort_anyway;
    bool end_failed = false;
    if (no_error && own()) end_failed = end_transaction(sb, calls);
    if (!no_error && own()) rollback_transaction(sb, calls);
    // True means only that the end failed; a rollback made because of an earlier error returns
    // false.
    return end_failed;
}

}  // namespace zivuder
