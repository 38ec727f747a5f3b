// A disbursement ready to go: the suite's store in memory holding one client
// with its supplement, a loan of 10,000.00 with nothing paid out yet, its
// reference, product and currency, the disbursement and reversal operation
// codes, the channel parameters and the check; and request areas for the
// inquiry, the registration of 1,500.00 and its reversal. Bytes a request
// does not set are "." so that what a program leaves untouched shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/journal.h"
#include "shared/key_sequences.h"
#include "shared/layout/disbursement_area.h"
#include "shared/layout/numbers.h"
#include "shared/layout/suite_records.h"
#include "suite/builder.h"
#include "suite/disbursements.h"
#include "suite/files.h"
#include "suite/suite.h"
#include "tests/suite_fixture.h"

namespace zivuder::testing {

// Base of the disbursement program tests. A test adjusts the seeded records with the change_
// helpers or plants a fault, sends a request through run(), then reads the answer area, the store
// and the suite's call log. The builders are static and return values, so expected results can
// also be built outside a test body, as the parameter tables do.
class DisbursementTest : public SuiteTest {
public:
    static constexpr std::string_view kInquiry = "Zivuder-Consul-Desembolso-KZV";
    static constexpr std::string_view kRegistration = "Zivuder-Regist-Desembolso-KZV";
    static constexpr std::string_view kReversal = "Zivuder-Extorn-Desembolso-KZV";

    static constexpr std::string_view kCompany = "0001";
    static constexpr std::string_view kClient = "00000007";
    // Its first six characters, "01" and "0001", are the two loan groups under which seed() stores
    // the credit product, so a change here must be made there too.
    static constexpr std::string_view kLoanNumber = "0100010002000003";
    static constexpr std::string_view kCredit = "000000123456";
    static constexpr std::string_view kSearchKey = "CREDITO-000000123456";  // the credit number last
    static constexpr std::string_view kProcessDate = "20240315";            // the fixture's clock date too
    static constexpr std::string_view kIdentifier = "44444848";             // head fields 44 and 48
    static constexpr int64_t kLoanAmount = 1'000'000;                       // 10,000.00
    static constexpr int64_t kAmount = 150'000;                             // 1,500.00

    // The base set-up comes first because the suite it prepares is configured here. Company and
    // process date must agree with the seeded records: every key starts with the company, and the
    // loan's execution date is compared with the process date.
    void SetUp() override {
        SuiteTest::SetUp();
        suite::Settings& s = the_suite().settings();
        s.company_code = std::string(kCompany);
        s.process_date = std::string(kProcessDate);
        the_suite().messages()["000009394"] = "CAJA NO HABILITADA";
        seed();
    }

    // A new store with the fixture's data, an empty log, no faults or values;
    // what this process remembers of the old store's key sequences goes too.
    void start_again() {
        // Both sequence memories are dropped before the new store is used; numbers remembered from
        // the old store would not fit an empty one. seed() must come last, as it adds to whichever
        // store is current.
        journal_sequences().forget();
        integration_sequences().forget();
        the_suite().use_store(suite::open_memory_store());
        the_suite().reset_test_state();
        seed();
    }

    // ---- suite data --------------------------------------------------------------------

    void seed() {
        // The records form one chain. The credit number leads to the reference, which names the
        // client and the loan; the client leads to its supplement. Changing a key in one record
        // breaks the path to the next.
        client_record().add();
        supplement_record().add();
        loan_record().add();
        // Ties credit number 000000123456 from the request's search key to the client and loan
        // number, which the request itself does not carry.
        suite::SuiteRecord(suite::files::references)
            .text(reference::company_code, kCompany)
            .text(reference::client_code, kClient)
            .text(reference::loan_number, kLoanNumber)
            .text(reference::credit_number, kCredit)
            .add();
        suite::SuiteRecord(suite::files::credit_products)
            .text(credit_product::company_code, kCompany)
            .text(credit_product::loan_group_1, "01")
            .text(credit_product::loan_group_2, "0001")
            .add();
        // The two codes differ in kind and in byte 66, so a test can tell from the posting input
        // which one was used.
        operation_code_record("09910", "05", "7").add();
        operation_code_record("09909", "07", "8").add();
        channel_record(suite::files::channel_parameters_85, "00000000").add();
        channel_record(suite::files::channel_parameters_86, "00000000").add();
        // Fields 4, 7 and 72 come back in posting_input() as "018", the text "CAJA CANAL KZV" and
        // "019"; the two places must be kept equal.
        suite::SuiteRecord(suite::files::checks)
            .text(check::company_code, kCompany)
            .text(check::field_4, "018")
            .text(check::field_7, "CAJA CANAL KZV")
            .text(check::field_72, "019")
            .add();
        // Code "001" is the currency of the seeded loan.
        suite::SuiteRecord(suite::files::currencies)
            .text(currency::company_code, kCompany)
            .text(currency::currency_code, "001")
            .text(currency::text, "DOLARES")
            .text(currency::answered_code, "USD")
            .add();
    }

