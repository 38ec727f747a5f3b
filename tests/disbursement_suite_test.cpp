// The stand-in suite's disbursement routines on both stores: the availability,
// the posting and its reversal as the programs use them, what they refuse, and
// the records they leave readable.
#include <gtest/gtest.h>

#include <string>

#include "shared/layout/common_area.h"
#include "shared/layout/posting_input.h"
#include "suite/routines.h"
#include "tests/disbursement_fixture.h"

namespace zivuder::testing {
namespace {

// Runs each disbursement scenario against two stores: the one the base fixture prepares and a
// SQLite database held in memory, chosen by the test parameter. The first test goes through
// disburse(), inquire() and reverse() and then reads the stored records. The others call the suite
// routines directly with character buffers, after start_session() has filled the common area they
// share. Refusals are read from the error flag and text in that area, and from the absence of
// stored disbursements.
class DisbursementSuiteTest : public DisbursementTest, public ::testing::WithParamInterface<std::string> {
public:
    // The base fixture must be set up first, because the SQLite store then replaces its store. The
    // new in-memory database starts empty, so seed() runs again, and a skip here keeps the test
    // body from running.
    void SetUp() override {
        DisbursementTest::SetUp();
        if (GetParam() != "sqlite") return;
        if (!suite::sqlite_available()) GTEST_SKIP() << "built without SQLite";
        the_suite().use_store(suite::open_sqlite_store(":memory:"));
        seed();
    }

    // A common area as the session start leaves it.
    CommonArea session;
    void start_session() {
        char result[2] = {'0', '0'};
        sconr136(session.data(), result);
    }
    std::string client() { return records(suite::files::clients).at(0); }
};

TEST_P(DisbursementSuiteTest, TheStoryDisbursesReversesAndRefusesTheSecondReversal) {
    ASSERT_EQ(return_code(disburse()), "0000");
    // The loan of 1000000 less the 150000 disbursed leaves 850000; the reversal below brings back
    // the full 1000000.
    EXPECT_EQ(field(inquire(), disbursement::amount), "000000000850000");
    rt::testing::set_clock(kProcessDate, "11000000");
    ASSERT_EQ(return_code(reverse()), "0000");
    EXPECT_EQ(field(inquire(), disbursement::amount), "000000001000000");
    EXPECT_EQ(return_code(reverse()), "0005");

    const auto kept = disbursements();
    ASSERT_EQ(kept.size(), 2u);
    // The 66 bytes are the 30-byte loan key, number, date, amount, a state letter and the number
    // of the opposite record. The two records point at each other: 000001 to 000002 and back.
    EXPECT_EQ(kept[0].substr(0, 66), loan_key() +
                                         "000001"
                                         "20240315"
                                         "000000000150000"
                                         "R"
                                         "000002");
    EXPECT_EQ(kept[1].substr(0, 66), loan_key() +
                                         "000002"
                                         "20240315"
                                         "000000000150000"
                                         "E"
                                         "000001");
    EXPECT_EQ(paid_out(), 0u);
}

TEST_P(DisbursementSuiteTest, Ocrer881AnswersTheAvailabilityAndWhatIsPaidOut) {
    // Paying out 1250000 of a 1000000 loan would leave -250000, so this input reaches the lower
    // bound of zero.
    change_loan([](auto& l) { l.digits(suite::disbursements::loan_disbursed, 1'250'000); });
    std::string loan = stored_loan(), c = client();
    std::string available(15, ' '), second(15, ' ');
    start_session();
    Ocrer881(session.data(), c.data(), loan.data(), available.data(), second.data());
    EXPECT_EQ(available, std::string(15, '0'));  // never below zero
    EXPECT_EQ(second, "000000001250000");

    change_loan([](auto& l) { l.digits(suite::disbursements::loan_disbursed, 250'000); });
    // The buffer is a copy of the record, so it must be read again after the change; 1000000 -
    // 250000 gives 750000.
    loan = stored_loan();
    Ocrer881(session.data(), c.data(), loan.data(), available.data(), second.data());
    EXPECT_EQ(available, "000000000750000");
}

TEST_P(DisbursementSuiteTest, Ocrer112RefusesAnAmountAboveTheAvailability) {
    std::string input = posting_input(
        "09910"
        "004"
        "0"
        "05",
        '7', "000000", kLoanAmount + 1);
    std::string operation(operation_code::size, ' '), c = client();
    start_session();
    OCRER112(session.data(), input.data(), operation.data(), c.data());
    EXPECT_TRUE(session.is(common::suite_error_flag, "1"));
    EXPECT_EQ(session.text(common::suite_error_text), pad(suite::disbursements::posting_limit_message, 200));
    EXPECT_EQ(input.substr(11, 6), "000000");
    EXPECT_TRUE(disbursements().empty());
    EXPECT_EQ(paid_out(), 0u);
}

TEST_P(DisbursementSuiteTest, TheReversalRoutinesRefuseAnUnknownDisbursement) {
    std::string input = posting_input(
        "09909"
        "004"
        "0"
        "07",
        '8', "000042", kAmount);
    std::string loan = stored_loan(), c = client();
    std::string operation(operation_code::size, ' '), product(credit_product::size, ' '),
        currency_record(currency::size, ' '), kind = "  ";
    start_session();
    OCRER714(session.data(), input.data(), operation.data(), c.data(), product.data(), loan.data(),
             currency_record.data(), kind.data());
    EXPECT_TRUE(session.is(common::suite_error_flag, "1"));
    EXPECT_EQ(session.text(common::suite_error_text), pad("Desembolso a extornar no registrado", 200));

    // A new session start separates the flag checked next from the one OCRER714 raised. The input
    // buffer is deliberately carried over.
    start_session();
    OCRER715(session.data(), input.data(), operation.data(), c.data(), product.data(), loan.data(),
             currency_record.data());
    EXPECT_TRUE(session.is(common::suite_error_flag, "1"));
    // The request named disbursement 000042, yet the number field reads zeros after the refusal.
    EXPECT_EQ(input.substr(11, 6), "000000");
    EXPECT_TRUE(disbursements().empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, DisbursementSuiteTest, ::testing::Values("memory", "sqlite"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace zivuder::testing
