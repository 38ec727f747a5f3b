// Zivuder-Extornar-Pago-KZV: reverses an installment payment journaled on the
// suite's process date. It finds the payment's answer record in the journal by
// the operation identifier the request names, and has the suite post the
// payment back inside a transaction of its own. A request to reverse an early
// cancellation is handed whole to Zivuder-Extornar-Cancel-KZV.
#include "runtime/runtime.h"
#include "shared/posting_program.h"

namespace zivuder {
namespace {

constexpr std::string_view kReadError = "0003";
constexpr std::string_view kRefused = "0004";
constexpr std::string_view kFailed = "0005";
constexpr std::string_view kNotInJournal = "0011";

constexpr PostingVariant kPaymentReversal = {
    .cancellation_program = "Zivuder-Extornar-Cancel-KZV",
    .trace = {},
    .payment_reference = request::payment_reference,
    .answer_part = request::answer_part,
    .description = "Extorno Pago Cuota",
    .answer_message_type = "0808",
    .answers_with_image = false,
    .operation_code_by_amount = "09911",
    .operation_code = "09911",
    .error_log = false,
    .reversal = true,
    .operation_field_34 = "004",
    .operation_kind = "13",
    .reversed_number_to_olavr02 = false,

    .channel = kFailed,
    .reference = {{kFailed}, {kReadError}},
    .client = {{kRefused}, {kReadError}},
    .loan = {{kFailed}, {kReadError}},
    .later_execution = {kRefused},
    .credit_product = {{kFailed}, {kRefused}},
    .operation_code_read = {{kRefused}, {kReadError}},
    .operation_code_mismatch = {kRefused},
    .not_in_journal = {kNotInJournal},
    .check = kReadError,
    .begin_failure = {kReadError},

    .posting_failure = kReadError,
    .tax_read_error_text = {},
    .loan_read_error_text = {},
    .answer_amounts = kPaymentAnswerAmounts,
};

class ExtornarPago final : public PostingProgram {
public:
    ExtornarPago() : PostingProgram(kPaymentReversal) {}
};

}  // namespace
}  // namespace zivuder

ZIVUDER_PROGRAM(zivuder::ExtornarPago, "Zivuder-Extornar-Pago-KZV", ZIVUDER0EXTORNAR0PAGO0KZV);
