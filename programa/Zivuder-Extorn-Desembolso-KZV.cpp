// Zivuder-Extorn-Desembolso-KZV: reverses a disbursement the registration
// posted earlier on the same process date. Checks the channel, the loan and
// its client, the operation code and the check record, finds the
// registration's answer in the operation journal, and inside a suite
// transaction of its own has the suite post the reversal, writes the loan
// back and mirrors it into the integration file. Answers in the caller's area
// with what the journal search left in the working area.
#include <cstring>
#include <string_view>

#include "runtime/runtime.h"
#include "shared/disbursement.h"
#include "shared/integration.h"
#include "shared/journal.h"
#include "shared/key_areas.h"
#include "shared/layout/common_area.h"
#include "shared/layout/disbursement_area.h"
#include "shared/layout/posting_input.h"
#include "shared/session.h"
#include "shared/suite_messages.h"

namespace zivuder {
namespace {

constexpr std::string_view kProgramName = "Zivuder-Extorn-Desembolso-KZV";
constexpr std::string_view kDescription = "Extorno Desembolso";
constexpr std::string_view kOperationCode = "09909";
constexpr std::string_view kOperationKind = "07";

namespace code = disbursement_code;
constexpr std::string_view kCheckFailed = code::read_error;  // also a failed begin or end of the transaction
constexpr std::string_view kFailed = code::failed;           // channel, operation code, product, the suite's posting

class ExtornDesembolso final : public DisbursementProgram {
private:
    void main_line() override {
        // Entry: the answer fields the reversal owns; the session; the channel.
        initialise_answer();
        session_start(common_, calls_, session_result_);
        if (!channel_check(channel_)) return;
        // The request as received, kept and journaled.
        head_copy_.view().copy(disbursement::head, work(), disbursement::head);
        write_request_journal(kDescription);

        // Reference, loan (signed field 0), execution date, client, client supplement.
        if (!find_loan_and_client(0)) return;
        // The client part of the answer, the currency indicator checked.
        answer_client_constants(work());
        if (!currency_indicator_agrees(work(), loan())) return set_result(code::wrong_currency);
        answer_client(work(), lookup_.client.view(), lookup_.supplement.view());
        answer_documents(work(), lookup_.client.view(), lookup_.supplement.view());

        // Operation code "09909", currency, credit product.
        if (!read_operation_code(kOperationCode, kOperationKind)) return;
        currency_record();
        if (!read_credit_product()) return;
        // The second channel check, with no second key, and the check record.
        posting_input_.view().fill('0');
        if (read_channel(channel_, "Opera86", channel_.second_channel, "00000000", false) != ReadOutcome::found)
            return set_result(kCheckFailed);
        if (!check_record(channel_, {kCheckFailed})) return;
        fill_disbursement_posting_head(posting_input_.view(), operation_code_.view(), channel_.check.view());

        // The disbursement in the journal: its image becomes the working area.
        find_disbursement_to_reverse();
        if (!succeeded()) return;  // the search's "0011", or the code the registration answered
        // The suite reporting an error here would have ended the request with
        // "0000" and nothing posted.
        if (!common_.is(common::suite_error_flag, "0")) return set_result(kFailed);

        // Inside a transaction of its own: the reversal, the loan, the integration record.
        if (!begin_posting_transaction()) return set_result(kCheckFailed);
        if (!reversal_posting()) return;
        if (!loan_update()) return;
        integration();
        answer_success();
    }

    // The answer fields the reversal owns, set at entry.
    void initialise_answer() {
        const Bytes w = work();
        w.fill(disbursement::answer_96, '0');
        w.put(disbursement::document_indicator, "00");
        w.spaces(disbursement::document_number);
        initialise_entry(w, 0, {"00", answer_entry::through_155});
        w.spaces(disbursement::after_entries);
        set_result(code::ok);
    }

    // A loan in the local currency gets its currency record from the common
    // area; any other is read, its status not examined.
    void currency_record() {
        const Bytes c = currency_.view();
        const Bytes l = loan();
        if (l.is(loan::currency_code, "000")) {
            c.fill('0');
            c.copy(currency::company_code, l, loan::company_code);
            c.put(currency::currency_code, "000");
            c.put(currency::text, common_.text(common::local_currency_text));
            c.put(currency::answered_code, common_.text(common::local_currency_code));
            return;
        }
        c.copy(currency::answered_code, l, loan::currency_code);
        read_currency(c, currency_key_.data(), l.text(loan::company_code), l);
    }

    bool read_credit_product() {
        credit_product_key_from_loan(credit_product_.view(), loan());
        sb_.set(access::get_equal, "0000", -2);
        credit_product_keys_.call(calls_, "OCREA03", credit_product_.data());
        return judge_read({{kFailed}, {kCheckFailed}});
    }

