/*
 * Opens and closes a program's suite transaction through TRANSAC, which is told what to do by the
 * access code put in the status block before each call. begin() opens one only when the state flag
 * shows none open, and finish() closes only what begin() opened. own_transaction carries that
 * ownership between them and into the destructor.
 */
#include "shared/transaction_bracket.h"

namespace zivuder {
namespace {
// A TRANSAC that answers no status must not pass for a begin or an end that
// succeeded, as the previous call's "0000000" left in the block would.
void clear_status(StatusBlock& sb) { sb.set_status("       "); }
}  // namespace

// With flag "2" found, saved_state becomes "02" and TRANSAC is not called. After a failed begin
// the state flag is still as found, though the suite error flag is already "0".
bool TransactionBracket::begin(CommonArea& common, StatusBlock& sb, SuiteCalls& calls) {
    const char flag = common.text(common::transaction_state_flag)[0];
    saved_state[0] = '0';
    saved_state[1] = flag;
    common.put(common::suite_error_flag, "0");
    if (flag != '2') {
        sb.set_access(access::begin_transaction);
        clear_status(sb);
        calls.record("TRANSAC", {});
        calls.cancel("TRANSAC");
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
    // Taken before the abort, whose TRANSAC call uses the same status block.
    const bool failed = !sb.ok();
    if (failed && own()) rollback_transaction(sb, calls);
    if (!failed) calls.posting_stands();
    own_transaction[0] = own_transaction[1] = '0';
    return failed;
}

void TransactionBracket::rollback_transaction(StatusBlock& sb, SuiteCalls& calls) {
    sb.set_access(btrieve::abort_transaction);
    calls.record("TRANSAC", {});
    calls.cancel("TRANSAC");
    own_transaction[0] = own_transaction[1] = '0';
}

// own() prevents a second abort here, since began_with_ stays set after closing. An exception
// leaving a destructor would end the process.
TransactionBracket::~TransactionBracket() {
    if (!own() || began_with_ == nullptr) return;
    try {
        rollback_transaction(began_with_->status_block(), *began_with_);
    } catch (...) {
        // TRANSAC itself cannot be reached: nothing more can be done from here.
    }
}

Closing TransactionBracket::finish(CommonArea& common, StatusBlock& sb, SuiteCalls& calls, bool abort_anyway) {
    // Comes before the ownership test so that the flag is put back on every path.
    restore_state(common);
    if (!own()) return Closing::none;
    if (common.is(common::suite_error_flag, "0") && !abort_anyway)
        return end_transaction(sb, calls) ? Closing::end_failed : Closing::ended;
    rollback_transaction(sb, calls);
    return Closing::aborted;
}

}  // namespace zivuder
