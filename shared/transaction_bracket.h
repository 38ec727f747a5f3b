// The suite transaction a posting program brackets its posting with: begun
// after the checks, ended or aborted in the final paragraph.
#pragma once

#include "shared/suite_call.h"

namespace zivuder {

// How the final paragraph closed the transaction.
enum class Closing {
    none,        // no transaction of this program's was open
    ended,       // ended: what was posted stays
    aborted,     // aborted: nothing posted survives
    end_failed,  // the end failed and the abort followed: nothing posted survives
};
inline bool undone(Closing c) { return c == Closing::aborted || c == Closing::end_failed; }

// Its two fields are program storage and start every request at "00".
class TransactionBracket {
public:
    char saved_state[2] = {'0', '0'};      // "0" + the transaction-state flag found
    char own_transaction[2] = {'0', '0'};  // "01" while a transaction we began is open

    TransactionBracket() = default;
    TransactionBracket(const TransactionBracket&) = delete;
    TransactionBracket& operator=(const TransactionBracket&) = delete;
    // A transaction begun here whose final paragraph never ran (a platform
    // error unwound the program) is aborted when the program's storage goes,
    // at its cancel, instead of staying open under the next requests. Declare
    // the bracket after the common area, status block and call helper it is
    // used with, so that they outlive it.
    ~TransactionBracket();

    // The transaction check: saves the state, clears the suite error flag and
    // begins a transaction unless one is open. False when the begin failed:
    // the caller answers its begin-failure code.
    bool begin(CommonArea& common, StatusBlock& sb, SuiteCalls& calls);

    // Puts the saved transaction-state flag back.
    void restore_state(CommonArea& common) const;

    // The first step of the final paragraph: restores the flag and ends (suite
    // error flag "0") or aborts a transaction this program began. `abort_anyway`
    // aborts even with the flag "0". A transaction open before the request is
    // left open: Closing::none.
    Closing finish(CommonArea& common, StatusBlock& sb, SuiteCalls& calls, bool abort_anyway = false);

    // end-transaction: true when the end failed (and the abort followed).
    bool end_transaction(StatusBlock& sb, SuiteCalls& calls);
    void rollback_transaction(StatusBlock& sb, SuiteCalls& calls);

    bool own() const { return own_transaction[0] == '0' && own_transaction[1] == '1'; }

private:
    SuiteCalls* began_with_ = nullptr;  // the call helper of the begin, for the abort at cancel
};

}  // namespace zivuder
