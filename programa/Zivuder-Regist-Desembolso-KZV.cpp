// Zivuder-Regist-Desembolso-KZV: pays out a loan disbursement at the bank.
// Checks the channel, finds the loan and its client as the inquiry does,
// refuses a currency indicator that does not match the loan and an amount
// above its availability, and has the suite post the disbursement inside a
// suite transaction of its own. Journals the request and the answer.
#include <string_view>

#include "runtime/runtime.h"
#include "shared/disbursement.h"
#include "shared/journal.h"
#include "shared/layout/common_area.h"
#include "shared/layout/disbursement_area.h"
#include "shared/layout/numbers.h"
#include "shared/layout/posting_input.h"
#include "shared/session.h"
#include "shared/suite_messages.h"

namespace zivuder {
namespace {

constexpr std::string_view kProgramName = "Zivuder-Regist-Desembolso-KZV";
constexpr std::string_view kDescription = "Pago Desembolsos";
constexpr std::string_view kAnswerMessageType = "0606";
constexpr std::string_view kOperationCode = "09910";
constexpr std::string_view kOperationKind = "05";
// What the suite's posting answers for an amount above the availability: 93
// characters, followed by spaces in the suite error text.
constexpr std::string_view kPostingLimitMessage =
    "OCRER113              109  Importe a desembolsar es mayor al disponible que tiene el prestamo";

namespace code = disbursement_code;
constexpr std::string_view kFailed = code::failed;  // channel, operation code, posting; also a failed begin or end

class RegistDesembolso final : public DisbursementProgram {
private:
    void main_line() override {
        received_message_type_.view().copy(received_message_type_.whole, work(), disbursement::message_type);
        // The session; the channel, then the request record; the second
        // channel and its check record.
        session_start(common_, calls_, session_result_);
        if (!channel_check(channel_)) return;
        write_request_journal(kDescription);
        if (!second_channel_check()) return;
        if (!check_record(channel_, {code::read_error})) return;

        // Reference, loan, execution date, client, client supplement.
        if (!find_loan_and_client(-2)) return;
        // The client part of the answer, the currency indicator checked.
        answer_client_constants(work());
        if (!currency_indicator_agrees(work(), lookup_.loan.view())) return set_result(code::wrong_currency);
        answer_client(work(), lookup_.client.view(), lookup_.supplement.view());
        // The amount against the availability, then the documents.
        if (!amount_check()) return;
        answer_documents(work(), lookup_.client.view(), lookup_.supplement.view());
        // Operation code "09910".
        if (!read_operation_code(kOperationCode, kOperationKind)) return;

        // The posting, inside a transaction of its own.
        build_posting_input();
        if (!begin_posting_transaction()) return set_result(kFailed);
        posting();
        answer_after_posting();
    }

    // Opera86 under the request's second channel key as 8 digits, then under
    // "00000000" when that is not found.
    bool second_channel_check() {
        char key[8];
        write_display(key, sizeof key, read_display(work().text(disbursement::second_channel_key)));
        if (read_channel(channel_, "Opera86", channel_.second_channel, std::string_view(key, sizeof key), true) ==
            ReadOutcome::found)
            return true;
        return refuse({kFailed});
    }

    // The availability is not answered: bytes 81-95 keep the amount sent.
    bool amount_check() {
        availability_.compute(calls_, lookup_.client.view(), lookup_.loan.view());
        if (availability_.zero()) return refuse({code::nothing_available});
        if (amount_of(work().text(disbursement::amount)) > amount_of(availability_.available.all()))
            return refuse({code::above_availability});
        return true;
    }

    void build_posting_input() {
        const Bytes p = posting_input_.view();
        p.fill('0');
        fill_disbursement_posting_head(p, operation_code_.view(), channel_.check.view());
        fill_disbursement_posting_tail(p, lookup_.loan.view(), amount_of(work().text(disbursement::amount)),
                                       as_digit(operation_code_.view().byte(operation_code::byte_66.offset)));
    }

    // OCRER112 posts; its answer is read from the suite error flag and text.
    void posting() {
        common_.view().spaces(common::suite_error_text);
        common_.put(common::suite_message_number, "000000000");
        calls_.plain("OCRER112", {posting_input_.data(), operation_code_.data(), lookup_.client.data()});
        calls_.cancel("OCRER112");

        set_result(code::ok);
        // Done without an operation number, nothing a reversal could name was posted.
        const bool numbered = is_operation_number(posting_input_.text(posting_input::operation_number));
        if (!common_.is(common::suite_error_flag, "0") || !numbered) set_result(kFailed);
        if (posting_limit_answered()) set_result(code::above_availability);
    }

    bool posting_limit_answered() const {
        const std::string_view text = common_.text(common::suite_error_text);
        return text.substr(0, kPostingLimitMessage.size()) == kPostingLimitMessage &&
               text.find_first_not_of(' ', kPostingLimitMessage.size()) == std::string_view::npos;
    }

    // Whatever the posting's outcome: its operation number to the journal and
    // the first entry, but for its fields at 109 and 131-151.
    void answer_after_posting() {
        journal_.header().copy(journal::operation_number, posting_input_.view(), posting_input::operation_number);
        work().fill(disbursement::answer_96, '0');
        initialise_entry(work(), 0, {"00", answer_entry::through_155, true, true});
    }

    // Every path ends here: the transaction, the message type, the answer record.
    void final_paragraph() override {
        close_posting_transaction(kFailed);
        work().put(disbursement::message_type, kAnswerMessageType);
        const Bytes h = journal_.header();
        h.put(journal::message_type, received_message_type_.all());
        h.put(journal::operation_identifier_prefix, "0");
        h.copy(journal::operation_identifier_value, work(), disbursement::operation_identifier);
        write_answer_journal(kDescription);
    }

    // ---- working storage -----------------------------------------------------------------

    Record<4> received_message_type_;

    ChannelRecords channel_;
    Availability availability_;
    Record<posting_input::size> posting_input_;
};

}  // namespace
}  // namespace zivuder

ZIVUDER_PROGRAM(zivuder::RegistDesembolso, zivuder::kProgramName, ZIVUDER0REGIST0DESEMBOLSO0KZV);