    // Returns the record without storing it, so that seed() can add it and change_client() can
    // alter it first. "00150" must equal the supplement's client part, and the document types "01"
    // and "06" must appear among the supplement's entries, or the answer loses its documents.
    static suite::SuiteRecord client_record() {
        suite::SuiteRecord r(suite::files::clients);
        r.text(client::company_code, kCompany)
            .text(client::client_code, kClient)
            .text(client::name, "PEREZ GOMEZ JUAN CARLOS")
            .text(client_answer::name_part_1, "JUAN CARLOS")
            .text(client_answer::name_part_2, "PEREZ")
            .text(client_answer::name_part_3, "GOMEZ")
            .text(client::first_document_type, "01")
            .text(client::identity_document, "40112233")
            .text(client::second_document_type, "06")
            .text(client::second_document, "20100100100")
            .text(client::text_460, "00150")
            .text(client_answer::field_592, "ABCD");
        return r;
    }
    // Class "02"; the document types "06" at entry 1 and "01" at entry 4.
    static suite::SuiteRecord supplement_record() {
        suite::SuiteRecord r(suite::files::client_supplements);
        r.text(client_supplement::company_code, kCompany)
            .text(client_supplement::client_part, "00150")
            .text(client_supplement::class_code, "02")
            .text(client_supplement::document_type(1), "06 RUC")
            .text(client_supplement::document_type(4), "01 DNI");
        return r;
    }
    // The execution date lies before the process date 20240315, so the loan passes the date check.
    // No disbursed amount is set, which leaves the full 10,000.00 available.
    static suite::SuiteRecord loan_record() {
        suite::SuiteRecord r(suite::files::loans);
        r.text(loan::company_code, kCompany)
            .text(loan::client_code, kClient)
            .text(loan::group, "00")
            .text(loan::loan_number, kLoanNumber)
            .text(loan::currency_code, "001")
            .packed(loan::loan_amount, kLoanAmount)
            .text(loan::execution_date, "20240101");
        return r;
    }
    // The kind and byte 66 are parameters because they are what tells the seeded codes apart.
    // Field 34 starts as "004" and can be overwritten by the caller.
    static suite::SuiteRecord operation_code_record(std::string_view code, std::string_view kind,
                                                    std::string_view byte_66) {
        suite::SuiteRecord r(suite::files::operation_codes);
        r.text(operation_code::company_code, kCompany)
            .text(operation_code::code, code)
            .text(operation_code::field_34, "004")
            .text(operation_code::kind, kind)
            .text(operation_code::byte_66, byte_66);
        return r;
    }
    // `key_rest` fills bytes 8 to 15, after company and entity. Entity "0018" is the one the
    // requests carry; an inquiry with "0019" is answered "0005".
    static suite::SuiteRecord channel_record(std::string_view file, std::string_view key_rest) {
        suite::SuiteRecord r(file);
        r.text(channel_parameter::company_code, kCompany)
            .text(channel_parameter::entity_code, "0018")
            .text({8, 8}, key_rest)
            .text(channel_parameter::user_code, "00000018");
        return r;
    }

