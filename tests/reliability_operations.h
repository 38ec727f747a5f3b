// What the reliability checks (the fault sweep, the fuzz targets, crash
// atomicity, concurrent callers, long use) know of each operation, and
// the rules every operation keeps whatever the suite does, judged through the
// stand-in suite.
//
// Adding an operation is one row in operations() (reliability_operations.cpp):
//   - its exported entry and where its layout keeps the result code;
//   - request: the request of its success story, answered "0000";
//   - fields: its layout's request fields by class (digits, text, one of a set
//     of codes), which the fuzz targets mutate;
//   - counts: suite values that size a table the program reads, with the
//     table's length, which the fuzz targets push beyond it;
//   - seed: the suite data of its success story (the demo data serves); a
//     reversal's seed makes, through the library, the operation it undoes;
//   - posting: for an operation whose "0000" answer carries a posting (one new
//     operation number), the suite file its posting writes records to and the
//     fields of those records that carry the number, and check_posting for
//     what else its posting must show;
//   - identifiers: where its request names itself and, for a reversal, the
//     operation it undoes (the crash and concurrency tests name each request
//     afresh).
// A row is named after its exported operation; a second story of the same
// operation carries a suffix ("RegistrarExtorno-Cancel"). Its fuzz target
// follows from a seed corpus directory fuzz/corpus/<name>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/runtime.h"
#include "shared/layout/field.h"
#include "suite/suite.h"

namespace zivuder::reliability {

inline constexpr std::size_t kAreaSize = 8000;
using Area = std::string;  // always kAreaSize bytes
using Entry = int32_t(ZIVUDER_STDCALL*)(void* area);

enum class FieldClass {
    digits,  // zero-padded digits
    text,    // free characters
    code,    // one of a set of values the programs tell apart
};

struct RequestField {
    const char* name;
    Field field;
    FieldClass kind;
    std::vector<std::string> codes;  // for FieldClass::code: the values worth trying
};

// A suite value (Suite::values()) that says how many entries of a table of
// `table_length` the program is to read; `digits` wide.
struct SuiteCount {
    const char* value;
    std::size_t digits;
    std::size_t table_length;
};

struct Observation;

// Where a posting shows: the records it adds to or changes in `file` each
// carry its operation number in one of `number_fields`, and there is one at
// least. Empty for an operation that posts nothing.
struct PostingRecords {
    std::string_view file;
    std::vector<Field> number_fields;
};

// Where a request names itself (the identifier a reversal finds it by) and,
// for a reversal, the operation it undoes.
struct Identifiers {
    Field own;
    Field reversed;
};

struct OperationSpec {
    const char* name;
    Entry entry;
    Field result_code;
    Area (*request)();
    std::vector<RequestField> fields;
    std::vector<SuiteCount> counts = {};
    void (*seed)(suite::Suite& suite);
    PostingRecords posting = {};
    // What the one posting of a "0000" answer must show besides its operation
    // number and its records; empty when it does, else what is wrong.
    std::string (*check_posting)(const Observation& o, suite::Suite& suite) = nullptr;
    Identifiers identifiers = {};

