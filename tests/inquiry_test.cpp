// Zivuder-Consultar-KZV: the installment inquiry, through the suite's store.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shared/journal.h"
#include "shared/layout/inquiry_area.h"
#include "shared/layout/numbers.h"
#include "shared/layout/suite_records.h"
#include "suite/builder.h"
#include "suite/files.h"
#include "suite/installments.h"
#include "suite/suite.h"
#include "tests/bytes.h"
#include "tests/operations.h"
#include "tests/suite_fixture.h"

namespace zivuder {
namespace {

using suite::Suite;
using suite::SuiteRecord;
namespace files = suite::files;
namespace installments = suite::installments;

// Four characters wide, and the first part of each key built here; the journal headers below
// expect it in front except where no session was started.
constexpr std::string_view kCompany = "0001";
constexpr std::string_view kDate = "20240315";  // the fixture's clock
constexpr std::string_view kTime = "10203040";

using testing::amount15;
using testing::pad;

// The defaults describe a loan the inquiry answers: group "00", an execution date before the
// suite's second date, and a number whose first six digits name the product from add_product. A
// test changes just the field it is about. Widths matter, since the fields are joined into
// fixed-position keys: 8 for client, 16 for number, 12 for credit.
struct LoanSpec {
    std::string client = "00000001";
    std::string number = "0100010001000001";  // product "01" "0001"
    std::string credit = "000000000101";      // empty: no reference record
    std::string currency = "000";
    int64_t amount = 500000;
    std::string execution_date = "20260101";
    std::string computation_date = "20260101";
    std::string field_43 = "0012";
    std::string field_144 = "0003";
    std::string field_148 = "ABCDEFGH";
    std::string group = "00";
    // The key the installment records hang from: 4 + 8 + 2 + 16 = 30 characters, by default "0001"
    // "00000001" "00" "0100010001000001". Two loans may share a number as long as the client or
    // the group differs.
    std::string key() const { return std::string(kCompany) + client + group + number; }
};

// Builds one installment from pairs of component number and amount, so a test names just the
// components it uses. The numbers index the entry's arrays directly and must lie within them; a
// number given twice keeps its last amount. In these tests states '0', '1' and a space count as
// pending and '2' does not.
installments::Entry entry(std::string date, char state, std::vector<std::pair<int, int64_t>> charged,
                          std::vector<std::pair<int, int64_t>> paid = {}) {
    installments::Entry e;
    e.date = std::move(date);
    e.state = state;
    for (auto [k, v] : charged) e.charged[static_cast<std::size_t>(k)] = v;
    for (auto [k, v] : paid) e.paid[static_cast<std::size_t>(k)] = v;
    return e;
}

class InquiryTest : public testing::SuiteTest {
public:
    void SetUp() override {
        SuiteTest::SetUp();
        // The dates in this file are chosen around this one. A loan with execution date 20261227
        // is left out while 20260101 is answered, and the computation date 20261226 lies one day
        // before it. Changing it means going through those cases again.
        Suite::get().settings().second_date = "20261227";
    }

    // The default name is also what AnswersItsResultCode expects in each answer header, so a case
    // that adds a client under another name must be one that ends without a header.
    void add_client(std::string_view code, std::string_view name = "PEREZ GOMEZ JUAN",
                    std::string_view document = "40112233", std::string_view company = kCompany) {
        SuiteRecord(files::clients)
            .text(client::company_code, company)
            .text(client::client_code, code)
            .text(client::name, name)
            .text(client::identity_document, document)
            .add();
    }
    // The two parts together are the first six digits of a loan number: "01" and "0001" match
    // 0100010001000001, while 0200090001000001 would need "02" and "0009".
    void add_product(std::string_view group_1 = "01", std::string_view group_2 = "0001") {
        SuiteRecord(files::credit_products)
            .text(credit_product::company_code, kCompany)
            .text(credit_product::loan_group_1, group_1)
            .text(credit_product::loan_group_2, group_2)
            .add();
    }
    // Maps a loan's currency code to the code written in the rows. Code "000" needs no record
    // here, and a code without one is answered as it stands, as CurrencyOfTheRows shows.
    void add_currency(std::string_view code, std::string_view answered) {
        SuiteRecord(files::currencies)
            .text(currency::company_code, kCompany)
            .text(currency::currency_code, code)
            .text(currency::answered_code, answered)
            .add();
    }
    // Writes the loan, its reference and its installments straight into the suite's store, without
    // running the inquiry. The ASSERT in the loop leaves this method alone when an insert fails:
    // the test is marked failed but its body goes on.
    void add_loan(const LoanSpec& l, const std::vector<installments::Entry>& entries = {}) {
        SuiteRecord(files::loans)
            .text(loan::company_code, kCompany)
            .text(loan::client_code, l.client)
            .text(loan::group, l.group)
            .text(loan::loan_number, l.number)
            .text(loan::currency_code, l.currency)
            .text(loan::field_43, l.field_43)
            .packed(loan::loan_amount, l.amount)
            .text(loan::execution_date, l.execution_date)
            .text(loan::field_144, l.field_144)
            .text(loan::field_148, l.field_148)
            .text(loan::computation_date, l.computation_date)
            .add();
        // The reference record is what leads a credit search from the credit number to client and
        // loan. A loan without it can still be found through its client.
        if (!l.credit.empty())
            SuiteRecord(files::references)
                .text(reference::company_code, kCompany)
                .text(reference::client_code, l.client)
                .text(reference::loan_number, l.number)
                .text(reference::credit_number, l.credit)
                .add();
        // Installments are numbered from 1 in the order given, paid ones included, so the second
        // entry of the list is answered as "0002".
        unsigned n = 0;
        for (const auto& e : entries)
            ASSERT_EQ(Suite::get().store().insert(installments::file, installments::record(l.key(), ++n, e)), 0);
    }
    // Client 00000001 with one loan of one pending installment.
    void add_standard() {
        // Product and loan belong together: without the product record the loan would be skipped
        // and a client search would answer "0002" instead of "0000".
        add_client("00000001");
        add_product();
        add_loan(LoanSpec{}, {entry("20261115", '1', {{0, 1000}})});
    }

