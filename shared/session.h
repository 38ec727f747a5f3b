// The pieces that frame every request of the posting programs: the suite
// session start, the reference key, and the suite transaction around the
// posting.
#pragma once

#include <array>
#include <string_view>

#include "shared/common_area.h"
#include "shared/suite_call.h"

namespace zivuder {

// session-start: session user code "00000001", calling program "Zivuder",
// then sconr136 with the session result, cancelled after the call.
void session_start(CommonArea& common, SuiteCalls& calls, char (&session_result)[2]);

// build-reference-key: the last twelve characters of the 20-character payment
// reference, each as a digit. A character that is not a digit becomes the
// digit of its low four bits ("A" is 1, a space 0; see numbers.h).
std::array<char, 12> build_reference_key(std::string_view payment_reference);

// The suite transaction a posting program brackets its posting with. Its two
// fields are program storage and start every request at "00".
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
    // aborts even with the flag "0". Returns true when the end failed, so the
    // posting was aborted: the caller must not answer success then.
    bool finish(CommonArea& common, StatusBlock& sb, SuiteCalls& calls, bool abort_anyway = false);

    // end-transaction: true when the end failed (and the abort followed).
    bool end_transaction(StatusBlock& sb, SuiteCalls& calls);
    void rollback_transaction(StatusBlock& sb, SuiteCalls& calls);

    bool own() const { return own_transaction[0] == '0' && own_transaction[1] == '1'; }

private:
    SuiteCalls* began_with_ = nullptr;  // the call helper of the begin, for the abort at cancel
};

}  // namespace zivuder
