// What the three disbursement programs (inquiry, registration, reversal)
// share: the working area, their journal, the lookup of the loan and its client
// by the credit number, the answer rules of the client part and the answer
// entries, the channel and check reads, the operation code, the availability
// and the posting input. Each program keeps the storage these work on.
//
// The working area is the program's own copy of the caller's area and is at
// the same time the message image of its journal record: every journal write
// records it as it stands, and journal reads replace it.
#pragma once

#include <cstdint>
#include <string_view>

#include "shared/common_area.h"
#include "shared/disbursement_area.h"
#include "shared/field.h"
#include "shared/journal.h"
#include "shared/key_areas.h"
#include "shared/session.h"
#include "shared/suite_call.h"
#include "shared/suite_records.h"
#include "shared/transaction_bracket.h"

namespace zivuder {

// ---- working area and journal ------------------------------------------------------

// Copy-in on entry and copy-back at the end of every path.
void copy_in(Journal& journal, const char* area);
void copy_back(Journal& journal, char* area);

// The journal writer without an image copy (the image is the working area),
// the entity code from working-area bytes 40-43, no integration record.
void write_disbursement_journal(Journal& journal, SuiteCalls& calls);

// The request record: direction "E", header bytes 32-78 all "0", the message
// type as received, an operation identifier of nine "0", the description.
void write_disbursement_request_journal(Journal& journal, SuiteCalls& calls, std::string_view message_type,
                                        std::string_view description);

// The answer record's direction and description; the program sets the rest.
void prepare_disbursement_answer_journal(Journal& journal, std::string_view description);

inline void set_return_code(const Bytes& work, std::string_view code) { work.put(disbursement::return_code, code); }
inline bool succeeded(const Bytes& work) { return work.is(disbursement::return_code, "0000"); }

// ---- the loan and its client by the credit number ----------------------------------------

// The loan and client records the three programs read, in their own storage.
struct DisbursementLookup {
    Record<reference::size> reference;
    Record<reference::key_area_size> reference_key;
    Record<loan::size> loan;
    LoanKeyAreas loan_keys;
    Record<client::size> client;
    ClientKeyAreas client_keys;
    Record<client_supplement::size> supplement;
    Record<client_supplement::key_area_size> supplement_key;

    // From the initialisation of answer bytes 316-339 through the client
    // supplement read: the reference by company code and credit number, its
    // client and loan into the journal header, the loan (read with
    // `loan_signed_field`), its execution date against the process date, the
    // client and its supplement. False with the return code set:
    // "0004" reference or loan not found, "0006" loan executed after the
    // process date, "0001" client or supplement not found, "0003" read error.
    bool find_loan_and_client(SuiteCalls& calls, const Bytes& work, Journal& journal, int loan_signed_field);
};

// The 12-digit credit number from the search key's last 12 characters, each
// as a digit by the library's rule for non-digits (numbers.h).
std::array<char, 12> credit_number(const Bytes& work);

// ---- the answer --------------------------------------------------------------------------

// Bytes 68-79: "00", "1", nine zeros.
void answer_client_constants(const Bytes& work);
// The inquiry's currency indicator: "1" for a loan in "000", "2" for "001",
// else byte 80 as received.
void answer_currency_indicator(const Bytes& work, const Bytes& loan);
// The registration's and the reversal's check of byte 80 against the loan.
bool currency_indicator_agrees(const Bytes& work, const Bytes& loan);
// The class digit, bytes 316-319 from the client record, the client name.
void answer_client(const Bytes& work, const Bytes& client, const Bytes& supplement);
// The document indicator and number, by the supplement's document-type table.
void answer_documents(const Bytes& work, const Bytes& client, const Bytes& supplement);

// Which fields of an answer entry an initialisation sets.
struct EntryInitialisation {
    std::string_view field_60;                 // "  " (inquiry) or "00"
    std::size_t through = answer_entry::size;  // relative end; answer_entry::through_155
    bool keep_field_109 = false;               // bytes 109-110 as they stand
    bool keep_client_fields = false;           // the fields at 131-151 as they stand
};
void initialise_entry(const Bytes& work, std::size_t entry, const EntryInitialisation& how);
// The first entry's fields at 131-151 (bytes 316-339): spaces and twenty zeros.
void initialise_entry_client_fields(const Bytes& work);

// ---- channel, check and operation code ------------------------------------------------------

// The channel's records: its parameters (Opera85), its second parameters
// (Opera86) and the suite's check record (SCONA05) they name.
struct ChannelChecks {
    Record<channel_parameter::size> channel;
    Record<channel_parameter::size> second_channel;
    Record<channel_parameter::key_area_size> key;
    Record<check::size> check;
    Record<check::key_area_size> check_key;

    // Opera85 under company code, entity code and "00000000": found, the
    // channel's user code becomes the session user code; else "0005".
    bool channel_check(SuiteCalls& calls, const Bytes& work);
    // Opera86 under company code, entity code and `key_rest` (8 characters).
    ReadOutcome read_second_channel(SuiteCalls& calls, const Bytes& work, std::string_view key_rest);
    // SCONA05 by bytes 21-23 of the second channel record; one not found
    // raises suite message 000009394 first. False with "0003" unless found.
    bool check_record(SuiteCalls& calls, const Bytes& work);
};

// The operation-code read (OPERA01) by company code and `code`, and its
// fields 34-36 ("004") and kind. False with the return code set: "0005" not
// found or another field or kind, "0003" a read error.
bool read_operation_code(SuiteCalls& calls, const Bytes& work, const Bytes& record, OperationCodeKeyAreas& keys,
                         std::string_view code, std::string_view kind);

// ---- availability and amount -------------------------------------------------------------------

// The two 15-digit results of Ocrer881; only the first is used. They start as
// spaces: what the suite leaves there is what counts.
struct Availability {
    Record<15> available;
    Record<15> second;
    void compute(SuiteCalls& calls, Bytes client, Bytes loan);
    bool zero() const { return available.all() == "000000000000000"; }
};

// The amount of a 15-position field as the posting takes it: each position a
// digit by the library's rule for non-digits. The amount check compares this
// same value, so what is checked is what is posted.
int64_t amount_of(std::string_view fifteen);

// ---- posting input -------------------------------------------------------------------------------

// The disbursement programs' posting input: all "0" first, then the head
// (operation code, its fields 34-36 and kind, the check record's fields,
// bytes 221-228), then the tail (operation number "000000", loan number,
// amount, the packed zeros, byte 220, spaces, "VB"). Bytes 17-22 are the
// reversal's and 56-67 stay "0".
void fill_disbursement_posting_head(const Bytes& input, const Bytes& operation_code, const Bytes& check);
void fill_disbursement_posting_tail(const Bytes& input, const Bytes& loan, int64_t amount, char byte_220);

// The suite transaction a disbursement posting runs in: begun by the program
// unless one is already open ("2"), ended when the request succeeded and
// aborted otherwise. A request that never reached the begin leaves the
// transaction-state flag alone. Declare it after the common area, status block
// and call helper it is used with.
struct PostingTransaction {
    TransactionBracket bracket;
    bool begun = false;

    // False when the begin failed: nothing may be posted then.
    bool begin(SuiteCalls& calls);
    // Ends the transaction of a request that succeeded, aborts it otherwise.
    // `journal`'s operation number goes back to "000000" when the request
    // failed (a refused reversal's header is still that of the disbursement
    // it found) or its posting did not survive, so that no reversal ever
    // names it; false then for a request that succeeded, which must not
    // answer success.
    bool close(SuiteCalls& calls, bool request_succeeded, Journal& journal);
};

}  // namespace zivuder
