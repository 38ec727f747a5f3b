// The demo's story on the demo data and the request files in demo/: inquire,
// pay, inquire (less owed), cancel with what is then owed (nothing owed),
// reverse the cancellation and the payment, inquire (back where it was). The
// inquiry and the payment run through the shell's operations; the cancellation
// and the reversals post through OCRER111 as their programs do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shared/journal.h"
#include "shared/layout/common_area.h"
#include "shared/layout/inquiry_area.h"
#include "shared/layout/numbers.h"
#include "shared/layout/payment_request.h"
#include "shared/layout/posting_input.h"
#include "suite/demo.h"
#include "suite/routines.h"
#include "tests/operations.h"
#include "tests/suite_fixture.h"

namespace zivuder::testing {
namespace {

// A request file as zivuder-call reads it: one line, padded with spaces.
std::string demo_request(std::string_view name) {
    const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "demo" / name;
    std::ifstream in(path, std::ios::binary);
    std::string area(std::istreambuf_iterator<char>(in), {});
    area.resize(8000, ' ');
    return area;
}

class DemoStory : public SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        if (demo_request("pago-cuota.txt").substr(0, 6) != "000001") GTEST_SKIP() << "demo/ is not at hand";
        // The story needs a day after its loans'.
        suite::seed_demo(the_suite(), "20261226");
    }

    std::string inquire() {
        std::string a = demo_request("consulta-cliente.txt");
        Consultar(a.data());
        EXPECT_EQ(a.substr(inquiry::result_code.offset, 4), "0000");
        return a;
    }
    // What the first loan's row (credit 000000000101) says is owed.
    static uint64_t owed_on_first_loan(const std::string& answer) {
        const std::string row = answer.substr(inquiry::first_row, loan_row::size);
        EXPECT_EQ(row.substr(0, 20), "00000000000000000101");
        return read_display(std::string_view(row).substr(loan_row::outstanding_total.offset, 15));
    }
    static uint64_t amount(const std::string& area) {
        return read_display(std::string_view(area).substr(request::first_amount.offset, 15)) +
               read_display(std::string_view(area).substr(request::second_amount.offset, 15));
    }

    // OCRER111 for the demo's first loan, as a posting program calls it.
    std::string post(std::string_view kind, int64_t posted, std::string_view reversed = "000000") {
        std::string in = posting_input_for(kind, posted, reversed, "0001", "00000001", "0100010001000001");
        CommonArea common;
        common.put(common::process_date, "20261226");
        common.put(common::suite_error_flag, "0");
        std::string operation(121, ' ');
        OCRER111(common.data(), in.data(), operation.data());
        EXPECT_EQ(common.text(common::suite_error_flag), "0");
        return in.substr(posting_input::operation_number.offset, 6);
    }
    // The operation number the payment's answer journal record carries.
    std::string journaled_operation(std::string_view identifier) {
        for (const std::string& j : records(suite::files::journal))
            if (j[journal::direction.offset] == 'S' &&
                j.substr(journal::operation_identifier.offset, 9) == std::string(1, '0').append(identifier))
                return j.substr(journal::operation_number.offset, 6);
        return "none";
    }
};

TEST_F(DemoStory, PayCancelReverseAndBackWhereItWas) {
    const std::string first = inquire();
    EXPECT_EQ(owed_on_first_loan(first), 69401u);

    std::string payment = demo_request("pago-cuota.txt");
    RegistrarPago(payment.data());
    ASSERT_EQ(payment.substr(request::result_code.offset, 4), "0000");
    EXPECT_EQ(read_display(std::string_view(payment).substr(kPaymentAnswerAmounts.total.offset, 15)), 25000u);
    const uint64_t owed = owed_on_first_loan(inquire());
    EXPECT_EQ(owed, 69401u - 25000u);

    // The cancellation request carries exactly what is then owed, and the
    // reversal requests name the cancellation's and the payment's identifiers.
    const std::string cancellation = demo_request("cancelacion.txt");
    EXPECT_TRUE(request::is_cancellation(std::string_view(cancellation).substr(0, 6)));
    EXPECT_EQ(amount(cancellation), owed);
    EXPECT_EQ(cancellation.substr(request::cancellation_payment_reference.offset, 20),
              payment.substr(request::payment_reference.offset, 20));
    const std::string undo_cancellation = demo_request("extorno-cancelacion.txt");
    const std::string undo_payment = demo_request("extorno-pago.txt");
    EXPECT_TRUE(request::is_cancellation(std::string_view(undo_cancellation).substr(0, 6)));
    EXPECT_FALSE(request::is_cancellation(std::string_view(undo_payment).substr(0, 6)));
    const auto id = [](const std::string& a, Field f) { return a.substr(f.offset, f.length); };
    EXPECT_EQ(id(undo_cancellation, request::reversed_operation_identifier),
              id(cancellation, request::operation_identifier));
    EXPECT_EQ(id(undo_payment, request::reversed_operation_identifier), id(payment, request::operation_identifier));

    // "000002" posts with the payment's operation code, of kind "01".
    const std::string cancelled = post("01", static_cast<int64_t>(amount(cancellation)));
    const std::string nothing_owed = inquire();
    EXPECT_EQ(nothing_owed.substr(inquiry::first_row, 20), std::string(20, ' '));  // no pending installment
    EXPECT_EQ(nothing_owed.substr(inquiry::first_row + loan_row::outstanding_total.offset, 15), std::string(15, '0'));

    post("13", 0, cancelled);
    post("13", 0, journaled_operation(id(payment, request::operation_identifier)));
    EXPECT_EQ(inquire(), first);
}

}  // namespace
}  // namespace zivuder::testing
