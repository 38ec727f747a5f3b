// Zivuder-Extornar-Pago-KZV and Zivuder-Extornar-Cancel-KZV: the two reversals,
// end to end against the stand-in suite. Each finds the operation to undo in
// the journal by the identifier the request names; the tables run against both.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "shared/layout/journal_record.h"
#include "tests/operations.h"
#include "tests/payment_fixture.h"

namespace zivuder::testing {
namespace {

using Routines = std::vector<std::string>;
// Access codes the tests expect TRANSAC to be called with. A run that gets as far as its
// transaction begins it and then ends or aborts it; when the end itself fails, both follow the
// begin.
const std::string kBegin = "01419", kEnd = "00020", kAbort = "00021";
constexpr std::string_view kReversedIdentifier = "77000001";
constexpr std::string_view kOwnIdentifier = "88000001";
constexpr std::string_view kReversedOperation = "000001";  // the fixture's payment

// Each test starts with one journaled payment, 77000001, and a request from 88000001 that names
// it. The helpers are public because the case tables hold lambdas that arrange a fault through a
// ReversalTest reference.
class ReversalTest : public PaymentTest {
public:
    void SetUp() override {
        PaymentTest::SetUp();
        use(kPaymentReversal);
    }
    // Selects the program under test and fills in the two identifiers a reversal needs. They are
    // put after the base call, so they stand whatever that call leaves in the area.
    void use(const FamilyProgram& program) {
        PaymentTest::use(program);
        area().put(request::operation_identifier, kOwnIdentifier);
        area().put(request::reversed_operation_identifier, kReversedIdentifier);
        // Pays only while the journal is empty. The parameterized fixtures call use() a second
        // time, and a second payment would shift the operation numbers the tests rely on: 000001
        // for the payment, 000002 for the reversal.
        if (journal().empty()) pay_first(kReversedIdentifier);
    }

    // A payment the suite posts, journaled under `identifier`, before the
    // request the test runs; the log and the suite's keepsakes start afresh.
    // It is journaled earlier in the day, so that its records and the
    // request's never share a journal key.
    void pay_first(std::string_view identifier) {
        // The payment runs in a buffer of its own, so the reversal request waiting in area_ is
        // left as it was.
        std::string payment = request(kPayment);
        Bytes(payment.data(), payment.size()).put(request::operation_identifier, identifier);
        rt::testing::set_clock(kProcessDate, "08000000");
        rt::call(kPaymentProgram, {payment.data()});
        // Dropping the payment program's instance keeps its storage from outliving this
        // preparatory call.
        rt::cancel(kPaymentProgram);
        rt::testing::set_clock(kProcessDate, "10203040");
        // A fatal assertion leaves only this helper, not the test that called it, so the lines
        // below are skipped when the payment fails.
        ASSERT_EQ(payment.substr(request::result_code.offset, 4), "0000");
        // Without this the payment's own calls would count in the log, and checks on exact call
        // lists or on the first posting input would see both runs.
        suite().clear_log();
        suite().values().clear();
        movements_before_ = movements().size();
    }
    // Number of movements after the preparatory payment. A refused reversal must leave movements()
    // at this size, which shows that nothing was posted or that the posting was rolled back.
    std::size_t movements_before_ = 0;

    // A journal answer record of the fixture's loan, as a registering program
    // writes it after posting operation kReversedOperation.
    static suite::SuiteRecord answer_record(std::string_view identifier = kReversedIdentifier,
                                            std::string_view operation = kReversedOperation,
                                            std::string_view date = kProcessDate, std::string_view time = "09000000",
                                            std::string_view loan_number = kLoanNumber) {
        // The record is only built here. The caller may still change a field and then stores it
        // with add(), as the search tests do to plant records around the payment's.
        suite::SuiteRecord r(suite::files::journal);
        r.text(journal::company_code, kCompany)
            .text(journal::zeros_4, "0000")
            .text(journal::entity_code, "0018")
            .text(journal::date, date)
            .text(journal::time, time)
            .text(journal::direction, "S")
            .text(journal::sequence, "000")
            .text(journal::operation_number, operation)
            .text(journal::client_code, kClientCode)
            .text(journal::loan_number, loan_number)
            .fill(journal::zeros_62, '0')
            .text(journal::message_type, "0200")
            .text(journal::operation_identifier, "0" + std::string(identifier))
            .text(journal::description, "Registra Pago Cuota");
        return r;
    }

