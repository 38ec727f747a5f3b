// RegistrarDesembolso, from Zivuder-Regist-Desembolso-KZV's own source.
#include "tools/reference/program_source.h"
// clang-format off
#include "programa/Zivuder-Regist-Desembolso-KZV.cpp"
// clang-format on

#include "tools/reference/disbursement_family.h"

namespace zivuder::reference {

// Builds the reference entry for paying out a loan disbursement: one Operation value with its
// request and answer fields, causes, code summaries and effects. The cause list grows first, block
// by block in the order the request is checked, and is moved into the result at the end. Program
// constants such as kOperationCode and kDescription are used by name, so the page text follows
// their values. The page writer demands that every code in .causes has a row in .codes and every
// row has a cause; a mismatch throws before a page is written.
Operation registrar_desembolso() {
    namespace da = disbursement;
    // In the order the request meets them.
    std::vector<Cause> causes = {{code::ok, "posted, and the posting's transaction ended"}};
    // List order reaches the reader: answered() groups causes under their code but keeps this
    // order within each code, so a new check belongs at the point where the program makes it.
    causes = joined(causes, channel_causes());
    // One entry covers both missing and unreadable parameters because they answer the same code.
    // Later entries reuse kFailed and land under the same heading, where only their text tells
    // them apart.
    causes.push_back({kFailed,
                      "the channel has no second parameters (Opera86) under the second channel key nor "
                      "\"00000000\", or they cannot be read"});
    // The check record comes before the client and loan lookup here, while the reversal lists it
    // after the credit product, so the two cause lists cannot share one common beginning.
    causes = joined(joined(causes, check_record_causes()), lookup_causes());
    // Zero availability has its own code and stands ahead of the comparison: with availability 0,
    // a request for 100 is nothing_available, not above_availability.
    causes =
        joined(causes, {
                           {code::wrong_currency, "the currency indicator does not agree with the loan's currency"},
                           {code::nothing_available, "the suite computes no availability (Ocrer881 answers zero)"},
                           {code::above_availability, "the amount is above the availability"},
                       });
    causes = joined(causes, operation_code_causes(kOperationCode, kOperationKind));
    // above_availability occurs a second time, now from the suite's answer to the posting; both
    // causes share the single summary in .codes, since a second summary for a code throws. Only
    // the tail of kPostingLimitMessage is quoted: rfind finds its last double space and + 2 steps
    // over it, so "AB  CD" gives position 2 and substr(4) yields "CD". The message must therefore
    // keep a double space before that tail.
    causes =
        joined(causes, {
                           {kFailed, "the suite transaction cannot be begun (TRANSAC)"},
                           {kFailed,
                            "the suite refuses the posting (OCRER112: its error flag), or reports it done without an "
                            "operation number"},
                           {code::above_availability,
                            "the suite's posting answers that the amount is above the availability (its error "
                            "text " +
                                quoted(kPostingLimitMessage.substr(kPostingLimitMessage.rfind("  ") + 2)) + ")"},
                           {kFailed, "the posting did not survive: its transaction could not be ended"},
                       });
    // The order of these three groups does not matter, because field_table sorts rows by offset
    // and then length. The key text differs from the reversal's: here a second channel key can
    // select the Opera86 parameters.
    const std::vector<FieldDoc> request = joined(
        joined(disbursement_request("with \"00000000\", names the channel's parameters (Opera85); with the second "
                                    "channel key, its second parameters (Opera86); journaled"),
               posting_request_fields("this request's own identifier: journaled with its answer, where the reversal "
                                      "finds it")),
        {
            {da::amount, "amount", Form::amount,
             "the amount to disburse; each position read as a digit, the value compared with the availability is "
             "the value posted"},
            {da::second_channel_key, "second channel key", Form::digits,
             "the channel's second parameters (Opera86) under it as 8 digits, else under \"00000000\""},
        });
    // Designated initialisers must follow the declaration order of Operation's members. The answer
    // entries take one row whose length is da::entries times da::entry_size, and .parts describes
    // the inside of an entry in its own table. causes is moved from here, so nothing may read it
    // afterwards.
    return {
        .name = "RegistrarDesembolso",
        .program = std::string_view(kProgramName),
        .summary =
            "Pays out a loan disbursement at the bank. Checks the channel, finds the loan and its client "
            "as the inquiry does, refuses a currency indicator that does not match the loan and an amount "
            "above its availability, and has the suite post the disbursement inside a suite transaction of "
            "its own.",
        .result_code = da::return_code,
        .request = request,
        .answer = joined(
            {
                {da::message_type, "message type", Form::text, quoted(kAnswerMessageType)},
                {da::return_code, "result code", Form::digits, "see Result codes"},
                {da::answer_96, "-", Form::digits, "eleven zeros, once the posting routine has run"},
                {Field{da::first_entry, da::entries * da::entry_size}, "answer entries", Form::text,
                 "the first entry through its field at 155 initialised, but for its fields at 109 and 131-151, "
                 "once the posting routine has run"},
            },
            disbursement_client_answer({}, {})),
        .parts = {answer_entries()},
        .causes = std::move(causes),
        .codes =
            {
                {code::ok, "posted"},
                {code::client_not_found, "client not found"},
                {code::read_error, "a read failed, or the check record refused"},
                {code::loan_not_found, "credit or loan not found"},
                {kFailed, "refused or not posted"},
                {code::executed_later, "loan executes later"},
                {code::above_availability, "amount above the availability"},
                {code::nothing_available, "nothing available"},
                {code::wrong_currency, "currency indicator wrong"},
            },
        .effects =
            {
                "Has the suite post the disbursement (OCRER112) with the operation code " + quoted(kOperationCode) +
                    ", inside a suite transaction of its own (TRANSAC), none when the caller already has one "
                    "open, ended when the request succeeds and aborted otherwise: a request answered with a failure "
                    "keeps no posting, and a posting that did not survive its end is answered " +
                    quoted(kFailed) + ".",
                "Journals (OPERA84, description " + quoted(kDescription) +
                    ") the request, once the channel's parameters (Opera85) are found, and always the answer, with "
                    "the request's operation identifier and the suite's operation number; the answer of a request "
                    "answered with a failure names no operation number (\"000000\"). Writes no integration record.",
                working_copy_effect(),
                shell_traces(),
                "A request sent again with the same operation identifier is posted again: the library does not "
                "refuse repeats.",
            },
    };
}

}  // namespace zivuder::reference
