// Zivuder-Registrar-Cancel-KZV: registers the early cancellation of a loan, the
// customer paying it off ahead of its schedule. The payment's twin: the same
// check chain, transaction and posting, with the payment reference three bytes
// further on, its answer amounts at places of its own, the operation code
// chosen by the request code, and no error log. Reached through
// RegistrarCancel and through the payment program, which forwards it every
// cancellation request.
#include "runtime/runtime.h"
#include "shared/posting_program.h"

namespace zivuder {
namespace {

constexpr std::string_view kClientNotFound = posting_code::client_not_found;
constexpr std::string_view kCheckFailed = posting_code::read_error;
constexpr std::string_view kFailed = posting_code::failed;

constexpr PostingRules kCancellationRules = {
    .answer_message_type = "0202",
    .answers_with_image = true,
    .error_log = false,
    .kind = kRegistration,
    .channel = kFailed,
    .reference = {{kFailed}, {kFailed}},
    .client = {{kClientNotFound}, {kFailed}},
    .loan = {{kFailed}, {kFailed}},
    .later_execution = {kFailed},
    .credit_product = {{kFailed}, {kFailed}},
    .operation_code_read = {{kFailed}, {kFailed}},
    .check = kCheckFailed,
    .begin_failure = {kFailed},
    .posting_failure = kFailed,
    .tax_read_error_text = {},
    .loan_read_error_text = {},
};

constexpr PostingVariant kCancellation = {
    .cancellation_program = {},
    .trace = {kProgramMarker, "c:\\Zivuder-Entrada-Cancel.Txt", "c:\\Zivuder-Salida-Cancel.Txt"},
    .payment_reference = request::cancellation_payment_reference,
    .answer_part = request::cancellation_answer_part,
    .description = "Registra Pre Pago Cancelaciones",
    .operation_code_by_amount = "09912",
    .operation_code = "09913",
    .answer_amounts = kCancellationAnswerAmounts,
    .reversed_number_to_olavr02 = false,
    .rules = kCancellationRules,
};

class RegistrarCancel final : public PostingProgram {
public:
    RegistrarCancel() : PostingProgram(kCancellation) {}
};

}  // namespace
}  // namespace zivuder

ZIVUDER_PROGRAM(zivuder::RegistrarCancel, "Zivuder-Registrar-Cancel-KZV", ZIVUDER0REGISTRAR0CANCEL0KZV);
