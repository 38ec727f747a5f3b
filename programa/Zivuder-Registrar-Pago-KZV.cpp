// Zivuder-Registrar-Pago-KZV: registers the payment of a loan installment.
// The channel's request passes the check chain, a suite transaction brackets
// the posting, and the answer (result code and applied amounts) comes back in
// the caller's area. An early-cancellation request is handed on whole. Every
// failure it reports with a text leaves an error log.
#include "runtime/runtime.h"
#include "shared/posting_program.h"

namespace zivuder {
namespace {

constexpr std::string_view kClientNotFound = posting_code::client_not_found;
constexpr std::string_view kCheckFailed = posting_code::read_error;
constexpr std::string_view kFailed = posting_code::failed;

constexpr PostingRules kPaymentRules = {
    .answer_message_type = "0202",
    .answers_with_image = true,
    .error_log = true,
    .kind = kRegistration,
    .channel = kFailed,
    .reference = {{kFailed, "Referencia no esta registrada"}, {kFailed, "Error al leer tabla Ocrea378"}},
    .client = {{kClientNotFound}, {kFailed, "Error al leer tabla Oclia01"}},
    .loan = {{kFailed, "Numero de prestamo de la referencia no registrado"}, {kFailed, "Error al leer Ocrea38"}},
    .later_execution = {kFailed, "Fecha ejecucion del prestamo mayor a fecha actual"},
    .credit_product = {{kFailed, "Producto de credito del prestamo no registrado"}, {kFailed, "Error al leer Ocrea03"}},
    .operation_code_read = {{kFailed, "Codigo de operacion no esta registrado"}, {kFailed, "Error al leer Opera01"}},
    .check = kCheckFailed,
    .begin_failure = {kFailed, "Error al iniciar transaccion"},
    .posting_failure = kFailed,
    .tax_read_error_text = "Error al leer Oitfa03",
    .loan_read_error_text = "Error al leer Ocrea38",
};

constexpr PostingVariant kPayment = {
    .cancellation_program = "Zivuder-Registrar-Cancel-KZV",
    .trace = {kProgramMarker, "c:\\Zivuder-Entrada-Pago-Cuota.Txt", "c:\\Zivuder-Salida-Pago-Cuota.Txt"},
    .payment_reference = request::payment_reference,
    .answer_part = request::answer_part,
    .description = "Registra Pago Cuota",
    .operation_code_by_amount = "09913",
    .operation_code = "09913",
    .answer_amounts = kPaymentAnswerAmounts,
    .reversed_number_to_olavr02 = false,
    .rules = kPaymentRules,
};

class RegistrarPago final : public PostingProgram {
public:
    RegistrarPago() : PostingProgram(kPayment) {}
};

}  // namespace
}  // namespace zivuder

ZIVUDER_PROGRAM(zivuder::RegistrarPago, "Zivuder-Registrar-Pago-KZV", ZIVUDER0REGISTRAR0PAGO0KZV);
