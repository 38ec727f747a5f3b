// Zivuder-Registrar-Cancel-KZV: the early cancellation, end to end against the
// stand-in suite, directly and forwarded by the payment program. Its check
// chain and posting failures run in payment_test.cpp beside the payment's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/operations.h"
#include "tests/payment_fixture.h"

namespace zivuder::testing {
namespace {

// Bytes 314 to 328. The tests compare them with the request to show that the program writes the
// amounts around them one by one and not as a block.
constexpr Field kUnwritten{314, 15};  // between the cancellation's answer amounts
constexpr Field kBeforeAnswerPart{388, 38};

class CancellationTest : public PaymentTest {
public:
    // The base set-up has to run first; selecting the cancellation afterwards makes pay() and the
    // request area serve this program.
    void SetUp() override {
        PaymentTest::SetUp();
        use(kCancellation);
    }
    // The first five characters of what the posting routine received. Taking a substring from
    // position 0 does not throw on an empty value, so a posting that never ran shows as a failed
    // comparison.
    std::string posted_operation_code() { return suite().values()["OCRER111.posting_input"].substr(0, 5); }
};

TEST_F(CancellationTest, CancelsTheLoanThroughRegistrarCancel) {
    // This file's presence turns on the cancellation's own two traces, which are checked at the
    // end of the test.
    create_file("c:\\zivuder.pista-Logi");
    // 316: 2000, 372: 100000, 380: 30000, 388: 15000, 396: 3000.
    suite().values()["OCRER111.applied"] = "2000 0 0 0 0 0 0 100000 30000 15000 3000";
    // Copied before the call because the program answers in the same area; the untouched bytes and
    // the input trace are compared with it.
    const std::string sent = area_;
    EXPECT_EQ(RegistrarCancel(area_.data()), 0);

    EXPECT_EQ(result_code(), "0000");
    EXPECT_EQ(field(request::message_type), "0202");
    EXPECT_EQ(field(request::answer_client_code), "000000000000" + std::string(kClientCode));
    EXPECT_EQ(field(kCancellationAnswerAmounts.amount_372), amount15(100000));
    EXPECT_EQ(field(kCancellationAnswerAmounts.amount_380), amount15(30000));
    EXPECT_EQ(field(kCancellationAnswerAmounts.amount_388), amount15(15000));
    EXPECT_EQ(field(kCancellationAnswerAmounts.amount_396), amount15(3000));
    // Takes what the four separate amounts leave over: the first of the eleven applied values,
    // 2000, while the six after it are zero.
    EXPECT_EQ(field(kCancellationAnswerAmounts.others), amount15(2000));
    // 2000 + 100000 + 30000 + 15000 + 3000 = 150000.
    EXPECT_EQ(field(kCancellationAnswerAmounts.total), amount15(150000));
    EXPECT_EQ(field(kUnwritten), sent.substr(kUnwritten.offset, kUnwritten.length));
    EXPECT_EQ(field(kBeforeAnswerPart), sent.substr(kBeforeAnswerPart.offset, kBeforeAnswerPart.length));
    EXPECT_EQ(field(request::cancellation_answer_part), std::string(7574, ' '));
    EXPECT_EQ(field(request::cancellation_payment_reference), kReference);

    EXPECT_EQ(movements().size(), 1u);
    // The movement must be there with the transaction already ended, not just pending inside an
    // open one.
    EXPECT_FALSE(suite().store().in_transaction());
    EXPECT_TRUE(error_logs().empty());
    const auto records = journal();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) EXPECT_EQ(r.substr(92, 50), pad("Registra Pre Pago Cancelaciones", 50));
    // Byte 28 tells the answer's record, "S", from the request's. The test picks by it and so does
    // not depend on the order in which the journal returns the two.
    const std::string& out = records[0][28] == 'S' ? records[0] : records[1];
    EXPECT_EQ(out.substr(32, 30), "000001" + std::string(kClientCode) + std::string(kLoanNumber));
    EXPECT_EQ(out.substr(83, 9), "077000001");
    // From byte 142 on the journal record holds the whole area, here as it stands after the
    // answer.
    EXPECT_EQ(out.substr(142), area_);

