// Zivuder-Extorn-Desembolso-KZV: reversing a disbursement found in the
// operation journal, end to end against the stand-in suite.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/disbursement_fixture.h"
#include "tests/operations.h"

namespace zivuder::testing {
namespace {

using Routines = std::vector<std::string>;
// Access codes the program passes to TRANSAC. The tests compare transactions() with them, so
// {kBegin, kAbort} reads as a transaction that was opened and then taken back, and {kBegin, kEnd}
// as one that was kept.
const std::string kBegin = "01419", kEnd = "00020", kAbort = "00021";
// A reversal that finds the registration's answer on its first journal read:
// the request records carry no loan, so the answer is the loan's first record
// of the day.
const Routines kChain = {"sconr136", "Opera85",  "OPERA84", "OCREA378", "OCREA38", "OCLIA01", "OCLIA12",
                         "OPERA01",  "FCONA15",  "OCREA03", "Opera86",  "SCONA05", "OPERA84", "TRANSAC",
                         "OCRER714", "OCRER715", "OCREA38", "OCREA38",  "TRANSAC"};

// Builds the expected call order of a run that stops early: kChain up to and including the given
// occurrence of `last`, then the calls peculiar to the case, then the OPERA84 that writes the
// answer record, which a refused run makes too. For example chain_to("OPERA84", 2) passes the
// request record's OPERA84, stops at the first journal read and adds the closing one. A name that
// kChain does not hold gives the whole chain, so a misspelt routine shows up as a longer expected
// list.
Routines chain_to(std::string_view last, int occurrence = 1, Routines extra = {}) {
    Routines r;
    for (const auto& name : kChain) {
        r.push_back(name);
        // The count goes down only on a matching name, because && skips the decrement otherwise.
        // Occurrences are therefore counted from one.
        if (name == last && --occurrence == 0) break;
    }
    r.insert(r.end(), extra.begin(), extra.end());
    r.push_back("OPERA84");
    return r;
}
// No routine has an empty name, so the loop runs to the end of kChain and the occurrence of 0 is
// not looked at.
Routines whole(Routines extra = {}) { return chain_to("", 0, std::move(extra)); }

// Picks the nth answer record that a reversal wrote, counting from one in journal order. Byte 28
// separates answers ('S') from requests ('E'), and the text at 92 keeps out the registration's
// records. When there is no such record an empty string comes back, and a caller's substr beyond
// its end throws, so a missing record fails the test instead of comparing blanks.
std::string answer_record(const std::vector<std::string>& journal, std::size_t nth = 1) {
    for (const auto& r : journal)
        if (r[28] == 'S' && r.substr(92, 18) == "Extorno Desembolso" && --nth == 0) return r;
    return {};
}

// Starts each test with one disbursement registered and answered "0000", so that there is
// something to reverse. The members are public because the case tables further down reach the
// fixture from lambdas outside the class.
class DisbursementReversalTest : public DisbursementTest {
public:
    // The order matters: the registration runs under the base fixture's clock, and the clock moves
    // on afterwards. A failed ASSERT in SetUp keeps the test body from running, so no test works
    // on a disbursement that was not made.
    void SetUp() override {
        DisbursementTest::SetUp();
        registered_ = disburse();
        ASSERT_EQ(return_code(registered_), "0000");
        rt::testing::set_clock(kProcessDate, kLater);  // the reversal's journal records have keys of their own
        // Log and recorded values are emptied last, so that what the tests read from them belongs
        // to the reversal and not to the registration above.
        the_suite().clear_log();
        the_suite().values().clear();
    }

    // The reversal request after its own initialisations and the answer of
    // the steps through the documents: what a search that finds nothing gives back.
    static std::string before_the_search(const std::string& sent) {
        // Works on a copy of the request and keeps its length of 8000 bytes: each replacement is
        // as long as what it replaces, and the last one fills 355 to the end (355 + 7645 = 8000).
        std::string a = sent;
        a.replace(34, 4, "0000");
        a.replace(96, 11, std::string(11, '0'));
        put_client_answer(a);
        a.replace(185, 170, initial_entry("00").substr(0, 170));
        // Must follow the line above: 316 to 339 lies inside the entry written at 185 to 354,
        // which would otherwise wipe these 24 bytes out again.
        a.replace(316, 24, "ABCD" + std::string(20, '0'));
        a.replace(355, 7645, std::string(7645, ' '));
        return a;
    }