    // The registration's answer record of this loan, dated on the process date,
    // carrying the request's head fields 52 and 56 and an operation number.
    // Found: its image is the working area and its operation number goes into
    // posting-input bytes 17-22. Not found: working area and header as before.
    void find_disbursement_to_reverse() {
        saved_work_.view().copy(saved_work_.whole, work(), saved_work_.whole);
        saved_header_.view().copy(journal::header, journal_.header(), journal::header);
        set_result(code::ok);

        JournalSearch search(journal_, calls_, loan(), common_.text(common::process_date));
        for (bool more = search.first(); more; more = search.next()) {
            if (is_the_disbursement()) {
                posting_input_.view().copy(posting_input::reversed_operation_number, journal_.header(),
                                           journal::operation_number);
                return;
            }
        }
        // Nothing to reverse: the request as it stood before the search.
        work().copy(saved_work_.whole, saved_work_.view(), saved_work_.whole);
        journal_.header().copy(journal::header, saved_header_.view(), journal::header);
        set_result(code::nothing_to_reverse);
    }

    bool is_the_disbursement() {
        const Bytes h = journal_.header();
        return h.is(journal::direction, kDirectionAnswer) && !h.all(journal::operation_identifier, '0') &&
               h.text(journal::date) == common_.text(common::process_date) &&
               h.is(journal::operation_identifier_prefix, "0") &&
               h.text(journal::operation_identifier_value) == head_copy_.text(disbursement::reversed_identifier) &&
               !h.is(journal::operation_number, "000000");
    }

    // OCRER714 computes the reversal, OCRER715 posts it under a new operation
    // number. A suite error after either is the request's failure.
    bool reversal_posting() {
        fill_disbursement_posting_tail(posting_input_.view(), loan(), amount_of(work().text(disbursement::amount)),
                                       operation_code_.view().byte(operation_code::byte_66.offset));
        common_.view().spaces(common::suite_error_text);
        common_.put(common::suite_message_number, "000000000");
        calls_.plain("OCRER714", {posting_input_.data(), operation_code_.data(), lookup_.client.data(),
                                  credit_product_.data(), lookup_.loan.data(), currency_.data(), posting_kind_});
        if (!common_.is(common::suite_error_flag, "0")) return refuse({kFailed});
        calls_.plain("OCRER715", {posting_input_.data(), operation_code_.data(), lookup_.client.data(),
                                  credit_product_.data(), lookup_.loan.data(), currency_.data()});
        journal_.header().copy(journal::operation_number, posting_input_.view(), posting_input::operation_number);
        // Posted without an operation number of its own, the reversal would
        // answer "0000" for nothing a later request could name.
        if (!common_.is(common::suite_error_flag, "0") ||
            !is_operation_number(posting_input_.text(posting_input::operation_number)))
            return refuse({kFailed});
        return true;
    }

    // The loan record as the posting routines left it, written back.
    bool loan_update() {
        const Bytes u = update_buffer_.view();
        u.copy(loan::client_key, loan(), loan::client_key);
        u.put(loan::group, "00");
        u.copy(loan::loan_number, loan(), loan::loan_number);
        sb_.set(access::get_equal, "0000", 0);
        lookup_.loan_keys.call(calls_, "OCREA38", update_buffer_.data());
        std::memcpy(update_buffer_.data(), lookup_.loan.data(), loan::size);
        sb_.set(btrieve::update, "0000", 0);
        lookup_.loan_keys.call(calls_, "OCREA38", update_buffer_.data());
        if (sb_.ok()) return true;
        return refuse({kCheckFailed});
    }

    void integration() {
        char now[8];
        rt::current_time(now);
        integration_.set_head("OCREA38", common_.text(common::process_date), std::string_view(now, sizeof now), "01",
                              "OPERT01", update_buffer_.all());
        // The writer's failures, reported through the suite, never change the
        // request or its transaction.
        const char flag = common_.text(common::suite_error_flag)[0];
        integration_.integration_record();
        common_.put(common::suite_error_flag, std::string_view(&flag, 1));
    }

    // The found image answers, with its amounts and first entry set again.
    void answer_success() {
        work().fill(disbursement::answer_96, '0');
        initialise_entry(work(), 0, {"00", answer_entry::through_155, false, true});
        set_result(code::ok);
    }

    // Every path ends here: the transaction, the answer record. The message
    // type is the working area's own.
    void final_paragraph() override {
        close_posting_transaction(kCheckFailed);
        const Bytes h = journal_.header();
        h.copy(journal::message_type, work(), disbursement::message_type);
        h.put(journal::operation_identifier_prefix, "0");
        if (common_.is(common::suite_error_flag, "0")) {
            h.copy(journal::operation_identifier_value, work(), disbursement::operation_identifier);
        } else {
            h.fill(journal::operation_identifier_value, '0');
        }
        write_answer_journal(kDescription);
    }

    Bytes loan() { return lookup_.loan.view(); }

    // ---- working storage -----------------------------------------------------------------

    Record<disbursement::head.length> head_copy_;
    Record<disbursement::size> saved_work_;
    Record<journal::header.length> saved_header_;

    ChannelRecords channel_;
    Record<loan::size> update_buffer_;
    Record<currency::size> currency_;
    Record<currency::key_area_size> currency_key_;
    Record<credit_product::size> credit_product_;
    CreditProductKeyAreas credit_product_keys_;
    Record<posting_input::size> posting_input_;
    char posting_kind_[2] = {' ', ' '};  // OCRER714's own: never set or read here
    IntegrationWriter integration_{common_, calls_};
};

}  // namespace
}  // namespace zivuder

ZIVUDER_PROGRAM(zivuder::ExtornDesembolso, zivuder::kProgramName, ZIVUDER0EXTORN0DESEMBOLSO0KZV);
