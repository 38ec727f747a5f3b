// What the three disbursement programs (inquiry, registration, reversal)
// share: their frame (the working area, the lookup of the loan and its client
// by the credit number, the channel check, the operation code, the posting's
// transaction), the answer rules of the client part and the answer entries,
// the availability and the posting input. Each program keeps the storage
// these work on that is its own.
//
// The working area is the program's own copy of the caller's area and is at
// the same time the message image of its journal record: every journal write
// records it as it stands, and journal reads replace it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "shared/key_areas.h"
#include "shared/layout/disbursement_area.h"
#include "shared/layout/field.h"
#include "shared/layout/suite_records.h"
#include "shared/program_frame.h"
#include "shared/suite_call.h"

namespace zivuder {

// ---- the family's result codes ------------------------------------------------------------

// What each answers is the program's.
namespace disbursement_code {
inline constexpr std::string_view ok = "0000";
inline constexpr std::string_view client_not_found = "0001";
inline constexpr std::string_view read_error = "0003";  // also the reversal's check failures and lost posting
inline constexpr std::string_view loan_not_found = "0004";
inline constexpr std::string_view failed = "0005";
inline constexpr std::string_view executed_later = "0006";
inline constexpr std::string_view above_availability = "0008";
inline constexpr std::string_view nothing_to_reverse = "0011";
inline constexpr std::string_view nothing_available = "0016";
inline constexpr std::string_view wrong_currency = "0017";
}  // namespace disbursement_code

// ---- the frame of a program -----------------------------------------------------------

// The loan and client records the three programs read.
struct DisbursementLookup {
    Record<reference::size> reference;
    Record<reference::key_area_size> reference_key;
    Record<loan::size> loan;
    LoanKeyAreas loan_keys;
    Record<client::size> client;
    ClientKeyAreas client_keys;
    Record<client_supplement::size> supplement;
    Record<client_supplement::key_area_size> supplement_key;
};

// The caller's area copied into the working area, the main line, the final
// paragraph (every path ends there), the working area copied back: a request
// that ends on a platform error leaves the caller's area as it was sent.
class DisbursementProgram : public ProgramFrame {
public:
    DisbursementProgram();
    int32_t run(char* area) final;

protected:
    Bytes work() const { return area(); }

    // The answer record: direction "S", the description, written.
    void write_answer_journal(std::string_view description);

    // From the initialisation of answer bytes 316-339 through the client
    // supplement read: the reference by company code and credit number, its
    // client and loan into the journal header, the loan (read with
    // `loan_signed_field`), its execution date against the process date, the
    // client and its supplement. False with the return code set:
    // "0004" reference or loan not found, "0006" loan executed after the
    // process date, "0001" client or supplement not found, "0003" read error.
    bool find_loan_and_client(int loan_signed_field);

    // Opera85 under company code, entity code and "00000000": found, the
    // channel's user code becomes the session user code; else "0005".
    bool channel_check(ChannelRecords& channel);

    // The operation-code read (OPERA01) by company code and `code`, and its
    // fields 34-36 ("004") and kind. False with the return code set: "0005" not
    // found or another field or kind, "0003" a read error.
    bool read_operation_code(std::string_view code, std::string_view kind);

    // The posting's transaction, begun unless the caller has one open ("2").
    // The begin leaves the suite error flag as it found it: what a
    // disbursement program reads of the flag after its posting is the
    // suite's, not the bracket's. False when the begin failed: nothing may be
    // posted then.
    bool begin_posting_transaction();
    // The first step of the final paragraph: the transaction ended when the
    // request succeeded and aborted otherwise; a request that never reached
    // the begin leaves the transaction-state flag alone. A succeeded request
    // whose posting did not survive answers `lost`.
    void close_posting_transaction(std::string_view lost);

    DisbursementLookup lookup_;
    Record<operation_code::size> operation_code_;
    OperationCodeKeyAreas operation_code_keys_;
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

}  // namespace zivuder