    bool posts() const { return !posting.file.empty(); }
};

const std::vector<OperationSpec>& operations();
const OperationSpec& operation(std::string_view name);  // throws std::out_of_range

// The stories' business day, after the demo loans' execution dates. A
// story's clock reads it too, so that a reversal finds what was journaled
// that day.
inline constexpr std::string_view kStoryDate = "20261226";

// A fresh store (in memory unless given) holding the operation's success
// story, the clock on the story's day; the call log empty.
void seed_story(const OperationSpec& op, std::unique_ptr<suite::Store> store = nullptr);

// The operation's request naming itself `own` and, for a reversal, undoing
// the operation named `reversed`: identifiers of 8 digits.
Area request_named(const OperationSpec& op, std::string_view own, std::string_view reversed = {});

// ---- what the suite holds -------------------------------------------------------------

// Every suite file but the journal, the integration file and the settings:
// what a posting may change.
struct StoreState {
    std::map<std::string, std::vector<std::string>> files;
    std::vector<std::string> journal;
};
StoreState capture(suite::Store& store);

// The operation numbers the suite has handed out since `before`.
std::vector<std::string> new_operation_numbers(const StoreState& before, const StoreState& after);

// ---- one operation and its judgement --------------------------------------------------

struct Observation {
    Area request;
    Area answer;
    int32_t value = 0;
    std::optional<std::string> standard_error;  // when the caller captured it
    StoreState before, after;
    bool transaction_open = false;
    bool aborted = false;       // TRANSAC was asked to abort
    bool abort_failed = false;  // and did not
    bool answer_record_expected = true;
};

// Calls the operation through its exported entry on a copy of `request`, with
// the suite's call log kept for the call (the judgement reads it).
Observation run(const OperationSpec& op, const Area& request, bool answer_record_expected = true);

enum class Rule {
    result_code,       // no four-digit result code, yet no -1
    area_as_sent,      // -1 and the area is not as the caller sent it
    refusal_posted,    // a failure code (or -1) and a posting left behind
    one_posting,       // "0000" and not exactly one posting
    posting_content,   // the posting does not show what it must (check_posting)
    transaction_open,  // a suite transaction left open
    answer_record,     // no answer journal record holding the answer
    operation_number,  // the answer record's operation number is not the posting's
    platform_message,  // -1 without its line on standard error
    next_request,      // the next request does not answer as on a fresh process
};
struct Violation {
    Rule rule;
    std::string text;
};
std::vector<Violation> judge(const OperationSpec& op, const Observation& o);

std::string describe(const std::vector<Violation>& violations);

// ---- faults -------------------------------------------------------------------------------

// The suite routines the programs call, as the suite spells them, and whether
// each answers through a status block (else through the error flag alone).
struct SuiteRoutine {
    const char* name;
    bool status_block;
};
const std::vector<SuiteRoutine>& suite_routines();

struct PlannedFault {
    enum class Kind { status, error_flag, unresolvable };
    Kind kind = Kind::status;
    std::string routine;
    std::optional<std::string> access;  // status and flag faults: only calls with this access code
    int nth = 1;                        // from the routine's nth (matching) call
    int times = 1;                      // status and flag faults: for this many calls
    std::string status = "0000002";
};
// Puts the fault in place in the suite, or in the runtime for an unresolvable name.
void install(const PlannedFault& fault);
// A posting the suite would not let go of: its abort failed, or TRANSAC
// vanished after the begin (in a real process a name that resolved once
// resolves again), so nothing can end or undo the transaction. What that
// leaves (an open transaction holding the posting) is the suite's, not held
// against the operation.
void forgive_unabortable(const std::vector<PlannedFault>& faults, const Observation& o,
                         std::vector<Violation>& violations);
// Takes every fault and hidden name away again and forgets the suite's log.
void clear_faults();

// ---- the fuzz targets' input --------------------------------------------------------------

// A request built from the success story's by field-class mutations, a fault
// plan and suite counts, all decoded from the fuzzer's bytes.
struct FuzzCase {
    Area request;
    std::vector<PlannedFault> faults;
    std::map<std::string, std::string> counts;  // suite value -> its setting
};
FuzzCase decode(const OperationSpec& op, const uint8_t* data, std::size_t size);

// Runs one decoded case on a fresh story; the violations no mend is awaited for.
std::vector<Violation> run_fuzz_case(const OperationSpec& op, const FuzzCase& c);

// ---- long use -----------------------------------------------------------------------------

// A fixed mix of requests and faults, each on a fresh story: every story's
// operation once as told, then once under each fault. Returns the answers
// (area and value) in order; the same on every call.
std::vector<std::string> long_use_round();
std::size_t long_use_round_size();

// Resident memory of the process in KiB (0 when the platform does not tell).
std::size_t resident_kib();

}  // namespace zivuder::reliability