    // Keepsakes are keyed by routine and kind, so posted("OCRER111") reads
    // "OCRER111.posting_input". The spelling must be the one the suite stores, as in "olavr02".
    std::string posted(std::string_view routine) { return suite().values()[std::string(routine) + ".posting_input"]; }
    // The answer record this request wrote: the last "S" record inserted.
    std::string answer() {
        std::string last;
        // Byte 28 is the direction. The record's header takes 142 bytes and the area's image
        // follows, with the request's identifier at 155 in it, so 142 + 155 = 297. The payment's
        // record carries 77000001 there and is passed over.
        for (const auto& e : suite().store().all(suite::files::journal))
            if (e[28] == 'S' && e.substr(142 + 155, 8) == kOwnIdentifier) last = e;
        return last;
    }
    std::vector<std::string> transactions_of_this_request() { return calls_of("TRANSAC"); }
};

// ---- both reversals, the whole road -----------------------------------------------------

class BothReversalsTest : public ReversalTest, public ::testing::WithParamInterface<const FamilyProgram*> {
public:
    // The base SetUp has already paid under the payment reversal, so this use() finds a journal
    // that is not empty and only switches the program and its request.
    void SetUp() override {
        ReversalTest::SetUp();
        use(*GetParam());
    }
};

TEST_P(BothReversalsTest, ReversesTheOperationTheJournalNames) {
    const FamilyProgram& program = *GetParam();
    // The program answers in the same buffer, so the request has to be copied before pay() to have
    // something to compare with.
    const std::string sent = area_;
    pay();

    EXPECT_EQ(result_code(), "0000");
    EXPECT_EQ(field(request::message_type), "0808");
    EXPECT_EQ(field(request::answer_client_code), "000000000000" + std::string(kClientCode));
    EXPECT_EQ(field(request::client_name), pad("PEREZ GOMEZ JUAN", 35));
    // Answered in place: no image copied back, the rest as sent but the answer part.
    EXPECT_EQ(area_.substr(0, 6), sent.substr(0, 6));
    EXPECT_EQ(area_.substr(program.reference.offset, 20), kReference);
    EXPECT_EQ(field(program.answer_part), std::string(program.answer_part.length, ' '));
    // The programs are single objects, so comparing addresses is enough to tell which reversal is
    // running.
    if (&program == &kCancellationReversal) {
        EXPECT_EQ(area_.substr(314, 15), sent.substr(314, 15));  // between the cancellation's amounts
    }
    EXPECT_EQ(transactions(), (Routines{kBegin, kEnd}));

    // The posting names the undone operation and carries no amount.
    const std::string input = posted("OCRER111");
    // Eleven bytes: operation code 09911, then 004, 0 and 13. 004 and 13 are also the values the
    // check chain demands of that code's record; the cases OperationField34Not004 and
    // OperationKindNotThirteen change them and are refused.
    EXPECT_EQ(input.substr(0, 11),
              "09911"
              "004"
              "0"
              "13");
    // Bytes 11 to 16 hold zeros in both postings, as the next test checks, and the number of the
    // operation to undo follows at 17.
    EXPECT_EQ(input.substr(17, 6), kReversedOperation);
    EXPECT_EQ(input.substr(84, 8), packed(0));
    EXPECT_EQ(input.substr(484, 1), "V");

    // The answer record: the found record's header, the reversal's own
    // operation number, identifier and description.
    const std::string out = answer();
    // Stops here when no answer record was written; substr at 32 on an empty string would throw
    // instead of failing cleanly.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.substr(32, 6), "000002");  // the reversal's own, after the payment's
    // Client code and loan number lie next to each other: 8 bytes from 38 and 16 bytes from 46, 24
    // in all.
    EXPECT_EQ(out.substr(38, 24), std::string(kClientCode) + std::string(kLoanNumber));
    EXPECT_EQ(out.substr(79, 4), "0200");
    EXPECT_EQ(out.substr(83, 9), "0" + std::string(kOwnIdentifier));
    EXPECT_EQ(out.substr(92, 50), pad(program.description, 50));
    // Everything after the 142-byte header is the area as the caller receives it, so the journal
    // must be written once the answer is complete.
    EXPECT_EQ(out.substr(142), area_);
    EXPECT_TRUE(error_logs().empty());
}

// The posting input, byte for byte where the reversals differ from the payment
// and from each other.
TEST_P(BothReversalsTest, PassesThePostingInputsOfAReversal) {
    const FamilyProgram& program = *GetParam();
    pay();
    ASSERT_EQ(result_code(), "0000");
    // A reversal goes through two posting routines, and the suite keeps an input for each. olavr02
    // gets the amount, while OCRER111 gets zero and the number of the operation to undo.
    const std::string first = posted("olavr02");
    const std::string second = posted("OCRER111");
    // Here the two reversals differ: the cancellation reversal already names the undone operation
    // to olavr02, the payment reversal passes zeros there and names it only to OCRER111.
    const std::string reversed_to_olavr02 =
        &program == &kCancellationReversal ? std::string(kReversedOperation) : std::string("000000");
    EXPECT_EQ(first.substr(11, 12), "000000" + reversed_to_olavr02);
    EXPECT_EQ(first.substr(84, 8), packed(kPostingAmount));
    for (std::size_t o : {108, 372, 404}) EXPECT_EQ(first.substr(o, 8), packed(0)) << o;
    EXPECT_EQ(first.substr(484, 2), "VB");
    EXPECT_EQ(second.substr(11, 12), "000000" + std::string(kReversedOperation));
    EXPECT_EQ(second.substr(84, 8), packed(0));
    // Twenty-one packed amounts of 8 bytes run from 316 up to 484, where the "V" stands: 316 + 8 *
    // 21 = 484. In the posting proper each of them has to be zero.
    for (std::size_t k = 0; k < 21; ++k) EXPECT_EQ(second.substr(316 + 8 * k, 8), packed(0)) << k;
    // The olavr02 record still shows the request's amount.
    EXPECT_EQ(suite().values()["olavr02.record"].substr(309, 15), amount15(kPostingAmount));
}

TEST_P(BothReversalsTest, SearchesTheJournalAlongKeyNumberOneWithSignedFieldZero) {
    pay();
    ASSERT_EQ(result_code(), "0000");
    std::vector<std::string> search;
    // Access 00002 is left out because it writes the request and answer records. What remains is
    // the search: one 00009 that positions it, then a 00006 for each further read.
    for (const auto& e : log_of("OPERA84"))
        if (e.access != "00002") search.push_back(e.access + " " + e.key_number + " " + e.signed_field);
    ASSERT_FALSE(search.empty());
    EXPECT_EQ(search.front(), "00009 0001 000");
    for (std::size_t i = 1; i < search.size(); ++i) EXPECT_EQ(search[i], "00006 0001 000");
}

// Refused before its posting, a reversal's answer record names no operation:
// a request that names the refused reversal later undoes nothing through it.
TEST_P(BothReversalsTest, ARefusalBeforeThePostingRoutineNamesNoOperation) {
    // OITFA03 fails after the transaction has begun but before either posting routine, so the run
    // has found the payment's number and must still not journal it.
    fault("OITFA03", "0000002");
    const std::string sent = area_;
    pay();
    ASSERT_EQ(result_code(), "0003");
    EXPECT_EQ(answer().substr(32, 6), "000000");
    EXPECT_EQ(field(GetParam()->answer_amounts.total),
              sent.substr(GetParam()->answer_amounts.total.offset, 15));  // as sent
    area_ = request(*GetParam());
    area().put(request::operation_identifier, "88000002");
    // The second request names the refused reversal. Its record is found, but the number in it is
    // 000000, so that is what OCRER111 receives, and the suite's refusal aborts the transaction.
    area().put(request::reversed_operation_identifier, kOwnIdentifier);
    suite().clear_log();
    pay();
    EXPECT_EQ(posted("OCRER111").substr(17, 6), "000000");
    EXPECT_EQ(result_code(), "0003");
    EXPECT_EQ(transactions(), (Routines{kBegin, kAbort}));
}

// 999999999999999 + 1 = 1000000000000000 has sixteen digits and no longer fits the amount. The run
// is refused before olavr02 is called, and the transaction, having changed nothing, is ended and
// not aborted.
TEST_P(BothReversalsTest, RefusesAPostingAmountBeyondFifteenDigits) {
    area().put(request::first_amount, "999999999999999");
    area().put(request::second_amount, "000000000000001");
    pay();
    EXPECT_EQ(result_code(), "0003");
    EXPECT_FALSE(called("olavr02"));
    EXPECT_FALSE(called("OCRER111"));
    EXPECT_EQ(transactions(), (Routines{kBegin, kEnd}));
}

TEST_P(BothReversalsTest, ReadsTheLoanWithSignedFieldZeroBeforeThePosting) {
    pay();
    ASSERT_EQ(result_code(), "0000");
    std::vector<std::string> loan_calls;
    for (const auto& e : log_of("OCREA38")) loan_calls.push_back(e.access + e.signed_field);
    // Each entry joins the access code and the signed field. The four 00005 reads are the ones
    // loan_read counts further down: the check chain, two re-reads before the posting and one
    // after it. The signed field is 000 throughout.
    EXPECT_EQ(loan_calls, (Routines{"00005000", "00005000", "00001000", "00005000", "00005000"}));
}

// The answer's amounts are filled in even when the posting fails: the total becomes zero and
// amount_372 no longer holds what was sent. Compare the refusal before the posting, which leaves
// the total as sent.
TEST_P(BothReversalsTest, AnswersTheAppliedAmountsWhateverThePostingsOutcome) {
    const FamilyProgram& program = *GetParam();
    plain_fault("OCRER111", '0', "OPERACION YA EXTORNADA");
    const std::string sent = area_;
    pay();
    EXPECT_EQ(result_code(), "0003");
    EXPECT_EQ(field(program.answer_amounts.total), amount15(0));  // a faulted posting applies nothing
    EXPECT_NE(area_.substr(program.answer_amounts.amount_372.offset, 15),
              sent.substr(program.answer_amounts.amount_372.offset, 15));
    EXPECT_EQ(transactions(), (Routines{kBegin, kAbort}));
    // The posting was undone: the answer record names no operation.
    EXPECT_EQ(answer().substr(32, 6), "000000");
}

// The checks and re-reads accept the loan under group 99, so OCRER111 is reached with the right
// number. The read after the posting does not find it and raises 000000792, the message
// LoanGoneAfterThePosting also expects, and the posting is rolled back.
TEST_P(BothReversalsTest, ALoanKeptUnderGroupNinetyNineIsFoundButGoneAfterThePosting) {
    change_loan([](auto& l) { l.text(loan::group, "99"); });
    pay();
    EXPECT_EQ(result_code(), "0003");
    EXPECT_EQ(suite().values()["OCRER111.posting_input"].substr(17, 6), kReversedOperation);
    EXPECT_EQ(transactions(), (Routines{kBegin, kAbort}));
    const auto sconr53 = log_of("sconr53");
    ASSERT_FALSE(sconr53.empty());
    EXPECT_EQ(sconr53.back().note, "000000792");
}

// A transaction opened by the caller stays the caller's: the run issues no begin, end or abort of
// its own, and the store is still in the transaction afterwards.
TEST_P(BothReversalsTest, LeavesATransactionAlreadyOpenOpen) {
    suite().store().begin();
    pay();
    EXPECT_EQ(result_code(), "0000");
    EXPECT_TRUE(transactions().empty());
    EXPECT_TRUE(suite().store().in_transaction());
}

// A reversal refused after its search found the payment journals no
// operation number: a reversal that names the refused one passes none to the
// suite, which refuses it, and the payment stays as it was posted.
TEST_P(BothReversalsTest, ARefusalAfterTheSearchNamesNoOperationALaterReversalCouldUndo) {
    // Opera86 comes after the journal search in the chain. It answers not found on two calls in a
    // row, because a single miss would not be enough for 0005.
    fault("Opera86", "0000004", {}, 1, 2);
    pay();
    ASSERT_EQ(result_code(), "0005");
    EXPECT_EQ(answer().substr(journal::operation_number.offset, 6), "000000");

    // Renews the request in the area. The journal is not empty, so no new payment is made, and the
    // identifiers set below replace the ones use() puts in.
    use(*GetParam());
    area().put(request::operation_identifier, "88000002");
    area().put(request::reversed_operation_identifier, kOwnIdentifier);
    suite().clear_log();
    pay();
    EXPECT_EQ(result_code(), "0003");
    EXPECT_EQ(posted("OCRER111").substr(posting_input::reversed_operation_number.offset, 6), "000000");
    EXPECT_EQ(movements().size(), movements_before_);
}

// Each test above runs once for each reversal, and the program's name ends the test's name in the
// report.
INSTANTIATE_TEST_SUITE_P(Reversals, BothReversalsTest, ::testing::Values(&kPaymentReversal, &kCancellationReversal),
                         [](const auto& info) { return std::string(info.param->name); });

// ---- the check chain and the search ----------------------------------------------------

struct ReversalChainCase {
    const char* name;
    // Changes the suite or the request just before the run, after the program has been chosen, so
    // whatever it puts in the area is not overwritten by use().
    std::function<void(ReversalTest&)> arrange;
    const char* result;
    const char* last;  // the last routine before the answer journal
};

// The tuple pairs a program with a case, so a row is written once and must hold for both
// reversals.
class ReversalChainTest : public ReversalTest,
                          public ::testing::WithParamInterface<std::tuple<const FamilyProgram*, ReversalChainCase>> {};

TEST_P(ReversalChainTest, RefusesAtItsStep) {
    const auto& [program, c] = GetParam();
    use(*program);
    c.arrange(*this);
    pay();
    EXPECT_EQ(result_code(), c.result);
    // The routines in call order. For ReferenceNotFound the list ends with OCREA378, OPERA84: the
    // step that failed, then the write of the answer record. Any call between the two would mean
    // that the chain went on after its refusal.
    const Routines names = routines();
    // The size is unsigned, so size() - 2 on a shorter list would wrap around and index far
    // outside it.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], c.last);
    EXPECT_EQ(names.back(), "OPERA84");
    EXPECT_FALSE(called("OCRER111"));
    EXPECT_FALSE(called("olavr02"));
    // The checks run before the transaction. Only the case whose last routine is TRANSAC gets to
    // the begin, and since that begin fails, neither an end nor an abort may follow it.
    EXPECT_EQ(transactions(), std::string(c.last) == "TRANSAC" ? Routines{kBegin} : Routines{});
    EXPECT_EQ(field(request::message_type), "0808");
    EXPECT_TRUE(error_logs().empty());
}

// Builds the arrange step for a plain status fault: from call nth on, for the given number of
// calls. Rows for steps that try twice pass times = 2, as one not-found answer would be made good
// by the second try.
const auto status = [](const char* routine, const char* st, std::optional<std::string> access = {}, int nth = 1,
                       int times = 1) { return [=](ReversalTest& t) { t.fault(routine, st, access, nth, times); }; };
// Works on the stored data and not on a fault: the record of code 09911 is replaced by one with
// another kind or field_34, so OPERA01 answers normally and the program's own check has to refuse.
const auto operation_code = [](std::string_view field_34, std::string_view kind) {
    return [=](ReversalTest& t) {
        std::string found;
        // The key is the company followed by the operation code. The record is read before
        // update() replaces it.
        t.suite().store().get_equal(suite::files::operation_codes, 0, std::string(kCompany) + "09911", found);
        t.suite().store().update(
            suite::files::operation_codes,
            PaymentTest::operation_code_record(kind, "09911").text(operation_code::field_34, field_34).bytes());
    };
};

// The rows follow the chain's order: Opera85, reference, client, loan, product, operation code,
// journal search, Opera86, the SCONA05 check and the begin. A new step belongs where its routine
// is called, and its last column names that routine.
INSTANTIATE_TEST_SUITE_P(
    Reversals, ReversalChainTest,
    ::testing::Combine(
        ::testing::Values(&kPaymentReversal, &kCancellationReversal),
        ::testing::Values(
            ReversalChainCase{"Opera85NotFound", status("Opera85", "0000004", {}, 1, 2), "0005", "Opera85"},
            ReversalChainCase{"ReferenceNotFound", status("OCREA378", "0000004"), "0005", "OCREA378"},
            ReversalChainCase{"ReferenceError", status("OCREA378", "0000002"), "0003", "OCREA378"},
            ReversalChainCase{"ClientNotFound", status("OCLIA01", "0000003"), "0004", "OCLIA01"},
            ReversalChainCase{"ClientError", status("OCLIA01", "0000002"), "0003", "OCLIA01"},
            ReversalChainCase{"LoanNotFoundUnderEitherGroup", status("OCREA38", "0000004", {}, 1, 2), "0005",
                              "OCREA38"},
            ReversalChainCase{"LoanError", status("OCREA38", "0000002"), "0003", "OCREA38"},
            ReversalChainCase{"LoanRetryError",
                              [](ReversalTest& t) {
                                  // The first read misses, which leads to the second try, and that
                                  // one fails with 0000002. The result must be the error's 0003,
                                  // not the 0005 given when both tries find nothing.
                                  t.fault("OCREA38", "0000004");
                                  t.fault("OCREA38", "0000002", std::nullopt, 2);
                              },
                              "0003", "OCREA38"},
            ReversalChainCase{"ExecutionDateLater",
                              [](ReversalTest& t) {
                                  // One day after the processing date of 20240315, the smallest
                                  // difference that must be refused.
                                  t.change_loan([](auto& l) { l.text(loan::execution_date, "20240316"); });
                              },
                              "0004", "OCREA38"},
            ReversalChainCase{"ProductNotFound", status("OCREA03", "0000004"), "0005", "OCREA03"},
            ReversalChainCase{"ProductError", status("OCREA03", "0000002"), "0004", "OCREA03"},
            ReversalChainCase{"OperationCodeNotFound", status("OPERA01", "0000004"), "0004", "OPERA01"},
            ReversalChainCase{"OperationCodeError", status("OPERA01", "0000002"), "0003", "OPERA01"},
            ReversalChainCase{"OperationKindNotThirteen", operation_code("004", "12"), "0004", "OPERA01"},
            ReversalChainCase{"OperationField34Not004", operation_code("005", "13"), "0004", "OPERA01"},
            ReversalChainCase{"NothingToReverse",
                              [](ReversalTest& t) {
                                  // No journal record carries 77000002, so the search runs out.
                                  // The last routine before the answer record is then OPERA84
                                  // itself, and the list ends with OPERA84 twice.
                                  t.area().put(request::reversed_operation_identifier, "77000002");
                              },
                              "0011", "OPERA84"},
            ReversalChainCase{"JournalLockedOnTheFirstRead", status("OPERA84", "0000084", "00009"), "0011",
                              "OPERA84"},
            // The suite reports an error meanwhile (here by a read that
            // answered found): nothing is reversed, so success is not answered.
            ReversalChainCase{"SuiteErrorAfterTheSearch",
                              [](ReversalTest& t) {
                                  // The fault sets the error flag but no status, so OCREA03
                                  // appears to succeed and the chain goes on to OPERA01 and the
                                  // search. The flag only takes effect there, which is why the
                                  // last routine is OPERA84.
                                  suite::Fault f;
                                  f.routine = "OCREA03";
                                  f.error_flag = '1';
                                  f.times = 1;
                                  t.suite().add_fault(f);
                              },
                              "0011", "OPERA84"},
            ReversalChainCase{"Opera86NotFound", status("Opera86", "0000004", {}, 1, 2), "0005", "Opera86"},
            ReversalChainCase{"CheckNotFound", status("SCONA05", "0000004"), "0003", "Sconr53"},
            ReversalChainCase{"CheckError", status("SCONA05", "0000002"), "0003", "SCONA05"},
            ReversalChainCase{"BeginFails", status("TRANSAC", "0000037", "01419"), "0003", "TRANSAC"})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param)->name) + "_" + std::get<1>(info.param).name;
    });

