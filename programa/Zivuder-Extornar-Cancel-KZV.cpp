// Zivuder-Extornar-Cancel-KZV: reverses an early cancellation journaled on the
// suite's process date; reached only through the payment reversal, which
// hands it every cancellation request. The payment reversal's twin, with the
// payment reference and the answer amounts where the cancellation has them.
#include "runtime/runtime.h"
#include "shared/posting_program.h"

namespace zivuder {
namespace {

constexpr PostingVariant kCancellationReversal = {
    .cancellation_program = {},
    .trace = {},
    .payment_reference = request::cancellation_payment_reference,
    .answer_part = request::cancellation_answer_part,
    .description = "Extorno Pre Pago Cancelaciones",
    .operation_code_by_amount = "09911",
    .operation_code = "09911",
    .answer_amounts = kCancellationAnswerAmounts,
    .reversed_number_to_olavr02 = true,
    .rules = kReversalRules,
};

class ExtornarCancel final : public PostingProgram {
public:
    ExtornarCancel() : PostingProgram(kCancellationReversal) {}
};

}  // namespace
}  // namespace zivuder

ZIVUDER_PROGRAM(zivuder::ExtornarCancel, "Zivuder-Extornar-Cancel-KZV", ZIVUDER0EXTORNAR0CANCEL0KZV);