    // Replaces the stored record of `file` under `key` (path 0) by `record`.
    void replace(std::string_view file, std::string_view key, const suite::SuiteRecord& record) {
        // update() takes no key, so the record has to be located with get_equal() first. A failed
        // ASSERT returns from this helper only; the calling test goes on with its failure
        // recorded.
        std::string found;
        suite::Store& store = the_suite().store();
        ASSERT_EQ(store.get_equal(file, 0, key, found), 0) << file;
        ASSERT_EQ(store.update(file, record.bytes()), 0) << file;
        store.close(file);
    }
    // 4 + 8 + 2 + 16 = 30 characters: company, client, the group "00" and the loan number, in the
    // order of the key.
    static std::string loan_key() {
        return std::string(kCompany) + std::string(kClient) + "00" + std::string(kLoanNumber);
    }
    // The stored loan, changed.
    template <class F>
    void change_loan(F&& change) {
        // The fresh record only supplies the layout. Its bytes are then overwritten with the
        // stored loan, so successive changes add up: setting the disbursed amount and later the
        // date keeps both. A change must leave the key fields alone, because later reads use
        // loan_key().
        suite::SuiteRecord r = loan_record();
        r.view().put({0, loan::size}, stored_loan());
        change(r);
        replace(suite::files::loans, loan_key(), r);
    }
    template <class F>
    void change_client(F&& change) {
        // Starts from the fixture's client and not from the stored one, so a second call drops
        // what the first changed. Put all changes of one test into a single callback.
        suite::SuiteRecord r = client_record();
        change(r);
        replace(suite::files::clients, std::string(kCompany) + std::string(kClient), r);
    }
    template <class F>
    void change_supplement(F&& change) {
        // As with the client, each call starts again from the fixture's record. The key is "0001"
        // followed by "00150".
        suite::SuiteRecord r = supplement_record();
        change(r);
        replace(suite::files::client_supplements, std::string(kCompany) + "00150", r);
    }
    void change_operation_code(std::string_view code, std::string_view kind, std::string_view field_34 = "004") {
        // The record is rebuilt from the fixture's values, and field 34 is then written over the
        // "004" the builder put there.
        suite::SuiteRecord r = operation_code_record(code, kind, "7");
        r.text(operation_code::field_34, field_34);
        replace(suite::files::operation_codes, std::string(kCompany) + std::string(code), r);
    }

    // What the suite keeps: the stored loan record, the disbursement records.
    std::string stored_loan() {
        // Reads through the store and not through a program, so the call log and planted faults do
        // not have to be considered when a test looks at the result.
        std::string found;
        the_suite().store().get_equal(suite::files::loans, 0, loan_key(), found);
        the_suite().store().close(suite::files::loans);
        return found;
    }
    uint64_t paid_out() {
        // The string must be held in a local, because read_display() works on a view into it. The
        // amount is 15 display digits: "000000000150000" reads as 150000.
        const std::string l = stored_loan();
        return read_display(std::string_view(l).substr(suite::disbursements::loan_disbursed.offset, 15));
    }
    std::vector<std::string> disbursements() { return records(suite::disbursements::file); }
    std::vector<std::string> journal() { return records(suite::files::journal); }

    // ---- requests ------------------------------------------------------------------------

    static std::string request(std::string_view message_type) {
        // The area is filled with "." first, then the fields are written through a view of its
        // buffer. The string must not be resized while that view is in use.
        std::string a(disbursement::size, '.');
        const Bytes r(a.data(), a.size());
        r.put(disbursement::request_code, "000001");
        r.put(disbursement::message_type, message_type);
        r.put(disbursement::search_key, kSearchKey);
        // A return code no program is expected to answer, so that an answer which leaves it unset
        // stands out.
        r.put(disbursement::return_code, "9999");
        r.put(disbursement::entity_code, "0018");
        r.put(disbursement::operation_identifier, kIdentifier);
        return a;
    }
    static std::string inquiry_request() { return request("0100"); }
    // 1,500.00 in dollars ("2"), second channel key "0000".
    static std::string registration_request(std::string_view amount = "000000000150000") {
        // Builds on the common request, so only the fields a registration adds are set here. The
        // amount is text, 15 digits wide, which lets a test pass malformed amounts too.
        std::string a = request("0600");
        const Bytes r(a.data(), a.size());
        r.put(disbursement::currency_indicator, "2");
        r.put(disbursement::amount, amount);
        r.put(disbursement::second_channel_key, "0000");
        return a;
    }
    // Reverses the disbursement whose identifier is `reversed`.
    static std::string reversal_request(std::string_view reversed = kIdentifier) {
        std::string a = request("0700");
        const Bytes r(a.data(), a.size());
        // The reversal has an identifier of its own; the one it undoes goes into the next field.
        // Keeping them different shows a program that confuses the two.
        r.put(disbursement::operation_identifier, "55556666");
        r.put(disbursement::reversed_identifier, reversed);
        r.put(disbursement::currency_indicator, "2");
        r.put(disbursement::amount, "000000000000001");  // not what is reversed
        return a;
    }