TEST_F(ReversalTest, TakesTheFirstMatchInTheJournalsKeyOrder) {
    // Same identifier and day, but journaled at 09000001, after the payment's 08000000. The search
    // must settle on the earlier key and pass 000001, not 000043.
    answer_record(kReversedIdentifier, "000043", kProcessDate, "09000001").add();
    pay();
    ASSERT_EQ(result_code(), "0000");
    EXPECT_EQ(posted("OCRER111").substr(17, 6), kReversedOperation);
}

// Before today's match the search reads past a request record and another
// identifier; the same identifier of the day before lies outside the search.
TEST_F(ReversalTest, PassesOverRequestsOtherIdentifiersAndOtherDays) {
    answer_record("77000000", "000050", kProcessDate, "09000001").add();
    answer_record(kReversedIdentifier, "000051", "20240314", "09000002").add();
    // answer_record() builds an "S" record; setting the direction to "E" afterwards turns it into
    // a request record, which the search must not take for a match.
    answer_record("00000000", "000000", kProcessDate, "09000003").text(journal::direction, "E").add();
    pay();
    ASSERT_EQ(result_code(), "0000");
    EXPECT_EQ(posted("OCRER111").substr(17, 6), kReversedOperation);
}

TEST_F(ReversalTest, APaymentOfAnotherDayIsNotFound) {
    // An identifier no record of today carries. With the default 77000001 the fixture's own
    // payment would be found and the two planted days would prove nothing.
    area().put(request::reversed_operation_identifier, "77000009");
    answer_record("77000009", "000060", "20240314", "09000001").add();
    // The day after is planted as well as the day before, so the search has to be bounded by the
    // date on both sides.
    answer_record("77000009", "000061", "20240316", "09000002").add();
    pay();
    EXPECT_EQ(result_code(), "0011");
    EXPECT_TRUE(transactions().empty());
}

