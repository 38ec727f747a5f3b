// RegistrarCancel, from Zivuder-Registrar-Cancel-KZV's own source.
#include "tools/reference/program_source.h"
// clang-format off
#include "programa/Zivuder-Registrar-Cancel-KZV.cpp"
// clang-format on

#include "tools/reference/payment_family.h"

namespace zivuder::reference {

// Fills the page from kCancellation, the constant in the program source included above, and passes
// the same variant to every helper so that places, codes and effects agree.
Operation registrar_cancel() {
    const PostingVariant& v = kCancellation;
    // The designators must keep the order in which Operation declares its members, or the code
    // does not compile. The summary is literal text: its "three characters further on" and "no
    // error log" are not derived from the variant and must be edited when that changes. In both
    // joined tables the shared rows come first, then those whose place is this program's own.
    return {
        .name = "RegistrarCancel",
        .program = "Zivuder-Registrar-Cancel-KZV",
        .summary =
            "Registers the early cancellation of a loan, the customer paying it off ahead of its "
            "schedule. The payment's twin: the same request layout, with the payment reference three "
            "characters further on and the answer amounts at places of their own, the same check chain, "
            "transaction and posting, the operation code chosen by the request code, and no error log. "
            "[RegistrarPago](RegistrarPago.md) hands it every early-cancellation request it receives.",
        .result_code = request::result_code,
        .request = joined(shared_request_fields(v, quoted(request::cancellation_by_amount_code) + ": operation code " +
                                                       quoted(v.operation_code_by_amount) +
                                                       "; any other value: " + quoted(v.operation_code)),
                          placed_request_fields(v)),
        .answer = joined(shared_answer_fields(v), placed_answer_fields(v)),
        .parts = {},
        .causes = payment_causes(v),
        .codes = registration_codes(v.rules),
        .effects = payment_effects(v),
    };
}

}  // namespace zivuder::reference