    // As the shell calls a program: by name with the caller's area, then cancelled.
    static int32_t call_program(std::string_view program, std::string& area) {
        // Only the address is passed, not a length, so the string must already have the full size
        // of the area. The program answers in place. The cancel afterwards discards the instance,
        // so the next call does not see its working data.
        const int32_t value = rt::call(program, {area.data()});
        rt::cancel(program);
        return value;
    }
    std::string inquire() { return run(kInquiry, inquiry_request()); }
    std::string disburse(std::string area = registration_request()) { return run(kRegistration, std::move(area)); }
    std::string reverse(std::string area = reversal_request()) { return run(kReversal, std::move(area)); }
    // Takes the area by value, so the caller's request stays as sent and can be compared with the
    // returned answer. The program's own return value is dropped; tests that need it use
    // call_program().
    std::string run(std::string_view program, std::string area) {
        call_program(program, area);
        return area;
    }

    // The result points into `area` and is valid only as long as that string. With a temporary, as
    // in field(inquire(), f), use it within the same expression.
    static std::string_view field(const std::string& area, Field f) {
        return std::string_view(area).substr(f.offset, f.length);
    }
    // Returns a copy, so it can be kept after a temporary answer is gone.
    static std::string return_code(const std::string& area) {
        return std::string(field(area, disbursement::return_code));
    }

    // ---- what the suite saw ----------------------------------------------------------------

    // Routine names of the call log, cancels left out.
    static std::vector<std::string> routines() {
        // Keeps the order of the calls, so that comparing the list checks the sequence as well as
        // the set.
        std::vector<std::string> names;
        for (const auto& e : the_suite().log())
            if (e.routine != "cancel") names.push_back(e.routine);
        return names;
    }
    // "routine access key signed" of each call of a record routine.
    static std::vector<std::string> record_calls() {
        // Entries without an access code drop out: an inquiry calls sconr136 and Ocrer881, but
        // neither appears here. A read of the reference shows as "OCREA378 00005 0001 00r".
        std::vector<std::string> calls;
        for (const auto& e : the_suite().log())
            if (!e.access.empty())
                calls.push_back(e.routine + " " + e.access + " " + e.key_number + " " + e.signed_field);
        return calls;
    }
    static bool called(std::string_view routine) {
        for (const auto& e : the_suite().log())
            if (e.routine == routine) return true;
        return false;
    }
    // The access codes in call order, which show whether a transaction was begun, ended or undone.
    static std::vector<std::string> transactions() {
        std::vector<std::string> accesses;
        for (const auto& e : the_suite().log())
            if (e.routine == "TRANSAC") accesses.push_back(e.access);
        return accesses;
    }
    // A plain routine's error flag and text on its nth call (no work done).
    static void plain_fault(std::string routine, char flag, std::string text, int nth = 1) {
        // Strikes once, on call `nth`; earlier and later calls of the routine go through as usual.
        // Set `nth` when a program calls the routine more than once.
        suite::Fault f;
        f.routine = std::move(routine);
        f.error_flag = flag;
        f.error_text = std::move(text);
        f.nth = nth;
        f.times = 1;
        the_suite().add_fault(f);
    }