// Nothing found after reading another loan's record: the answer record keeps
// the request record's header, not the header the search read.
TEST_F(ReversalTest, NothingFoundPutsBackTheRequestRecordsHeader) {
    area().put(request::reversed_operation_identifier, "77000009");
    // The loan number differs from the fixture's on purpose: a header left over from the search
    // would show up in the answer record's bytes 32 to 61.
    answer_record("77000009", "000061", kProcessDate, "09000001", "0100010002000099").add();
    pay();
    EXPECT_EQ(result_code(), "0011");
    const std::string out = answer();
    ASSERT_FALSE(out.empty());
    // Thirty bytes: 6 of operation number, 8 of client code and 16 of loan number. The number is
    // zero because nothing was reversed.
    EXPECT_EQ(out.substr(32, 30), "000000" + std::string(kClientCode) + std::string(kLoanNumber));
    EXPECT_EQ(out.substr(62, 17), std::string(17, '0'));
    EXPECT_EQ(out.substr(79, 13),
              "0200"
              "0" +
                  std::string(kOwnIdentifier));
    EXPECT_EQ(out.substr(92, 18), "Extorno Pago Cuota");
}

// A reversal's own answer record names it: a later request takes it as the
// operation to reverse, and the suite, which reverses no reversal, refuses.
TEST_F(ReversalTest, AnEarlierReversalsAnswerRecordCanBeTheMatch) {
    pay();
    ASSERT_EQ(result_code(), "0000");
    // Read before the second request runs. It is the number OCRER111 must receive below, which
    // shows that the search does not tell a reversal's answer record from a payment's.
    const std::string first_reversal_number = answer().substr(32, 6);
    area_ = request(kPaymentReversal);
    area().put(request::operation_identifier, "88000002");
    area().put(request::reversed_operation_identifier, kOwnIdentifier);
    suite().clear_log();
    pay();
    EXPECT_EQ(posted("OCRER111").substr(17, 6), first_reversal_number);
    EXPECT_EQ(result_code(), "0003");
    EXPECT_EQ(transactions(), (Routines{kBegin, kAbort}));
}

