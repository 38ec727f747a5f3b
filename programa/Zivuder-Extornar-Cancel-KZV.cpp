// Zivuder-Extornar-Cancel-KZV: reverses an early cancellation journaled on the
// suite's process date; reached only through the payment reversal, which
// hands it every cancellation request. The payment reversal's twin, with the
// payment reference and the answer amounts where the cancellation has them.
#include "runtime/runtime.h"
#include "shared/posting_program.h"

namespace zivuder {
namespace {

constexpr std::string_view kReadError = "0003";
constexpr std::string_view kRefused = "0004";
constexpr std::string_view kFailed = "0005";
constexpr std::string_view kNotInJournal = "0011";

constexpr PostingVariant kCancellationReversal = {
    .cancellation_program = {},
    .trace = {},
    .payment_reference = request::cancellation_payment_reference,
    .answer_part = request::cancellation_answer_part,
    .description = "Extorno Pre Pago Cancelaciones",
    .answer_message_type = "0808",
    .answers_with_image = false,
    .operation_code_by_amount = "09911",
    .operation_code = "09911",
    .error_log = false,
    .reversal = true,
    .operation_field_34 = "004",
    .operation_kind = "13",
    .reversed_number_to_olavr02 = true,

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
    .answer_amounts = kCancellationAnswerAmounts,
};

class ExtornarCancel final : public PostingProgram {
public:
    ExtornarCancel() : PostingProgram(kCancellationReversal) {}
};

}  // namespace
}  // namespace zivuder

ZIVUDER_PROGRAM(zivuder::ExtornarCancel, "Zivuder-Extornar-Cancel-KZV", ZIVUDER0EXTORNAR0CANCEL0KZV);
