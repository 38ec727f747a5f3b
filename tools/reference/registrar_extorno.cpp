// RegistrarExtorno, from the sources of Zivuder-Extornar-Pago-KZV and of
// Zivuder-Extornar-Cancel-KZV, which it reaches for an early cancellation.
#include "tools/reference/program_source.h"
// clang-format off
#include "programa/Zivuder-Extornar-Pago-KZV.cpp"
#include "programa/Zivuder-Extornar-Cancel-KZV.cpp"
// clang-format on

#include "tools/reference/payment_family.h"

namespace zivuder::reference {

// Builds a single reference entry for two programs, the payment reversal and the
// early-cancellation reversal it hands over to. Fields common to both are listed once, and each
// variant then adds its own placed fields under a label. Causes and the base effects come from the
// payment variant alone, with one sentence added for the cancellation.
Operation registrar_extorno() {
    // v speaks for the whole operation, while c adds only its placed fields and its description. A
    // cause that held for the cancellation alone would have to be added by hand.
    const PostingVariant& v = kPaymentReversal;
    const PostingVariant& c = kCancellationReversal;
    constexpr std::string_view payment = "payment reversal";
    constexpr std::string_view cancellation = "cancellation reversal";

    // The labels tell the two variants' rows apart. Where both have a field at the same offset and
    // length, the stable sort in field_table keeps the payment row first.
    std::vector<FieldDoc> reads =
        joined(shared_request_fields(
                   v, quoted(request::cancellation_code) + " or " + quoted(request::cancellation_by_amount_code) +
                          ": the reversal of an early cancellation; any other value: the reversal of a "
                          "payment"),
               joined(placed_request_fields(v, payment), placed_request_fields(c, cancellation)));
    std::vector<FieldDoc> writes = joined(
        shared_answer_fields(v), joined(placed_answer_fields(v, payment), placed_answer_fields(c, cancellation)));

    std::vector<std::string> effects = payment_effects(v);
    effects.push_back("The cancellation reversal (" + quoted(c.description) +
                      ") works as the payment reversal does, on the cancellation's places, and journals under its "
                      "own description.");
    // The summaries are written out here, unlike the payment's, which come from
    // registration_codes. When payment_causes changes its set of codes, this list must change with
    // it or page generation throws.
    return {
        .name = "RegistrarExtorno",
        .program = "Zivuder-Extornar-Pago-KZV",
        .summary =
            "Reverses an installment payment, or with request code \"000002\" or \"000003\" an early "
            "cancellation (through Zivuder-Extornar-Cancel-KZV), registered on the suite's current process "
            "date: finds the operation's answer in the journal by the operation identifier the request "
            "names, and has the suite post its reversal inside a transaction of its own. Answers in the "
            "caller's area as it stands after the reversal.",
        .result_code = request::result_code,
        .request = std::move(reads),
        .answer = std::move(writes),
        .parts = {},
        .causes = payment_causes(v),
        .codes =
            {
                {posting_code::ok, "reversed"},
                {posting_code::read_error, "a read failed, or not posted"},
                {posting_code::refused, "client, loan or operation code refused"},
                {posting_code::failed, "channel, reference, loan or product not found"},
                {posting_code::nothing_to_reverse, "nothing to reverse"},
            },
        .effects = std::move(effects),
    };
}

}  // namespace zivuder::reference