TEST_F(ReversalTest, StopsTheSearchWhenTheSuiteStandsStill) {
    area().put(request::reversed_operation_identifier, "77000009");
    // Every 00006 read answers 0000000, so the status never tells the search that it has reached
    // the end. The run must notice for itself that it is getting nowhere.
    fault("OPERA84", "0000000", "00006", 1, kEveryCall);
    pay();
    EXPECT_EQ(result_code(), "0011");
    // Request record written, search positioned, a single further read, answer record written. One
    // more 00006 would mean that the search kept going on a journal that does not move.
    EXPECT_EQ(calls_of("OPERA84"), (Routines{"00002", "00009", "00006", "00002"}));
}

// ---- the reversal posting's failures ------------------------------------------------------

struct ReversalPostingCase {
    const char* name;
    std::function<void(ReversalTest&)> arrange;
    const char* result;
    const char* message;  // the suite message raised last, or ""
    // Only what follows the begin, which the test puts in front itself: {kEnd, kAbort} is checked
    // as begin, end, abort.
    Routines transactions;
};

class ReversalPostingFailureTest
    : public ReversalTest,
      public ::testing::WithParamInterface<std::tuple<const FamilyProgram*, ReversalPostingCase>> {};

TEST_P(ReversalPostingFailureTest, FailsAtItsStep) {
    const auto& [program, c] = GetParam();
    use(*program);
    c.arrange(*this);
    pay();
    EXPECT_EQ(result_code(), c.result);
    const auto sconr53 = log_of("sconr53");
    // An empty log counts as "", so a row without a message is met either by no sconr53 call or by
    // a last call with an empty note.
    EXPECT_EQ(sconr53.empty() ? std::string() : sconr53.back().note, c.message);
    EXPECT_EQ(transactions(), concat({{kBegin}, c.transactions}));
    EXPECT_FALSE(suite().store().in_transaction());
    // This holds for the ended rows too: a run may end its transaction after a failure only where
    // no movement has been written yet.
    EXPECT_EQ(movements().size(), movements_before_);
    EXPECT_TRUE(error_logs().empty());
}

