#include "tests/reliability_operations.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "shared/journal.h"
#include "shared/layout/disbursement_area.h"
#include "shared/layout/inquiry_area.h"
#include "shared/layout/numbers.h"
#include "shared/layout/payment_request.h"
#include "shared/layout/posting_input.h"
#include "shared/layout/suite_records.h"
#include "suite/demo.h"
#include "suite/disbursements.h"
#include "suite/files.h"
#include "suite/installments.h"
#include "suite/postings.h"
#include "tests/operations.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace zivuder::reliability {
namespace {

constexpr std::string_view kOperationNumbers = "operation_numbers";  // the suite's counter file
// A counter record is a four-character company followed by the last operation number handed out,
// six digits.
constexpr Field kCounterCompany{0, 4};
constexpr Field kCounterNumber{4, 6};

constexpr std::string_view kStoryTime = "10203040";

Area blank_area() { return Area(kAreaSize, ' '); }
Bytes view(Area& a) { return Bytes(a.data(), a.size()); }
// Bytes takes a mutable pointer, so the const is cast away here; callers of this overload may read
// through the view but must not put anything into it.
Bytes view(const Area& a) { return Bytes(const_cast<char*>(a.data()), a.size()); }

// mutate copies a code whole without looking at the field's length, so each value must be as wide
// as its field; a longer one would run into the next field. Unknown and blank values stand beside
// the known ones so that refusals are reached too.
const std::vector<std::string> kRequestCodes = {"000001", "000002", "000003", "000004", "000000", "      "};
const std::vector<std::string> kMessageTypes = {"0002", "0001", "0200", "    "};
const std::vector<std::string> kEntityCodes = {"0018", "0019", "0000", "    "};

// ---- the installment inquiry ----

// The demo's client 00000001 by client code, one-installment rows.
Area inquiry_request() {
    // What is not put below stays spaces, the result code and the answer part included.
    Area a = blank_area();
    const Bytes r = view(a);
    r.put(inquiry::request_code, "000001");
    r.put(inquiry::message_type, "0002");
    r.put(inquiry::search_mode, "01");
    r.put(inquiry::search_key, "00000000000000000001");
    r.put(inquiry::entity_code, "0018");
    return a;
}

// Fields the program answers in are listed too, because a caller may hand over an area with
// anything left in them. An empty list of codes makes mutate fall back to random digits.
std::vector<RequestField> inquiry_fields() {
    return {
        {"request code", inquiry::request_code, FieldClass::code, kRequestCodes},
        {"message type", inquiry::message_type, FieldClass::code, kMessageTypes},
        {"search mode", inquiry::search_mode, FieldClass::code, {"01", "02", "03", "00", "04", "  "}},
        {"search key", inquiry::search_key, FieldClass::digits, {}},
        {"result code", inquiry::result_code, FieldClass::digits, {}},
        {"entity code", inquiry::entity_code, FieldClass::code, kEntityCodes},
        {"answer part", inquiry::answer_part, FieldClass::text, {}},
    };
}

// ---- the payment family ----

constexpr std::string_view kDemoReference = "DEMO0000000000000101";  // the demo's first loan
// The reversal requests name these two identifiers as the operation to undo, and check_undone
// looks for them in the journal, so the seeded operation and its reversal must share the constant.
constexpr std::string_view kPaymentIdentifier = "00004711";
constexpr std::string_view kCancellationIdentifier = "00004712";

// The family's request on the demo's first loan, entity "0018", office and
// second channel key "0000"; the reference at the program's place.
Area family_request(std::string_view request_code, Field reference, std::string_view identifier) {
    // The reference is passed as a field because payments and cancellations keep it at different
    // places. Both amounts start as zeros, which the reversals keep; payment and cancellation
    // overwrite them.
    Area a = blank_area();
    const Bytes r = view(a);
    r.put(request::request_code, request_code);
    r.put(request::message_type, "0200");
    r.put(request::entity_code, "0018");
    r.put(request::first_amount, "000000000000000");
    r.put(request::second_channel_key, "0000");
    r.put(request::office_code, "0000");
    r.put(request::operation_identifier, identifier);
    r.put(request::second_amount, "000000000000000");
    r.put(reference, kDemoReference);
    return a;
}

// 100.00 and 25.00 paid.
Area payment_request() {
    // The last two of the fifteen digits are cents: 10000 is 100.00 and 2500 is 25.00, so
    // check_family_posting expects a posting of 12500.
    Area a = family_request("000001", request::payment_reference, kPaymentIdentifier);
    view(a).put(request::first_amount, "000000000010000");
    view(a).put(request::second_amount, "000000000002500");
    return a;
}

// The loan cancelled by amount ("000003", operation kind "08"): the 694.01
// it owes, 600.00 and 94.01.
Area cancellation_request() {
    // 60000 and 9401 add up to 69401, the 694.01 owed. Other amounts would no longer cancel the
    // loan as the demo seeds it.
    Area a = family_request("000003", request::cancellation_payment_reference, kCancellationIdentifier);
    view(a).put(request::first_amount, "000000000060000");
    view(a).put(request::second_amount, "000000000009401");
    return a;
}

// Valid only on a story where the payment already stands, which seed_paid sees to. The reversal
// carries an identifier of its own and names the payment's in the reversed field.
Area payment_reversal_request() {
    Area a = family_request("000001", request::payment_reference, "00004714");
    view(a).put(request::reversed_operation_identifier, kPaymentIdentifier);
    return a;
}

// Through RegistrarExtorno, which hands a cancellation's request code to the
// cancellation reversal.
Area cancellation_reversal_request() {
    // The reference goes to the cancellation's place, not the payment's, although the entry called
    // is the one that payment reversals use.
    Area a = family_request("000003", request::cancellation_payment_reference, "00004713");
    view(a).put(request::reversed_operation_identifier, kCancellationIdentifier);
    return a;
}

// Payments and cancellations share this list; the reference and the answer part are the two fields
// that move between their layouts. The reversed identifiers include both seeded ones, so a mutated
// reversal can name an operation of the other kind, or none.
std::vector<RequestField> family_fields(Field reference, Field answer_part) {
    return {
        {"request code", request::request_code, FieldClass::code, kRequestCodes},
        {"message type", request::message_type, FieldClass::code, kMessageTypes},
        {"result code", request::result_code, FieldClass::digits, {}},
        {"entity code", request::entity_code, FieldClass::code, kEntityCodes},
        {"first amount", request::first_amount, FieldClass::digits, {}},
        {"second channel key", request::second_channel_key, FieldClass::code, {"0000", "0202", "9999", "    "}},
        {"office code", request::office_code, FieldClass::code, {"0000", "0101", "9999", "    "}},
        {"operation identifier", request::operation_identifier, FieldClass::digits, {}},
        {"reversed operation identifier",
         request::reversed_operation_identifier,
         FieldClass::code,
         {std::string(kPaymentIdentifier), std::string(kCancellationIdentifier), "00000000", "        "}},
        {"second amount", request::second_amount, FieldClass::digits, {}},
        {"payment reference", reference, FieldClass::text, {}},
        {"answer part", answer_part, FieldClass::text, {}},
    };
}
std::vector<RequestField> payment_fields() { return family_fields(request::payment_reference, request::answer_part); }
std::vector<RequestField> cancellation_fields() {
    return family_fields(request::cancellation_payment_reference, request::cancellation_answer_part);
}

// ---- the disbursements ----

constexpr std::string_view kDisbursementIdentifier = "20000001";

// On the demo's first loan (currency "001": indicator "2"), entity "0018".
Area disbursement_request(std::string_view message_type, std::string_view identifier) {
    // The message type tells the three disbursement operations apart; the rest of the request is
    // common to them, and the amount stays blank unless the caller puts one.
    Area a = blank_area();
    const Bytes r = view(a);
    r.put(disbursement::request_code, "000001");
    r.put(disbursement::message_type, message_type);
    r.put(disbursement::search_key, "DESEMBOL000000000101");
    r.put(disbursement::entity_code, "0018");
    r.put(disbursement::operation_identifier, identifier);
    r.put(disbursement::currency_indicator, "2");
    return a;
}

// An inquiry posts nothing, so it carries a zero identifier and its table entry has no identifiers
// to replace.
Area disbursement_inquiry_request() { return disbursement_request("0100", "00000000"); }

// 1,500.00 of the loan's 5,000.00.
Area disbursement_registration_request() {
    // The amount is in cents, 150000 for 1,500.00; check_disbursement expects the loans' paid-out
    // total to grow by that same number.
    Area a = disbursement_request("0600", kDisbursementIdentifier);
    view(a).put(disbursement::amount, "000000000150000");
    view(a).put(disbursement::second_channel_key, "0000");
    return a;
}

// No amount is given: the operation to undo is found by the identifier that seed_disbursed
// registered it under.
Area disbursement_reversal_request() {
    Area a = disbursement_request("0700", "20000002");
    view(a).put(disbursement::reversed_identifier, kDisbursementIdentifier);
    return a;
}

std::vector<RequestField> disbursement_fields() {
    namespace d = disbursement;
    return {
        {"request code", d::request_code, FieldClass::code, kRequestCodes},
        {"message type", d::message_type, FieldClass::code, {"0100", "0600", "0700", "    "}},
        {"search key", d::search_key, FieldClass::digits, {}},
        {"return code", d::return_code, FieldClass::digits, {}},
        {"entity code", d::entity_code, FieldClass::code, kEntityCodes},
        {"operation identifier", d::operation_identifier, FieldClass::digits, {}},
        {"reversed identifier",
         d::reversed_identifier,
         FieldClass::code,
         {std::string(kDisbursementIdentifier), "00000000", "        "}},
        {"currency indicator", d::currency_indicator, FieldClass::code, {"1", "2", "0", " "}},
        {"amount", d::amount, FieldClass::digits, {}},
        {"second channel key", d::second_channel_key, FieldClass::code, {"0000", "0001", "9999", "    "}},
        {"answer block", d::f<96, 259>, FieldClass::text, {}},
        {"beyond the entries", d::after_entries, FieldClass::text, {}},
    };
}

// ---- the stories ----

void seed_demo_story(suite::Suite& suite) {
    // The demo data comes first and the settings are adjusted on top of it, so the story's dates
    // do not depend on the day the tests run.
    suite::seed_demo(suite);
    suite.settings().process_date = std::string(kStoryDate);
    suite.settings().second_date = std::string(kStoryDate);
    // Every journal entry is followed by its integration record.
    suite.settings().integration_switch = "1";
    // Saved after the three changes above, so that what is saved includes them.
    suite.save_settings();
}

// The store as it stood before a reversal's story made the operation it undoes.
StoreState& before_undone() {
    // One state for the whole process, overwritten by each call of make. It belongs to the
    // reversal story seeded last, so check_undone has to run before another reversal is seeded.
    static StoreState state;
    return state;
}

// Makes the named operation's success story through the library, as a
// reversal's story begins.
void make(const char* name) {
    // The operation is called through its entry directly and not through run, as nothing about it
    // is judged here. A result other than "0000" throws, because a reversal with nothing to undo
    // would be testing a different story.
    const OperationSpec& op = operation(name);
    // Taken before the entry is called: this is the state that the reversal must bring back.
    before_undone() = capture(suite::Suite::get().store());
    Area area = op.request();
    op.entry(area.data());
    const std::string code = area.substr(op.result_code.offset, op.result_code.length);
    if (code != "0000") throw std::runtime_error(std::string(name) + " of a reversal's story answered " + code);
}

// The demo loan must exist before the payment can be made on it, hence the order.
void seed_paid(suite::Suite& suite) {
    seed_demo_story(suite);
    make("RegistrarPago");
}
void seed_cancelled(suite::Suite& suite) {
    seed_demo_story(suite);
    make("RegistrarCancel");
}
void seed_disbursed(suite::Suite& suite) {
    seed_demo_story(suite);
    make("RegistrarDesembolso");
}

// ---- what their postings must show ----

bool is_digits(std::string_view s) {
    // An empty string passes, since there is no character to fail the test; callers hand in fields
    // of fixed length.
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The records of `after` that `before` does not hold (as multisets).
std::vector<std::string> added(std::vector<std::string> before, std::vector<std::string> after) {
    // set_difference needs both sides sorted, and the parameters are copies, so the callers' order
    // is untouched. From {A, B} to {A, A, C} the result is {A, C}: the second A counts as new. A
    // record rewritten in place shows up as its new image.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    std::vector<std::string> out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(out));
    return out;
}

const std::vector<std::string>& file_of(const StoreState& s, std::string_view name) {
    // Static, so that the reference returned for a file the state does not hold stays valid.
    // Otherwise the reference lives as long as the StoreState it came from.
    static const std::vector<std::string> none;
    const auto it = s.files.find(std::string(name));
    return it == s.files.end() ? none : it->second;
}

// Empty unless exactly one number was handed out, so that the checks using it do not pick one of
// several.
std::string the_new_number(const Observation& o) {
    const std::vector<std::string> numbers = new_operation_numbers(o.before, o.after);
    return numbers.size() == 1 ? numbers[0] : std::string();
}

// A posting of the family posts the sum of the request's two amounts, read as
// the program reads digits.
std::string check_family_posting(const Observation& o, suite::Suite& suite) {
    const auto it = suite.values().find("OCRER111.posting_input");
    if (it == suite.values().end()) return "OCRER111 kept no posting input";
    const int64_t posted = read_packed15(it->second.data() + posting_input::posting_amount.offset);
    const Bytes r = view(o.request);
    const uint64_t sum = read_display(r, request::first_amount) + read_display(r, request::second_amount);
    // The sign is tested first because a negative amount cast to unsigned would become a huge
    // number. For the payment story 12500 must equal 10000 + 2500.
    if (posted >= 0 && static_cast<uint64_t>(posted) == sum) return {};
    return "posted " + std::to_string(posted) + " for amounts summing to " + std::to_string(sum);
}

// The disbursement posts the amount the request names, and the loan shows it paid out.
std::string check_disbursement(const Observation& o, suite::Suite&) {
    // Two things are compared with the requested amount: the new disbursement record, and the
    // growth of the paid-out total over the loans.
    const std::string number = the_new_number(o);
    const uint64_t amount = read_display(view(o.request), disbursement::amount);
    for (std::string r :
         added(file_of(o.before, suite::disbursements::file), file_of(o.after, suite::disbursements::file))) {
        // The loop takes each record by value because Bytes needs mutable characters.
        const Bytes d(r.data(), r.size());
        // Records of other operations are passed over here; judge reports those, and a missing
        // record, by itself.
        if (d.str(suite::disbursements::operation_number) != number) continue;
        if (read_display(d, suite::disbursements::amount) != amount)
            return "disbursed " + d.str(suite::disbursements::amount) + " for " + std::to_string(amount);
    }
    // Summed over all loans, so the check does not need to know which loan the request named. In
    // the registration story the sum must grow by 150000.
    const auto paid_out = [](const StoreState& s) {
        uint64_t total = 0;
        for (std::string l : file_of(s, suite::files::loans))
            total += read_display(Bytes(l.data(), l.size()), suite::disbursements::loan_disbursed);
        return total;
    };
    if (paid_out(o.after) != paid_out(o.before) + amount) return "the loans do not show the amount paid out";
    return {};
}

// A reversal leaves `files` as they were before the operation it undid, and
// marks that operation (its record in `file`, found by the operation number
// its answer record journaled) as undone by its own number.
std::string check_undone(const Observation& o, std::initializer_list<std::string_view> files, std::string_view file,
                         Field number_field, Field undone_by, Field identifier_field) {
    // The amount a loan has paid out is a number: spaces and zeros alike.
    const auto comparable = [](std::vector<std::string> records, std::string_view f) {
        // A loan that never paid out may hold spaces where a reversal leaves zeros. Reading the
        // number and writing it back gives both the same text, so only a real difference in amount
        // or in another field counts.
        if (f == suite::files::loans)
            for (std::string& l : records) {
                const Bytes b(l.data(), l.size());
                write_display(b, suite::disbursements::loan_disbursed,
                              read_display(b, suite::disbursements::loan_disbursed));
            }
        return records;
    };
    // Whole files are compared, record by record and in order, with the state make saved before
    // the operation was done.
    for (const std::string_view f : files)
        if (comparable(file_of(o.after, f), f) != comparable(file_of(before_undone(), f), f))
            return std::string(f) + " are not back as before the operation reversed";
    // The journal's identifier field is one digit wider than the request's, so "00004711" is
    // looked for as "000004711". Without the leading zero the comparison could not match.
    const std::string identifier = "0" + view(o.request).str(identifier_field);
    std::string undone;
    // Searches the journal as it stood before the reversal, so the reversal's own records cannot
    // be found. Only answer records ('S') count, and those with number "000000" are skipped
    // because they journal an answer without a posting.
    for (const std::string& j : o.before.journal)
        if (j[journal::direction.offset] == 'S' &&
            j.compare(journal::operation_identifier.offset, journal::operation_identifier.length, identifier) == 0 &&
            j.compare(journal::operation_number.offset, 6, "000000") != 0) {
            undone = j.substr(journal::operation_number.offset, 6);
            break;
        }
    const std::string number = the_new_number(o);
    // The first record with the undone number decides. If the journal search found nothing,
    // `undone` is empty, no six-character number equals it, and the message after the loop is
    // returned.
    for (const std::string& r : file_of(o.after, file))
        if (r.compare(number_field.offset, 6, undone) == 0)
            return r.compare(undone_by.offset, 6, number) == 0
                       ? std::string()
                       : "operation " + undone + " not marked undone by " + number;
    return "no record of the operation reversed, " + undone;
}

// Installments and loans must both be back, and the mark is looked for in the postings file.
std::string check_family_reversal(const Observation& o, suite::Suite&) {
    return check_undone(o, {suite::installments::file, suite::files::loans}, suite::postings::file,
                        suite::postings::operation_number, suite::postings::reversed_by,
                        request::reversed_operation_identifier);
}

// A disbursement changes no installment that has to be restored, so only the loans are compared;
// the mark is the linked operation in the original disbursement's record.
std::string check_disbursement_reversal(const Observation& o, suite::Suite&) {
    return check_undone(o, {suite::files::loans}, suite::disbursements::file, suite::disbursements::operation_number,
                        suite::disbursements::linked_operation, disbursement::reversed_identifier);
}

const PostingRecords kMovements{suite::files::movements, {movement::operation_number}};
// Two fields may name the operation. A reversal also rewrites the original disbursement, which
// added() then reports as new: its own number is the old one, but its linked operation is the
// reversal's, and that is enough for judge to accept it.
const PostingRecords kDisbursements{suite::disbursements::file,
                                    {suite::disbursements::operation_number, suite::disbursements::linked_operation}};

}  // namespace

const std::vector<OperationSpec>& operations() {
    // These locals are rebuilt on each call but used only on the first, when the static table is
    // made.
    const Identifiers family{request::operation_identifier, request::reversed_operation_identifier};
    const Identifiers disbursement{disbursement::operation_identifier, disbursement::reversed_identifier};
    // Built once and kept for the life of the process, so references to its entries stay valid.
    // Names must be unique, as operation() returns the first match. Payment and cancellation
    // reversals share an entry and differ in request, layout and story. The two inquiries name no
    // posting, which makes judge demand that they change nothing.
    static const std::vector<OperationSpec> all = {
        {.name = "Consultar",
         .entry = &Consultar,
         .result_code = inquiry::result_code,
         .request = &inquiry_request,
         .fields = inquiry_fields(),
         .counts = {{suite::installments::count_value.data(), 5, 1200}},
         .seed = &seed_demo_story},
        {.name = "RegistrarPago",
         .entry = &RegistrarPago,
         .result_code = request::result_code,
         .request = &payment_request,
         .fields = payment_fields(),
         .seed = &seed_demo_story,
         .posting = kMovements,
         .check_posting = &check_family_posting,
         .identifiers = family},
        {.name = "RegistrarCancel",
         .entry = &RegistrarCancel,
         .result_code = request::result_code,
         .request = &cancellation_request,
         .fields = cancellation_fields(),
         .seed = &seed_demo_story,
         .posting = kMovements,
         .check_posting = &check_family_posting,
         .identifiers = family},
        {.name = "RegistrarExtorno",
         .entry = &RegistrarExtorno,
         .result_code = request::result_code,
         .request = &payment_reversal_request,
         .fields = payment_fields(),
         .seed = &seed_paid,
         .posting = kMovements,
         .check_posting = &check_family_reversal,
         .identifiers = family},
        {.name = "RegistrarExtorno-Cancel",
         .entry = &RegistrarExtorno,
         .result_code = request::result_code,
         .request = &cancellation_reversal_request,
         .fields = cancellation_fields(),
         .seed = &seed_cancelled,
         .posting = kMovements,
         .check_posting = &check_family_reversal,
         .identifiers = family},
        {.name = "ConsultarDesembolso",
         .entry = &ConsultarDesembolso,
         .result_code = disbursement::return_code,
         .request = &disbursement_inquiry_request,
         .fields = disbursement_fields(),
         .seed = &seed_demo_story},
        {.name = "RegistrarDesembolso",
         .entry = &RegistrarDesembolso,
         .result_code = disbursement::return_code,
         .request = &disbursement_registration_request,
         .fields = disbursement_fields(),
         .seed = &seed_demo_story,
         .posting = kDisbursements,
         .check_posting = &check_disbursement,
         .identifiers = disbursement},
        {.name = "RegistrarExtornoDesembolso",
         .entry = &RegistrarExtornoDesembolso,
         .result_code = disbursement::return_code,
         .request = &disbursement_reversal_request,
         .fields = disbursement_fields(),
         .seed = &seed_disbursed,
         .posting = kDisbursements,
         .check_posting = &check_disbursement_reversal,
         .identifiers = disbursement},
    };
    return all;
}

const OperationSpec& operation(std::string_view name) {
    for (const OperationSpec& op : operations())
        if (op.name == name) return op;
    // A misspelt name throws, so a test cannot go on with the wrong operation.
    throw std::out_of_range("no operation " + std::string(name));
}

// The story starts with an empty call log: what its seed did through the
// library is not the operation's.
void seed_story(const OperationSpec& op, std::unique_ptr<suite::Store> store) {
    suite::Suite& s = suite::Suite::get();
    // A caller may pass a store of its own, whose ownership moves to the suite; otherwise each
    // story gets a new one in memory, so nothing of the previous story remains.
    s.use_store(store ? std::move(store) : suite::open_memory_store());
    s.settings() = suite::Settings{};
    // This is also the call by which clear_faults drops suite faults, so faults are installed
    // after seed_story. Names hidden from the runtime are not restored here; clear_faults must do
    // that before the next seed.
    s.reset_test_state();
    // Set before the seed, because a reversal's seed already runs an operation, which should see
    // the story's time.
    rt::testing::set_clock(kStoryDate, kStoryTime);
    op.seed(s);
    s.clear_log();
}

Area request_named(const OperationSpec& op, std::string_view own, std::string_view reversed) {
    Area a = op.request();
    const Bytes r = view(a);
    // A field of length zero means the operation has no such identifier, and nothing is put. An
    // empty `reversed` leaves the one the story's request names.
    if (op.identifiers.own.length > 0) r.put(op.identifiers.own, own);
    if (op.identifiers.reversed.length > 0 && !reversed.empty()) r.put(op.identifiers.reversed, reversed);
    return a;
}

// ---- what the suite holds ----

StoreState capture(suite::Store& store) {
    // The journal is kept apart because refusals are journaled too, while judge reads a difference
    // in `files` as something posted. The integration file, which mirrors journal entries, and the
    // settings are left out for the same reason.
    StoreState state;
    for (const suite::FileDef& def : suite::file_definitions()) {
        if (def.name == suite::files::journal) {
            state.journal = store.all(def.name);
        } else if (def.name != suite::files::integration && def.name != suite::files::settings) {
            state.files[def.name] = store.all(def.name);
        }
    }
    return state;
}

std::vector<std::string> new_operation_numbers(const StoreState& before, const StoreState& after) {
    // Maps each company to its last number, which makes the two captures comparable whatever the
    // order of their records.
    const auto counters = [](const StoreState& s) {
        std::map<std::string, uint64_t> out;
        if (const auto it = s.files.find(std::string(kOperationNumbers)); it != s.files.end())
            for (const std::string& r : it->second)
                out[r.substr(kCounterCompany.offset, kCounterCompany.length)] =
                    read_display(std::string_view(r).substr(kCounterNumber.offset, kCounterNumber.length));
        return out;
    };
    const auto was = counters(before);
    std::vector<std::string> numbers;
    for (const auto& [company, last] : counters(after)) {
        // A company with 7 before and 9 after yields "000008" and "000009". One without a counter
        // before starts from 0, so its first number is "000001"; an unchanged counter yields
        // nothing.
        const auto it = was.find(company);
        for (uint64_t n = (it == was.end() ? 0 : it->second) + 1; n <= last; ++n) numbers.push_back(display(n, 6));
    }
    return numbers;
}

// ---- one operation and its judgement ----

Observation run(const OperationSpec& op, const Area& request, bool answer_record_expected) {
    suite::Suite& s = suite::Suite::get();
    Observation o;
    // Two copies are kept: the entry writes its answer over one, and the other shows judge what
    // was sent.
    o.request = request;
    o.answer = request;
    o.answer_record_expected = answer_record_expected;
    o.before = capture(s.store());
    // Logging is switched on for this call whatever the caller had chosen, and put back
    // afterwards. The log is emptied first so that the search for aborts below sees this run's
    // calls alone.
    const bool kept = s.logging();
    s.keep_log(true);
    s.clear_log();
    o.value = op.entry(o.answer.data());
    s.keep_log(kept);
    // Captured whether or not a transaction is still open, so work that was posted and not yet
    // committed counts as a change.
    o.after = capture(s.store());
    o.transaction_open = s.store().in_transaction();
    for (const suite::CallEntry& e : s.log()) {
        // Access "00021" of TRANSAC is the abort. One failed abort is remembered even if a later
        // one succeeds; forgive_unabortable relies on it.
        if (e.routine == "TRANSAC" && e.access == "00021") {
            o.aborted = true;
            o.abort_failed = o.abort_failed || e.note == "fault" || e.status != "0000000";
        }
    }
    return o;
}

// All rules are checked and each breach is added, so one run can report several. It reads values
// the suite kept during the call, so it must come before the next story is seeded.
std::vector<Violation> judge(const OperationSpec& op, const Observation& o) {
    std::vector<Violation> v;
    const auto add = [&v](Rule rule, std::string text) { v.push_back({rule, std::move(text)}); };
    // On a platform error the area goes back as sent, so whatever stands in the result code is the
    // caller's and is not judged.
    const bool platform_error = o.value == rt::kPlatformError;
    const std::string code = o.answer.substr(op.result_code.offset, op.result_code.length);

    if (platform_error) {
        if (o.answer != o.request) add(Rule::area_as_sent, "-1, and the area is not as the caller sent it");
        // Checked only when the caller captured standard error and stored it in the observation.
        if (o.standard_error && o.standard_error->find("platform error") == std::string::npos)
            add(Rule::platform_message, "-1 without its line on standard error");
    } else if (!is_digits(code)) {
        add(Rule::result_code, "returned " + std::to_string(o.value) + " with result code \"" + code + "\"");
    }

    std::vector<std::string> changed;
    // Both captures walk the same file definitions, so a file should be in both; one found only
    // afterwards counts as changed.
    for (const auto& [file, records] : o.after.files) {
        const auto it = o.before.files.find(file);
        if (it == o.before.files.end() || it->second != records) changed.push_back(file);
    }
    const std::vector<std::string> numbers = new_operation_numbers(o.before, o.after);
    const bool answered_ok = !platform_error && code == "0000";
    const auto changes = [&] {
        std::string s;
        for (const std::string& f : changed) s += (s.empty() ? "" : ", ") + f;
        return s;
    };

    // -1 keeps nothing the request did, a failure code no posting; "0000"
    // has exactly one, or none for an operation that posts nothing.
    if (!answered_ok || !op.posts()) {
        // An inquiry falls in this branch even when it answers "0000", since it may not change a
        // file either.
        if (!changed.empty())
            add(Rule::refusal_posted, (platform_error ? std::string("returned -1") : "answered \"" + code + "\"") +
                                          " and changed " + changes());
    } else {
        // With no number, or with several, there is no single operation to hold the records
        // against, so the checks in the other branch are skipped.
        if (numbers.size() != 1) {
            add(Rule::one_posting, "answered \"" + code + "\" with " + std::to_string(numbers.size()) +
                                       " operation numbers handed out; changed " + changes());
        } else {
            const std::string file(op.posting.file);
            const auto written = added(file_of(o.before, file), file_of(o.after, file));
            // A record passes if one of the posting's number fields holds the new number;
            // disbursements have two such fields.
            const auto names_it = [&](const std::string& r) {
                return std::any_of(op.posting.number_fields.begin(), op.posting.number_fields.end(),
                                   [&](Field f) { return r.compare(f.offset, f.length, numbers[0]) == 0; });
            };
            // Every new or rewritten record of the posting file must belong to this operation, so
            // one stray record is reported even when the right one is there.
            for (const std::string& r : written)
                if (!names_it(r))
                    add(Rule::one_posting, "a record of " + file + " of another operation than " + numbers[0]);
            if (written.empty()) add(Rule::one_posting, "operation " + numbers[0] + " without a record of " + file);
            if (op.check_posting) {
                // Runs even if a record check above failed, so the report also says whether the
                // content was wrong.
                if (std::string why = op.check_posting(o, suite::Suite::get()); !why.empty())
                    add(Rule::posting_content, why);
            }
        }
    }

    if (o.transaction_open) add(Rule::transaction_open, "a suite transaction is still open");

    // A platform error promises no answer record, and callers pass false when their fault keeps it
    // from being written.
    if (!platform_error && o.answer_record_expected) {
        const std::string* record = nullptr;
        // Held in a variable because `record` points into it until the end of the block.
        const auto journaled = added(o.before.journal, o.after.journal);
        // The journal image must equal the whole answered area, not just its result code, so the
        // record shows exactly what the caller received.
        for (const std::string& r : journaled)
            if (r[journal::direction.offset] == 'S' && r.compare(journal::image.offset, kAreaSize, o.answer) == 0)
                record = &r;
        if (record == nullptr) {
            add(Rule::answer_record, "no answer journal record holds the answer");
        } else {
            const std::string number = record->substr(journal::operation_number.offset, 6);
            // Zeros or spaces both stand for an answer without an operation number.
            const bool no_number = number == "000000" || number == "      ";
            if (!answered_ok && !no_number)
                add(Rule::operation_number, "answered \"" + code + "\" with operation " + number + " journaled");
            // If operation 000008 was posted, its answer record must say 000008. When the count of
            // numbers is not one, that has already been reported and there is nothing to compare
            // with.
            if (answered_ok && op.posts() && numbers.size() == 1 && number != numbers[0])
                add(Rule::operation_number, "posted " + numbers[0] + " but journaled " + number);
        }
    }
    return v;
}

// Empty when there are no violations; otherwise their texts, separated by semicolons.
std::string describe(const std::vector<Violation>& violations) {
    std::string s;
    for (const Violation& v : violations) s += (s.empty() ? "" : "; ") + v.text;
    return s;
}

// ---- faults ----

const std::vector<SuiteRoutine>& suite_routines() {
    // The flag says whether the routine can be given a status fault; decode turns such a fault
    // into an error flag for the others. decode picks by position, so adding or moving an entry
    // changes what a stored fuzz input means: with 30 entries, byte 32 picks index 2, OPERA84.
    static const std::vector<SuiteRoutine> routines = {
        {"sconr136", false}, {"Opera85", true},   {"OPERA84", true},   {"OCREA378", true},  {"OCLIA01", true},
        {"OCREA38", true},   {"OCREA03", true},   {"OPERA01", true},   {"Opera86", true},   {"SCONA05", true},
        {"TRANSAC", true},   {"OITFA03", true},   {"olavr02", false},  {"FCONA15", true},   {"OCRER111", false},
        {"OCREA64", true},   {"sconr53", false},  {"Sconr53", false},  {"OCREA42", true},   {"OCREA01", true},
        {"OCREA58", true},   {"_BTRV", true},     {"SCONR31", false},  {"OCRER596", false}, {"OCRER597", false},
        {"OCLIA12", true},   {"Ocrer881", false}, {"OCRER112", false}, {"OCRER714", false}, {"OCRER715", false},
    };
    return routines;
}

void install(const PlannedFault& fault) {
    // A name that cannot be resolved is the runtime's affair, not the suite's. Only the routine
    // and nth are used here; access, times and status have no effect on this kind.
    if (fault.kind == PlannedFault::Kind::unresolvable) {
        rt::testing::hide_name_from_call(fault.routine, static_cast<std::size_t>(fault.nth));
        return;
    }
    suite::Fault f;
    f.routine = fault.routine;
    f.access = fault.access;
    f.nth = fault.nth;
    f.times = fault.times;
    if (fault.kind == PlannedFault::Kind::status) {
        f.status = fault.status;
    } else {
        // The error flag leaves the fault's status unset, so it can be used for routines that have
        // no status block.
        f.error_flag = '1';
        f.error_text = "FALLA INYECTADA";
    }
    suite::Suite::get().add_fault(std::move(f));
}

void forgive_unabortable(const std::vector<PlannedFault>& faults, const Observation& o,
                         std::vector<Violation>& violations) {
    // Either the observed abort failed, or TRANSAC was hidden after its first call. Hidden from
    // the first call on, it lets no transaction begin, so there is nothing to abort and nothing is
    // forgiven.
    bool unabortable = o.abort_failed;
    for (const PlannedFault& f : faults)
        unabortable =
            unabortable || (f.kind == PlannedFault::Kind::unresolvable && f.routine == "TRANSAC" && f.nth > 1);
    if (!unabortable) return;
    std::erase_if(violations, [](const Violation& v) {
        // These are the rules that work left behind in an open transaction breaks. The others,
        // such as the area as sent or the posting's content, hold without an abort and stay
        // reported.
        return v.rule == Rule::transaction_open || v.rule == Rule::refusal_posted || v.rule == Rule::one_posting ||
               v.rule == Rule::operation_number;
    });
}

void clear_faults() {
    // install writes to two places, the suite and the runtime, so both must be cleared; a fault
    // left in either would reach the next request.
    suite::Suite::get().reset_test_state();
    rt::testing::clear_hidden_names();
}

// ---- the fuzz targets' input ----

namespace {

// Hands out the fuzz input one byte at a time and zeros after its end, so input of any length
// decodes. It borrows the data, which must outlive it.
class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    uint8_t byte() {
        if (size_ == 0) return 0;
        --size_;
        return *data_++;
    }
    // With n of zero no byte is used up. Otherwise one byte is taken modulo n, so no index above
    // 255 can be reached and small ones come up slightly more often when n does not divide 256.
    std::size_t pick(std::size_t n) { return n == 0 ? 0 : byte() % n; }

private:
    const uint8_t* data_;
    std::size_t size_;
};

// The last one is success; decode ties it to the reads of a scan.
const std::vector<std::string> kFaultStatuses = {"0000003", "0000004", "0000005", "0000009",
                                                 "0000084", "0000002", "0000000"};
const std::vector<std::string> kAccessCodes = {"00005", "00009", "00006", "00002", "00003",
                                               "00001", "01419", "00020", "00021"};

void mutate(Reader& in, const RequestField& f, Area& request) {
    char* at = request.data() + f.field.offset;
    const std::size_t length = f.field.length;
    // Taken before the kind of change is known, so every mutation uses a byte for the position
    // even when the whole field is filled.
    const std::size_t position = in.pick(length);
    // Nine kinds, 0 to 8. A field without codes treats kind 0 as kind 1, random digits.
    switch (in.byte() % 9) {
        case 0:
            if (!f.codes.empty()) {
                const std::string& code = f.codes[in.pick(f.codes.size())];
                std::copy(code.begin(), code.end(), at);
                break;
            }
            [[fallthrough]];
        case 1:
            for (std::size_t i = 0; i < length; ++i) at[i] = static_cast<char>('0' + in.byte() % 10);
            break;
        case 2: std::fill(at, at + length, ' '); break;
        case 3: at[position] = '\0'; break;
        case 4: at[position] = static_cast<char>(0xFF); break;
        // Characters that a reader of digits may mishandle: signs, a point, a space, letters, and
        // '/' and ':', the neighbours of '0' and '9' in ASCII.
        case 5: at[position] = "A -+.x/:"[in.pick(8)]; break;
        case 6: std::fill(at, at + length, '9'); break;
        case 7:
            // At most 32 bytes, so that one long field does not use up the input meant for the
            // changes and faults after it.
            for (std::size_t i = 0; i < length && i < 32; ++i) at[i] = static_cast<char>(in.byte());
            break;
        default: at[position] = static_cast<char>(in.byte()); break;
    }
}

}  // namespace