    // Lays out the 46-byte request head: code at 0, message type at 6, mode at 10, key at 12,
    // "ABCD" at 32, "9999" at 36, "XY" at 40 and entity at 42. The "9999" sits where the result
    // code is answered, so a result that was never written shows up; "ABCD" and "XY" let a test
    // see that their bytes come back unchanged.
    static std::string request(std::string_view code, std::string_view mode, std::string_view key,
                               std::string_view entity = "0018", std::string_view message = "0002") {
        std::string a =
            pad(code, 6) + pad(message, 4) + pad(mode, 2) + pad(key, 20) + "ABCD" + "9999" + "XY" + pad(entity, 4);
        // Text past byte 46 that no answer may echo. Tests that go through run have it blanked
        // there; the one that calls Consultar hands it over as it is.
        a += "request tail the shell would have blanked";
        a.resize(inquiry::size, ' ');
        return a;
    }
    // Twelve letters and the 8-character code fill the 20-byte key. The letters make a search fail
    // if it reads more than the last eight characters.
    static std::string by_client(std::string_view code, std::string_view request_code = "000001") {
        return request(request_code, "01", "ZZZZZZZZZZZZ" + std::string(code));
    }
    // Eight letters and the 12-character credit number fill the 20-byte key, so here it is the
    // last twelve characters that count.
    static std::string by_credit(std::string_view credit, std::string_view request_code = "000001") {
        return request(request_code, "03", "ZZZZZZZZ" + std::string(credit));
    }

    // Runs the program the way the shell does: its area, then its cancel.
    std::string run(std::string area) {
        // Blanks everything behind the head and, for an area of 46 bytes up to the full size, also
        // brings it to exactly inquiry::size. The program writes its answer into this same buffer,
        // which is the method's own copy: the caller's request stays as it was and can be compared
        // with the answer.
        area.replace(46, inquiry::size - 46, inquiry::size - 46, ' ');
        rt::call("Zivuder-Consultar-KZV", {area.data()});
        rt::cancel("Zivuder-Consultar-KZV");
        return area;
    }

