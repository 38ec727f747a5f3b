// Zivuder-Extornar-Pago-KZV: reverses an installment payment journaled on the
// suite's process date. It finds the payment's answer record in the journal by
// the operation identifier the request names, and has the suite post the
// payment back inside a transaction of its own. A request to reverse an early
// cancellation is handed whole to Zivuder-Extornar-Cancel-KZV.
#include "runtime/runtime.h"
#include "shared/posting_program.h"

namespace zivuder {
namespace {

constexpr PostingVariant kPaymentReversal = {
    .cancellation_program = "Zivuder-Extornar-Cancel-KZV",
    .trace = {},
    .payment_reference = request::payment_reference,
    .answer_part = request::answer_part,
    .description = "Extorno Pago Cuota",
    .operation_code_by_amount = "09911",
    .operation_code = "09911",
    .answer_amounts = kPaymentAnswerAmounts,
    .reversed_number_to_olavr02 = false,
    .rules = kReversalRules,
};

class ExtornarPago final : public PostingProgram {
public:
    ExtornarPago() : PostingProgram(kPaymentReversal) {}
};

}  // namespace
}  // namespace zivuder

ZIVUDER_PROGRAM(zivuder::ExtornarPago, "Zivuder-Extornar-Pago-KZV", ZIVUDER0EXTORNAR0PAGO0KZV);