    // An answer entry as the programs initialise it, whole (287 bytes).
    static std::string initial_entry(std::string_view field_60) {
        // The pieces add up to 60 + 2 + 15 + 8 + 24 + 22 + 4 + 75 + 60 + 2 + 15 = 287, provided
        // `field_60` has two characters. Another length would move everything behind it.
        return std::string(60, ' ') + std::string(field_60) + std::string(15, ' ') + std::string(8, '0') +
               std::string(24, ' ') + std::string(22, '0') + std::string(4, ' ') + std::string(75, '0') +
               std::string(60, ' ') + "00" + std::string(15, ' ');
    }
    // The fixture's client as the answer's client part holds it (bytes 68-184
    // but the amount), and bytes 316-319.
    static void put_client_answer(std::string& area) {
        // Each replacement puts in as many characters as it takes out, here 12 + 1 = 13, so the
        // offsets after it stay valid.
        area.replace(68, 13,
                     "001000000000"
                     "2");
        // This "2" and the one at byte 80 stand for class "02" and for dollars, both taken from
        // the seeded records.
        area.replace(107, 1, "2");
        // Three parts of 20 characters fill bytes 108 to 167; the document indicator and its
        // 15-character number follow at 168.
        area.replace(108, 60, pad("JUAN CARLOS", 20) + pad("PEREZ", 20) + pad("GOMEZ", 20));
        area.replace(168, 17, "01" + pad("40112233", 15));
        // Comes from the client's field 592. It lies inside the first answer entry, so a caller
        // that writes that entry afterwards has to set it again.
        area.replace(316, 4, "ABCD");
    }

    // A disbursement program's posting input as the posting routine receives
    // it: the operation code, its fields 34-36, "0" and the kind (`operation`, 11
    // characters), byte 220, the reversed operation number and the amount.
    static std::string posting_input(std::string_view operation, char byte_220, std::string_view reversed,
                                     int64_t amount) {
        // Starts as 486 display zeros; the writes below replace parts of it, and the gaps, such as
        // bytes 56 to 67, keep their zeros.
        std::string p(486, '0');
        // Overwrites exactly as many characters as `v` has, so the total stays 486.
        const auto at = [&](std::size_t o, std::string_view v) { p.replace(o, v.size(), v); };
        // For example "09910" + "004" + "0" + "05" gives "09910004005", 11 characters.
        at(0, operation);
        at(11, "000000");
        at(17, reversed);
        // 3 + 3 + 25 + 2 = 33 characters, bytes 23 to 55.
        at(23,
           "018"
           "019" +
               pad("CAJA CANAL KZV", 25) + "00");
        at(68, kLoanNumber);
        at(84, packed(amount));
        // 16 amounts of 8 bytes, from 92 up to 219. A packed zero is not a row of "0" characters,
        // so the initial fill would not do.
        for (std::size_t o = 92; o < 220; o += 8) at(o, packed(0));
        at(220, std::string(1, byte_220) + "00000000");
        at(237, "000" + std::string(65, ' '));
        at(308, "00000000");
        // 21 more packed zeros, bytes 316 to 483, right up to the closing "VB".
        for (std::size_t o = 316; o < 484; o += 8) at(o, packed(0));
        at(484, "VB");
        return p;
    }

    // Two areas compared byte for byte; a difference is told by its first offset.
    static ::testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected) {
        if (actual == expected) return ::testing::AssertionSuccess();
        // The scan stops at the shorter length. When one area is just the beginning of the other,
        // the offset equals that length and the text shown for the shorter one is empty.
        std::size_t at = 0;
        while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
        return ::testing::AssertionFailure()
               << "sizes " << actual.size() << "/" << expected.size() << ", first difference at byte " << at << ": \""
               << std::string_view(actual).substr(at, 24) << "\" instead of \""
               << std::string_view(expected).substr(at, 24) << "\"";
    }

    static std::string packed(int64_t v) {
        // The target must have its 8 bytes before the write: 15 digits and the sign take half a
        // byte each. 150000 is stored with the digits 000000000150000.
        std::string s(8, '\0');
        write_packed15(s.data(), v);
        return s;
    }
    // resize() both pads and cuts, so the result has exactly `n` characters even for a longer
    // text.
    static std::string pad(std::string_view text, std::size_t n) {
        std::string s(text);
        s.resize(n, ' ');
        return s;
    }
};

}  // namespace zivuder::testing