// The same bytes give the same case as long as the tables are unchanged. Empty input gives no
// changes, no faults and no counts: the plain story.
FuzzCase decode(const OperationSpec& op, const uint8_t* data, std::size_t size) {
    Reader in(data, size);
    FuzzCase c;
    c.request = op.request();
    // Up to seven changes, applied in turn, so a later one may overwrite an earlier one in the
    // same field.
    for (int n = in.byte() % 8; n > 0; --n) mutate(in, op.fields[in.pick(op.fields.size())], c.request);
    for (int n = in.byte() % 4; n > 0; --n) {
        PlannedFault f;
        const SuiteRoutine& routine = suite_routines()[in.pick(suite_routines().size())];
        f.routine = routine.name;
        // Ten values: 0 to 6 choose a status, 7 and 8 the error flag, 9 an unresolvable name. A
        // status drawn for a routine without a status block falls to the error flag.
        const std::size_t kind = in.pick(kFaultStatuses.size() + 3);
        if (kind < kFaultStatuses.size() && routine.status_block) {
            f.kind = PlannedFault::Kind::status;
            f.status = kFaultStatuses[kind];
        } else {
            f.kind =
                kind == kFaultStatuses.size() + 2 ? PlannedFault::Kind::unresolvable : PlannedFault::Kind::error_flag;
        }
        // Drawing 0 leaves the access unset, so the fault is not bound to one access code; 1 to 9
        // choose from the list.
        if (const std::size_t access = in.pick(kAccessCodes.size() + 1); access > 0)
            f.access = kAccessCodes[access - 1];
        // Success without the work only from a scan's reads (a scan must end
        // all the same): a begin, end or insert that claims success without
        // doing it cannot be told from one that did.
        if (f.kind == PlannedFault::Kind::status && f.status == "0000000" &&
            (!f.access || (*f.access != "00006" && *f.access != "00009")))
            f.access = "00006";
        // From the first to the twelfth matching call; a number beyond the calls the operation
        // makes leaves the fault without effect.
        f.nth = 1 + in.byte() % 12;
        // Bounded: a suite that answers success for ever is its own case.
        f.times = 1 + in.byte() % 3;
        c.faults.push_back(f);
    }
    for (const SuiteCount& count : op.counts) {
        // One byte decides whether this count is replaced at all; an even one keeps the suite's
        // own value.
        if (in.byte() % 2 == 0) continue;
        const uint64_t most = read_display(std::string(count.digits, '9'));
        // Read in two statements because the order of two reads inside one expression would not be
        // fixed.
        const uint64_t high = in.byte();
        const uint64_t low = in.byte();
        // The edges of the program's table and one free value. For a count of five digits and a
        // table of 1200 these are 0, 1200, 1201, 99999 and, from bytes 5 and 1, 5 * 256 + 1 =
        // 1281. The modulo keeps the free value within the digits.
        const uint64_t values[] = {0, count.table_length, count.table_length + 1, most, (high << 8 | low) % (most + 1)};
        c.counts[count.value] = display(values[in.pick(std::size(values))], count.digits);
    }
    return c;
}