// Counts only the 00005 reads, so the 00001 access between them does not shift the number. Read 1
// belongs to the check chain, 2 and 3 come before the posting, 4 after it.
const auto loan_read = [](int nth, const char* st) {
    return [=](ReversalTest& t) { t.fault("OCREA38", st, "00005", nth); };
};
// Built from kEnd and kAbort above. Constants of one source file are initialized in the order they
// are written, so these must stay below them and above the table that copies them.
const Routines kEnded = {kEnd}, kAborted = {kAbort};

// The rows follow the run from the begin to the end. Ended or aborted is part of what each row
// checks: a locked first re-read raises 000008969 and aborts, while a locked second one raises
// nothing and ends. In the last row the end fails and an abort has to follow.
INSTANTIATE_TEST_SUITE_P(
    Reversals, ReversalPostingFailureTest,
    ::testing::Combine(
        ::testing::Values(&kPaymentReversal, &kCancellationReversal),
        ::testing::Values(
            ReversalPostingCase{"TaxParameterError", status("OITFA03", "0000002"), "0003", "", kEnded},
            ReversalPostingCase{"FirstReReadLocked", loan_read(2, "0000084"), "0003", "000008969", kAborted},
            ReversalPostingCase{"FirstReReadRetryLocked",
                                [](ReversalTest& t) {
                                    // Not found on the second read, then locked on the third,
                                    // which is the second try of the same re-read. The outcome
                                    // must equal that of a lock met at once.
                                    t.fault("OCREA38", "0000004", "00005", 2);
                                    t.fault("OCREA38", "0000084", "00005", 3);
                                },
                                "0003", "000008969", kAborted},
            ReversalPostingCase{"FirstReReadNotFoundUnderEitherGroup", loan_read(2, "0000004"), "0005", "000006975",
                                kAborted},
            ReversalPostingCase{"FirstReReadError", loan_read(2, "0000002"), "0003", "", kEnded},
            ReversalPostingCase{"ProductNotFound", status("OCREA03", "0000004", {}, 2), "0003", "000006975", kAborted},
            ReversalPostingCase{"ProductError", status("OCREA03", "0000002", {}, 2), "0003", "", kEnded},
            ReversalPostingCase{"CurrencyNotFound", status("FCONA15", "0000004"), "0003", "000009267", kAborted},
            ReversalPostingCase{"CurrencyError", status("FCONA15", "0000002"), "0003", "", kEnded},
            ReversalPostingCase{"SecondReReadLockedWithoutAMessage", loan_read(3, "0000084"), "0003", "", kEnded},
            ReversalPostingCase{"SecondReReadNotFoundUnderEitherGroup", loan_read(3, "0000004"), "0003", "000006975",
                                kAborted},
            ReversalPostingCase{"PostingRefused",
                                [](ReversalTest& t) { t.plain_fault("OCRER111", '1', "OPERACION NO EXISTE"); }, "0003",
                                "", kAborted},
            ReversalPostingCase{"PostingWithoutAnOperationNumber",
                                [](ReversalTest& t) { t.plain_fault("OCRER111", '0', ""); }, "0003", "", kAborted},
            ReversalPostingCase{"LoanGoneAfterThePosting", loan_read(4, "0000004"), "0003", "000000792", kAborted},
            // The suite's flag stays "0": the reversal is rolled back all the same.
            ReversalPostingCase{"LoanErrorAfterThePosting", loan_read(4, "0000002"), "0003", "", kAborted},
            ReversalPostingCase{"AbortedByTheLoanFileClose",
                                [](ReversalTest& t) { t.plain_fault("OCREA64", '1', "CIERRE FALLIDO"); }, "0003", "",
                                kAborted},
            ReversalPostingCase{"EndFails", status("TRANSAC", "0000039", "00020"), "0003", "", {kEnd, kAbort}})),
    [](const auto& info) { return std::string(std::get<0>(info.param)->name) + "_" + std::get<1>(info.param).name; });

