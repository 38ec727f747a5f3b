// Zivuder-Consul-Desembolso-KZV: what a loan has available for disbursement,
// end to end against the stand-in suite; with it the answer rules the three
// disbursement programs share (name, class, currency, documents).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/disbursement_fixture.h"
#include "tests/operations.h"

namespace zivuder::testing {
namespace {

using Routines = std::vector<std::string>;
// The calls of a successful inquiry in order, without the last OPERA84 that journals the answer.
// The failure cases derive their expected calls from it.
const Routines kChain = {"sconr136", "OPERA84", "OCREA378", "OCREA38", "OCLIA01", "OCLIA12", "Ocrer881"};

// The calls of an inquiry that stops at `last`: the chain up to and including it, then the journal
// of the answer, which is written on failure too. chain_to("OCREA378") gives sconr136, OPERA84,
// OCREA378, OPERA84. A name not in the chain would give the whole chain.
Routines chain_to(std::string_view last) {
    Routines r;
    for (const auto& name : kChain) {
        r.push_back(name);
        if (name == last) break;
    }
    r.push_back("OPERA84");
    return r;
}

// The fixture's answer: the availability of 10,000.00 and the client.
std::string answered(const std::string& sent) {
    // Starts from the request, so every byte not replaced below is expected to come back as it was
    // sent.
    std::string a = sent;
    a.replace(6, 4, "0101");
    a.replace(34, 4, "0000");
    DisbursementTest::put_client_answer(a);
    // 10,000.00 with nothing paid out: 1000000 in 15 digits.
    a.replace(81, 15, "000000001000000");
    a.replace(96, 11, std::string(11, '0'));
    // Three entries follow each other: 185 + 287 = 472 and 472 + 287 = 759. The third ends after
    // 170 bytes, at byte 928.
    a.replace(185, 287, DisbursementTest::initial_entry("  "));
    a.replace(472, 287, DisbursementTest::initial_entry("  "));
    a.replace(759, 170, DisbursementTest::initial_entry("  ").substr(0, 170));
    // Needed a second time: bytes 316 to 319 are offset 131 of the first entry, whose blanks have
    // just replaced the "ABCD" set by put_client_answer().
    a.replace(316, 4, "ABCD");
    return a;
}

TEST_F(DisbursementTest, InquiryAnswersTheAvailabilityAndTheClient) {
    const std::string sent = inquiry_request();
    const std::string answer = inquire();
    // Compares the whole area, so a byte written where none belongs fails the test as much as a
    // wrong field.
    EXPECT_TRUE(same_bytes(answer, answered(sent)));

    // Apart from the two journal inserts, the store is only read. The loan comes after the
    // reference because its key is taken from there.
    EXPECT_EQ(record_calls(), (Routines{"OPERA84 00002 0000 000", "OCREA378 00005 0001 00r", "OCREA38 00005 0000 00r",
                                        "OCLIA01 00005 0000 00r", "OCLIA12 00005 0000 00r", "OPERA84 00002 0000 000"}));
    EXPECT_EQ(routines(),
              (Routines{"sconr136", "OPERA84", "OCREA378", "OCREA38", "OCLIA01", "OCLIA12", "Ocrer881", "OPERA84"}));
    EXPECT_FALSE(the_suite().store().in_transaction());
    // An inquiry moves no money, so nothing may be left for integration and no transaction may
    // stay open.
    EXPECT_TRUE(records(suite::files::integration).empty());

    const auto j = journal();
    ASSERT_EQ(j.size(), 2u);
    // Byte 28 is "E" for the request and "S" for the answer. Choosing by it keeps the test
    // independent of the order of the records.
    const std::string& in = j[0][28] == 'E' ? j[0] : j[1];
    const std::string& out = j[0][28] == 'E' ? j[1] : j[0];
    // 4 + 4 + 4 + 8 + 8 + 4 = 32 characters. The entity "0018" stands at byte 8 and the process
    // date at byte 12.
    EXPECT_EQ(in.substr(0, 32),
              "0001"
              "0000"
              "0018"
              "20240315"
              "10203040"
              "E000");
    // Client and loan are still zeros: the request names only the credit number, and its record is
    // written before the reference is read. 47 + 4 + 9 = 60 characters.
    EXPECT_EQ(in.substr(32, 60), std::string(47, '0') + "0100" + std::string(9, '0'));
    EXPECT_EQ(in.substr(92, 50), pad("Consulta Desembolso", 50));
    EXPECT_EQ(in.substr(142), sent);
    EXPECT_EQ(out.substr(28, 4), "S000");
    // The same 60 characters with client and loan now filled in: 6 + 8 + 16 + 17 make up the 47
    // before "0100".
    EXPECT_EQ(out.substr(32, 60), "000000" + std::string(kClient) + std::string(kLoanNumber) + std::string(17, '0') +
                                      "0100" + std::string(9, '0'));
    EXPECT_EQ(out.substr(92, 50), pad("Consulta Desembolso", 50));
    EXPECT_EQ(out.substr(142), answer);
}

TEST_F(DisbursementTest, InquiryThroughTheShellAnswersInTheCallersArea) {
    create_marker();
    std::string area = inquiry_request();
    const std::string sent = area;
    ConsultarDesembolso(area.data());
    EXPECT_TRUE(same_bytes(area, answered(sent)));
    // The shell cancels the program after the call, so no working data passes to the next inquiry.
    EXPECT_FALSE(rt::has_instance(kInquiry));
    // The shell's traces hold its request copy; the program writes none of its own.
    const std::string copy = sent.substr(0, 46) + std::string(7954, ' ') + kLineEnd;
    // 46 bytes of the request and 7954 blanks make 8000. Both files hold this same text, so the
    // output trace does not show the answer.
    EXPECT_EQ(read_file("c:\\Zivuder-Input.Txt"), copy);
    EXPECT_EQ(read_file("c:\\Zivuder-Output.Txt"), copy);
}

// ---- result codes ----------------------------------------------------------------------

struct InquiryCase {
    // One failing inquiry: `arrange` spoils the data or plants a fault, and the other members say
    // how far the program gets. The two flags state which parts of the answer are already filled
    // at that point.
    const char* name;
    // Takes the base fixture, so the same helpers serve this table and the one for the answer
    // rules.
    std::function<void(DisbursementTest&)> arrange;
    const char* code;
    Routines routines;
    bool entry_fields = true;    // bytes 316-339 initialised
    bool client_answer = false;  // client part and availability answered
};

// Adds only the parameter interface, because DisbursementTest is already a gtest fixture;
// TestWithParam would bring in a second Test base.
class InquiryCodeTest : public DisbursementTest, public ::testing::WithParamInterface<InquiryCase> {};

TEST_P(InquiryCodeTest, AnswersItsCodeWithTheFieldsOfTheStepsBefore) {
    const InquiryCase& c = GetParam();
    // Has to run before the inquiry, and on this test's own store, which SetUp() has just seeded.
    c.arrange(*this);
    const std::string sent = inquiry_request();
    const std::string answer = inquire();

    std::string expected = sent;
    expected.replace(6, 4, "0101");
    expected.replace(34, 4, c.code);
    // Four blanks and 20 zeros are the part of the first entry that is set early. The rest of the
    // entries still shows the "." sent.
    if (c.entry_fields) expected.replace(316, 24, std::string(4, ' ') + std::string(20, '0'));
    if (c.client_answer) {
        // Comes after the entry fields because it replaces the first four of those blanks with
        // "ABCD".
        put_client_answer(expected);
        // put_client_answer() writes the documents as well, so the bytes sent are put back for
        // this case.
        expected.replace(168, 17, sent.substr(168, 17));  // the documents come after the availability
        expected.replace(81, 15, std::string(15, '0'));
    }
    EXPECT_TRUE(same_bytes(answer, expected));
    EXPECT_EQ(routines(), c.routines);
}

// Makes a step that plants a status on a routine. The inner function copies the two pointers,
// which is enough because they are given string literals.
const auto status_of = [](const char* routine, const char* status) {
    return [=](DisbursementTest& t) { t.fault(routine, status); };
};

// The same status does not mean the same code everywhere: 0000004 gives "0004" for the reference
// and the loan but "0001" for the supplement. Statuses such as 0000002, or 0000084 on the loan,
// give "0003".
INSTANTIATE_TEST_SUITE_P(
    Inquiry, InquiryCodeTest,
    ::testing::Values(InquiryCase{"ReferenceNotFound", status_of("OCREA378", "0000004"), "0004", chain_to("OCREA378")},
                      InquiryCase{"ReferenceInvalidKey", status_of("OCREA378", "0000003"), "0004",
                                  chain_to("OCREA378")},
                      InquiryCase{"ReferenceError", status_of("OCREA378", "0000002"), "0003", chain_to("OCREA378")},
                      InquiryCase{"LoanNotFound", status_of("OCREA38", "0000004"), "0004", chain_to("OCREA38")},
                      InquiryCase{"LoanLocked", status_of("OCREA38", "0000084"), "0003", chain_to("OCREA38")},
                      InquiryCase{"ExecutedAfterTheProcessDate",
                                  [](DisbursementTest& t) {
                                      // One day after the process date 20240315, the first date
                                      // that is refused.
                                      t.change_loan([](auto& l) { l.text(loan::execution_date, "20240316"); });
                                  },
                                  "0006", chain_to("OCREA38")},
                      InquiryCase{"ClientNotFound", status_of("OCLIA01", "0000003"), "0001", chain_to("OCLIA01")},
                      InquiryCase{"ClientError", status_of("OCLIA01", "0000002"), "0003", chain_to("OCLIA01")},
                      InquiryCase{"SupplementNotFound", status_of("OCLIA12", "0000004"), "0001", chain_to("OCLIA12")},
                      InquiryCase{"SupplementError", status_of("OCLIA12", "0000002"), "0003", chain_to("OCLIA12")},
                      InquiryCase{"NothingAvailable",
                                  [](DisbursementTest& t) {
                                      t.change_loan([](auto& l) {
                                          // Paid out equals the loan amount: 1000000 - 1000000 =
                                          // 0. The program learns this only from Ocrer881, so the
                                          // client is answered already.
                                          l.digits(suite::disbursements::loan_disbursed, DisbursementTest::kLoanAmount);
                                      });
                                  },
                                  "0016", chain_to("Ocrer881"), true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisbursementTest, InquiryOfAnotherEntityStartsNoSessionAndJournalsOnlyTheAnswer) {
    std::string area = inquiry_request();
    // Bytes 40 to 43 hold the entity. The refusal comes before sconr136 and before the request is
    // journaled.
    area.replace(40, 4, "0019");
    const std::string sent = area;
    call_program(kInquiry, area);

    // Only the message type and the code change. Bytes 316 to 339 keep the request's "." here,
    // unlike in the later failures.
    std::string expected = sent;
    expected.replace(6, 4, "0101");
    expected.replace(34, 4, "0005");
    EXPECT_TRUE(same_bytes(area, expected));
    EXPECT_EQ(routines(), Routines{"OPERA84"});
    const auto j = journal();
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].substr(8, 4), "0019");
    EXPECT_EQ(j[0].substr(28, 1), "S");
    EXPECT_EQ(j[0].substr(32, 60), std::string(60, ' '));  // no request record set them
    EXPECT_EQ(j[0].substr(92, 50), pad("Consulta Desembolso", 50));
}

TEST_F(DisbursementTest, InquiryOfAMissingLoanJournalsTheReferencesClientAndLoan) {
    fault("OCREA38", "0000004");
    inquire();
    const auto j = journal();
    ASSERT_EQ(j.size(), 2u);
    const std::string& in = j[0][28] == 'E' ? j[0] : j[1];
    const std::string& out = j[0][28] == 'E' ? j[1] : j[0];
    EXPECT_EQ(in.substr(38, 24), std::string(24, '0'));
    // The reference was read before the loan failed, so the answer's journal record can name both,
    // although no loan was found.
    EXPECT_EQ(out.substr(38, 24), std::string(kClient) + std::string(kLoanNumber));
}

TEST_F(DisbursementTest, InquiryPassesALoanExecutedOnTheProcessDate) {
    // The limit itself is allowed: 20240315 passes, while 20240316 is answered "0006".
    change_loan([](auto& l) { l.text(loan::execution_date, kProcessDate); });
    EXPECT_EQ(return_code(inquire()), "0000");
}

TEST_F(DisbursementTest, InquiryAnswersWhatTheSuiteLeavesAsTheAvailability) {
    // The suite's amount ends in a letter. It is neither refused as zero nor turned into digits,
    // but copied character by character into the answer.
    the_suite().values()["Ocrer881.available"] = "00000000000001A";
    const std::string answer = inquire();
    EXPECT_EQ(return_code(answer), "0000");
    EXPECT_EQ(field(answer, disbursement::amount), "00000000000001A");
}

TEST_F(DisbursementTest, InquiryAfterADisbursementAnswersTheAvailabilityLeft) {
    // 1000000 - 250000 = 750000.
    change_loan([](auto& l) { l.digits(suite::disbursements::loan_disbursed, 250'000); });
    EXPECT_EQ(field(inquire(), disbursement::amount), "000000000750000");
}

// A non-digit among the credit number's characters counts as the digit of its
// low four bits, as in every numeric move of the library: "F" is 6, "/" is 0...
TEST_F(DisbursementTest, InquiryTakesTheCreditNumbersNonDigitsByTheLibrarysRule) {
    std::string area = inquiry_request();
    // Bytes 18 to 29 are the credit number inside the search key. With "F" read as 6 this is the
    // seeded 000000123456.
    area.replace(18, 12, "00000012345F");
    call_program(kInquiry, area);
    EXPECT_EQ(return_code(area), "0000");
    ASSERT_FALSE(log_of("OCREA378").empty());

    // Starts from a new request, since the first inquiry has written its answer over the old one.
    area = inquiry_request();
    area.replace(18, 12, "0000001234 6");  // 000000123406: no such credit
    call_program(kInquiry, area);
    EXPECT_EQ(return_code(area), "0004");
}

// ---- the answer rules ------------------------------------------------------------------

struct RuleCase {
    // One answer rule: what `arrange` changes in the data, and what a single field must hold after
    // an otherwise successful inquiry.
    const char* name;
    std::function<void(DisbursementTest&)> arrange;
    Field field;
    std::string answered;  // what the field holds after the inquiry; "sent" keeps the request's bytes
};

class AnswerRuleTest : public DisbursementTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(AnswerRuleTest, AnswersTheField) {
    const RuleCase& c = GetParam();
    c.arrange(*this);
    const std::string sent = inquiry_request();
    const std::string answer = inquire();
    // Stops here if the inquiry failed; the field would then still hold request bytes and could
    // match by chance, above all in the "sent" cases.
    ASSERT_EQ(return_code(answer), "0000");
    // field() returns a view, so it is copied to give both branches the same type.
    const std::string expected = c.answered == "sent" ? std::string(field(sent, c.field)) : c.answered;
    EXPECT_EQ(field(answer, c.field), expected);
}

// The std::function parameter gives the generic lambdas in the table a fixed signature, so they
// can be stored and copied into the test step.
const auto client_with = [](std::function<void(suite::SuiteRecord&)> f) {
    return [=](DisbursementTest& t) { t.change_client(f); };
};
const auto supplement_with = [](std::function<void(suite::SuiteRecord&)> f) {
    return [=](DisbursementTest& t) { t.change_supplement(f); };
};
const auto currency = [](const char* code) {
    return [=](DisbursementTest& t) { t.change_loan([=](auto& l) { l.text(loan::currency_code, code); }); };
};
// Built on supplement_with, which therefore has to be defined above it.
const auto class_code = [](const char* code) {
    return supplement_with([=](auto& s) { s.text(client_supplement::class_code, code); });
};

// Each case changes just what its rule depends on and leaves the rest as seeded. The "sent" cases
// show that an unknown class or currency is not answered with a default.
INSTANTIATE_TEST_SUITE_P(
    Inquiry, AnswerRuleTest,
    ::testing::Values(
        RuleCase{"SecondNamePartAlone", client_with([](auto& c) {
                     // One filled part is enough to use the parts: it stays in its own 20
                     // characters and the blank ones are not closed up.
                     c.fill(client_answer::name_part_1, ' ').fill(client_answer::name_part_3, ' ');
                 }),
                 disbursement::client_name,
                 std::string(20, ' ') + DisbursementTest::pad("PEREZ", 20) + std::string(20, ' ')},
        RuleCase{"NamePartsBlank", client_with([](auto& c) {
                     // Only when all three parts are blank does the full name take their place,
                     // running across the 60 characters.
                     c.fill(client_answer::name_part_1, ' ')
                         .fill(client_answer::name_part_2, ' ')
                         .fill(client_answer::name_part_3, ' ');
                 }),
                 disbursement::client_name, DisbursementTest::pad("PEREZ GOMEZ JUAN CARLOS", 60)},
        RuleCase{"NamePartCutTo20",
                 client_with([](auto& c) { c.text(client_answer::name_part_1, "MARIA DE LOS ANGELES DEL CARMEN"); }),
                 disbursement::client_name_1, "MARIA DE LOS ANGELES"},
        RuleCase{"NamePartsBlankButTheCutText", client_with([](auto& c) {
                     // The first 20 characters are blank and text stands only behind them, at byte
                     // 71. The answer takes the first 20 alone, so this part comes out blank while
                     // the other two keep the full name from being used.
                     c.fill(client_answer::name_part_1, ' ').text({71, 20}, "BEYOND THE FIRST 20");
                 }),
                 disbursement::client_name_1, std::string(20, ' ')},
        RuleCase{"FirstDocumentWinsOverTheSecond", [](DisbursementTest&) {}, disbursement::document_indicator, "01"},
        RuleCase{"FirstDocumentNumberCutTo15",
                 client_with([](auto& c) { c.text(client::identity_document, "123456789012345678"); }),
                 disbursement::document_number, "123456789012345"},
        RuleCase{"SecondDocumentWhenTheFirstTypeIsNotInTheTable",
                 client_with([](auto& c) { c.text(client::first_document_type, "09"); }),
                 {168, 17},
                 "02" + DisbursementTest::pad("20100100100", 15)},
        RuleCase{"NeitherDocumentType",
                 client_with([](auto& c) {
                     // The supplement knows only "06" and "01", so neither type is found. The
                     // indicator keeps the ".." sent, but the number is blanked.
                     c.text(client::first_document_type, "09").text(client::second_document_type, "08");
                 }),
                 {168, 17},
                 ".." + std::string(15, ' ')},
        RuleCase{"BlankTypeNeverMatchesABlankEntry",
                 client_with([](auto& c) {
                     // The supplement's other entries have no type set. A blank type must not be
                     // taken as found there, or a document without a type would be answered.
                     c.text(client::first_document_type, "  ").text(client::second_document_type, "  ");
                 }),
                 {168, 17},
                 ".." + std::string(15, ' ')},
        RuleCase{"Class01", class_code("01"), disbursement::class_digit, "1"},
        RuleCase{"Class03", class_code("03"), disbursement::class_digit, "3"},
        RuleCase{"ClassOtherKeepsTheByteSent", class_code("04"), disbursement::class_digit, "sent"},
        RuleCase{"LocalCurrency", currency("000"), disbursement::currency_indicator, "1"},
        RuleCase{"Dollars", currency("001"), disbursement::currency_indicator, "2"},
        RuleCase{"OtherCurrencyKeepsTheByteSent", currency("002"), disbursement::currency_indicator, "sent"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zivuder::testing