std::vector<Violation> run_fuzz_case(const OperationSpec& op, const FuzzCase& c) {
    // Counts and faults go in after the seed, so the operation that a reversal's story starts with
    // is made without them.
    seed_story(op);
    suite::Suite& s = suite::Suite::get();
    for (const auto& [name, value] : c.counts) s.values()[name] = value;
    bool journal_faulted = false;
    for (const PlannedFault& f : c.faults) {
        install(f);
        // A fault on OPERA84 may hit the insert of the answer record, so that record is then not
        // demanded.
        journal_faulted = journal_faulted || f.routine == "OPERA84";
    }
    // Standard error is not captured here, so judge skips the rule about the platform error's
    // message.
    const Observation o = run(op, c.request, !journal_faulted);
    std::vector<Violation> violations = judge(op, o);
    // Cleared after judge has read the suite and before the return, so the next case starts
    // without these faults. Forgiving needs only the list of faults and the observation.
    clear_faults();
    forgive_unabortable(c.faults, o, violations);
    return violations;
}

// ---- long use ----

namespace {

// Faults of the long-use mix: each round runs every operation under each.
std::vector<PlannedFault> long_use_faults() {
    using K = PlannedFault::Kind;
    // A fault on a call that an operation does not make leaves its answer as told, so the list can
    // be applied to all of them alike.
    return {
        {K::status, "OCREA38", "00005", 1, 1, "0000004"}, {K::error_flag, "OCRER111", {}, 1, 1, ""},
        {K::unresolvable, "OCREA64", {}, 1, 1, ""},       {K::status, "OPERA84", "00002", 2, 1, "0000002"},
        {K::status, "TRANSAC", "01419", 1, 1, "0000084"}, {K::unresolvable, "OCREA378", {}, 1, 1, ""},
        {K::status, "OCLIA01", "00005", 1, 1, "0000003"}, {K::error_flag, "OCRER112", {}, 1, 1, ""},
        {K::error_flag, "OCRER714", {}, 1, 1, ""},        {K::unresolvable, "OCRER715", {}, 1, 1, ""},
        {K::status, "OCREA38", "00003", 1, 1, "0000002"},
    };
}

}  // namespace

