// RegistrarExtornoDesembolso, from Zivuder-Extorn-Desembolso-KZV's own source.
#include "tools/reference/program_source.h"
// clang-format off
#include "programa/Zivuder-Extorn-Desembolso-KZV.cpp"
// clang-format on

#include "shared/integration.h"
#include "tools/reference/disbursement_family.h"

namespace zivuder::reference {

// Builds the reference entry for reversing a disbursement that was registered on the same process
// date. It follows the registration's pattern, with causes gathered in checking order and then
// moved into the result, but adds the journal search, the loan write-back and the reversed
// operation's identifier. The client fields come from a shared helper and have two of their texts
// adjusted before use. Causes and code summaries must match in both directions, or the page writer
// throws.
Operation registrar_extorno_desembolso() {
    namespace da = disbursement;
    // In the order the request meets them.
    std::vector<Cause> causes = {
        {code::ok, "the disbursement was found and reversed, the loan written back, and the transaction ended"}};
    // Only the channel and lookup causes are joined here; the check record is met later in this
    // operation and is joined after the credit product and second parameters.
    causes = joined(joined(causes, channel_causes()), lookup_causes());
    causes.push_back({code::wrong_currency, "the currency indicator does not agree with the loan's currency"});
    causes = joined(causes, operation_code_causes(kOperationCode, kOperationKind));
    // Two failure codes are in play and must stay different, since each has its own row in .codes
    // and a duplicate throws. An unregistered product answers kFailed, but one that cannot be read
    // answers kCheckFailed. Missing second parameters are kCheckFailed here, whereas the
    // registration lists the same condition under kFailed.
    causes = joined(
        causes,
        {
            {kFailed, "the loan's credit product is not registered (OCREA03)"},
            {kCheckFailed, "the credit product cannot be read"},
            {kCheckFailed, "the channel has no second parameters (Opera86) under \"00000000\", or they cannot be read"},
        });
    causes = joined(causes, check_record_causes());
    // nothing_to_reverse also covers an unreadable journal, so that answer alone does not prove
    // that no registration exists. From there on, the suite's refusals to find, compute or post
    // the reversal are kFailed, while trouble with the transaction or the loan write-back is
    // kCheckFailed.
    causes = joined(
        causes,
        {
            {code::nothing_to_reverse,
             "no answer of the registration journaled on the suite's process date for this loan carries the reversed "
             "operation identifier and an operation number, or the journal cannot be read"},
            {kFailed,
             "the suite reports an error as the disbursement is found, or after computing the reversal "
             "(OCRER714) or posting it (OCRER715), or posts it without an operation number"},
            {kCheckFailed, "the suite transaction cannot be begun (TRANSAC)"},
            {kCheckFailed, "the loan cannot be written back (OCREA38)"},
            {kCheckFailed, "the reversal did not survive: its transaction could not be ended"},
        });
    // The reversal answers "00" and spaces in the document fields until the client is found.
    std::vector<FieldDoc> client = disbursement_client_answer({}, {});
    // The loop variable must be a reference, since the texts are changed in place; a copy would
    // leave the list as the helper made it. Changing them here leaves the registration's page with
    // the helper's own wording.
    for (FieldDoc& f : client) {
        // Fields are matched by offset. A text "X" becomes "\"00\" at the start; once the client
        // is found, X", so the helper's text has to read on as the end of a sentence. If no field
        // has this offset, nothing changes and no error is raised.
        if (f.field.offset == da::document_indicator.offset)
            f.use = "\"00\" at the start; once the client is found, " + f.use;
        if (f.field.offset == da::document_number.offset)
            f.use = "spaces at the start; once the client is found, " + f.use;
    }
    // Two identifiers appear in this request and must not be confused: the request's own, which is
    // journaled with its answer, and the reversed one, which only says which registration to look
    // for. "00000000" names both sets of channel parameters here, so there is no second channel
    // key row.
    const std::vector<FieldDoc> request =
        joined(joined(disbursement_request("with \"00000000\", names the channel's parameters (Opera85) and second "
                                           "parameters (Opera86); journaled"),
                      posting_request_fields("this request's own identifier: journaled with its answer")),
               {{da::reversed_identifier, "reversed operation identifier", Form::text,
                 "the operation identifier of the disbursement to reverse, as its registration sent it"}});
    // client and causes are moved into the result and must not be read later; request is const and
    // is copied. Unlike the registration, a successful reversal answers from the journaled
    // registration, which is why the message type row has two sources. The record limit in the
    // effects is formatted from ScanGuard::kMaxReads, so a new limit changes the page text and
    // --check reports the stored page until it is written again.
    return {
        .name = "RegistrarExtornoDesembolso",
        .program = std::string_view(kProgramName),
        .summary =
            "Reverses a disbursement the registration posted on the suite's current process date. Checks "
            "the channel, the loan and its client, the operation code and the check record, finds the "
            "registration's answer in the journal, and inside a suite transaction of its own has the suite "
            "post the reversal and writes the loan back. A reversal that succeeds answers with the "
            "registration's answer as journaled, its amounts and first entry set again; one that fails, "
            "with the request and what was answered before the failing step.",
        .result_code = da::return_code,
        .request = request,
        .answer = joined(
            {
                {da::message_type, "message type", Form::text,
                 "as received; after a disbursement is found, that of the registration's answer"},
                {da::return_code, "result code", Form::digits, "see Result codes"},
                {da::answer_96, "-", Form::digits, "eleven zeros"},
                {Field{da::first_entry, da::entries * da::entry_size}, "answer entries", Form::text,
                 "the first entry through its field at 155 initialised"},
                {da::after_entries, "-", Form::text, "spaces"},
            },
            std::move(client)),
        .parts = {answer_entries()},
        .causes = std::move(causes),
        .codes =
            {
                {code::ok, "reversed"},
                {code::client_not_found, "client not found"},
                {kCheckFailed, "a read failed, or not posted"},
                {code::loan_not_found, "credit or loan not found"},
                {kFailed, "refused or not posted"},
                {code::executed_later, "loan executes later"},
                {code::nothing_to_reverse, "nothing to reverse"},
                {code::wrong_currency, "currency indicator wrong"},
            },
        .effects =
            {
                "Finds the disbursement in the suite's journal (OPERA84): the first answer, in the journal's key "
                "order, that the registration journaled for the loan on the suite's process date with the "
                "reversed operation identifier and an operation number. Only a disbursement of the process date "
                "can be reversed.",
                "Has the suite compute and post the reversal (OCRER714, OCRER715) with the operation code " +
                    quoted(kOperationCode) +
                    " and the disbursement's operation number, and writes the loan back (OCREA38), inside a suite "
                    "transaction of its own (TRANSAC), none when the caller already has one open, ended when the "
                    "request succeeds and aborted otherwise; a reversal that did not survive its end is answered " +
                    quoted(kCheckFailed) + ".",
                "Journals (OPERA84, description " + quoted(kDescription) +
                    ") the request, once the channel's parameters (Opera85) are found, and always the answer; the "
                    "answer of a request answered with a failure names no operation number (\"000000\").",
                "Writes an integration record of the loan (the suite's integration file) after the loan is written "
                "back, while the suite's integration switch is \"1\"; what the integration file's writer reports "
                "never changes the reversal.",
                "The journal search stops, as on a read error, when the suite hands back a record that does not "
                "follow the one before, or after " +
                    std::to_string(ScanGuard::kMaxReads) + " records.",
                working_copy_effect(),
                shell_traces(),
                "A request sent again with the same operation identifier is posted again: the library does not "
                "refuse repeats.",
            },
    };
}

}  // namespace zivuder::reference
