#include "shared/posting_program.h"

#include <algorithm>
#include <cstring>

#include "shared/channel_parameter.h"
#include "shared/forwarding.h"
#include "shared/numbers.h"
#include "shared/scan.h"
#include "shared/session.h"
#include "shared/suite_messages.h"
#include "shared/suite_modules.h"

namespace zivuder {

int32_t PostingProgram::run(char* caller_area) {
    area_ = caller_area;
    const std::string_view request_code = area().text(request::request_code);
    if (!variant_.cancellation_program.empty() && request::is_cancellation(request_code)) {
        forward_cancellation(calls_, trace_, variant_.cancellation_program, area_);
    } else {
        main_line();
    }
    return calls_.return_value();
}

// ---- main line -------------------------------------------------------------------------

void PostingProgram::main_line() {
    if (!variant_.trace.marker.empty()) trace_.write(variant_.trace.marker, variant_.trace.before, area_);
    area().spaces(variant_.answer_part);
    common_.put(common::session_user_code, "00000001");
    common_.put(common::calling_program_name, "Zivuder");
    session_start(common_, calls_, session_result_);
    if (check_chain() && transaction_check()) {
        if (take_posting_amount()) processing();
        bracket_.restore_state(common_);
    }
    final_paragraph();
}

// The posting amount: the request's two amounts. A sum beyond 15 digits is
// refused before anything is posted: kept to its low-order digits it would
// post another amount than the customer paid.
bool PostingProgram::take_posting_amount() {
    const auto first = static_cast<int64_t>(read_display(area(), request::first_amount));
    const auto second = static_cast<int64_t>(read_display(area(), request::second_amount));
    if (first + second > kMax15) {
        set_result(rules_.posting_failure);
        return false;
    }
    posting_amount_ = first + second;
    return true;
}

// Each failing step sets its result code (after its error log, if it has one)
// and answers false.
bool PostingProgram::check_chain() {
    // Steps 1-3: the channel, the request journal, the reference key.
    if (!read_channel_parameter(calls_, "Opera85", channel_parameter_.view(), channel_key_.data(),
                                area().text(request::entity_code), area().text(request::office_code)))
        return refuse({rules_.channel});
    common_.put(common::session_user_code, channel_parameter_.text(channel_parameter::user_code));
    write_request_journal();
    saved_payment_reference_.view().copy(saved_payment_reference_.whole, area(), variant_.payment_reference);
    reference_saved_ = true;
    const auto key = build_reference_key(saved_payment_reference_.all());

    // Step 4: the reference.
    const Bytes key_area = reference_key_.view();
    key_area.put(reference_key::company_code, common_.text(common::company_code));
    key_area.put(reference_key::number, std::string_view(key.data(), key.size()));
    sb_.set(access::get_equal, "0001", -2);
    calls_.record("OCREA378", {reference_.data(), reference_key_.data()});
    if (!judge_read(rules_.reference)) return false;

    // Steps 5-6: the client, answered once found.
    client_.view().copy(client::key, reference_.view(), reference::client_key);
    sb_.set(access::get_equal, "0000", -2);
    client_keys_.call(calls_, "OCLIA01", client_.data());
    if (!judge_read(rules_.client)) return false;
    answer_client();

    // Steps 7-8: the loan and its execution date.
    const Bytes l = loan_.view();
    loan_key_from_reference(l, reference_.view());
    sb_.set(access::get_equal, "0000", 0);
    read_loan_of_either_group();
    if (!judge_read(rules_.loan)) return false;
    if (l.text(loan::execution_date) > common_.text(common::process_date)) return refuse(rules_.later_execution);

    // Step 9: the loan number display and the credit product.
    build_loan_number_display(l, loan_number_.view());
    credit_product_key_from_loan(credit_product_.view(), l);
    sb_.set(access::get_equal, "0000", -2);
    credit_product_keys_.call(calls_, "OCREA03", credit_product_.data());
    if (!judge_read(rules_.credit_product)) return false;

    // Step 10: the operation code.
    const Bytes o = operation_code_.view();
    o.copy(operation_code::company_code, l, loan::company_code);
    const bool by_amount = area().is(request::request_code, request::cancellation_by_amount_code);
    o.put(operation_code::code, by_amount ? variant_.operation_code_by_amount : variant_.operation_code);
    sb_.set(access::get_equal, "0000", -2);
    operation_code_keys_.call(calls_, "OPERA01", operation_code_.data());
    if (!judge_read(rules_.operation_code_read)) return false;
    if (rules_.reversal && (!o.is(operation_code::field_34, rules_.operation_field_34) ||
                            !o.is(operation_code::kind, rules_.operation_kind)))
        return refuse(rules_.operation_code_mismatch);
    if (rules_.reversal && !find_operation_to_reverse()) return false;

    // Steps 11-13: the second channel lookup and the channel's check record.
    if (!read_channel_parameter(calls_, "Opera86", second_channel_parameter_.view(), channel_key_.data(),
                                area().text(request::entity_code), area().text(request::second_channel_key)))
        return refuse({rules_.channel});
    const Bytes c = check_.view();
    c.put(check::company_code, common_.text(common::company_code));
    c.copy(check::field_4, second_channel_parameter_.view(), channel_parameter::check_part);
    c.copy(check::field_72, second_channel_parameter_.view(), channel_parameter::check_part);
    sb_.set(access::get_equal, "0000", -2);
    calls_.record("SCONA05", {check_.data(), check_key_.data()});
    switch (read_outcome(sb_)) {
        case ReadOutcome::found: break;
        case ReadOutcome::not_found: raise_suite_message(calls_, "000009394", "Sconr53"); return refuse({rules_.check});
        case ReadOutcome::error: return refuse({rules_.check});
    }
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
    const Bytes l = loan_.view();
    saved_journal_header_.view().copy(journal::request_header, h, journal::request_header);
    const Bytes key = journal_.search_key.view();
    key.copy(journal_key::company_code, l, loan::company_code);
    key.copy(journal_key::client_code, l, loan::client_code);
    key.copy(journal_key::loan_number, l, loan::loan_number);
    key.put(journal_key::date, common_.text(common::process_date));
    key.fill(journal_key::operation_identifier, '0');

    ScanGuard scan{journal::company_code, journal::client_and_loan, journal::date, journal::operation_identifier};
    const auto read = [&](std::string_view access_code) {
        sb_.set(access_code, "0001", 0);
        calls_.record("OPERA84", {journal_.record.data(), journal_.search_key.data(), journal_.second_key.data()});
        return sb_.ok() && scan.advances(h);
    };
    const auto of_the_loan = [&] {
        return h.text(journal::company_code) == l.text(loan::company_code) &&
               h.text(journal::client_code) == l.text(loan::client_code) &&
               h.text(journal::loan_number) == l.text(loan::loan_number);
    };
    const auto names_the_operation = [&] {
        return h.is(journal::date, common_.text(common::process_date)) &&
               h.is(journal::operation_identifier_prefix, "0") &&
               h.is(journal::operation_identifier_value, area().text(request::reversed_operation_identifier));
    };

    set_result("0000");
    bool more = read(access::get_greater_or_equal);
    while (more && of_the_loan()) {
        // Found: unless the suite reports an error meanwhile, which would have
        // the request answered "0000" with nothing reversed.
        if (names_the_operation()) {
            if (common_.is(common::suite_error_flag, "0")) return true;
            break;
        }
        more = read(access::get_next);
    }
    h.copy(journal::request_header, saved_journal_header_.view(), journal::request_header);
    return refuse(rules_.not_in_journal);
}

// Step 14.
bool PostingProgram::transaction_check() {
    if (bracket_.begin(common_, sb_, calls_)) return true;
    return refuse(rules_.begin_failure);
}

void PostingProgram::final_paragraph() {
    close_transaction();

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

// The first step of the final paragraph, with two rules on top of the bare
// bracket: a failure found after the posting routine ran is aborted even with
// the suite error flag "0", so a refused request never keeps its posting; and
// a request whose posting did not survive (the end failed and the abort
// followed, or the suite's error flag made it an abort after a complete
// posting) is answered with the begin-failure code, never "0000". The answer
// record of a request not answered "0000" carries no operation number, so
// that a reversal never finds it: not the undone posting's, and not that of
// the operation a refused reversal found, which a reversal naming the refused
// one would otherwise undo.
void PostingProgram::close_transaction() {
    const bool succeeded = area().is(request::result_code, "0000");
    const Closing closing = bracket_.finish(common_, sb_, calls_, posting_called_ && !succeeded);
    if (closing == Closing::end_failed || (closing == Closing::aborted && succeeded)) refuse(rules_.begin_failure);
    const Bytes h = journal_.header();
    if (!area().is(request::result_code, "0000") && is_operation_number(h.text(journal::operation_number)))
        h.put(journal::operation_number, "000000");
}

// ---- processing: the posting's 18 steps ---------------------------------------------

void PostingProgram::processing() {
    load_suite_modules();
    if (!read_tax_parameters()) return;

    // Step 3: first loan re-read.
    build_loan_key(common_.text(common::company_code));
    sb_.set(access::get_equal, "0000", rules_.reversal ? 0 : -2);
    read_loan_of_either_group();
    if (read_outcome(sb_) == ReadOutcome::not_found) {
        raise_suite_message(calls_, "000006975");
        log_suite_text();
        return set_result("0005");
    }
    if (sb_.status_is(status::record_locked)) return raise_and_fail("000008969");
    if (!sb_.ok()) {
        log_text(rules_.loan_read_error_text);
        return set_result("0003");
    }

    // Steps 4-5: the first fill, olavr02, the loan file closed.
    const PostingSources from = sources();
    fill_posting_input_first(posting_input_.view(), from, posting_amount_, rules_.reversal);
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

    // Step 6: the credit product.
    const Bytes p = credit_product_.view();
    p.copy(credit_product::company_code, operation_code_.view(), operation_code::company_code);
    p.copy(credit_product::loan_group_1, loan_number_.view(), loan_number_display::group_1);
    p.copy(credit_product::loan_group_2, loan_number_.view(), loan_number_display::group_2);
    sb_.set(access::get_equal, "0000", -2);
    credit_product_keys_.call(calls_, "OCREA03", credit_product_.data());
    if (!judge_posting_read("000006975")) return;

    // Step 7: the currency.
    if (!check_currency()) return;

    // Step 8: second loan re-read.
    build_loan_key(operation_code_.text(operation_code::company_code));
    sb_.set(access::get_equal, "0000", 0);
    read_loan_of_either_group();
    if (!judge_posting_read("000006975")) return;

    // Step 9: the second fill; a reversal posts no amount.
    fill_posting_input_second(posting_input_.view(), from, rules_.reversal ? 0 : posting_amount_);
    clear_suite_message(common_);

    // Steps 10-11: the dates, which an operation of kind "13" does not check.
    const bool any_date = operation_code_.view().is(operation_code::kind, "13");
    const std::string_view today = common_.text(common::process_date);
    if (!any_date && today < loan_.text(loan::date_225)) return raise_and_fail("000008320");
    if (!any_date && today < loan_.text(loan::computation_date)) return raise_and_fail("000008321");

    // Step 12: the extra amount.
    if (ExtraAmount::applies(loan_.view(), operation_code_.view())) {
        extra_.gather(calls_, loan_.view());
    } else {
        extra_.amount = 0;
    }

    // Steps 13-15: the posting, its operation number and the applied amounts,
    // which a reversal takes whatever the posting's outcome.
    // A posting the suite reports as done but without an operation number
    // posted nothing a reversal could name: it is no success either.
    if (rules_.reversal) pass_reversed_operation_number();
    posting_called_ = true;
    calls_.plain("OCRER111", {posting_input_.data(), operation_code_.data()});
    const bool refused = suite_reports_error(common_);
    const bool numbered = is_operation_number(posting_input_.text(posting_input::operation_number));
    const auto fail_posting = [&] { refused ? fail_with_suite_text() : set_result(rules_.posting_failure); };
    if ((refused || !numbered) && !rules_.reversal) return fail_posting();
    journal_.header().copy(journal::operation_number, posting_input_.view(), posting_input::operation_number);
    answer_applied_amounts(posting_input_.view(), area_, variant_.answer_amounts);
    if (refused || !numbered) return fail_posting();

    // Step 16: the loan after the posting, under loan group "00" whatever group
    // it was found under; a kind "08" operation may have closed it.
    const bool kind_08 = operation_code_.view().is(operation_code::kind, "08");
    build_loan_key(operation_code_.text(operation_code::company_code));
    sb_.set(access::get_equal, "0000", 0);
    call_loan();
    const ReadOutcome after = read_outcome(sb_);
    if (after == ReadOutcome::not_found && !kind_08) return raise_and_fail("000000792");
    if (after == ReadOutcome::error) return fail_with_suite_text();

    // Step 17: the movement check of a kind "08" operation.
    if (kind_08) {
        movement_check_.run(calls_, loan_.view(), posting_input_.text(posting_input::operation_number), posting_amount_,
                            extra_.amount, tax_parameter_.text(tax_parameter::tax_flag)[0]);
        if (!common_.is(common::suite_error_flag, "0")) log_suite_text();
    }
    if (suite_reports_error(common_)) return set_result(rules_.posting_failure);

    // Step 18.
    set_result("0000");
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
    log_text(rules_.tax_read_error_text);
    set_result(rules_.posting_failure);
    return false;
}

// A loan read, once more under loan group "99" when a reversal finds none under "00".
void PostingProgram::read_loan_of_either_group() {
    call_loan();
    if (!rules_.reversal || read_outcome(sb_) != ReadOutcome::not_found) return;
    loan_.view().put(loan::group, "99");
    call_loan();
}

// The operation a reversal undoes: its number from the journal record found.
void PostingProgram::pass_reversed_operation_number() {
    posting_input_.view().copy(posting_input::reversed_operation_number, journal_.header(), journal::operation_number);
}

bool PostingProgram::check_currency() {
    const Bytes c = currency_.view();
    if (loan_.view().is(loan::currency_code, "000")) {
        c.put(currency::text, common_.text(common::local_currency_text));
        c.put(currency::answered_code, common_.text(common::local_currency_code));
        return true;
    }
    c.put(currency::company_code, common_.text(common::company_code));
    c.copy(currency::currency_code, loan_.view(), loan::currency_code);
    sb_.set(access::get_equal, "0000", -2);
    calls_.record("FCONA15", {currency_.data(), currency_key_.data()});
    return judge_posting_read("000009267");
}

// A read of the posting: not found raises `message`, an error logs the suite text.
bool PostingProgram::judge_posting_read(std::string_view message) {
    switch (read_outcome(sb_)) {
        case ReadOutcome::found: return true;
        case ReadOutcome::not_found: raise_and_fail(message); return false;
        case ReadOutcome::error: fail_with_suite_text(); return false;
    }
    return false;
}

// ---- pieces --------------------------------------------------------------------------------

PostingSources PostingProgram::sources() {
    return {operation_code_.view(), check_.view(), client_.view(), loan_.view(), loan_number_.view()};
}

bool PostingProgram::refuse(const Refusal& refusal) {
    log_text(refusal.log_text);
    set_result(refusal.code);
    return false;
}

// A check-chain read judged by the read pattern.
bool PostingProgram::judge_read(const ReadRefusals& refusals) {
    switch (read_outcome(sb_)) {
        case ReadOutcome::found: return true;
        case ReadOutcome::not_found: return refuse(refusals.not_found);
        case ReadOutcome::error: return refuse(refusals.error);
    }
    return false;
}

void PostingProgram::write_error_log() { error_log_.write(area_, variant_.payment_reference, common_); }

void PostingProgram::log_text(std::string_view text) {
    if (!rules_.error_log || text.empty()) return;
    error_log_.set_message(text);
    write_error_log();
}

void PostingProgram::log_suite_text() {
    if (!rules_.error_log) return;
    error_log_.set_suite_text(common_);
    write_error_log();
}

void PostingProgram::fail_with_suite_text() {
    log_suite_text();
    set_result(rules_.posting_failure);
}

void PostingProgram::raise_and_fail(std::string_view number) {
    raise_suite_message(calls_, number);
    fail_with_suite_text();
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

void PostingProgram::write_request_journal() {
    const Bytes h = journal_.header();
    h.put(journal::direction, kDirectionRequest);
    h.put(journal::operation_number, "000000");
    h.fill(journal::client_and_loan, '0');
    h.fill(journal::zeros_62, '0');
    h.copy(journal::message_type, area(), request::message_type);
    h.fill(journal::operation_identifier, '0');
    h.put(journal::description, variant_.description);
    write_journal();
}

void PostingProgram::write_journal() {
    write_operation_journal(journal_, area_, common_, sb_, calls_,
                            JournalOptions{request::entity_code, true, &integration_});
}

}  // namespace zivuder