// ---- the forwarding of a cancellation reversal -------------------------------------------------

TEST_F(ReversalTest, HandsACancellationReversalToItsTwin) {
    create_marker();
    // The loop makes two reversals, and each needs a payment of its own to undo.
    pay_first("77000002");
    for (const auto& [code, reversed] :
         {std::pair{"000002", kReversedIdentifier}, std::pair{"000003", std::string_view("77000002")}}) {
        SCOPED_TRACE(code);
        suite().clear_log();
        // The area holds a cancellation reversal, but the program chosen in SetUp is still the
        // payment reversal. pay() therefore enters the latter, which has to recognize the request
        // code and hand the request on.
        area_ = request(kCancellationReversal);
        area().put(request::request_code, code);
        area().put(request::operation_identifier, kOwnIdentifier);
        area().put(request::reversed_operation_identifier, reversed);
        const std::string sent = area_;
        pay();
        EXPECT_EQ(result_code(), "0000");
        EXPECT_EQ(area_.substr(388, 38), sent.substr(388, 38));  // cleared from 426 only
        // The input trace holds the request as it came in and the output trace the finished
        // answer. Each holds one record only, so the second round must have replaced the files of
        // the first.
        EXPECT_EQ(read_file("c:\\Zivuder-Input.Txt"), sent + kLineEnd);
        EXPECT_EQ(read_file("c:\\Zivuder-Output.Txt"), area_ + kLineEnd);
        // The description shows which program did the work: the payment reversal would have
        // written "Extorno Pago Cuota".
        EXPECT_EQ(answer().substr(92, 30), "Extorno Pre Pago Cancelaciones");
        // The twin is cancelled after the hand-over, so the second round starts it from its
        // initial values.
        EXPECT_FALSE(rt::has_instance(kCancellationReversalProgram));
    }
}

// Goes in through the exported function with nothing but the area's address, as a host would, and
// checks that no instance of the program stays behind.
TEST_F(ReversalTest, ReversesThroughTheShellsRegistrarExtorno) {
    RegistrarExtorno(area_.data());
    EXPECT_EQ(result_code(), "0000");
    EXPECT_FALSE(rt::has_instance(kPaymentReversalProgram));
}

}  // namespace
}  // namespace zivuder::testing