    // A journal record of the fixture's loan on `date`, its image a
    // registration's answer with `code` and `amount`.
    void add_journal(char direction, std::string_view date, std::string_view time, std::string_view identifier,
                     std::string_view operation, std::string_view code = "0000",
                     std::string_view amount = "000000000150000", std::string_view loan_number = kLoanNumber) {
        // Filled with '0' first, so a field not set below, such as the 17 bytes from 62 to 78,
        // holds zeros as it does in the records the program writes.
        std::string r(journal::size, '0');
        // Overwrites exactly as many bytes as the value has, so the record keeps its size. The
        // values must have their full field width, since a short one leaves zeros behind it and a
        // long one runs into the next field.
        const auto at = [&](std::size_t o, std::string_view v) { r.replace(o, v.size(), v); };
        at(0, std::string(kCompany) +
                  "0000"
                  "0018");
        at(12, date);
        at(20, time);
        at(28, std::string(1, direction) + "000");
        // Operation number at 32, client at 38 and loan number at 46. An operation number of
        // "000000" makes a record that the search passes over.
        at(32, std::string(operation) + std::string(kClient) + std::string(loan_number));
        at(79, "0606");
        // Nine bytes: a '0' and then the eight-byte identifier. A request naming "12121212" is
        // matched by "012121212" and not by "112121212".
        at(83, identifier);
        at(92, pad("Pago Desembolsos", 50));
        // The image is the real registration's answer with two fields exchanged, so it still
        // carries the registration's own identifier. What tells the added records apart is the
        // identifier in the header. Code and amount must be 4 and 15 characters long, or the
        // fields behind them shift.
        std::string image = registered_;
        image.replace(34, 4, code);
        image.replace(81, 15, amount);
        at(142, image);
        // A failed insert ends this helper but not the test that called it; the test runs on and
        // is marked as failed.
        ASSERT_EQ(the_suite().store().insert(suite::files::journal, r), 0);
    }

