// RegistrarPago, from Zivuder-Registrar-Pago-KZV's own source.
#include "tools/reference/program_source.h"
// clang-format off
#include "programa/Zivuder-Registrar-Pago-KZV.cpp"
// clang-format on

#include "tools/reference/payment_family.h"

namespace zivuder::reference {

// Builds the reference entry for registering an installment payment, almost wholly from the shared
// payment helpers fed with one PostingVariant. Only the summary and the meaning of the request
// code are worded here, as an early cancellation sent to this operation is answered by another
// one.
Operation registrar_pago() {
    // Fields, causes, codes and effects must all be drawn from this same variant; mixing variants
    // could describe a code that has no cause, which stops page generation.
    const PostingVariant& v = kPayment;
    // No label is passed to the placed-field helpers, as this page describes one variant, while
    // the reversal's page needs labels for two.
    return {
        .name = "RegistrarPago",
        .program = "Zivuder-Registrar-Pago-KZV",
        .summary =
            "Registers the payment of a loan installment. The request passes the check chain (the "
            "channel, the reference, the client, the loan, its credit product, the operation code, the "
            "channel's check record), a suite transaction brackets the posting, and the answer (result "
            "code and applied amounts) comes back in the caller's area: the area as journaled with the "
            "answer, the payment reference as received. An early-cancellation request is handed whole to "
            "the early cancellation and answered as [RegistrarCancel](RegistrarCancel.md) answers it.",
        .result_code = request::result_code,
        .request =
            joined(shared_request_fields(v, quoted(request::cancellation_code) + " or " +
                                                quoted(request::cancellation_by_amount_code) +
                                                ": an early cancellation, answered as RegistrarCancel answers it; any "
                                                "other value: a payment"),
                   placed_request_fields(v)),
        .answer = joined(shared_answer_fields(v), placed_answer_fields(v)),
        .parts = {},
        .causes = payment_causes(v),
        .codes = registration_codes(v.rules),
        .effects = payment_effects(v),
    };
}

}  // namespace zivuder::reference
