#include "shared/posting_program.h"

#include <cstring>
#include <string>

#include "shared/forwarding.h"
#include "shared/layout/numbers.h"
#include "shared/session.h"
#include "shared/suite_messages.h"
#include "shared/suite_modules.h"

namespace zivuder {

namespace code = posting_code;

PostingProgram::PostingProgram(const PostingVariant& variant)
    : ProgramFrame({request::result_code, request::entity_code, request::message_type}), variant_(variant) {
    journal_mirror_ = &integration_;
}

int32_t PostingProgram::run(char* area) {
    if (!variant_.cancellation_program.empty() &&
        request::is_cancellation(Bytes(area, kAreaSize).text(request::request_code))) {
        forward_cancellation(calls_, trace_, variant_.cancellation_program, area);
        return calls_.return_value();
    }
    return ProgramFrame::run(area);
}

// ---- main line -------------------------------------------------------------------------

void PostingProgram::main_line() {
    if (!variant_.trace.marker.empty()) trace_.write(variant_.trace.marker, variant_.trace.before, area_);
    area().spaces(variant_.answer_part);
    common_.put(common::session_user_code, "00000001");
    common_.put(common::calling_program_name, "Zivuder");
    session_start(common_, calls_, session_result_);
    if (!check_chain()) return;
    // Step 14: the transaction check.
    if (!begin_transaction()) return static_cast<void>(refuse(rules_.begin_failure));
    if (take_posting_amount()) processing();
    bracket_.restore_state(common_);
}

void PostingProgram::final_paragraph() {
    // A request refused before its transaction check puts the flag back too.
    close_transaction(posting_called_ && !succeeded(), rules_.begin_failure, Restore::always);

    const Bytes h = journal_.header();
    h.put(journal::direction, kDirectionAnswer);
    area().put(request::message_type, rules_.answer_message_type);
    h.put(journal::operation_identifier_prefix, "0");
    h.copy(journal::operation_identifier_value, area(), request::operation_identifier);
    h.put(journal::description, variant_.description);
    write_journal();

    if (rules_.answers_with_image) {
        std::memcpy(area_, h.at(journal::image), request::size);
        if (reference_saved_)
            area().copy(variant_.payment_reference, saved_payment_reference_.view(), saved_payment_reference_.whole);
    }
    if (!variant_.trace.marker.empty()) trace_.write(variant_.trace.marker, variant_.trace.after, area_);
}

// ---- the check chain: each failing step sets its result code (after its
// error log, if it has one) and answers false ---------------------------------------------

bool PostingProgram::check_chain() {
    return channel_check() && read_reference() && read_client() && read_loan() && read_credit_product() &&
           read_operation_code() && (!kind_.undoes_an_operation || find_operation_to_reverse()) &&
           second_channel_check() && check_record(channel_, {rules_.check});
}

// Steps 1-2: the channel's parameters by office, the request journaled.
bool PostingProgram::channel_check() {
    const std::string key = "0000" + area().str(request::office_code);
    if (read_channel(channel_, "Opera85", channel_.channel, key, true) != ReadOutcome::found)
        return refuse({rules_.channel});
    common_.put(common::session_user_code, channel_.channel.text(channel_parameter::user_code));
    write_request_journal(variant_.description);
    return true;
}

// Steps 3-4: the reference by the key its last twelve characters make.
bool PostingProgram::read_reference() {
    saved_payment_reference_.view().copy(saved_payment_reference_.whole, area(), variant_.payment_reference);
    reference_saved_ = true;
    const auto key = build_reference_key(saved_payment_reference_.all());
    const Bytes key_area = reference_key_.view();
    key_area.put(reference_key::company_code, common_.text(common::company_code));
    key_area.put(reference_key::number, std::string_view(key.data(), key.size()));
    sb_.set(access::get_equal, "0001", -2);
    calls_.record("OCREA378", {reference_.data(), reference_key_.data()});
    return judge_read(rules_.reference);
}

// Steps 5-6: the client, answered once found.
bool PostingProgram::read_client() {
    client_.view().copy(client::key, reference_.view(), reference::client_key);
    sb_.set(access::get_equal, "0000", -2);
    client_keys_.call(calls_, "OCLIA01", client_.data());
    if (!judge_read(rules_.client)) return false;
    answer_client();
    return true;
}

// Steps 7-8: the loan and its execution date.
bool PostingProgram::read_loan() {
    const Bytes l = loan_.view();
    loan_key_from_reference(l, reference_.view());
    sb_.set(access::get_equal, "0000", 0);
    read_loan_of_either_group();
    if (!judge_read(rules_.loan)) return false;
    if (l.text(loan::execution_date) > common_.text(common::process_date)) return refuse(rules_.later_execution);
    return true;
}

// Step 9: the loan number display and the credit product.
bool PostingProgram::read_credit_product() {
    build_loan_number_display(loan_.view(), loan_number_.view());
    credit_product_key_from_loan(credit_product_.view(), loan_.view());
    sb_.set(access::get_equal, "0000", -2);
    credit_product_keys_.call(calls_, "OCREA03", credit_product_.data());
    return judge_read(rules_.credit_product);
}

// Step 10: the operation code, and the bytes and kind a reversal requires.
bool PostingProgram::read_operation_code() {
    const Bytes o = operation_code_.view();
    o.copy(operation_code::company_code, loan_.view(), loan::company_code);
    const bool by_amount = area().is(request::request_code, request::cancellation_by_amount_code);
    o.put(operation_code::code, by_amount ? variant_.operation_code_by_amount : variant_.operation_code);
    sb_.set(access::get_equal, "0000", -2);
    operation_code_keys_.call(calls_, "OPERA01", operation_code_.data());
    if (!judge_read(rules_.operation_code_read)) return false;
    if (!kind_.operation_kind.empty() && (!o.is(operation_code::field_34, kind_.operation_field_34) ||
                                          !o.is(operation_code::kind, kind_.operation_kind)))
        return refuse(kind_.operation_code_mismatch);
    return true;
}

// find-operation-to-reverse: the journal answer record of the operation to
// undo, of the loan read and the process date, carrying the reversed operation
// identifier; the first in the order of key number 1. It stays in the journal
// record, where the posting takes the undone operation's number from. When
// nothing is found the request record's header is put back, so that the answer
// record is not written with the header of a record the search read.
bool PostingProgram::find_operation_to_reverse() {
    const Bytes h = journal_.header();
    saved_journal_header_.view().copy(journal::request_header, h, journal::request_header);
    JournalSearch search(journal_, calls_, loan_.view(), common_.text(common::process_date));
    const auto names_the_operation = [&] {
        return h.is(journal::date, common_.text(common::process_date)) &&
               h.is(journal::operation_identifier_prefix, "0") &&
               h.is(journal::operation_identifier_value, area().text(request::reversed_operation_identifier));
    };

    set_result(code::ok);
    for (bool more = search.first(); more; more = search.next()) {
        // Found: unless the suite reports an error meanwhile, which would have
        // the request answered "0000" with nothing reversed.
        if (names_the_operation()) {
            if (common_.is(common::suite_error_flag, "0")) return true;
            break;
        }
    }
    h.copy(journal::request_header, saved_journal_header_.view(), journal::request_header);
    return refuse(kind_.not_in_journal);
}

// Steps 11-12: the channel's parameters by its second key (the check record,
// step 13, follows).
bool PostingProgram::second_channel_check() {
    const std::string key = "0000" + area().str(request::second_channel_key);
    if (read_channel(channel_, "Opera86", channel_.second_channel, key, true) != ReadOutcome::found)
        return refuse({rules_.channel});
    return true;
}

// The posting amount: the request's two amounts. A sum beyond 15 digits is
// refused before anything is posted: kept to its low-order digits it would
// post another amount than the customer paid.
bool PostingProgram::take_posting_amount() {
    const auto first = static_cast<int64_t>(read_display(area(), request::first_amount));
    const auto second = static_cast<int64_t>(read_display(area(), request::second_amount));
    if (first + second > kMax15) return refuse({rules_.posting_failure});
    posting_amount_ = first + second;
    return true;
}

// ---- the processing: the posting's 18 steps; each failing step sets its
// result code and answers false ------------------------------------------------------------

void PostingProgram::processing() {
    load_suite_modules();
    if (!read_tax_parameters() || !first_loan_reread()) return;
    first_fill_and_olavr02();
    if (!read_posting_credit_product() || !check_currency() || !second_loan_reread()) return;
    // Step 9: the second fill; a reversal posts no amount.
    fill_posting_input_second(posting_input_.view(), sources(), kind_.undoes_an_operation ? 0 : posting_amount_);
    clear_suite_message(common_);
    if (!check_dates()) return;
    gather_extra_amount();
    if (!post() || !read_loan_after_posting() || !check_movements()) return;
    // Step 18.
    set_result(code::ok);
    sb_.set(btrieve::close, "9999", 0);
    calls_.record("OCREA64", {ocrea64_record_.data()});
}

// Step 2: the tax parameters; a suite without OITFA03, or without the
// company's parameters, leaves the tax flag a space.
bool PostingProgram::read_tax_parameters() {
    tax_parameter_.view().put(tax_parameter::company_code, common_.text(common::company_code));
    sb_.set(access::get_equal, "0000", -2);
    if (!calls_.record_optional("OITFA03", {tax_parameter_.data()})) sb_.set_status(status::invalid_key);
    if (read_outcome(sb_) == ReadOutcome::not_found) {
        tax_parameter_.view().put(tax_parameter::tax_flag, " ");
        sb_.set_status(status::success);
    }
    if (sb_.ok()) return true;
    return refuse({rules_.posting_failure, rules_.tax_read_error_text});
}

// Step 3: the loan read again, the one read that tells a locked loan apart.
bool PostingProgram::first_loan_reread() {
    build_loan_key(common_.text(common::company_code));
    sb_.set(access::get_equal, "0000", kind_.first_reread_signed_field);
    read_loan_of_either_group();
    if (read_outcome(sb_) == ReadOutcome::not_found) {
        raise_suite_message(calls_, "000006975");
        log_suite_text();
        return refuse({code::failed});
    }
    if (sb_.status_is(status::record_locked)) return raise_and_fail("000008969");
    if (!sb_.ok()) return refuse({code::read_error, rules_.loan_read_error_text});
    return true;
}

// Steps 4-5: the first fill, olavr02, the loan file closed.
void PostingProgram::first_fill_and_olavr02() {
    const PostingSources from = sources();
    fill_posting_input_first(posting_input_.view(), from, posting_amount_, kind_.reversal_fill);
    if (variant_.reversed_number_to_olavr02) pass_reversed_operation_number();
    fill_olavr02_record(olavr02_.view(), from, posting_amount_);
    olavr02_texts_.fill(client_.view());
    currency_.view().copy(currency::currency_code, loan_.view(), loan::currency_code);
    clear_suite_message(common_);
    olavr02_texts_.with([&](auto... t) {
        return calls_.plain("olavr02",
                            {posting_input_.data(), operation_code_.data(), currency_.data(), olavr02_.data(), t...});
    });
    sb_.set_access(btrieve::close);
    call_loan();
}

// Step 6: the credit product by the operation code's company and the loan number.
bool PostingProgram::read_posting_credit_product() {
    const Bytes p = credit_product_.view();
    p.copy(credit_product::company_code, operation_code_.view(), operation_code::company_code);
    p.copy(credit_product::loan_group_1, loan_number_.view(), loan_number_display::group_1);
    p.copy(credit_product::loan_group_2, loan_number_.view(), loan_number_display::group_2);
    sb_.set(access::get_equal, "0000", -2);
    credit_product_keys_.call(calls_, "OCREA03", credit_product_.data());
    return judge_posting_read("000006975");
}

// Step 7: the currency; a loan in "000" takes the local currency of the
// common area without a read.
bool PostingProgram::check_currency() {
    const Bytes c = currency_.view();
    if (loan_.view().is(loan::currency_code, "000")) {
        c.put(currency::text, common_.text(common::local_currency_text));
        c.put(currency::answered_code, common_.text(common::local_currency_code));
        return true;
    }
    read_currency(c, currency_key_.data(), common_.text(common::company_code), loan_.view());
    return judge_posting_read("000009267");
}

// Step 8: the loan read again under the operation code's company.
bool PostingProgram::second_loan_reread() {
    build_loan_key(operation_code_.text(operation_code::company_code));
    sb_.set(access::get_equal, "0000", 0);
    read_loan_of_either_group();
    return judge_posting_read("000006975");
}

// Steps 10-11: the dates, which an operation of kind "13" does not check.
bool PostingProgram::check_dates() {
    if (operation_code_.view().is(operation_code::kind, "13")) return true;
    const std::string_view today = common_.text(common::process_date);
    if (today < loan_.text(loan::date_225)) return raise_and_fail("000008320");
    if (today < loan_.text(loan::computation_date)) return raise_and_fail("000008321");
    return true;
}

// Step 12: the extra amount.
void PostingProgram::gather_extra_amount() {
    if (ExtraAmount::applies(loan_.view(), operation_code_.view())) {
        extra_.gather(calls_, loan_.view());
    } else {
        extra_.amount = 0;
    }
}

// Steps 13-15: the posting, its operation number and the applied amounts. A
// posting the suite reports as done but without an operation number posted
// nothing a reversal could name: it is no success either.
bool PostingProgram::post() {
    if (kind_.undoes_an_operation) pass_reversed_operation_number();
    posting_called_ = true;
    calls_.plain("OCRER111", {posting_input_.data(), operation_code_.data()});
    const bool refused = suite_reports_error(common_);
    const bool done = !refused && is_operation_number(posting_input_.text(posting_input::operation_number));
    if (done || kind_.answers_a_refused_posting) {
        journal_.header().copy(journal::operation_number, posting_input_.view(), posting_input::operation_number);
        answer_applied_amounts(posting_input_.view(), area_, variant_.answer_amounts);
    }
    if (done) return true;
    return refused ? fail_with_suite_text() : refuse({rules_.posting_failure});
}

// Step 16: the loan after the posting, under loan group "00" whatever group
// it was found under; a kind "08" operation may have closed it.
bool PostingProgram::read_loan_after_posting() {
    const bool kind_08 = operation_code_.view().is(operation_code::kind, "08");
    build_loan_key(operation_code_.text(operation_code::company_code));
    sb_.set(access::get_equal, "0000", 0);
    call_loan();
    const ReadOutcome after = read_outcome(sb_);
    if (after == ReadOutcome::not_found && !kind_08) return raise_and_fail("000000792");
    if (after == ReadOutcome::error) return fail_with_suite_text();
    return true;
}

// Step 17: the movement check of a kind "08" operation.
bool PostingProgram::check_movements() {
    if (operation_code_.view().is(operation_code::kind, "08")) {
        movement_check_.run(calls_, loan_.view(), posting_input_.text(posting_input::operation_number), posting_amount_,
                            extra_.amount, tax_parameter_.text(tax_parameter::tax_flag)[0]);
        if (!common_.is(common::suite_error_flag, "0")) log_suite_text();
    }
    if (suite_reports_error(common_)) return refuse({rules_.posting_failure});
    return true;
}

// ---- pieces --------------------------------------------------------------------------------

PostingSources PostingProgram::sources() {
    return {operation_code_.view(), channel_.check.view(), client_.view(), loan_.view(), loan_number_.view()};
}

// A read of the posting: not found raises `message`; either failure logs the
// suite text.
bool PostingProgram::judge_posting_read(std::string_view message) {
    const ReadOutcome outcome = read_outcome(sb_);
    if (outcome == ReadOutcome::found) return true;
    if (outcome == ReadOutcome::not_found) raise_suite_message(calls_, message);
    return fail_with_suite_text();
}

void PostingProgram::write_error_log() { error_log_.write(area_, variant_.payment_reference, common_); }

void PostingProgram::log_refusal(std::string_view text) {
    if (!rules_.error_log) return;
    error_log_.set_message(text);
    write_error_log();
}

void PostingProgram::log_suite_text() {
    if (!rules_.error_log) return;
    error_log_.set_suite_text(common_);
    write_error_log();
}

bool PostingProgram::fail_with_suite_text() {
    log_suite_text();
    return refuse({rules_.posting_failure});
}

bool PostingProgram::raise_and_fail(std::string_view number) {
    raise_suite_message(calls_, number);
    return fail_with_suite_text();
}

// A loan read, once more under the second loan group when "00" has none.
void PostingProgram::read_loan_of_either_group() {
    call_loan();
    if (kind_.second_loan_group.empty() || read_outcome(sb_) != ReadOutcome::not_found) return;
    loan_.view().put(loan::group, kind_.second_loan_group);
    call_loan();
}

void PostingProgram::call_loan() { loan_keys_.call(calls_, "OCREA38", loan_.data()); }

// The loan key again: company code, the client's code, "00", the loan number.
void PostingProgram::build_loan_key(std::string_view company_code) {
    const Bytes l = loan_.view();
    const Bytes n = loan_number_.view();
    l.put(loan::company_code, company_code);
    l.copy(loan::client_code, client_.view(), client::client_code);
    l.put(loan::group, "00");
    l.copy(loan::loan_group_1, n, loan_number_display::group_1);
    l.copy(loan::loan_group_2, n, loan_number_display::group_2);
    l.copy(loan::loan_group_3, n, loan_number_display::group_3);
    l.copy(loan::loan_group_4, n, loan_number_display::group_4);
}

void PostingProgram::answer_client() {
    const Bytes a = area();
    a.put(request::answer_client_code, std::string("000000000000") + client_.view().str(client::client_code));
    a.copy(request::client_name, client_.view(), client::name);
    a.spaces(request::answer_spaces);
    const Bytes h = journal_.header();
    h.copy(journal::company_code, reference_.view(), reference::company_code);
    h.copy(journal::client_and_loan, reference_.view(), reference::client_and_loan);
}

// The operation a reversal undoes: its number from the journal record found.
void PostingProgram::pass_reversed_operation_number() {
    posting_input_.view().copy(posting_input::reversed_operation_number, journal_.header(), journal::operation_number);
}

}  // namespace zivuder