    // A time on the same process date. The journal test finds it again in bytes 20-27 of both
    // records the reversal writes.
    static constexpr std::string_view kLater = "11000000";
    std::string registered_;  // the registration's answer, as journaled
};

TEST_F(DisbursementReversalTest, ReversesTheDisbursementAndAnswersItsJournaledImage) {
    const std::string sent = reversal_request();
    const std::string answer = reverse(sent);

    // The expected answer is built from the registration's answer and not from the request: a
    // successful reversal hands back the image it found, message type "0606" included.
    std::string expected = registered_;
    expected.replace(294, 2, "00");  // the first entry's field at 109 is initialised again
    EXPECT_TRUE(same_bytes(answer, expected));
    EXPECT_EQ(field(answer, disbursement::message_type), "0606");

    // whole() has 20 calls and the list below 17; the three without a record access are sconr136,
    // OCRER714 and OCRER715. OPERA84 shows its two uses by access code: 00002 writes the request
    // and answer records, 00009 is the first read of the search.
    EXPECT_EQ(routines(), whole());
    EXPECT_EQ(record_calls(), (Routines{"Opera85 00005 0000 00r", "OPERA84 00002 0000 000", "OCREA378 00005 0001 00r",
                                        "OCREA38 00005 0000 000", "OCLIA01 00005 0000 00r", "OCLIA12 00005 0000 00r",
                                        "OPERA01 00005 0000 00r", "FCONA15 00005 0000 00r", "OCREA03 00005 0000 00r",
                                        "Opera86 00005 0000 00r", "SCONA05 00005 0000 00r", "OPERA84 00009 0001 000",
                                        "TRANSAC 01419 0001 000", "OCREA38 00005 0000 000", "OCREA38 00003 0000 000",
                                        "TRANSAC 00020 0000 000", "OPERA84 00002 0000 000"}));
    // The disbursement's number in bytes 17-22; the amount of the image found,
    // not the 0.01 the request carries.
    EXPECT_EQ(the_suite().values()["OCRER714.posting_input"], posting_input("09909"
                                                                            "004"
                                                                            "0"
                                                                            "07",
                                                                            '8', "000001", kAmount));
    // Both posting routines must be given the same input, so the second may not see anything the
    // first has changed in it.
    EXPECT_EQ(the_suite().values()["OCRER715.posting_input"], the_suite().values()["OCRER714.posting_input"]);

    // The suite: the disbursement reversed, the reversal posted, the loan's availability back.
    const auto kept = disbursements();
    ASSERT_EQ(kept.size(), 2u);
    // Number, date, amount, state and the number of the counterpart, 6 + 8 + 15 + 1 + 6 = 36
    // bytes. The two records point at each other: 000001 becomes 'R' and names 000002, while
    // 000002 is an 'E' and names 000001.
    EXPECT_EQ(kept[0].substr(30, 36),
              "000001"
              "20240315"
              "000000000150000"
              "R"
              "000002");
    EXPECT_EQ(kept[1].substr(30, 36),
              "000002"
              "20240315"
              "000000000150000"
              "E"
              "000001");
    EXPECT_EQ(paid_out(), 0u);
    EXPECT_FALSE(the_suite().store().in_transaction());
    EXPECT_TRUE(records(suite::files::integration).empty());  // integration switch "0"

    const auto j = journal();
    // Two records from the registration in SetUp and two from the reversal, so index 2 is the
    // reversal's request.
    ASSERT_EQ(j.size(), 4u);
    const std::string& in = j[2];
    EXPECT_EQ(in.substr(20, 12),
              "11000000"
              "E000");
    // Operation number, client, loan and identifier are still zeros when the request is journaled;
    // only the message type at 79 is filled (32 + 47 = 79). That is why this record does not come
    // between the search and the loan's own records.
    EXPECT_EQ(in.substr(32, 60), std::string(47, '0') + "0700" + std::string(9, '0'));
    EXPECT_EQ(in.substr(92, 50), pad("Extorno Desembolso", 50));
    // The image journaled with the request is the area after the program's initialisations but
    // before the client is read: in kChain the first OPERA84 comes ahead of OCLIA01. So, unlike
    // before_the_search, it has no client answer and no "ABCD" field.
    std::string initialised = sent;
    initialised.replace(34, 4, "0000");
    initialised.replace(96, 11, std::string(11, '0'));
    initialised.replace(168, 17, "00" + std::string(15, ' '));
    initialised.replace(185, 170, initial_entry("00").substr(0, 170));
    initialised.replace(355, 7645, std::string(7645, ' '));
    EXPECT_TRUE(same_bytes(in.substr(142), initialised));
    // The answer record: the found record's header with the reversal's number,
    // the found image's message type and identifier.
    const std::string out = answer_record(j);
    EXPECT_EQ(out.substr(0, 32),
              "0001"
              "0000"
              "0018"
              "20240315"
              "11000000"
              "S000");
    EXPECT_EQ(out.substr(32, 60), "000002" + std::string(kClient) + std::string(kLoanNumber) + std::string(17, '0') +
                                      "0606"
                                      "0" +
                                      std::string(kIdentifier));
    EXPECT_EQ(out.substr(92, 50), pad("Extorno Desembolso", 50));
    // The journaled image and the area given back to the caller must be the same bytes, since a
    // later search answers with what the journal holds.
    EXPECT_EQ(out.substr(142), answer);
}

TEST_F(DisbursementReversalTest, ThroughTheShellTheStoryDisbursesReversesAndRefusesASecondReversal) {
    // The available amount is read around the reversal: 850000 with the disbursement in place, and
    // 850000 + 150000 = 1000000 once it is taken back.
    EXPECT_EQ(field(inquire(), disbursement::amount), "000000000850000");

    std::string area = reversal_request();
    RegistrarExtornoDesembolso(area.data());
    EXPECT_EQ(return_code(area), "0000");
    // The shell entry has to leave no loaded instance of the program behind, so the next call
    // starts from fresh storage.
    EXPECT_FALSE(rt::has_instance(kReversal));
    EXPECT_EQ(field(inquire(), disbursement::amount), "000000001000000");

    // The same disbursement again: found again in the journal, refused by the suite.
    the_suite().clear_log();
    // The request is built anew because the first call wrote its answer over the area.
    area = reversal_request();
    RegistrarExtornoDesembolso(area.data());
    EXPECT_EQ(return_code(area), "0005");
    const auto refusal = log_of("OCRER714");
    ASSERT_EQ(refusal.size(), 1u);
    EXPECT_EQ(refusal[0].note, "Desembolso ya extornado");
    // OCRER714 is the one that refuses, so OCRER715 must not be reached, and the transaction
    // already begun is aborted. The counts below show that the second attempt changed neither the
    // disbursements nor the available amount.
    EXPECT_FALSE(called("OCRER715"));
    EXPECT_EQ(transactions(), (Routines{kBegin, kAbort}));
    EXPECT_EQ(disbursements().size(), 2u);
    EXPECT_EQ(field(inquire(), disbursement::amount), "000000001000000");
    // Its answer record names no operation: the suite error flag was set, and
    // the undone posting's number is not kept either.
    EXPECT_EQ(answer_record(journal(), 2).substr(83, 9), std::string(9, '0'));
    EXPECT_EQ(answer_record(journal(), 2).substr(32, 6), "000000");
}

// ---- return codes ------------------------------------------------------------------------

struct ReversalCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    // Runs when the request is already built, and may change the request, the suite's data or the
    // faults to come.
    std::function<void(DisbursementReversalTest&, std::string&)> arrange;
    const char* code;
    // The complete call order, with the OPERA84 that journals the answer at its end.
    Routines routines;
    // Left empty by the cases refused before TRANSAC is called. BeginFails lists kBegin alone: a
    // begin that failed leaves nothing to abort.
    std::vector<std::string> transactions = {};
};

class DisbursementReversalCodeTest : public DisbursementReversalTest,
                                     public ::testing::WithParamInterface<ReversalCase> {};

// Whatever fails, the disbursement stays as the registration posted it.
TEST_P(DisbursementReversalCodeTest, RefusesAndKeepsNothing) {
    const ReversalCase& c = GetParam();
    // Switched on so that the check for an empty integration file below means something; with the
    // switch at "0" no record would be written anyway.
    the_suite().settings().integration_switch = "1";
    std::string area = reversal_request();
    c.arrange(*this, area);
    call_program(kReversal, area);
    EXPECT_EQ(return_code(area), c.code);
    EXPECT_EQ(routines(), c.routines);
    EXPECT_EQ(transactions(), c.transactions);
    const auto kept = disbursements();
    // Must be an ASSERT, because the next line indexes the record.
    ASSERT_EQ(kept.size(), 1u);
    // The state byte, at 30 + 6 + 8 + 15 = 59: 'D' for a standing disbursement, where a successful
    // reversal leaves 'R'.
    EXPECT_EQ(kept[0][59], 'D');
    EXPECT_EQ(paid_out(), 150'000u);
    EXPECT_TRUE(records(suite::files::integration).empty());
    EXPECT_FALSE(the_suite().store().in_transaction());
}

using Arrange = std::function<void(DisbursementReversalTest&, std::string&)>;
// Makes a routine return a file status. With an access code the fault is limited to that kind of
// call: "00009" on OPERA84 hits the first journal read and lets the request record, written with
// "00002", go through.
Arrange status_of(const char* routine, const char* status, std::optional<std::string> access = {}) {
    return [=](DisbursementReversalTest& t, std::string&) { t.fault(routine, status, access); };
}
// For routines that answer with an error flag and a text instead of a file status, such as the two
// posting routines.
Arrange refused_by(const char* routine) {
    return [=](DisbursementReversalTest&, std::string&) { DisbursementTest::plain_fault(routine, '1', "RECHAZADO"); };
}

// The cases follow kChain from its start, each failing one step, and the expected order ends at
// that step. Status "0000004" gives a code that depends on the routine: "0001" for the client
// files, "0004" for the reference, "0003" for Opera86 and SCONA05. Status "0000002" gives "0003",
// except in the journal search, where an error answers "0011" as if nothing had been found. Once
// TRANSAC has begun successfully, each failure ends in kAbort, even when it is the end of the
// transaction that fails.
INSTANTIATE_TEST_SUITE_P(Reversal, DisbursementReversalCodeTest,
                         ::testing::Values(ReversalCase{"Opera85NotFound",
                                                        status_of("Opera85", "0000004"),
                                                        "0005",
                                                        {"sconr136", "Opera85", "OPERA84"}},
                                           ReversalCase{"ReferenceNotFound", status_of("OCREA378", "0000004"), "0004",
                                                        chain_to("OCREA378")},
                                           ReversalCase{"LoanNotFound", status_of("OCREA38", "0000003"), "0004",
                                                        chain_to("OCREA38")},
                                           ReversalCase{"LoanError", status_of("OCREA38", "0000002"), "0003",
                                                        chain_to("OCREA38")},
                                           ReversalCase{"ExecutedAfterTheProcessDate",
                                                        [](DisbursementReversalTest& t, std::string&) {
                                                            t.change_loan([](auto& l) {
                                                                // One day after the process date of 20240315, the
                                                                // nearest date that must be refused.
                                                                l.text(loan::execution_date, "20240316");
                                                            });
                                                        },
                                                        "0006", chain_to("OCREA38")},
                                           ReversalCase{"ClientNotFound", status_of("OCLIA01", "0000004"), "0001",
                                                        chain_to("OCLIA01")},
                                           ReversalCase{"SupplementNotFound", status_of("OCLIA12", "0000004"), "0001",
                                                        chain_to("OCLIA12")},
                                           ReversalCase{"SupplementError", status_of("OCLIA12", "0000002"), "0003",
                                                        chain_to("OCLIA12")},
                                           ReversalCase{
                                               "CurrencyIndicatorDisagrees",
                                               [](DisbursementReversalTest&, std::string& a) { a.replace(80, 1, "1"); },
                                               "0017", chain_to("OCLIA12")},
                                           ReversalCase{"OperationCodeNotFound", status_of("OPERA01", "0000004"),
                                                        "0005", chain_to("OPERA01")},
                                           ReversalCase{"OperationCodeError", status_of("OPERA01", "0000002"), "0003",
                                                        chain_to("OPERA01")},
                                           ReversalCase{"OperationKindNot07",
                                                        [](DisbursementReversalTest& t, std::string&) {
                                                            // 09909 is the operation code that goes into the
                                                            // posting input. Here its kind is changed from the
                                                            // "07" the program asks for.
                                                            t.change_operation_code("09909", "05");
                                                        },
                                                        "0005", chain_to("OPERA01")},
                                           ReversalCase{"ProductNotFound", status_of("OCREA03", "0000004"), "0005",
                                                        chain_to("OCREA03")},
                                           ReversalCase{"ProductError", status_of("OCREA03", "0000002"), "0003",
                                                        chain_to("OCREA03")},
                                           ReversalCase{"Opera86NotFound", status_of("Opera86", "0000004"), "0003",
                                                        chain_to("Opera86")},
                                           ReversalCase{"CheckNotFound", status_of("SCONA05", "0000004"), "0003",
                                                        chain_to("SCONA05", 1, {"Sconr53"})},
                                           ReversalCase{"CheckError", status_of("SCONA05", "0000002"), "0003",
                                                        chain_to("SCONA05")},
                                           ReversalCase{"NothingToReverse",
                                                        [](DisbursementReversalTest&, std::string& a) {
                                                            // An identifier that no journal record carries. The
                                                            // first read returns the registration's answer,
                                                            // which does not match, so one more OPERA84 looks
                                                            // for a next record before the closing one writes
                                                            // the answer.
                                                            a.replace(52, 8, "12121212");
                                                        },
                                                        "0011", chain_to("OPERA84", 2, {"OPERA84"})},
                                           ReversalCase{"JournalLockedAtTheFirstRead",
                                                        status_of("OPERA84", "0000084", "00009"), "0011",
                                                        chain_to("OPERA84", 2)},
                                           ReversalCase{"JournalErrorOnANextRead",
                                                        [](DisbursementReversalTest& t, std::string& a) {
                                                            // Needed for the fault to be reached: with the
                                                            // request's usual identifier the first read already
                                                            // matches and no next read takes place.
                                                            a.replace(52, 8, "12121212");
                                                            t.fault("OPERA84", "0000002", "00006");
                                                        },
                                                        "0011", chain_to("OPERA84", 2, {"OPERA84"})},
                                           // A suite error flag left set before the posting: refused, not "0000".
                                           ReversalCase{"SuiteErrorFlagBeforeThePosting",
                                                        [](DisbursementReversalTest& t, std::string&) {
                                                            suite::Fault f;
                                                            f.routine = "FCONA15";
                                                            // The status itself reports success, so the chain
                                                            // runs on through the search, and the flag stops it
                                                            // just before TRANSAC. No transaction may be begun
                                                            // in this case.
                                                            f.status = "0000000";
                                                            f.error_flag = '1';
                                                            t.the_suite().add_fault(f);
                                                        },
                                                        "0005", chain_to("OPERA84", 2)},
                                           ReversalCase{"BeginFails",
                                                        status_of("TRANSAC", "0000037"),
                                                        "0003",
                                                        chain_to("TRANSAC"),
                                                        {kBegin}},
                                           ReversalCase{"Ocrer714Refuses",
                                                        refused_by("OCRER714"),
                                                        "0005",
                                                        chain_to("OCRER714", 1, {"TRANSAC"}),
                                                        {kBegin, kAbort}},
                                           // Without an operation number of the reversal nothing may answer "0000".
                                           ReversalCase{"Ocrer715Fails",
                                                        refused_by("OCRER715"),
                                                        "0005",
                                                        chain_to("OCRER715", 1, {"TRANSAC"}),
                                                        {kBegin, kAbort}},
                                           ReversalCase{"Ocrer715WithoutAnOperationNumber",
                                                        [](DisbursementReversalTest&, std::string&) {
                                                            // The flag is '0', so the routine reports no
                                                            // refusal; the run must be stopped by the absent
                                                            // operation number alone.
                                                            DisbursementTest::plain_fault("OCRER715", '0', "");
                                                        },
                                                        "0005",
                                                        chain_to("OCRER715", 1, {"TRANSAC"}),
                                                        {kBegin, kAbort}},
                                           // Posted and then the loan not written: the transaction takes the posting
                                           // back.
                                           ReversalCase{"LoanUpdateFails",
                                                        status_of("OCREA38", "0000002", "00003"),
                                                        "0003",
                                                        chain_to("OCREA38", 3, {"TRANSAC"}),
                                                        {kBegin, kAbort}},
                                           // The integration record written inside the transaction goes with it.
                                           ReversalCase{
                                               "EndFails",
                                               status_of("TRANSAC", "0000039", "00020"),
                                               "0003",
                                               chain_to("OCREA38", 3, {"_BTRV", "_BTRV", "TRANSAC", "TRANSAC"}),
                                               {kBegin, kEnd, kAbort}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the journal search ---------------------------------------------------------------------

TEST_F(DisbursementReversalTest, FindingNothingAnswersTheRequestAsItStoodBeforeTheSearch) {
    std::string area = reversal_request("12121212");
    const std::string sent = area;
    call_program(kReversal, area);
    std::string expected = before_the_search(sent);
    // The return code is the sole difference from the area as it stood before the search: no byte
    // of the records that were read and passed over may stay in the answer.
    expected.replace(34, 4, "0011");
    EXPECT_TRUE(same_bytes(area, expected));
    // The answer record starts from the request record again.
    EXPECT_EQ(answer_record(journal()).substr(32, 60), "000000" + std::string(kClient) + std::string(kLoanNumber) +
                                                           std::string(17, '0') +
                                                           "0700"
                                                           "0"
                                                           "55556666");
}

TEST_F(DisbursementReversalTest, AFoundDisbursementThatFailedAnswersItsOwnCode) {
    // The record matches in identifier, date and operation number, but its image holds the code
    // "0008". It counts as found, and its own code goes back to the caller before any transaction
    // is begun.
    add_journal('S', kProcessDate, "09000000", "012121212", "000007", "0008");
    const std::string answer = reverse(reversal_request("12121212"));
    EXPECT_EQ(return_code(answer), "0008");
    EXPECT_FALSE(called("OCRER714"));
    EXPECT_TRUE(transactions().empty());
}

// Refused after the search found the disbursement: the answer record names
// no operation, neither the disbursement found nor one of its own.
TEST_F(DisbursementReversalTest, ARefusedReversalJournalsNoOperationNumber) {
    const std::pair<const char*, Arrange> refusals[] = {
        {"0003", status_of("TRANSAC", "0000037", "01419")},
        {"0005", [](DisbursementReversalTest&, std::string&) { DisbursementTest::plain_fault("OCREA03", '1', ""); }},
    };
    // Counts across both passes, because the journal keeps the first refusal's answer record: the
    // second pass must ask for record 2 or it would check the first one again.
    std::size_t nth = 0;
    for (const auto& [code, arrange] : refusals) {
        SCOPED_TRACE(code);
        std::string area = reversal_request();
        arrange(*this, area);
        call_program(kReversal, area);
        EXPECT_EQ(return_code(area), code);
        const std::string answer = answer_record(journal(), ++nth);
        // Proves that the refusal came after the search: the image is the registration's, with its
        // identifier at 44, although the header names no operation.
        EXPECT_EQ(answer.substr(journal::image.offset + 44, 8), kIdentifier);  // found: the registration's image
        EXPECT_EQ(answer.substr(journal::operation_number.offset, 6), "000000");
        EXPECT_FALSE(called("OCRER714"));
        // Clears the case's fault before the next one is set. The journal has to outlive this, as
        // nth relies on it.
        the_suite().reset_test_state();
    }
}

// The case tables stand outside the fixture class, so the date gets a name at namespace scope.
constexpr std::string_view kToday = DisbursementTest::kProcessDate;

// Each case adds journal records of its own around the registration's and
// names the disbursement "12121212"; the reversed operation tells which was found.
struct SearchCase {
    const char* name;
    // Adds its records next to the registration's answer, which stays in the journal and has to be
    // passed over as well.
    std::function<void(DisbursementReversalTest&)> journal;
    std::string reversed;  // posting-input bytes 17-22, or "" when nothing is found
    // Eight characters, matched against the last eight of the nine-byte header field. Only one
    // case replaces the default.
    const char* identifier = "12121212";
};

class DisbursementSearchTest : public DisbursementReversalTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(DisbursementSearchTest, FindsTheRegistrationsAnswerRecord) {
    const SearchCase& c = GetParam();
    c.journal(*this);
    const std::string answer = reverse(reversal_request(c.identifier));
    // When nothing may be found there is no posting input to look at, so the code "0011" and the
    // absence of OCRER714 are the whole check.
    if (c.reversed.empty()) {
        EXPECT_EQ(return_code(answer), "0011");
        EXPECT_FALSE(called("OCRER714"));
        return;
    }
    // Must stop the test here: without the call no posting input was recorded, and the substr
    // below would have nothing to cut from.
    ASSERT_TRUE(called("OCRER714"));
    EXPECT_EQ(the_suite().values()["OCRER714.posting_input"].substr(17, 6), c.reversed);
}

INSTANTIATE_TEST_SUITE_P(
    Reversal, DisbursementSearchTest,
    ::testing::Values(
        SearchCase{"TheMatchingAnswer",
                   [](DisbursementReversalTest& t) { t.add_journal('S', kToday, "09000000", "012121212", "000007"); },
                   "000007"},
        SearchCase{"RequestRecordsPassedOver",
                   [](DisbursementReversalTest& t) { t.add_journal('E', kToday, "09000000", "012121212", "000007"); },
                   ""},
        SearchCase{
            "AnotherDatePassedOver",
            [](DisbursementReversalTest& t) { t.add_journal('S', "20240316", "09000000", "012121212", "000007"); }, ""},
        SearchCase{"OperationNumberZerosPassedOver",
                   [](DisbursementReversalTest& t) {
                       t.add_journal('S', kToday, "09000000", "012121212", "000000");
                       // Both records match the identifier. The first is passed over for its
                       // operation number and the search has to go on to this one, so 000009 is
                       // reversed.
                       t.add_journal('S', kToday, "09000001", "012121212", "000009");
                   },
                   "000009"},
        SearchCase{"ByteBeforeTheIdentifierNot0",
                   [](DisbursementReversalTest& t) { t.add_journal('S', kToday, "09000000", "112121212", "000007"); },
                   ""},
        SearchCase{"AllZeroIdentifierNeverMatches",
                   [](DisbursementReversalTest& t) { t.add_journal('S', kToday, "09000000", "000000000", "000007"); },
                   "", "00000000"},
        SearchCase{"AnotherLoanEndsTheSearch",
                   [](DisbursementReversalTest& t) {
                       // The identifier matches but the loan number differs, so a search that did
                       // not compare the loan would wrongly reverse 000007.
                       t.add_journal('S', kToday, "09000000", "012121212", "000007", "0000", "000000000150000",
                                     "0100010002000004");
                   },
                   ""},
        SearchCase{"TwoMatchesTheFirstInKeyOrder",
                   [](DisbursementReversalTest& t) {
                       // The two records differ in time and operation number. The one at 09000000
                       // is expected although the other has the earlier time, so the first match
                       // met ends the search and no earliest time is looked for.
                       t.add_journal('S', kToday, "09000000", "012121212", "000008");
                       t.add_journal('S', kToday, "08000000", "012121212", "000007");
                   },
                   "000008"}),
    [](const auto& info) { return std::string(info.param.name); });

// A loan in the local currency gets its currency record from the common area;
// any other has it read.
TEST_F(DisbursementReversalTest, PassesTheLoansCurrencyRecord) {
    reverse();
    EXPECT_EQ(log_of("FCONA15").size(), 1u);
    // Code group, currency code, name and sign: 4 + 3 + 20 + 3 = 30 bytes. This loan is in
    // currency 001, hence the single FCONA15 read.
    EXPECT_EQ(the_suite().values()["OCRER714.currency"].substr(0, 30),
              "0001"
              "001" +
                  pad("DOLARES", 20) + "USD");

    start_again();
    // Changed before the registration, so that the disbursement and its reversal both see a loan
    // in currency 000.
    change_loan([](auto& l) { l.text(loan::currency_code, "000"); });
    std::string area = registration_request();
    // The currency indicator at byte 80 has to agree with the loan's currency, or the request is
    // refused with "0017". The reversal request below needs the same change.
    area.replace(80, 1, "1");
    disburse(area);
    // The registration's own calls must be out of the log before FCONA15 is looked for.
    the_suite().clear_log();
    area = reversal_request();
    area.replace(80, 1, "1");
    EXPECT_EQ(return_code(reverse(area)), "0000");
    EXPECT_FALSE(called("FCONA15"));
    EXPECT_EQ(the_suite().values()["OCRER714.currency"],
              "0001"
              "000" +
                  pad("SOLES", 20) + "PEN" + std::string(26, '0'));
}

TEST_F(DisbursementReversalTest, PostsTheAmountOfTheImageFound) {
    // An amount of 12345 where the registration had 150000, so the posting shows which image its
    // amount came from.
    add_journal('S', kToday, "09000000", "012121212", "000007", "0000", "000000000012345");
    reverse(reversal_request("12121212"));
    // The posting input holds the amount in packed form: fifteen digits and a sign take sixteen
    // half bytes, which makes eight bytes at 84.
    EXPECT_EQ(the_suite().values()["OCRER714.posting_input"].substr(84, 8), packed(12345));
}

// A suite that keeps answering records ends the search all the same.
// A suite that answers success on every get next without moving on: the search
// takes the record once and stops as on a read error.
TEST_F(DisbursementReversalTest, ASearchTheSuiteNeverEndsIsCutShort) {
    // "00006" is the read of the next record. From the first such call on it reports success
    // without delivering a new record, so a search relying on an end-of-file status alone would
    // loop for good.
    fault("OPERA84", "0000000", "00006", 1, kEveryCall);
    const std::string answer = reverse(reversal_request("12121212"));
    EXPECT_EQ(return_code(answer), "0011");
    EXPECT_EQ(log_of("OPERA84").size(), 4u);  // request record, first read, the standing next, answer record
}

// ---- the integration record -------------------------------------------------------------------

TEST_F(DisbursementReversalTest, MirrorsTheWrittenLoanIntoTheIntegrationFile) {
    const struct {
        const char* systems;
        std::size_t records;
    } cases[] = {{"  S", 2}, {"SS ", 1}};
    // Both settings of the system switches must produce a first record of the same layout; what
    // changes is the number of records, two for "  S" and one for "SS ".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systems);
        // Each pass starts over with a loan and disbursement of its own, and the switches are set
        // after the restart and before the reversal runs.
        start_again();
        the_suite().settings().integration_switch = "1";
        the_suite().settings().second_integration_switch = "SI GRABA INTEGRA5";
        the_suite().settings().integration_system_switches = c.systems;
        disburse();
        ASSERT_EQ(return_code(reverse()), "0000");
        const auto rows = records(suite::files::integration);
        ASSERT_EQ(rows.size(), c.records);
        EXPECT_EQ(rows[0].substr(18, 10), "OCREA38   ");
        EXPECT_EQ(rows[0].substr(28, 8), kToday);  // the current date, the fixture's clock
        EXPECT_EQ(rows[0].substr(44, 7),
                  "01"
                  "00000");
        EXPECT_EQ(rows[0].substr(51, 10), "OPERT01   ");
        // The record carries the loan as it is stored after the reversal, padded to 3500 bytes.
        // With the next line, which finds the disbursed amount back at zero, this shows that it is
        // written after the loan update and not before.
        EXPECT_EQ(rows[0].substr(61, 3500), pad(stored_loan(), 3500));
        EXPECT_EQ(stored_loan().substr(suite::disbursements::loan_disbursed.offset, 15), std::string(15, '0'));
    }
}

// The writer's failures are reported through the suite and change neither the
// answer nor the transaction, even when the report sets the suite error flag.
TEST_F(DisbursementReversalTest, AFailedIntegrationWriteKeepsTheReversal) {
    // Done before the switch and the faults are set, so that they meet the reversal alone.
    disburse();
    the_suite().settings().integration_switch = "1";
    fault("_BTRV", "12", "00000", 1, kEveryCall);  // the open fails: reported, nothing written
    suite::Fault report;
    report.routine = "SCONR31";
    // The same kind of flag refuses the reversal with "0005" when it is raised before the posting.
    // Raised here, by the report of a failed write, it must be ignored and the transaction ended
    // normally.
    report.error_flag = '1';
    the_suite().add_fault(report);
    the_suite().clear_log();
    EXPECT_EQ(return_code(reverse()), "0000");
    EXPECT_EQ(transactions(), (Routines{kBegin, kEnd}));
    EXPECT_TRUE(records(suite::files::integration).empty());
}

// ---- the reversal's own transaction ------------------------------------------------------------

TEST_F(DisbursementReversalTest, InsideTheCallersTransactionLeavesItOpen) {
    // Begun directly on the store and not through TRANSAC, so transactions() stays empty unless
    // the program itself calls TRANSAC.
    ASSERT_EQ(the_suite().store().begin(), 0);
    EXPECT_EQ(return_code(reverse()), "0000");
    EXPECT_TRUE(transactions().empty());
    // Ending or aborting is left to the caller: had the program closed the transaction, the caller
    // could no longer take the reversal back with its own work.
    EXPECT_TRUE(the_suite().store().in_transaction());
}

// A platform error after the posting: the caller's area as sent, and the
// transaction the program began is aborted when the program is cancelled.
TEST_F(DisbursementReversalTest, APlatformErrorAfterThePostingTakesItBack) {
    // The switch is what brings the program to call _BTRV, and it does so after the posting and
    // the loan update. Hiding the name therefore makes the run break off with work already done.
    the_suite().settings().integration_switch = "1";
    rt::testing::hide_name("_BTRV");
    std::string area = reversal_request();
    const std::string sent = area;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(call_program(kReversal, area), rt::kPlatformError);
    ::testing::internal::GetCapturedStderr();
    // A platform error gives back no half-built answer, not even a return code in the area; the
    // caller learns of it from the result of the call.
    EXPECT_EQ(area, sent);
    // Shows that the posting had been made, so the single disbursement and the unchanged 150000
    // below are the work of the abort.
    EXPECT_TRUE(called("OCRER715"));
    EXPECT_EQ(transactions(), (Routines{kBegin, kAbort}));
    EXPECT_EQ(disbursements().size(), 1u);
    EXPECT_EQ(paid_out(), 150'000u);
}

}  // namespace
}  // namespace zivuder::testing
