/*
 * Turns a program's PostingVariant into the rows and sentences of its reference page, so that the
 * payment, the cancellation and their reversals are described by the same code. The variant
 * supplies field places, operation codes and trace files; its rules supply result codes, error-log
 * texts and the switches that add, drop or reword rows. The functions only read the variant and
 * keep nothing between calls, but a page is consistent only when all its pieces are built from the
 * same one. The sentences about the posting itself are literals and must be kept in step with the
 * programs by hand.
 */
#include "tools/reference/payment_family.h"

#include "shared/scan.h"
#include "shared/trace.h"

namespace zivuder::reference {

namespace {

// Adds the owner in brackets when there is one: "payment reference" with "RegistrarPago" gives
// "payment reference (RegistrarPago)", and an empty owner gives the bare name.
std::string with(std::string_view name, std::string_view whose) {
    return whose.empty() ? std::string(name) : std::string(name) + " (" + std::string(whose) + ")";
}

// Gives a noun phrase without its article, because payment_causes and payment_effects both set it
// in the middle of a sentence after "the".
std::string operation_codes(const PostingVariant& v) {
    // With equal codes the request code makes no difference to the posting, so the phrase names
    // one code and leaves the request code out.
    if (v.operation_code_by_amount == v.operation_code) return "operation code " + quoted(v.operation_code);
    return "operation code " + quoted(v.operation_code_by_amount) + " for request code " +
           quoted(request::cancellation_by_amount_code) + ", " + quoted(v.operation_code) + " for any other";
}

}  // namespace

std::vector<FieldDoc> shared_request_fields(const PostingVariant& v, std::string request_code) {
    const PostingRules& r = v.rules;
    // One text serves both amount rows, so it is copied into each rather than moved. The limit
    // applies to the sum, not to each amount: 999999999999999 and 1 each fit, but add up to
    // 1000000000000000, which has 16 digits and is refused. With two implied decimals the largest
    // sum is 9999999999999.99. The limit is stated for a reversal too, although it posts no
    // amount, since payment_causes lists the refusal for every variant.
    const std::string amount_use =
        r.kind.undoes_an_operation
            ? "read and added to the other amount, which must not need more than 15 digits; a reversal posts no "
              "amount of its own"
            : "added to the other amount: their sum is the amount posted, and must not need more than 15 digits";
    std::vector<FieldDoc> fields = {
        {request::request_code, "request code", Form::text, std::move(request_code)},
        {request::message_type, "message type", Form::text, "journaled with the request as received"},
        {request::entity_code, "entity code", Form::text,
         "with the office code, names the channel's parameters (Opera85); with the second channel key, its "
         "second parameters (Opera86); journaled"},
        {request::first_amount, "first amount", Form::amount, amount_use},
        {request::second_channel_key, "second channel key", Form::text,
         "the channel's second parameters (Opera86) under this key, else under \"0000\""},
        {request::office_code, "office code", Form::text,
         "the channel's parameters (Opera85) under this office, else under \"0000\""},
        {request::operation_identifier, "operation identifier", Form::text,
         "this request's own identifier: journaled with its answer, where a reversal finds it"},
        {request::second_amount, "second amount", Form::amount, amount_use},
    };
    // This row comes last and only for a reversal. It names an earlier request, whereas the
    // operation identifier above names the present one; the two must not be confused when the
    // texts are edited.
    if (r.kind.undoes_an_operation)
        fields.push_back({request::reversed_operation_identifier, "reversed operation identifier", Form::text,
                          "the operation identifier of the request to reverse, as that request sent it"});
    return fields;
}

// Returns a single row, as a vector so that it can be joined to the shared rows. Its text grows
// clause by clause, each addition bringing its own semicolon, so the base sentence must end
// without punctuation.
std::vector<FieldDoc> placed_request_fields(const PostingVariant& v, std::string_view whose) {
    std::string use =
        "its last 12 characters, each as a digit, are the reference key that names the client and the loan "
        "(OCREA378)";
    // The same switch governs the log column in payment_causes and the error-log paragraph in
    // payment_effects, where the payment reference is part of the file name.
    if (v.rules.error_log) use += "; it also names the error log";
    if (v.rules.answers_with_image) use += "; answered as received";
    return {{v.payment_reference, with("payment reference", whose), Form::text, use}};
}

std::vector<FieldDoc> shared_answer_fields(const PostingVariant& v) {
    const PostingRules& r = v.rules;
    // Three rows end with this clause. The client is looked up after the channel and the
    // reference, so a request refused at either of those earlier checks still shows the caller's
    // own characters in these fields, and they must not be read as client data.
    const std::string after_client = "once the client is found; before that, what the caller sent";
    std::vector<FieldDoc> fields = {
        {request::message_type, "message type", Form::text, quoted(r.answer_message_type)},
        {request::result_code, "result code", Form::digits, "see Result codes"},
        {request::answer_client_code, "client identification", Form::digits,
         "twelve zeros and the client's 8-digit code, " + after_client},
        {request::client_name, "client name", Form::text, "the client's name, " + after_client},
        {request::answer_spaces, "-", Form::text, "spaces, " + after_client},
    };
    return fields;
}

// The rows split the 21 applied amounts into four shown singly and 17 shown as one sum, 4 + 17 =
// 21. If another amount is given a row of its own, both counts in the texts change.
std::vector<FieldDoc> placed_answer_fields(const PostingVariant& v, std::string_view whose) {
    const AnswerAmountFields& a = v.answer_amounts;
    // Says when the amounts are written, which differs by program: some answer them even for a
    // refused posting, others only after a successful one. In the second case a filled amount is
    // still no proof of success, because a later step can fail.
    const std::string when = v.rules.kind.answers_a_refused_posting
                                 ? "once the suite's posting routine has run, whatever its outcome"
                                 : "once the suite has posted; a later failure leaves them";
    // Starts with a comma because it is appended directly to the description of each amount.
    const std::string form = ", as an absolute value, " + when;
    return {
        {a.total, with("applied total", whose), Form::amount, "the sum of the 21 amounts the posting applied" + form},
        {a.amount_372, with("applied amount 1", whose), Form::amount, "the posting's applied amount 1" + form},
        {a.amount_380, with("applied amount 2", whose), Form::amount, "the posting's applied amount 2" + form},
        {a.amount_388, with("applied amount 3", whose), Form::amount, "the posting's applied amount 3" + form},
        {a.amount_396, with("applied amount 4", whose), Form::amount, "the posting's applied amount 4" + form},
        {a.others, with("other applied amounts", whose), Form::amount,
         "the sum of the 17 other applied amounts" + form},
        {v.answer_part, with("answer part", whose), Form::text, "spaces"},
    };
}

// Lists the causes in the order of the steps: channel, reference, client, loan, product, operation
// code, journal, check record, transaction, posting. One result code may stand in several rows, so
// the rows must not be treated as a map keyed by code. Cause holds its code as a view, so the
// characters behind the rules' codes must outlive the returned rows.
std::vector<Cause> payment_causes(const PostingVariant& v) {
    const PostingRules& r = v.rules;
    const bool logs = r.error_log;
    // The error log's record of a refusal: its own text, if any.
    const auto own = [&](const Refusal& refusal) {
        // An empty result means that nothing is logged for the refusal, either because the program
        // has no error log or because this refusal has no text of its own.
        return logs && !refusal.log_text.empty() ? quoted(refusal.log_text) : "";
    };
    // Does the same for the tax and loan read errors, whose texts stand in the rules by themselves
    // and not inside a Refusal.
    const auto own_text = [&](std::string_view text) { return logs && !text.empty() ? quoted(text) : ""; };
    // Stands without quotes, unlike the program's own texts, because it describes what is logged
    // instead of citing it.
    const std::string suite_text = logs ? "the suite's error text" : "";
    // Begins with a space because it is set straight after "is not registered". With a second
    // group "01" the row reads: not registered under loan group "00" nor "01" (OCREA38). Without
    // one, no group is mentioned.
    const std::string loan_groups =
        r.kind.second_loan_group.empty() ? "" : " under loan group \"00\" nor " + quoted(r.kind.second_loan_group);

    std::vector<Cause> causes = {
        {posting_code::ok, r.kind.undoes_an_operation
                               ? "the operation named was found and reversed, and the reversal's transaction ended"
                               : "posted, and the posting's transaction ended"},
        {r.channel,
         "the channel has no parameters (Opera85) under its entity code and office code nor under office "
         "\"0000\", or no second parameters (Opera86) under its second channel key nor \"0000\", or they "
         "cannot be read"},
        {r.reference.not_found.code,
         "no reference is registered under the payment reference's last 12 characters (OCREA378)",
         own(r.reference.not_found)},
        {r.reference.error.code, "the reference cannot be read", own(r.reference.error)},
        {r.client.not_found.code, "the reference's client is not registered (OCLIA01)", own(r.client.not_found)},
        {r.client.error.code, "the client cannot be read", own(r.client.error)},
        {r.loan.not_found.code, "the reference's loan is not registered" + loan_groups + " (OCREA38)",
         own(r.loan.not_found)},
        {r.loan.error.code, "the loan cannot be read", own(r.loan.error)},
        {r.later_execution.code, "the loan's execution date is after the suite's process date", own(r.later_execution)},
        {r.credit_product.not_found.code, "the loan's credit product is not registered (OCREA03)",
         own(r.credit_product.not_found)},
        {r.credit_product.error.code, "the credit product cannot be read", own(r.credit_product.error)},
        {r.operation_code_read.not_found.code, "the " + operation_codes(v) + " is not registered (OPERA01)",
         own(r.operation_code_read.not_found)},
        {r.operation_code_read.error.code, "the operation code cannot be read", own(r.operation_code_read.error)},
    };
    // An empty kind means that the rules ask for no particular kind, so the mismatch cannot occur
    // and gets no row. The expected bytes 34-36 are printed under this same condition.
    if (!r.kind.operation_kind.empty())
        causes.push_back({r.kind.operation_code_mismatch.code,
                          "the operation code's record does not carry " + quoted(r.kind.operation_field_34) +
                              " at its bytes 34-36 and kind " + quoted(r.kind.operation_kind)});
    // Three situations share this code: no matching answer, an unreadable journal and an error
    // reported by the suite. The code therefore does not prove that the operation to reverse never
    // existed.
    if (r.kind.undoes_an_operation)
        causes.push_back({r.kind.not_in_journal.code,
                          "no answer journaled on the suite's process date for this loan carries the reversed "
                          "operation identifier, or the journal cannot be read, or the suite reports an error "
                          "as the operation is found"});
    // From here on most rows carry the rules' posting failure code, but two are fixed for every
    // program: a loan not found at the start of the posting and a loan that cannot be read there.
    // The check record, the amount limit and the failed begin come before them, in the order of
    // the steps.
    causes.insert(
        causes.end(),
        {
            {r.check,
             "the suite's check record of the channel (SCONA05) is not registered (suite message "
             "\"000009394\") or cannot be read"},
            {r.begin_failure.code, "the suite transaction cannot be begun (TRANSAC)", own(r.begin_failure)},
            {r.posting_failure, "the first and second amounts add up to more than 15 digits: nothing is posted"},
            {r.posting_failure, "the tax parameters (OITFA03) cannot be read", own_text(r.tax_read_error_text)},
            {posting_code::failed, "the loan is not found when the posting starts (suite message \"000006975\")",
             suite_text},
            {r.posting_failure, "the loan is locked when the posting starts (suite message \"000008969\")", suite_text},
            {posting_code::read_error, "the loan cannot be read when the posting starts",
             own_text(r.loan_read_error_text)},
            {r.posting_failure, "the credit product is not found again (suite message \"000006975\") or cannot be read",
             suite_text},
            {r.posting_failure,
             "the loan's currency is not registered (FCONA15, suite message \"000009267\") or "
             "cannot be read",
             suite_text},
            {r.posting_failure,
             "the loan is not found again before the posting (suite message \"000006975\") or "
             "cannot be read",
             suite_text},
        });
    // An operation of kind "13" checks no date: a rule that asks for that kind never meets this.
    if (r.kind.operation_kind != "13")
        causes.push_back({r.posting_failure,
                          "the suite's process date is before one of the loan's two dates (suite messages "
                          "\"000008320\", \"000008321\"; not for an operation of kind \"13\")",
                          suite_text});
    // The kind "08" conditions are told in the sentences and not tested, so these rows appear for
    // every variant. The last row reuses the code of a transaction that could not be begun; that
    // code thus covers both a posting that never started and one that was lost at its end.
    causes.insert(causes.end(),
                  {
                      {r.posting_failure,
                       "the suite refuses the posting (OCRER111: its error flag or error text), or reports "
                       "it done without an operation number",
                       suite_text},
                      {r.posting_failure,
                       "the loan is not found after the posting (suite message \"000000792\"; an operation "
                       "of kind \"08\" may have closed it) or cannot be read",
                       suite_text},
                      {r.posting_failure,
                       "an operation of kind \"08\": the suite's movements under the operation number do not "
                       "account for the amount (suite messages \"000009359\", \"000009360\")",
                       suite_text},
                      {r.begin_failure.code,
                       "the posting did not survive: its transaction could not be ended, or the suite's "
                       "error flag had it aborted"},
                  });
    return causes;
}

// Condenses payment_causes to four lines, and has to agree with it. The check line also speaks of
// a loan unreadable at the posting, which payment_causes gives under posting_code::read_error, so
// the wording holds only for rules whose check code has that same value. The reversals' journal
// refusal has no line here.
std::vector<CodeSummary> registration_codes(const PostingRules& r) {
    return {
        {posting_code::ok, "posted"},
        {r.client.not_found.code, "client not found"},
        {r.check, "check record refused, or the loan unreadable at the posting"},
        {r.channel, "refused or not posted"},
    };
}

// Each element is one paragraph of the page, in the order pushed. Paragraphs on the program's own
// trace, the error log and the cancellation program appear only where the variant has them.
std::vector<std::string> payment_effects(const PostingVariant& v) {
    const PostingRules& r = v.rules;
    std::vector<std::string> effects;
    // A reversal gets two paragraphs, since it must first find the operation it undoes; its
    // posting then takes that operation's number in place of an amount.
    if (r.kind.undoes_an_operation) {
        effects.push_back(
            "Finds the operation to reverse in the suite's journal (OPERA84): the first answer record, in the "
            "journal's key order, of the loan, dated the suite's process date, whose operation identifier is the "
            "reversed operation identifier. Only an operation of the process date can be reversed.");
        effects.push_back("Has the suite post the reversal (OCRER111) with the " + operation_codes(v) +
                          " and the undone operation's number, and no amount.");
    } else {
        effects.push_back("Has the suite post the amount (OCRER111) with the " + operation_codes(v) + ".");
    }
    // The code quoted here is the one in the last row of payment_causes, so the two descriptions
    // of a lost posting stay together when the rule changes.
    effects.push_back(
        "The posting runs inside a suite transaction of its own (TRANSAC), none when the caller already has one "
        "open, ended only when the request succeeds: a failure found after the posting routine ran aborts it "
        "even when the suite reports no error, and a posting that did not survive its end is answered " +
        quoted(r.begin_failure.code) + ", never \"0000\".");
    effects.push_back(
        "Journals (OPERA84, description " + quoted(v.description) +
        ") the request, once the channel's parameters are found, and the answer, with the request's operation "
        "identifier and the suite's operation number; the answer of a request answered with a failure names no "
        "operation number (\"000000\"), so that no reversal undoes through it what the request did not do.");
    effects.push_back(
        "Writes an integration record (the suite's integration file) after each journal entry, while the suite's "
        "integration switch is \"1\".");
    // The limit is taken from ScanGuard itself, so the number on the page follows the one the
    // scans use.
    effects.push_back(
        "Every scan of the suite's files (the loan's items and movements, the journal search) stops, as on a read "
        "error, when the suite hands back a record that does not follow the one before, or after " +
        std::to_string(ScanGuard::kMaxReads) + " records.");
    effects.push_back(shell_traces());
    // An empty marker means that the program keeps no trace of its own; the before and after names
    // are used only when there is one. The shell's traces above do not depend on the variant.
    if (!v.trace.marker.empty())
        effects.push_back("While the marker file " + quoted(v.trace.marker) + " exists: the request to " +
                          quoted(v.trace.before) + " and the answer to " + quoted(v.trace.after) +
                          ", one 8000-character record each.");
    // "Marked above" refers to the log column filled by payment_causes, so the sentence makes
    // sense only on a page that prints the causes before the effects.
    if (r.error_log)
        effects.push_back(
            "One error-log file per failure it reports with a text (marked above), "
            "`<log drive>:\\vorn\\sistemas\\log\\Vorn-Pago-KZV-<time><payment reference>`: one 330-character "
            "record, the payment reference, ten spaces and the text (see [files on disk](../files.md)).");
    // An empty program name means that nothing is handed over. Both cancellation request codes
    // lead to the same program, which then picks its operation code by telling the by-amount code
    // from any other.
    if (!v.cancellation_program.empty())
        effects.push_back("A request with request code " + quoted(request::cancellation_code) + " or " +
                          quoted(request::cancellation_by_amount_code) + " is handed whole to " +
                          quoted(v.cancellation_program) + ", traced before and after to " + quoted(kShellInputTrace) +
                          " and " + quoted(kShellOutputTrace) + " while " + quoted(kShellMarker) + " exists.");
    effects.push_back(
        "A request sent again with the same operation identifier is posted again: the library does not refuse "
        "repeats.");
    return effects;
}

}  // namespace zivuder::reference