    static std::string result(const std::string& a) { return a.substr(36, 4); }
    // Rows are counted from 1. The length is also the distance between rows, so it must be that of
    // the row kind the request code asks for: the second installment row starts 190 bytes after
    // the first, the second loan row 225 bytes after.
    static std::string row(const std::string& a, int n, std::size_t length) {
        return a.substr(inquiry::first_row + static_cast<std::size_t>(n - 1) * length, length);
    }
    // What an unused installment row holds: credit number in spaces, number and date in zeros,
    // currency in spaces, seven 15-digit amounts in zeros and 50 spaces, 190 bytes in all. A row
    // equal to this was never filled.
    static std::string installment_row_initial() {
        return std::string(20, ' ') + "0000" + "00000000" + "   " + std::string(105, '0') + std::string(50, ' ');
    }
    // An unused loan row: 20 + 3 spaces for credit number and currency, then 152 zeros and 50
    // spaces, 225 bytes in all. The zeros cover eight amounts (120), the 8-character field, three
    // 3-digit figures and a last amount (15), so even the text field starts as zeros.
    static std::string loan_row_initial() {
        return std::string(23, ' ') + std::string(152, '0') + std::string(50, ' ');
    }
    // The records come in key order, not in the order they were written: company, entity, date,
    // time and then direction decide, which puts 'E' before 'S' at the same time. Tests that take
    // the last record as the newest raise the clock between runs.
    std::vector<std::string> journal() { return Suite::get().store().all(files::journal); }
    std::vector<std::string> notes(std::string_view routine) {
        std::vector<std::string> out;
        for (const auto& e : Suite::get().log())
            if (e.routine == routine) out.push_back(e.note);
        return out;
    }
    // The call log as "routine access key-number signed-field", a call without
    // a status block by its name alone, a cancel as "cancel" and its name.
    static std::vector<std::string> call_lines() {
        std::vector<std::string> out;
        for (const auto& e : Suite::get().log()) {
            // A cancel is logged under the routine name "cancel" with the cancelled routine in its
            // note, so it has to be told apart before the access code is looked at.
            if (e.routine == "cancel")
                out.push_back("cancel " + e.note);
            else if (e.access.empty())
                out.push_back(e.routine);
            else
                out.push_back(e.routine + " " + e.access + " " + e.key_number + " " + e.signed_field);
        }
        return out;
    }
    // Counts logged calls since the log was last cleared; an empty access code counts the
    // routine's calls whatever their access.
    int calls(std::string_view routine, std::string_view access = {}) {
        int n = 0;
        for (const auto& e : Suite::get().log())
            if (e.routine == routine && (access.empty() || e.access == access)) ++n;
        return n;
    }
};

// ---- result codes ---------------------------------------------------------------

struct ResultCase {
    const char* name;
    // A function rather than a string, so the request is built when its test runs, after the
    // setup.
    std::function<std::string()> request;
    // Runs after add_standard, so a case adds or breaks just what sets it apart. nullptr leaves
    // the function empty, and the test then skips it.
    std::function<void(InquiryTest&)> setup;
    const char* result;
    // When false, everything from byte 46 on must be blank.
    bool header;             // answer header and rows written
    // Has an effect only together with header. The check compares installment rows, so such a case
    // needs a request code that answers those, as 000001 does.
    bool rows_kept = false;  // all five rows keep their initial values
};

class InquiryResultTest : public InquiryTest, public ::testing::WithParamInterface<ResultCase> {};

// Read together, the cases show how far a search gets. A failure before the client is known leaves
// no header; one after it answers the header with the rows as far as they were filled. The same
// cause can give different codes: a missing product ends a client search with "0002" and a credit
// search with "0004".
const ResultCase kResultCases[] = {
    {"mode_04", [] { return InquiryTest::request("000001", "04", "00000000000000000001"); }, nullptr, "0001", false},
    {"mode_spaces", [] { return InquiryTest::request("000001", "  ", "00000000000000000001"); }, nullptr, "0001",
     false},
    {"entity_0019", [] { return InquiryTest::request("000001", "01", "00000000000000000001", "0019"); }, nullptr,
     "0005", false},
    {"client_code_found", [] { return InquiryTest::by_client("00000001"); }, nullptr, "0000", true},
    {"client_code_unknown", [] { return InquiryTest::by_client("00000099"); }, nullptr, "0001", false},
    {"client_code_read_error", [] { return InquiryTest::by_client("00000001"); },
     [](InquiryTest& t) { t.fault("OCLIA01", "0000002", {}, 1, t.kEveryCall); }, "0003", false},
    {"client_code_no_eligible_loan", [] { return InquiryTest::by_client("00000002"); },
     [](InquiryTest& t) {
         // Two loans, each ruled out for its own reason: the first by group "01", the second by an
         // execution date equal to the suite's second date, which shows that the date itself is
         // already too late. With no loan left the answer is "0002", yet the client was found and
         // the header is written.
         t.add_client("00000002");
         LoanSpec other_group;
         // An empty credit keeps these loans from adding reference records with the number
         // 000000000101, which the standard loan already uses.
         other_group.client = "00000002", other_group.group = "01", other_group.credit = "";
         t.add_loan(other_group);
         LoanSpec later;
         later.client = "00000002", later.number = "0100010001000009", later.credit = "",
         later.execution_date = "20261227";
         t.add_loan(later);
     },
     "0002", true, true},
    {"client_code_no_loans", [] { return InquiryTest::by_client("00000002"); },
     [](InquiryTest& t) { t.add_client("00000002"); }, "0002", true, true},
    {"loan_scan_start_0000004", [] { return InquiryTest::by_client("00000001"); },
     [](InquiryTest& t) { t.fault("OCREA38", "0000004", "00009", 1, t.kEveryCall); }, "0004", true, true},
    {"loan_scan_next_error", [] { return InquiryTest::by_client("00000001"); },
     [](InquiryTest& t) { t.fault("OCREA38", "0000002", "00006", 1, t.kEveryCall); }, "0004", true},
    {"product_missing_skips_loan", [] { return InquiryTest::by_client("00000002"); },
     [](InquiryTest& t) {
         // The loan number starts with "02" "0009", for which no product exists. The scan passes
         // over the loan and goes on, so the result is that of a client without loans and not an
         // error.
         t.add_client("00000002");
         LoanSpec l;
         l.client = "00000002", l.number = "0200090001000001", l.credit = "";
         t.add_loan(l);
     },
     "0002", true, true},
    {"product_read_error", [] { return InquiryTest::by_client("00000001"); },
     [](InquiryTest& t) { t.fault("OCREA03", "0000002", {}, 1, t.kEveryCall); }, "0004", true, true},
    {"reference_read_error", [] { return InquiryTest::by_client("00000001"); },
     [](InquiryTest& t) { t.fault("OCREA378", "0000002", {}, 1, t.kEveryCall); }, "0004", true, true},
    {"reference_missing_still_answers", [] { return InquiryTest::by_client("00000002"); },
     [](InquiryTest& t) {
         t.add_client("00000002");
         LoanSpec l;
         l.client = "00000002", l.credit = "";
         t.add_loan(l);
     },
     "0000", true},
    {"document_found", [] { return InquiryTest::request("000001", "02", "40112233"); }, nullptr, "0000", true},
    {"document_unknown", [] { return InquiryTest::request("000001", "02", "40112234"); },
     [](InquiryTest& t) { t.add_client("00000002", "QUISPE", "41223344"); }, "0001", false},
    {"document_past_the_end", [] { return InquiryTest::request("000001", "02", "99999999"); }, nullptr, "0001", false},
    {"document_tail_not_spaces", [] { return InquiryTest::request("000001", "02", "40112233          AB"); }, nullptr,
     "0001", false},
    {"document_next_error", [] { return InquiryTest::request("000001", "02", "40112233          AB"); },
     [](InquiryTest& t) { t.fault("OCLIA01", "0000002", "00006", 1, t.kEveryCall); }, "0003", false},
    // A suite that answers success without moving on: the scan stops as on a read error.
    {"document_next_standing_still", [] { return InquiryTest::request("000001", "02", "40112233          AB"); },
     [](InquiryTest& t) { t.fault("OCLIA01", "0000000", "00006", 1, t.kEveryCall); }, "0003", false},
    {"loan_scan_next_standing_still", [] { return InquiryTest::by_client("00000001"); },
     [](InquiryTest& t) { t.fault("OCREA38", "0000000", "00006", 1, t.kEveryCall); }, "0004", true},
    // The same document under another company: not read further.
    {"document_other_company_first", [] { return InquiryTest::request("000001", "02", "49999999"); },
     [](InquiryTest& t) { t.add_client("00000009", "OTRA", "49999999", "0002"); }, "0001", false},
    {"document_start_0000004", [] { return InquiryTest::request("000001", "02", "40112233"); },
     [](InquiryTest& t) { t.fault("OCLIA01", "0000004", "00009", 1, t.kEveryCall); }, "0003", false},
    {"credit_found", [] { return InquiryTest::by_credit("000000000101"); }, nullptr, "0000", true},
    {"credit_unknown", [] { return InquiryTest::by_credit("000000000999"); }, nullptr, "0004", false},
    {"credit_reference_error", [] { return InquiryTest::by_credit("000000000101"); },
     [](InquiryTest& t) { t.fault("OCREA378", "0000002", {}, 1, t.kEveryCall); }, "0003", false},
    {"credit_client_missing", [] { return InquiryTest::by_credit("000000000777"); },
     [](InquiryTest& t) {
         // Loan and reference exist but client 00000077 does not. The reference leads to a missing
         // client, so there is nothing to put in a header and the area stays blank.
         LoanSpec l;
         l.client = "00000077", l.credit = "000000000777";
         t.add_loan(l);
     },
     "0004", false},
    {"credit_client_error", [] { return InquiryTest::by_credit("000000000101"); },
     [](InquiryTest& t) { t.fault("OCLIA01", "0000002", {}, 1, t.kEveryCall); }, "0003", false},
    {"credit_loan_missing", [] { return InquiryTest::by_credit("000000000555"); },
     [](InquiryTest&) {
         // A reference whose loan is absent. It names the standard client, who is read before the
         // loan, so the header is answered although the loan is not.
         SuiteRecord(files::references)
             .text(reference::company_code, kCompany)
             .text(reference::client_code, "00000001")
             .text(reference::loan_number, "0100010001000555")
             .text(reference::credit_number, "000000000555")
             .add();
     },
     "0004", true, true},
    {"credit_loan_error", [] { return InquiryTest::by_credit("000000000101"); },
     [](InquiryTest& t) { t.fault("OCREA38", "0000002", {}, 1, t.kEveryCall); }, "0003", true, true},
    {"credit_loan_later", [] { return InquiryTest::by_credit("000000000888"); },
     [](InquiryTest& t) {
         // The credit is found through its reference, but the execution date equals the suite's
         // second date. A loan asked for by its credit number and refused gives "0004", where a
         // client search that passes over all its loans gives "0002".
         LoanSpec l;
         l.number = "0100010001000888", l.credit = "000000000888", l.execution_date = "20261227";
         t.add_loan(l);
     },
     "0004", true, true},
    {"credit_product_missing", [] { return InquiryTest::by_credit("000000000666"); },
     [](InquiryTest& t) {
         LoanSpec l;
         l.number = "0200090001000666", l.credit = "000000000666";
         t.add_loan(l);
     },
     "0004", true, true},
    {"credit_nothing_pending", [] { return InquiryTest::by_credit("000000000444"); },
     [](InquiryTest& t) {
         // The one installment has state '2'. Nothing pending is a valid answer, not an error:
         // "0000" with the header and all rows as they started.
         LoanSpec l;
         l.number = "0100010001000444", l.credit = "000000000444";
         t.add_loan(l, {entry("20261115", '2', {{0, 10}})});
     },
     "0000", true, true},
};

TEST_P(InquiryResultTest, AnswersItsResultCode) {
    const ResultCase& c = GetParam();
    // The standard data must be in place before the setup, as the cases count on client 00000001
    // and on the product.
    add_standard();
    if (c.setup) c.setup(*this);
    // Kept apart from the answer, because the head of the answer is compared with it piece by
    // piece.
    const std::string in = c.request();
    const std::string out = run(in);
    EXPECT_EQ(result(out), c.result);
    // The request head comes back as it was sent, but for message type and result.
    EXPECT_EQ(out.substr(0, 6), in.substr(0, 6));
    // Each case sends message type "0002", so "0202" is expected even of the refused requests.
    EXPECT_EQ(out.substr(6, 4), "0202");
    EXPECT_EQ(out.substr(10, 26), in.substr(10, 26));
    EXPECT_EQ(out.substr(40, 6), in.substr(40, 6));
    if (c.header) {
        // The answered client code is 20 wide: twelve zeros and then the eight characters at byte
        // 58. The name follows at 66 and ends at 136, where the rows begin.
        EXPECT_EQ(out.substr(46, 12), "000000000000");
        EXPECT_NE(out.substr(58, 8), std::string(8, ' '));
        EXPECT_EQ(out.substr(66, 70), pad("PEREZ GOMEZ JUAN", 70));
        if (c.rows_kept) {
            for (int n = 1; n <= 5; ++n) EXPECT_EQ(row(out, n, installment_row::size), installment_row_initial()) << n;
        }
        // Five rows of 190 bytes end at 136 + 950 = 1086; from there to the end of the area must
        // be spaces.
        EXPECT_EQ(out.substr(136 + 5 * 190), std::string(inquiry::size - 136 - 5 * 190, ' '));
    } else {
        EXPECT_EQ(out.substr(46), std::string(inquiry::size - 46, ' '));
    }
}

// The case name becomes part of the test name, so names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Codes, InquiryResultTest, ::testing::ValuesIn(kResultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The mode is checked before the session starts and the entity after it, which is why the first
// request logs OPERA84 alone and the second has sconr136 and its cancel in front. Both leave one
// journal record, the answer.
TEST_F(InquiryTest, RefusedModeReadsNothingAndRefusedEntityOnlyStartsTheSession) {
    add_standard();
    run(request("000001", "04", "00000000000000000001"));
    EXPECT_EQ(Suite::get().routines(), (std::vector<std::string>{"OPERA84"}));
    Suite::get().clear_log();
    run(request("000001", "01", "00000000000000000001", "0019"));
    EXPECT_EQ(Suite::get().routines(), (std::vector<std::string>{"sconr136", "cancel", "OPERA84"}));
}

// The suite calls of each search, in order, with their access codes, key
// numbers and signed fields.
TEST_F(InquiryTest, SuiteCallsOfEachSearch) {
    add_standard();
    add_currency("002", "USD");
    // Keeps the default loan number of the standard loan; the different client makes the key
    // different. Currency "002" is what brings the FCONA15 call into the third case.
    LoanSpec usd;
    usd.client = "00000003", usd.credit = "000000000303", usd.currency = "002";
    add_client("00000003", "ROJAS", "40998877");
    add_loan(usd, {entry("20261115", '1', {{0, 1}})});
    // Each accepted request opens with this: the session is started and its routine cancelled,
    // then OPERA84 writes the request's journal record.
    const std::vector<std::string> start{"sconr136", "cancel sconr136", "OPERA84 00002 0000 000"};
    // The runtime tells the suite of a cancel by the routine's own name.
    const std::vector<std::string> answer{"OCRER596", "cancel OCRER596", "OCRER597", "cancel OCRER597"};
    const auto joined = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // A client or document search scans the loans: 00009 starts the scan on key 0013, and the
    // product of the loan found is read before anything is computed.
    const std::vector<std::string> loans{"OCREA38 00009 0013 00r", "OCREA03 00005 0000 00r"};
    // The reference is read after the computation, then 00006 asks for the next loan. With one
    // loan the scan ends there and OPERA84 writes the answer record. A credit search has neither
    // step, since it came from the reference and reads its one loan directly.
    const std::vector<std::string> loan_end{"OCREA378 00005 0000 00r", "OCREA38 00006 0013 00r",
                                            "OPERA84 00002 0000 000"};
    struct Case {
        std::string request;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {by_client("00000001"), joined({start, {"OCLIA01 00005 0000 00r"}, loans, answer, loan_end})},
        {request("000001", "02", "40112233"), joined({start, {"OCLIA01 00009 0019 00r"}, loans, answer, loan_end})},
        {request("000001", "02", "40998877"),
         joined({start, {"OCLIA01 00009 0019 00r"}, loans, answer, {"FCONA15 00005 0000 00r"}, loan_end})},
        {by_credit("000000000101"), joined({start,
                                            {"OCREA378 00005 0001 00r", "OCLIA01 00005 0000 00r",
                                             "OCREA38 00005 0000 00r", "OCREA03 00005 0000 00r"},
                                            answer,
                                            {"OPERA84 00002 0000 000"}})},
    };
    int t = 0;
    for (const Case& c : cases) {
        // The added digit keeps the time at eight characters, which holds for up to ten cases.
        rt::testing::set_clock(kDate, "1020304" + std::to_string(t++));  // no journal key collides
        Suite::get().clear_log();
        // The run has to come before call_lines, which reads the log it fills. The trace text of
        // the next check is the request's mode and key, bytes 10 to 31.
        EXPECT_EQ(result(run(c.request)), "0000");
        EXPECT_EQ(call_lines(), c.calls) << c.request.substr(10, 22);
    }
}

TEST_F(InquiryTest, ClientCodeReadsOnlyItsLastEightCharacters) {
    add_standard();
    // The key is twelve characters of text followed by the code. The answer must hold twelve zeros
    // in front of the code, not that text.
    const std::string out = run(request("000001", "01", "anything at 00000001"));
    EXPECT_EQ(result(out), "0000");
    EXPECT_EQ(out.substr(46, 20), "00000000000000000001");
    EXPECT_EQ(out.substr(66, 35), pad("PEREZ GOMEZ JUAN", 35));
}

// A non-digit in the client code or the credit number counts as the digit of
// its low four bits: a space is 0, "A" is 1.
TEST_F(InquiryTest, NonDigitsInTheKeyBecomeDigits) {
    add_standard();
    // "0000000A" is read as 00000001, the standard client, because "A" is 0x41 and its low four
    // bits are 1. In the third request the last twelve characters begin with two spaces, 0x20,
    // which count as zeros and give 000000000101.
    EXPECT_EQ(result(run(request("000001", "01", "            0000000A"))), "0000");
    EXPECT_EQ(result(run(request("000001", "03", "        00000000010A"))), "0000");
    EXPECT_EQ(result(run(request("000001", "03", "          0000000101"))), "0000");
}

// ---- rows ---------------------------------------------------------------------

TEST_F(InquiryTest, OneInstallmentRowByteForByte) {
    add_client("00000001");
    add_product();
    // The first entry is paid, so the row shows "0002": the installment's place in the loan, not
    // its rank among the pending ones. The third is pending too but gets no row, since a client
    // search answers one installment for each loan.
    add_loan(LoanSpec{}, {entry("20261015", '2', {{0, 5}}),
                          entry("20261115", '1', {{0, 100000}, {1, 2000}, {2, 300}, {3, 40}, {4, 5}, {8, 7}, {9, 11}},
                                {{0, 30000}, {1, 2500}, {8, 999}, {9, 1}}),
                          entry("20261215", '1', {{0, 77}})});
    const std::string out = run(by_client("00000001"));
    ASSERT_EQ(result(out), "0000");
    // Component 1 paid above its charge: 500. Component 8 in full (7), its
    // paid amount not read; the others: 5 + (11 - 1) = 15.
    const std::string expected =
        "00000000000000000101"
        "0002"
        "20261115"
        "PEN" +
        amount15(69862) + amount15(70000) + amount15(500) + amount15(300) + amount15(40) + amount15(22) + amount15(0) +
        std::string(50, ' ');
    // The total nets the overpayment that its own column shows unsigned: 70000 - 500 + 300 + 40 +
    // 22 = 69862. The 22 is component 8's 7 plus the 15 of components 4 and 9.
    EXPECT_EQ(row(out, 1, installment_row::size), expected);
    for (int n = 2; n <= 5; ++n) EXPECT_EQ(row(out, n, installment_row::size), installment_row_initial());
    EXPECT_EQ(out.substr(136 + 5 * 190), std::string(inquiry::size - 136 - 5 * 190, ' '));
}

TEST_F(InquiryTest, OneLoanRowByteForByte) {
    add_client("00000001");
    add_product();
    // The second entry comes to 600 + 50 - 20 + 20 = 650, with component 8 taken in full despite
    // its paid 999, and the third to 1000 + 5 + 100 = 1105. Together they make 1755. The column of
    // 100 is component 9 alone, because the 20 overpaid on component 4 cancels the 20 of component
    // 8. The paid first entry, with 99999, must not show anywhere.
    add_loan(LoanSpec{}, {entry("20261015", '2', {{0, 99999}}),
                          entry("20261115", '1', {{0, 1000}, {1, 50}, {4, 10}, {8, 20}}, {{0, 400}, {4, 30}, {8, 999}}),
                          entry("20261215", ' ', {{0, 1000}, {2, 5}, {9, 100}})});
    // Request code 000009 asks for loan rows, which sum up the pending installments. The 650 that
    // appears twice in the row is the total of the first pending one.
    const std::string out = run(by_client("00000001", "000009"));
    ASSERT_EQ(result(out), "0000");
    const std::string expected =
        "00000000000000000101"
        "PEN" +
        amount15(500000) + amount15(1600) + amount15(50) + amount15(5) + amount15(0) + amount15(100) + amount15(1755) +
        amount15(650) +
        "ABCDEFGH"
        "012"
        "003"
        "009" +
        amount15(650) + std::string(50, ' ');
    EXPECT_EQ(row(out, 1, loan_row::size), expected);
    for (int n = 2; n <= 5; ++n) EXPECT_EQ(row(out, n, loan_row::size), loan_row_initial());
    // Loan rows are longer, so the blank part starts at 136 + 5 * 225 = 1261.
    EXPECT_EQ(out.substr(136 + 5 * 225), std::string(inquiry::size - 136 - 5 * 225, ' '));
}

// The total takes each step's absolute value: 100 - 500 stores 400, then
// 1000 more gives 1400.
TEST_F(InquiryTest, PaidAboveChargeStoresEachStepUnsigned) {
    add_client("00000001");
    add_product();
    add_loan(LoanSpec{}, {entry("20261115", '1', {{0, 100}, {1, 1000}}, {{0, 500}})});
    const std::string r = row(run(by_client("00000001")), 1, installment_row::size);
    // Byte 35 is where the total starts, after credit number, number, date and currency (20 + 4 +
    // 8 + 3). A signed sum would give 600 here.
    EXPECT_EQ(r.substr(35, 15), amount15(1400));
    EXPECT_EQ(r.substr(50, 15), amount15(400));
}

// The derived figure is the loan's installment count (bytes 43-46) less its
// second count (144-147), unsigned, last three digits.
TEST_F(InquiryTest, DerivedFigureIsTheDifferenceOfTheTwoCounts) {
    struct Case {
        const char* client;
        const char* first;
        const char* second;
        const char* figure;
    };
    // The second case swaps the counts of the first and must give the same 009. In the third, 1500
    // - 200 = 1300 loses its leading digit and gives 300.
    const Case cases[] = {{"00000011", "0012", "0003", "009"},
                          {"00000012", "0003", "0012", "009"},
                          {"00000013", "1500", "0200", "300"},
                          {"00000014", "0000", "0000", "000"}};
    add_product();
    for (const Case& c : cases) {
        add_client(c.client);
        LoanSpec l;
        // The credit number is made from the client code, 4 + 8 = 12 digits, so no two loans share
        // a reference. The loan number can stay the same because the clients differ.
        l.client = c.client, l.field_43 = c.first, l.field_144 = c.second, l.credit = std::string("0000") + c.client;
        add_loan(l, {entry("20261115", '1', {{0, 1}})});
        const std::string r = row(run(by_client(c.client, "000000")), 1, loan_row::size);
        // Adding 1 to the pointers drops the first of four digits, as the row does. The third case
        // expects "500" "200" "300" from byte 151, right after the 8-character field.
        EXPECT_EQ(r.substr(151, 9), std::string(c.first + 1) + (c.second + 1) + c.figure) << c.client;
    }
}

TEST_F(InquiryTest, FiveLoansAnsweredAndTheRestNotRead) {
    add_client("00000001");
    add_product();
    for (int i = 1; i <= 7; ++i) {
        LoanSpec l;
        l.number = "010001000100000" + std::to_string(i);
        l.credit = "00000000010" + std::to_string(i);
        add_loan(l, {entry("20261115", '1', {{0, 100 * i}})});
    }
    const std::string out = run(by_client("00000001"));
    EXPECT_EQ(result(out), "0000");
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(row(out, n, installment_row::size).substr(0, 20), "0000000000000000010" + std::to_string(n));
    EXPECT_EQ(calls("OCREA38", "00009"), 1);
    // One start and four steps reach loans 1 to 5. A fifth step would mean that the sixth loan was
    // read although no row is left for it.
    EXPECT_EQ(calls("OCREA38", "00006"), 4);
    EXPECT_EQ(calls("OCRER596"), 5);
}

TEST_F(InquiryTest, LoanWithoutPendingInstallmentKeepsItsRowAndCounts) {
    add_client("00000001");
    add_product();
    LoanSpec none;
    none.number = "0100010001000001", none.credit = "000000000101";
    // Two ways to have nothing pending: this loan's one installment is paid, and the next loan has
    // no installments at all. Both are still eligible and take a row, so the third loan appears in
    // row 3 and not in row 1.
    add_loan(none, {entry("20261015", '2', {{0, 5}})});
    LoanSpec empty;
    empty.number = "0100010001000002", empty.credit = "000000000102";
    add_loan(empty);
    LoanSpec pending;
    pending.number = "0100010001000003", pending.credit = "000000000103";
    // State '0' counts as pending as well, and the row then shows this installment's number,
    // "0001".
    add_loan(pending, {entry("20261115", '0', {{0, 5}})});
    const std::string out = run(by_client("00000001"));
    EXPECT_EQ(result(out), "0000");
    EXPECT_EQ(row(out, 1, installment_row::size), installment_row_initial());
    EXPECT_EQ(row(out, 2, installment_row::size), installment_row_initial());
    EXPECT_EQ(row(out, 3, installment_row::size).substr(0, 24),
              "00000000000000000103"
              "0001");
}

TEST_F(InquiryTest, CreditSearchAnswersItsPendingInstallments) {
    add_client("00000001");
    add_product();
    // A paid entry in front shifts the numbers: pending installment i has number i + 1, which the
    // rows must show.
    std::vector<installments::Entry> entries{entry("20260115", '2', {{0, 1}})};
    for (int i = 1; i <= 7; ++i)
        entries.push_back(entry("202602" + display(static_cast<uint64_t>(i), 2), '1', {{0, 10 * i}}));
    add_loan(LoanSpec{}, entries);

    std::string out = run(by_credit("000000000101"));
    EXPECT_EQ(result(out), "0000");
    // Rows of a credit search are installments of the one loan, in order. Seven are pending and
    // the first five are answered.
    for (int n = 1; n <= 5; ++n) {
        const std::string r = row(out, n, installment_row::size);
        EXPECT_EQ(r.substr(0, 32), "00000000000000000101" + display(static_cast<uint64_t>(n + 1), 4) + "202602" +
                                       display(static_cast<uint64_t>(n), 2));
        EXPECT_EQ(r.substr(35, 15), amount15(static_cast<uint64_t>(10 * n)));
    }
    EXPECT_EQ(out.substr(46, 20), "00000000000000000001");

    out = run(by_credit("000000000101", "000003"));
    EXPECT_EQ(result(out), "0000");
    // The loan row's total covers all seven pending installments, 10 + 20 + ... + 70 = 280,
    // including the two that had no installment row above. The amount behind it, 10, is the first
    // pending one's.
    EXPECT_EQ(row(out, 1, loan_row::size).substr(113, 30), amount15(280) + amount15(10));
    for (int n = 2; n <= 5; ++n) EXPECT_EQ(row(out, n, loan_row::size), loan_row_initial());
}

// ---- computation, currency ----------------------------------------------------------

TEST_F(InquiryTest, ComputationRunsWithTheLaterOfTheTwoDatesAndTheSuiteDatesComeBack) {
    add_client("00000001");
    add_product();
    LoanSpec ahead;
    // Later than the suite's second date 20261227, so this loan is computed with 20270105 as both
    // dates. The next loan, dated 20261226, must see 20261227 again; if the first loan's date
    // stayed in the suite, its second date would read 20270105.
    ahead.computation_date = "20270105";
    add_loan(ahead, {entry("20270105", '1', {{0, 1}})});
    LoanSpec same;
    same.number = "0100010001000002", same.credit = "000000000102", same.computation_date = "20261226";
    add_loan(same, {entry("20261226", '1', {{0, 1}})});
    run(by_client("00000001"));
    const std::vector<std::string> expected{"mode 12 dates 2027010520270105", "mode 12 dates 2026122620261227"};
    EXPECT_EQ(notes("OCRER596"), expected);
    EXPECT_EQ(notes("OCRER597"), expected);
}

TEST_F(InquiryTest, ComputationModeFollowsTheRequestCode) {
    add_standard();
    for (auto [code, mode] : {std::pair{"000001", "12"}, {"000002", "08"}, {"000003", "08"}, {"000004", "12"}}) {
        // Without clearing, at(0) would read the note of the first request code in each round.
        Suite::get().clear_log();
        run(by_client("00000001", code));
        EXPECT_EQ(notes("OCRER596").at(0).substr(0, 7), std::string("mode ") + mode) << code;
    }
}

TEST_F(InquiryTest, CurrencyOfTheRows) {
    add_client("00000001");
    add_product();
    add_currency("002", "USD");
    // "000" is answered as PEN with no record in the store, "002" through the record added above,
    // and "003", which has none, as its own code.
    const std::pair<const char*, const char*> cases[] = {{"000", "PEN"}, {"002", "USD"}, {"003", "003"}};
    int i = 0;
    for (auto [code, answered] : cases) {
        LoanSpec l;
        l.number = "010001000100000" + std::to_string(++i);
        l.credit = "00000000010" + std::to_string(i);
        l.currency = code;
        add_loan(l, {entry("20261115", '1', {{0, 1}})});
    }
    const std::string out = run(by_client("00000001"));
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(row(out, n, installment_row::size).substr(32, 3), cases[n - 1].second);
    // Three loans but two lookups: "000" is settled without asking the suite.
    EXPECT_EQ(calls("FCONA15"), 2);
}

// Entry counts beyond the table stop at its 1200th entry; a count that is not
// digits reads each position by its low four bits (a space is 0).
TEST_F(InquiryTest, EntryCountAsTheTableHoldsIt) {
    add_client("00000001");
    add_product();
    // Entries 1 to 1199 are paid and the last is the one pending, so the row's number tells
    // whether the program got as far as entry 1200: "1200" if it did, and "0000", the row's
    // starting value, if it did not.
    std::vector<installments::Entry> entries(1200, entry("20261115", '2', {{0, 1}}));
    entries.back() = entry("20261115", '1', {{0, 7}});
    add_loan(LoanSpec{}, entries);
    // " 1200" reads as 01200. "0120A" reads as 01201 and is cut to 1200. "0119 " reads as 01190,
    // which stops short of the pending entry.
    const std::pair<const char*, const char*> cases[] = {{"99999", "1200"}, {"01200", "1200"}, {"01199", "0000"},
                                                         {" 1200", "1200"}, {"0120A", "1200"}, {"0119 ", "0000"}};
    for (auto [count, number] : cases) {
        Suite::get().values()[std::string(installments::count_value)] = count;
        EXPECT_EQ(row(run(by_client("00000001")), 1, installment_row::size).substr(20, 4), number) << count;
    }
}

// The installment table is made ready only where a request can read it: a
// request right after one on a longer loan answers nothing of that loan's
// installments, even when the suite counts more entries than it writes.
TEST_F(InquiryTest, ShortRequestAfterALongOneAnswersNothingOfIt) {
    add_client("00000001");
    add_product();
    std::vector<installments::Entry> long_loan;
    // All seven fall in February 2026 and the short loan's one in March, so a date beginning
    // "202602" in the short loan's answer can come from this loan alone.
    for (int i = 1; i <= 7; ++i)
        long_loan.push_back(entry("202602" + display(static_cast<uint64_t>(i), 2), '1', {{0, 10 * i}}));
    add_loan(LoanSpec{}, long_loan);
    LoanSpec short_loan;
    short_loan.number = "0100010001000002", short_loan.credit = "000000000102";
    add_loan(short_loan, {entry("20260301", '1', {{0, 5}})});
    // Sets the entry count the suite reports; an empty text removes the setting, and the suite
    // then reports the number it wrote.
    const auto count_as = [](std::string_view count) {
        auto& values = Suite::get().values();
        if (count.empty()) return void(values.erase(std::string(installments::count_value)));
        values[std::string(installments::count_value)] = count;
    };

    for (const std::string_view counted : {std::string_view(), std::string_view("00007")}) {
        SCOPED_TRACE(counted.empty() ? "counted as written" : "seven counted, one written");
        // The long loan must be read with its true count, so a setting left from the round before
        // is removed first.
        count_as({});
        run(by_credit("000000000101"));
        count_as(counted);
        const std::string after_long = run(by_credit("000000000102"));
        const std::string again = run(by_credit("000000000102"));
        // The second run has no long request right before it, so a difference between the two
        // shows leftovers. Entries that outlived both runs would compare equal, which is why the
        // dates are checked too.
        EXPECT_EQ(after_long, again);
        for (int n = 1; n <= 5; ++n) EXPECT_NE(row(after_long, n, installment_row::size).substr(24, 6), "202602") << n;
    }
    count_as({});
}

// Only a request of message type "0002" is answered "0202". The answer record
// keeps the request's type in its header and carries the answer's in its image.
TEST_F(InquiryTest, AnswerMessageType) {
    add_standard();
    // "0202" is in the list to show that a request already carrying the answer's type gets "0101"
    // like the others.
    const std::pair<const char*, const char*> cases[] = {
        {"0002", "0202"}, {"0101", "0101"}, {"0202", "0101"}, {"0003", "0101"}, {"    ", "0101"}};
    int t = 0;
    for (auto [sent, answered] : cases) {
        rt::testing::set_clock(kDate, "1020304" + std::to_string(t++));
        const std::string out = run(request("000001", "01", "00000000000000000001", "0018", sent));
        EXPECT_EQ(result(out), "0000") << sent;
        EXPECT_EQ(out.substr(6, 4), answered) << sent;
        // Company, entity and date are the same in each round and the time rises, so the last
        // record in key order is this round's answer.
        const std::string answer = journal().back();
        ASSERT_EQ(answer[28], 'S');
        // Byte 79 is 32 + 6 + 24 + 17, the message type in the header. The image starts at 142 and
        // has its own type 6 bytes in.
        EXPECT_EQ(answer.substr(79, 4), sent);
        EXPECT_EQ(answer.substr(142 + 6, 4), answered) << sent;
    }
    // Refused requests follow the same rule: the type sent decides, not whether the request was
    // accepted.
    EXPECT_EQ(run(request("000001", "04", "00000000000000000001", "0018", "0101")).substr(6, 4), "0101");
    EXPECT_EQ(run(request("000001", "01", "00000000000000000001", "0019", "0002")).substr(6, 4), "0202");
}

// ---- journal and shell ----------------------------------------------------------

std::string header(std::string_view company, char direction, std::string_view client_and_loan,
                   std::string_view zeros_32, std::string_view message, std::string_view title,
                   std::string_view entity = "0018", std::string_view time = kTime) {
    // Builds the 142 header bytes: 32 up to the sequence, 60 in the middle and 50 of title. The
    // direction is at byte 28 and the sequence "000" follows it.
    std::string h = std::string(company) + "0000" + std::string(entity) + std::string(kDate) + std::string(time) +
                    direction + "000";
    // Only whether zeros_32 is empty matters; its text is not used. When it is empty,
    // client_and_loan and message are left out as well and the 60 bytes are spaces.
    if (zeros_32.empty()) {
        h += std::string(60, ' ');
    } else {
        h += "000000" + std::string(client_and_loan) + std::string(17, '0') + std::string(message) + "000000000";
    }
    return h + pad(title, 50);
}

TEST_F(InquiryTest, JournalOfRequestAndAnswer) {
    add_standard();
    const std::string in = by_client("00000001");
    const std::string out = run(in);
    const auto j = journal();
    ASSERT_EQ(j.size(), 2u);
    // The request record is written before the client is looked up, so its client and loan are
    // zeros. The answer record has the client; its loan stays zero because this search is not for
    // a single loan.
    EXPECT_EQ(j[0].substr(0, 142),
              header(kCompany, 'E', std::string(24, '0'), "0", "0002", "Consulta Pago Codigo Cliente"));
    EXPECT_EQ(j[1].substr(0, 142),
              header(kCompany, 'S', "00000001" + std::string(16, '0'), "0", "0002", "Consulta Pago Codigo Cliente"));
    // run blanks the tail before the call, so the recorded image is the blanked area and not the
    // text built by by_client.
    std::string received = in;
    received.replace(46, inquiry::size - 46, inquiry::size - 46, ' ');
    EXPECT_EQ(j[0].substr(142), received);
    EXPECT_EQ(j[1].substr(142), out);
}

// Refused before the request record: spaces from byte 32 to 91, and in the
// title too when the search mode was refused.
TEST_F(InquiryTest, JournalHeadersPerSearch) {
    add_standard();
    const std::string requests[] = {
        request("000001", "02", "40112233"),
        by_credit("000000000101"),
        by_client("00000099"),
        request("000001", "05", "00000000000000000001", "0018", "0101"),
        request("000001", "01", "00000000000000000001", "0019"),
    };
    int t = 0;
    for (const auto& r : requests) {
        // Times run from 10203040 to 10203044, so each expected header tells by its time which
        // request it answers.
        rt::testing::set_clock(kDate, "1020304" + std::to_string(t++));
        run(r);
    }
    std::vector<std::string> answers;
    for (const auto& r : journal())
        if (r[28] == 'S') answers.push_back(r.substr(0, 142));
    // Listed in key order. The refused mode was sent fourth but comes first, as a company of
    // spaces sorts before "0001"; entity "0019" comes last. The credit search alone carries a loan
    // number besides the client.
    const std::vector<std::string> expected{
        header("    ", 'S', "", "", "", "", "0018", "10203043"),  // no session: no company code
        header(kCompany, 'S', "00000001" + std::string(16, '0'), "0", "0002", "Consulta Pago DNI Cliente", "0018",
               "10203040"),
        header(kCompany, 'S', "000000010100010001000001", "0", "0002", "Consulta Pago Numero Credito", "0018",
               "10203041"),
        header(kCompany, 'S', std::string(24, '0'), "0", "0002", "Consulta Pago Codigo Cliente", "0018", "10203042"),
        header(kCompany, 'S', "", "", "", "Consulta Pago Codigo Cliente", "0019", "10203044"),
    };
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(journal().size(), 8u);  // three request records, five answers
}

TEST_F(InquiryTest, RepeatedJournalKeyRaisesTheSequence) {
    add_standard();
    // The first two journal writes are answered with 0000005. The request record goes in at the
    // third try with its sequence raised from 000 to 002, and the answer record starts again at
    // 000.
    fault("OPERA84", "0000005", {}, 1, 2);
    run(by_client("00000001"));
    const auto j = journal();
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].substr(28, 4), "E002");
    EXPECT_EQ(j[1].substr(28, 4), "S000");
}

TEST_F(InquiryTest, ShellTraceHoldsTheAnswerTheCallerGets) {
    add_standard();
    create_marker();
    std::string area = by_client("00000001");
    // Goes through the shell's entry instead of run, so the tail is handed over unblanked and the
    // answer is written into area itself, which must be a full inquiry::size long.
    Consultar(area.data());
    EXPECT_EQ(result(area), "0000");
    EXPECT_EQ(row(area, 1, installment_row::size).substr(0, 24),
              "00000000000000000101"
              "0001");
    const std::string trace = read_file("c:\\Zivuder-Salida.Txt");
    ASSERT_GE(trace.size(), inquiry::size);
    // Compares the first record's worth of bytes, since the file may hold more after it, such as a
    // line end.
    EXPECT_EQ(trace.substr(0, inquiry::size), area);
}

}  // namespace
}  // namespace zivuder