std::vector<std::string> long_use_round() {
    std::vector<std::string> answers;
    const std::vector<PlannedFault> faults = long_use_faults();
    for (const OperationSpec& op : operations()) {
        // Pass 0 runs without a fault, and pass i installs fault i - 1. With 8 operations and 11
        // faults a round makes 96 answers.
        for (std::size_t i = 0; i <= faults.size(); ++i) {
            // Seeded again for each request, so an answer cannot depend on the one before through
            // the store; a difference between rounds then comes from what the process itself kept.
            seed_story(op);
            if (i > 0) install(faults[i - 1]);
            Area area = op.request();
            const int32_t value = op.entry(area.data());
            clear_faults();
            // The returned value and the whole area are kept, so a change in one byte makes two
            // rounds differ.
            answers.push_back(std::to_string(value) + " " + area);
        }
    }
    return answers;
}

// Must agree with the loops of long_use_round: each operation once without a fault and once per
// fault.
std::size_t long_use_round_size() { return operations().size() * (long_use_faults().size() + 1); }

std::size_t resident_kib() {
#if defined(_WIN32)
    // Zero stands for a figure that is not known, here and where reading fails below.
    return 0;
#else
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long size = 0, resident = 0;
    // The second number of statm is the resident size in pages. With pages of 4096 bytes, 2560
    // pages give 10240 KiB.
    const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    if (read != 2) return 0;
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) / 1024;
#endif
}

}  // namespace zivuder::reliability