    // Its own traces; the shell's are the request copy.
    EXPECT_EQ(read_file("c:\\Zivuder-Entrada-Cancel.Txt"), sent + kLineEnd);
    EXPECT_EQ(read_file("c:\\Zivuder-Salida-Cancel.Txt"), area_ + kLineEnd);
    EXPECT_FALSE(file_exists("c:\\Zivuder-Entrada-Pago-Cuota.Txt"));
}

TEST_F(CancellationTest, ChoosesTheOperationCodeByTheRequestCode) {
    // Only "000003" selects 09912. The other codes tried, blanks included, fall to 09913.
    const std::pair<const char*, const char*> cases[] = {
        {"000003", "09912"}, {"000002", "09913"}, {"000001", "09913"}, {"      ", "09913"}};
    for (const auto& [code, operation] : cases) {
        SCOPED_TRACE(code);
        // Each round needs a new request, since the previous call left its answer in the area.
        area_ = request(kCancellation);
        area().put(request::request_code, code);
        pay();
        EXPECT_EQ(result_code(), "0000");
        EXPECT_EQ(posted_operation_code(), operation);
    }
}

// The payment hands a cancellation request on: traced by both programs, each
// under its own marker, and answered as the cancellation left the area.
TEST_F(CancellationTest, IsReachedThroughThePaymentProgram) {
    // Two markers are needed: this one for the payment side's traces, the next file for the
    // cancellation's.
    create_marker();
    create_file("c:\\zivuder.pista-Logi");
    area().put(request::request_code, "000003");
    const std::string sent = area_;
    use(kPayment);
    // Puts the cancellation request back after use(), so that the payment program receives exactly
    // the bytes saved in sent.
    area_ = sent;
    pay();

    EXPECT_EQ(result_code(), "0000");
    EXPECT_EQ(posted_operation_code(), "09912");
    EXPECT_EQ(field(kCancellationAnswerAmounts.total), amount15(150000));
    EXPECT_EQ(field(request::cancellation_payment_reference), kReference);
    EXPECT_EQ(read_file("c:\\Zivuder-Input.Txt"), sent + kLineEnd);
    EXPECT_EQ(read_file("c:\\Zivuder-Entrada-Cancel.Txt"), sent + kLineEnd);
    EXPECT_EQ(read_file("c:\\Zivuder-Salida-Cancel.Txt"), area_ + kLineEnd);
    // Both output traces equal the final area, so the payment changed nothing after the
    // cancellation returned.
    EXPECT_EQ(read_file("c:\\Zivuder-Output.Txt"), area_ + kLineEnd);
    EXPECT_FALSE(file_exists("c:\\Zivuder-Entrada-Pago-Cuota.Txt"));
    for (const auto& r : journal()) EXPECT_EQ(r.substr(92, 31), "Registra Pre Pago Cancelaciones");
    EXPECT_FALSE(rt::has_instance(kCancellationProgram));  // cancelled after the call
}

TEST_F(CancellationTest, AFailureAfterTheAmountsKeepsThemAndNothingPosted) {
    // The fault waits for the fourth such read, so the earlier loan reads succeed and the amounts
    // are already answered when it strikes.
    fault("OCREA38", "0000002", "00005", 4);  // the loan read after the posting
    const std::string sent = area_;
    pay();
    EXPECT_EQ(result_code(), "0005");
    EXPECT_EQ(field(kCancellationAnswerAmounts.total), amount15(150000));
    // With no applied values set by the test, the whole 150000 falls to this one amount.
    EXPECT_EQ(field(kCancellationAnswerAmounts.amount_372), amount15(150000));
    EXPECT_EQ(field(kUnwritten), sent.substr(kUnwritten.offset, kUnwritten.length));
    // 01419 begins the transaction and 00021 undoes it. The end, 00020, is missing because the
    // failure comes before it.
    EXPECT_EQ(transactions(), (std::vector<std::string>{"01419", "00021"}));
    EXPECT_TRUE(movements().empty());
    EXPECT_TRUE(error_logs().empty());
}

TEST_F(CancellationTest, RefusesAPostingAmountBeyondFifteenDigits) {
    // The two amounts add up to 1000000000000000, sixteen digits, one more than the posting amount
    // can hold. The refusal must come before the posting routine is called.
    area().put(request::first_amount, "999999999999999");
    area().put(request::second_amount, "000000000000001");
    pay();
    EXPECT_EQ(result_code(), "0005");
    EXPECT_FALSE(called("OCRER111"));
    EXPECT_TRUE(movements().empty());
}

TEST_F(CancellationTest, AFailedEndIsAnsweredAsAFailedBeginWithoutALog) {
    fault("TRANSAC", "0000039", "00020");
    pay();
    EXPECT_EQ(result_code(), "0005");
    // The end is tried and fails, and the transaction is then undone, which is why no movement
    // remains.
    EXPECT_EQ(transactions(), (std::vector<std::string>{"01419", "00020", "00021"}));
    EXPECT_TRUE(movements().empty());
    EXPECT_TRUE(error_logs().empty());
}

}  // namespace
}  // namespace zivuder::testing
