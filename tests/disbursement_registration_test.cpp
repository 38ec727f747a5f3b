// Zivuder-Regist-Desembolso-KZV: paying out a disbursement, end to end
// against the stand-in suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "suite/routines.h"
#include "tests/disbursement_fixture.h"
#include "tests/operations.h"

namespace zivuder::testing {
namespace {

using Routines = std::vector<std::string>;
// The five-digit codes that transactions() lists for the TRANSAC calls. A paid disbursement shows
// begin then end, a refused posting begin then abort, and a failed end shows begin, end, abort.
const std::string kBegin = "01419", kEnd = "00020", kAbort = "00021";
// The routines in the order the registration calls them, with the letter case the log uses,
// because routines() is compared as text. The first OPERA84 writes the request record. TRANSAC
// stands twice around OCRER112: the first call is the begin, the second is the end or, after a
// refused posting, the abort. The names alone cannot tell those two apart, so the refusal cases
// also compare transactions().
const Routines kChain = {"sconr136", "Opera85", "OPERA84",  "Opera86", "SCONA05", "OCREA378", "OCREA38",
                         "OCLIA01",  "OCLIA12", "Ocrer881", "OPERA01", "TRANSAC", "OCRER112", "TRANSAC"};

// The whole chain through the posting and the end, then `extra` and the answer record.
Routines whole(Routines extra = {}) {
    // `extra` lands between the second TRANSAC and the closing OPERA84. EndFails relies on this:
    // whole({"TRANSAC"}) puts the abort after the failed end and before the answer record.
    Routines r = kChain;
    r.insert(r.end(), extra.begin(), extra.end());
    r.push_back("OPERA84");
    return r;
}

// The chain cut after `last`, which is itself included, then `extra` and the answer record.
// chain_to("Opera86", {"Opera86"}) gives sconr136, Opera85, OPERA84, Opera86, Opera86, OPERA84.
// The cut is at the first match, so "TRANSAC" would stop at the begin. A name that is not in
// kChain, for instance one in the wrong case, cuts nothing and yields the full chain.
Routines chain_to(std::string_view last, Routines extra = {}) {
    Routines r;
    for (const auto& name : kChain) {
        r.push_back(name);
        if (name == last) break;
    }
    r.insert(r.end(), extra.begin(), extra.end());
    r.push_back("OPERA84");
    return r;
}

// With this text the expected code is "0008" whether the flag is '0' or '1'; an ordinary error
// text with '1' gives "0005". The cases below use it with both flags to hold that the text decides
// before the flag does.
const std::string kPostingLimit =
    "OCRER113              109  Importe a desembolsar es mayor al disponible que tiene el prestamo";

// The answer of a registration that got as far as its posting.
std::string answered(const std::string& sent, std::string_view code) {
    // Starts from the request, so that a byte none of the steps below touches is expected back as
    // it was sent. The overlays depend on their order: the 170 bytes laid at 185 reach up to 354
    // and cover both 294 and 316, so those two fields have to be written after them.
    std::string a = sent;
    a.replace(6, 4, "0606");
    a.replace(34, 4, code);
    DisbursementTest::put_client_answer(a);
    a.replace(96, 11, std::string(11, '0'));
    a.replace(185, 170, DisbursementTest::initial_entry("00").substr(0, 170));
    // Offset 294 is byte 109 of the entry laid at 185 (185 + 109 = 294), hence the field's name
    // here.
    a.replace(294, 2, sent.substr(294, 2));  // the field at 109 keeps what was sent
    a.replace(316, 4, "ABCD");
    return a;
}

// Picks the first journal record with 'S' at byte 28, the mark of the answer side; the request
// side carries 'E'. With no such record it returns an empty string, on which substr(32, ...)
// throws, so the calling test fails rather than comparing nothing.
std::string answer_record(const std::vector<std::string>& journal) {
    for (const auto& r : journal)
        if (r[28] == 'S') return r;
    return {};
}

// The successful path seen from each side: the answer area, the routines called, the posting
// input, what the suite's store keeps, the two journal records and a later inquiry. The figures
// hang together: 1,000,000 available less 150,000 paid out leaves the 850,000 the inquiry reports.
TEST_F(DisbursementTest, RegistrationPaysOutAndAnswers) {
    const std::string sent = registration_request();
    const std::string answer = disburse();
    EXPECT_TRUE(same_bytes(answer, answered(sent, "0000")));
    EXPECT_EQ(field(answer, disbursement::amount), "000000000150000");
    EXPECT_EQ(field(answer, disbursement::second_channel_key), "    ");

    EXPECT_EQ(routines(), whole());
    // Twelve entries against the fifteen of whole(): sconr136, Ocrer881 and OCRER112 do not show
    // up in record_calls(). On the TRANSAC entries the first number is the begin or end code, the
    // same text as kBegin and kEnd.
    EXPECT_EQ(record_calls(), (Routines{"Opera85 00005 0000 00r", "OPERA84 00002 0000 000", "Opera86 00005 0000 00r",
                                        "SCONA05 00005 0000 00r", "OCREA378 00005 0001 00r", "OCREA38 00005 0000 00r",
                                        "OCLIA01 00005 0000 00r", "OCLIA12 00005 0000 00r", "OPERA01 00005 0000 00r",
                                        "TRANSAC 01419 0000 00r", "TRANSAC 00020 0000 00r", "OPERA84 00002 0000 000"}));
    const auto& log = the_suite().log();
    // Finds the posting in the raw log so that the entry right after it can be checked. The
    // assertion below tests for end() first; its short circuit keeps posting + 1 from being formed
    // past the end, and a failure stops the test before the dereference.
    const auto posting = std::find_if(log.begin(), log.end(), [](const auto& e) { return e.routine == "OCRER112"; });
    ASSERT_TRUE(posting != log.end() && posting + 1 != log.end());
    // The cancel of OCRER112 has to be the very next log entry, so nothing, the transaction's end
    // included, may run between the posting and its cancel.
    EXPECT_EQ((posting + 1)->routine + " " + (posting + 1)->note, "cancel OCRER112");
    // The first argument joins into "09910004005": operation code 09910, then 004, "0" and 05. The
    // 004 and 05 are the values the chain insists on at OPERA01; the cases OperationCodeNot004 and
    // OperationKindNot05 show it refusing others with "0005".
    EXPECT_EQ(the_suite().values()["OCRER112.posting_input"], posting_input("09910"
                                                                            "004"
                                                                            "0"
                                                                            "05",
                                                                            '7', "000000", kAmount));

    // The suite keeps the disbursement and the loan's lower availability.
    const auto kept = disbursements();
    // An assertion that ends the test, since kept[0] is read next and does not exist if nothing
    // was kept.
    ASSERT_EQ(kept.size(), 1u);
    // The 60 bytes are the loan key (30), the operation number (6), the process date (8), the
    // amount (15) and "D" (1). The same number "000001" must come back in the answer record's
    // header.
    EXPECT_EQ(kept[0].substr(0, 60), loan_key() + "000001" + "20240315" + "000000000150000" + "D");
    EXPECT_EQ(paid_out(), 150'000u);
    EXPECT_FALSE(the_suite().store().in_transaction());

    const auto j = journal();
    ASSERT_EQ(j.size(), 2u);
    // The order of the two records is not relied on: the request side is found by its 'E' at byte
    // 28, and answer_record() finds the other by its 'S'.
    const std::string& in = j[0][28] == 'E' ? j[0] : j[1];
    // Bytes 32 to 91 are 47 + 4 + 9 = 60 characters. When the request record is written no loan or
    // client has been read yet, so the positions that the answer record later fills are still
    // zeros.
    EXPECT_EQ(in.substr(32, 60), std::string(47, '0') + "0600" + std::string(9, '0'));
    EXPECT_EQ(in.substr(92, 50), pad("Pago Desembolsos", 50));
    // The body begins at 142, after the header's 32 + 60 + 50 bytes, and holds the request exactly
    // as sent; in the answer record the same place holds the final answer.
    EXPECT_EQ(in.substr(142), sent);
    const std::string out = answer_record(j);
    EXPECT_EQ(out.substr(0, 12),
              "0001"
              "0000"
              "0018");
    // The same 60 bytes as in the request record, now filled: operation number, client and loan
    // number with 17 zeros take the first 47, then "0600", "0" and the identifier.
    EXPECT_EQ(out.substr(32, 60), "000001" + std::string(kClient) + std::string(kLoanNumber) + std::string(17, '0') +
                                      "0600"
                                      "0" +
                                      std::string(kIdentifier));
    EXPECT_EQ(out.substr(92, 50), pad("Pago Desembolsos", 50));
    EXPECT_EQ(out.substr(142), answer);

    EXPECT_EQ(field(inquire(), disbursement::amount), "000000000850000");
}

// The shell writes its answer over the caller's own buffer, so the request is copied before the
// call to have something to build the expected answer from. Afterwards no instance of the
// registration program may remain loaded, while the disbursement it made stays.
TEST_F(DisbursementTest, RegistrationThroughTheShellAnswersInTheCallersArea) {
    std::string area = registration_request();
    const std::string sent = area;
    RegistrarDesembolso(area.data());
    EXPECT_TRUE(same_bytes(area, answered(sent, "0000")));
    EXPECT_FALSE(rt::has_instance(kRegistration));
    EXPECT_EQ(disbursements().size(), 1u);
}

// ---- refusals ----------------------------------------------------------------------------

struct RegistrationCase {
    // Becomes the test's name through the generator at the end of the table, so it must be unique
    // there and made of letters, digits and underscores.
    const char* name;
    // Runs after the request is built and before the program is called. It may set up the suite
    // through the fixture, edit the request area, or do both.
    std::function<void(DisbursementTest&, std::string&)> arrange;
    const char* code;
    // The complete expected call log, closing answer record included, so a step that runs after
    // the refusal fails the case as surely as one that is skipped.
    Routines routines;
    // Left out, it is empty, which asserts that TRANSAC was not called: a refusal before the
    // posting must come without a transaction being begun.
    std::vector<std::string> transactions = {};
};

class RegistrationCodeTest : public DisbursementTest, public ::testing::WithParamInterface<RegistrationCase> {};

// Nothing is kept, whatever the step; the area answers "0606" and the code.
TEST_P(RegistrationCodeTest, RefusesAndKeepsNothing) {
    const RegistrationCase& c = GetParam();
    std::string area = registration_request();
    c.arrange(*this, area);
    call_program(kRegistration, area);
    EXPECT_EQ(return_code(area), c.code);
    EXPECT_EQ(field(area, disbursement::message_type), "0606");
    EXPECT_EQ(routines(), c.routines);
    EXPECT_EQ(transactions(), c.transactions);
    // These three checks look at the suite's store rather than the answer. A posting that was
    // written and not taken back, or a transaction left open, would show here even when the code
    // in the area is right.
    EXPECT_TRUE(disbursements().empty());
    EXPECT_EQ(paid_out(), 0u);
    EXPECT_FALSE(the_suite().store().in_transaction());
}

using Arrange = std::function<void(DisbursementTest&, std::string&)>;
// Makes `routine` answer `status` from its nth call on, for `times` calls. With ("Opera86",
// "0000003", 1, 2) both lookups fail; with ("TRANSAC", "0000039", 2) the begin passes and the
// second call, the end, fails. The lambda copies the pointers and not the characters, so pass
// string literals.
Arrange status_of(const char* routine, const char* status, int nth = 1, int times = 1) {
    return [=](DisbursementTest& t, std::string&) { t.fault(routine, status, std::nullopt, nth, times); };
}
// Overwrites as many bytes as `value` has, so the area keeps its length and later offsets stay
// put. The table uses offset 80 for the one-byte currency indicator and 81 for the fifteen-digit
// amount.
Arrange in_request(std::size_t offset, const char* value) {
    return [=](DisbursementTest&, std::string& a) { a.replace(offset, std::strlen(value), value); };
}
Arrange posting_answers(char flag, std::string text) {
    return [=](DisbursementTest&, std::string&) { DisbursementTest::plain_fault("OCRER112", flag, text); };
}

INSTANTIATE_TEST_SUITE_P(Registration, RegistrationCodeTest,
                         ::testing::Values(RegistrationCase{"Opera85NotFound",
                                                            status_of("Opera85", "0000004"),
                                                            "0005",
                                                            {"sconr136", "Opera85", "OPERA84"}},
                                           RegistrationCase{"Opera85Error",
                                                            status_of("Opera85", "0000002"),
                                                            "0005",
                                                            {"sconr136", "Opera85", "OPERA84"}},
                                           RegistrationCase{"Opera86NotFoundTwice",
                                                            status_of("Opera86", "0000003", 1, 2), "0005",
                                                            chain_to("Opera86", {"Opera86"})},
                                           RegistrationCase{"Opera86Error", status_of("Opera86", "0000002"), "0005",
                                                            chain_to("Opera86")},
                                           RegistrationCase{"Opera86SecondLookupError",
                                                            [](DisbursementTest& t, std::string&) {
                                                                t.fault("Opera86", "0000004");
                                                                t.fault("Opera86", "0000002", std::nullopt, 2);
                                                            },
                                                            "0005", chain_to("Opera86", {"Opera86"})},
                                           RegistrationCase{"CheckNotFound", status_of("SCONA05", "0000004"), "0003",
                                                            chain_to("SCONA05", {"Sconr53"})},
                                           RegistrationCase{"CheckError", status_of("SCONA05", "0000002"), "0003",
                                                            chain_to("SCONA05")},
                                           RegistrationCase{"ReferenceNotFound", status_of("OCREA378", "0000003"),
                                                            "0004", chain_to("OCREA378")},
                                           RegistrationCase{"ReferenceError", status_of("OCREA378", "0000002"), "0003",
                                                            chain_to("OCREA378")},
                                           RegistrationCase{"LoanNotFound", status_of("OCREA38", "0000004"), "0004",
                                                            chain_to("OCREA38")},
                                           RegistrationCase{"ExecutedAfterTheProcessDate",
                                                            [](DisbursementTest& t, std::string&) {
                                                                t.change_loan([](auto& l) {
                                                                    l.text(loan::execution_date, "20240316");
                                                                });
                                                            },
                                                            "0006", chain_to("OCREA38")},
                                           RegistrationCase{"ClientNotFound", status_of("OCLIA01", "0000004"), "0001",
                                                            chain_to("OCLIA01")},
                                           RegistrationCase{"SupplementNotFound", status_of("OCLIA12", "0000003"),
                                                            "0001", chain_to("OCLIA12")},
                                           RegistrationCase{"SupplementError", status_of("OCLIA12", "0000002"), "0003",
                                                            chain_to("OCLIA12")},
                                           RegistrationCase{"DollarLoanIndicator1", in_request(80, "1"), "0017",
                                                            chain_to("OCLIA12")},
                                           RegistrationCase{"LocalLoanIndicator2",
                                                            [](DisbursementTest& t, std::string&) {
                                                                t.change_loan([](auto& l) {
                                                                    l.text(loan::currency_code, "000");
                                                                });
                                                            },
                                                            "0017", chain_to("OCLIA12")},
                                           RegistrationCase{"NothingAvailable",
                                                            [](DisbursementTest& t, std::string&) {
                                                                t.the_suite().values()["Ocrer881.available"] =
                                                                    std::string(15, '0');
                                                            },
                                                            "0016", chain_to("Ocrer881")},
                                           RegistrationCase{"OneUnitAboveTheAvailability",
                                                            in_request(81, "000000001000001"), "0008",
                                                            chain_to("Ocrer881")},
                                           // A string comparison would let this pass: a space sorts before "0".
                                           RegistrationCase{"LeadingSpaceAboveTheAvailability",
                                                            in_request(81, " 99999999999999"), "0008",
                                                            chain_to("Ocrer881")},
                                           RegistrationCase{"OperationCodeNotFound", status_of("OPERA01", "0000004"),
                                                            "0005", chain_to("OPERA01")},
                                           RegistrationCase{"OperationCodeError", status_of("OPERA01", "0000002"),
                                                            "0003", chain_to("OPERA01")},
                                           RegistrationCase{"OperationCodeNot004",
                                                            [](DisbursementTest& t, std::string&) {
                                                                t.change_operation_code("09910", "05", "003");
                                                            },
                                                            "0005", chain_to("OPERA01")},
                                           RegistrationCase{"OperationKindNot05",
                                                            [](DisbursementTest& t, std::string&) {
                                                                t.change_operation_code("09910", "07");
                                                            },
                                                            "0005", chain_to("OPERA01")},
                                           RegistrationCase{"BeginFails",
                                                            status_of("TRANSAC", "0000037"),
                                                            "0005",
                                                            chain_to("OPERA01", {"TRANSAC"}),
                                                            {kBegin}},
                                           RegistrationCase{"PostingReportsAnError",
                                                            posting_answers('1', "ERROR DE CONTABILIDAD"),
                                                            "0005",
                                                            whole(),
                                                            {kBegin, kAbort}},
                                           // Done, says the suite, but with no operation number: nothing posted.
                                           RegistrationCase{"PostingWithoutAnOperationNumber",
                                                            posting_answers('0', ""),
                                                            "0005",
                                                            whole(),
                                                            {kBegin, kAbort}},
                                           RegistrationCase{"PostingLimitWithTheFlag0",
                                                            posting_answers('0', kPostingLimit),
                                                            "0008",
                                                            whole(),
                                                            {kBegin, kAbort}},
                                           RegistrationCase{"PostingLimitWithTheFlag1",
                                                            posting_answers('1', kPostingLimit),
                                                            "0008",
                                                            whole(),
                                                            {kBegin, kAbort}},
                                           // Only the limit message itself, spaces after it, is the limit.
                                           RegistrationCase{"PostingLimitMessageGoingOn",
                                                            posting_answers('1', kPostingLimit + " DE 5000.00"),
                                                            "0005",
                                                            whole(),
                                                            {kBegin, kAbort}},
                                           // Past the availability the program saw: the suite's own refusal.
                                           RegistrationCase{"SuiteRefusesAboveItsAvailability",
                                                            [](DisbursementTest& t, std::string& a) {
                                                                t.the_suite().values()["Ocrer881.available"] =
                                                                    "000000010000000";
                                                                a.replace(81, 15, "000000002000000");
                                                            },
                                                            "0008",
                                                            whole(),
                                                            {kBegin, kAbort}},
                                           RegistrationCase{"EndFails",
                                                            status_of("TRANSAC", "0000039", 2),
                                                            "0005",
                                                            whole({"TRANSAC"}),
                                                            {kBegin, kEnd, kAbort}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The suite's posting writes and then answers an error: the request's own
// transaction takes the posting back.
const char* g_late_text = nullptr;
// Routines registered by name have a fixed C signature with no room for test data, so the flag and
// text to plant travel in these globals. Set both before each call of posting_then_error.
char g_late_flag = '0';
// Runs the real OCRER112 first, so the posting is truly written, then overwrites the flag and text
// in the common area. The return value passes through unchanged, leaving those two fields as the
// only sign of the error.
extern "C" int32_t posting_then_error(void* common, void* input, void* operation, void* client) {
    const int32_t value = OCRER112(common, input, operation, client);
    Bytes c(static_cast<char*>(common), common::size);
    c.put(common::suite_error_flag, std::string_view(&g_late_flag, 1));
    c.put(common::suite_error_text, g_late_text);
    return value;
}

// A posting routine that leaves the suite error flag as it found it.
extern "C" int32_t posting_leaving_the_flag(void* common, void* input, void* operation, void* client) {
    Bytes c(static_cast<char*>(common), common::size);
    // Copied into a string of its own before the call, because OCRER112 works on the same common
    // area and the old flag has to survive to be put back.
    const std::string flag(c.text(common::suite_error_flag));
    const int32_t value = OCRER112(common, input, operation, client);
    c.put(common::suite_error_flag, flag);
    return value;
}

// The suite error flag an earlier call left set is the one the posting's
// outcome is read from: the transaction's begin does not clear it.
TEST_F(DisbursementTest, RegistrationReadsTheFlagTheSuiteLeft) {
    // Without this replacement OCRER112 would set the flag itself and hide the one left by
    // SCONA05. The posting does succeed here, yet the stale '1' must make the program abort and
    // answer "0005".
    rt::register_program("OCRER112", reinterpret_cast<void*>(&posting_leaving_the_flag));
    suite::Fault f;
    f.routine = "SCONA05";
    f.error_flag = '1';
    the_suite().add_fault(f);  // answers found, the flag set
    const std::string answer = disburse();
    EXPECT_EQ(return_code(answer), "0005");
    EXPECT_EQ(transactions(), (Routines{kBegin, kAbort}));
    EXPECT_TRUE(disbursements().empty());
}

// Differs from the posting cases in the table, where the routine is made to answer without
// posting: here there is a written posting to take back. Each pass starts from the same loan only
// because the one before was rolled back, which paid_out() confirms.
TEST_F(DisbursementTest, RegistrationRefusedAfterThePostingKeepsNoPosting) {
    rt::register_program("OCRER112", reinterpret_cast<void*>(&posting_then_error));
    const struct {
        char flag;
        const char* text;
        const char* code;
    } cases[] = {{'1', "ERROR DESPUES DE CONTABILIZAR", "0005"}, {'0', kPostingLimit.c_str(), "0008"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        g_late_flag = c.flag;
        g_late_text = c.text;
        // Empties the call log so that transactions() shows this pass alone; otherwise the second
        // pass would also list the first one's begin and abort.
        the_suite().clear_log();
        const std::string answer = disburse();
        EXPECT_EQ(return_code(answer), c.code);
        EXPECT_EQ(transactions(), (Routines{kBegin, kAbort}));
        EXPECT_TRUE(disbursements().empty());
        EXPECT_EQ(paid_out(), 0u);
        // The undone posting's number is not journaled: no reversal may name it.
        EXPECT_EQ(answer_record(journal()).substr(32, 6), "000000");
        EXPECT_EQ(field(answer, disbursement::answer_96), std::string(11, '0'));
    }
}

// With a transaction already open the registration calls TRANSAC neither to begin nor to end. The
// posting joins the caller's transaction, which stays open for the caller to commit or undo; the
// disbursement is already visible inside it.
TEST_F(DisbursementTest, RegistrationInsideTheCallersTransactionLeavesItOpen) {
    ASSERT_EQ(the_suite().store().begin(), 0);
    const std::string answer = disburse();
    EXPECT_EQ(return_code(answer), "0000");
    EXPECT_TRUE(transactions().empty());
    EXPECT_TRUE(the_suite().store().in_transaction());
    EXPECT_EQ(disbursements().size(), 1u);
}

TEST_F(DisbursementTest, RegistrationUsesTheSecondChannelKeyOrElseZeros) {
    // The record's key ends in the "0202" the request will carry at 270, so the first lookup
    // succeeds and Opera86 is called once. "0303" has no such record: the first lookup fails, the
    // second one finds a record, and the registration still answers "0000".
    channel_record(suite::files::channel_parameters_86, "00000202").add();
    std::string area = registration_request();
    area.replace(270, 4, "0202");
    call_program(kRegistration, area);
    EXPECT_EQ(return_code(area), "0000");
    EXPECT_EQ(log_of("Opera86").size(), 1u);

    // Needed for the count below, which would otherwise include the first registration's lookup.
    // The loan itself is not reset; two payments of 150,000 fit within the 1,000,000 available.
    the_suite().clear_log();
    area = registration_request();
    area.replace(270, 4, "0303");
    call_program(kRegistration, area);
    EXPECT_EQ(return_code(area), "0000");
    EXPECT_EQ(log_of("Opera86").size(), 2u);
}

TEST_F(DisbursementTest, RegistrationRaisesTheCheckMessageBeforeItsRefusal) {
    fault("SCONA05", "0000004");
    disburse();
    const auto raised = log_of("Sconr53");
    ASSERT_EQ(raised.size(), 1u);
    // The message number is read from the note Sconr53 leaves in the log; the answer area carries
    // only the refusal code "0003".
    EXPECT_EQ(raised[0].note, "000009394");
    EXPECT_EQ(journal().size(), 2u);  // the request record had been written
}

// The amount to disburse is read once, each position a digit by the library's
// rule for non-digits: the value compared with the availability is the value posted.
TEST_F(DisbursementTest, RegistrationComparesAndPostsTheSameAmount) {
    const struct {
        const char* sent;
        int64_t posted;
    } cases[] = {
        {"000000001000000", 1'000'000},  // the whole availability
        {"000000000000000", 0},          // nothing, posted all the same
        {"00000000015000 ", 150'000},    // a space is 0
        {"0000000001500A0", 150'010},    // "A" is 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        start_again();  // each case disburses from the whole loan
        const std::string answer = disburse(registration_request(c.sent));
        EXPECT_EQ(return_code(answer), "0000");
        // The answer returns the amount as the caller typed it, space or letter included; the
        // digits are normalized only for the comparison and the posting.
        EXPECT_EQ(field(answer, disbursement::amount), c.sent);
        // The amount sits at byte 84 of the posting input as packed decimal: fifteen digits and a
        // sign, two to a byte, make the eight bytes compared. "0000000001500A0" must arrive there
        // as 150,010.
        EXPECT_EQ(the_suite().values()["OCRER112.posting_input"].substr(84, 8), packed(c.posted));
        EXPECT_EQ(paid_out(), static_cast<uint64_t>(c.posted));
    }
}

// Header bytes 32-91 of the answer record on the paths before the posting.
TEST_F(DisbursementTest, RegistrationAnswerRecordBeforeThePosting) {
    // Three failures, each further along the chain, show how the header fills up. At Opera85 the
    // first 47 bytes are still spaces and the answer record is the only one written. At OCREA378
    // they are zeros. At OCLIA01, with the loan already read, they carry the client and loan
    // number, but the operation number stays "000000".
    fault("Opera85", "0000004");
    disburse();
    auto j = journal();
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].substr(32, 60), std::string(47, ' ') +
                                       "0600"
                                       "0" +
                                       std::string(kIdentifier));

    start_again();
    fault("OCREA378", "0000004");
    disburse();
    EXPECT_EQ(answer_record(journal()).substr(32, 60), std::string(47, '0') +
                                                           "0600"
                                                           "0" +
                                                           std::string(kIdentifier));

    start_again();
    fault("OCLIA01", "0000004");
    disburse();
    EXPECT_EQ(answer_record(journal()).substr(32, 60), "000000" + std::string(kClient) + std::string(kLoanNumber) +
                                                           std::string(17, '0') +
                                                           "0600"
                                                           "0" +
                                                           std::string(kIdentifier));
}

// A refusal keeps the answer fields of the later steps as the caller sent them.
TEST_F(DisbursementTest, RegistrationRefusedAtTheCurrencyAnswersOnlyTheStepsBefore) {
    std::string area = registration_request();
    area.replace(80, 1, "1");
    const std::string sent = area;
    call_program(kRegistration, area);
    // Built from the request as sent, so a byte not replaced below must come back untouched. The
    // refusal falls after OCLIA12, before the availability, operation code and posting steps. At
    // 316, where a paid disbursement answers "ABCD", four spaces are expected, followed by twenty
    // zeros.
    std::string expected = sent;
    expected.replace(6, 4, "0606");
    expected.replace(34, 4, "0017");
    expected.replace(68, 12, "001000000000");
    expected.replace(316, 24, std::string(4, ' ') + std::string(20, '0'));
    EXPECT_TRUE(same_bytes(area, expected));
}

TEST_F(DisbursementTest, RegistrationOfAPlatformFailureLeavesTheAreaAsSent) {
    // Ocrer881 can no longer be found by name. It is the tenth routine of the chain, yet the area
    // must come back byte for byte as sent, without even the "0606" and code of a refusal. The
    // caller learns of the failure from the return value alone.
    rt::testing::hide_name("Ocrer881");
    std::string area = registration_request();
    const std::string sent = area;
    ::testing::internal::CaptureStderr();
    // Called while stderr is captured. A check that does not end the test is used here, so the
    // capture is always closed by the line after it.
    EXPECT_EQ(call_program(kRegistration, area), rt::kPlatformError);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(area, sent);
    EXPECT_TRUE(disbursements().empty());
}

}  // namespace
}  // namespace zivuder::testing
