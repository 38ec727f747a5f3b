#include "shared/program_frame.h"

#include "shared/suite_messages.h"

namespace zivuder {

int32_t ProgramFrame::run(char* area) {
    area_ = area;
    main_line();
    final_paragraph();
    return calls_.return_value();
}

bool ProgramFrame::refuse(const Refusal& refusal) {
    if (!refusal.log_text.empty()) log_refusal(refusal.log_text);
    set_result(refusal.code);
    return false;
}

bool ProgramFrame::judge_read(const ReadRefusals& refusals) {
    switch (read_outcome(sb_)) {
        case ReadOutcome::found: return true;
        case ReadOutcome::not_found: return refuse(refusals.not_found);
        case ReadOutcome::error: return refuse(refusals.error);
    }
    return false;
}

// ---- the journal ----

void ProgramFrame::write_request_journal(std::string_view description) {
    const Bytes h = journal_.header();
    h.put(journal::direction, kDirectionRequest);
    h.fill(journal::operation_number, '0');
    h.fill(journal::client_and_loan, '0');
    h.fill(journal::zeros_62, '0');
    h.copy(journal::message_type, area(), fields_.message_type);
    h.fill(journal::operation_identifier, '0');
    h.put(journal::description, description);
    write_journal();
}

// A program whose area is the journal's image has nothing to copy.
void ProgramFrame::write_journal(Image image) {
    const bool copy = image == Image::of_the_area && area_ != journal_.image().data();
    write_operation_journal(journal_, area_, common_, sb_, calls_,
                            JournalOptions{fields_.entity_code, copy, journal_mirror_});
}

// ---- the channel ----

ReadOutcome ProgramFrame::read_channel(ChannelRecords& channel, std::string_view routine,
                                       Record<channel_parameter::size>& record, std::string_view key_rest,
                                       bool then_zeros) {
    const Bytes r = record.view();
    r.put(channel_parameter::company_code, common_.text(common::company_code));
    r.copy(channel_parameter::entity_code, area(), fields_.entity_code);
    r.put(channel_parameter::zeros_and_last_key_part, key_rest);
    sb_.set(access::get_equal, "0000", -2);
    calls_.record(routine, {record.data(), channel.key.data()});
    ReadOutcome outcome = read_outcome(sb_);
    if (outcome == ReadOutcome::not_found && then_zeros) {
        // The channel's parameters for every office or key.
        r.put(channel_parameter::zeros_and_last_key_part, "00000000");
        calls_.record(routine, {record.data(), channel.key.data()});
        outcome = read_outcome(sb_);
    }
    return outcome;
}

bool ProgramFrame::check_record(ChannelRecords& channel, const Refusal& refusal) {
    const Bytes c = channel.check.view();
    c.put(check::company_code, common_.text(common::company_code));
    c.copy(check::field_4, channel.second_channel.view(), channel_parameter::check_part);
    c.copy(check::field_72, channel.second_channel.view(), channel_parameter::check_part);
    sb_.set(access::get_equal, "0000", -2);
    calls_.record("SCONA05", {channel.check.data(), channel.check_key.data()});
    const ReadOutcome outcome = read_outcome(sb_);
    if (outcome == ReadOutcome::found) return true;
    if (outcome == ReadOutcome::not_found) raise_suite_message(calls_, "000009394", "Sconr53");
    return refuse(refusal);
}

// ---- the currency ----

void ProgramFrame::read_currency(const Bytes& currency, char* key_area, std::string_view company_code,
                                 const Bytes& loan) {
    currency.put(currency::company_code, company_code);
    currency.copy(currency::currency_code, loan, loan::currency_code);
    sb_.set(access::get_equal, "0000", -2);
    calls_.record("FCONA15", {currency.data(), key_area});
}

// ---- the program's own transaction ----

bool ProgramFrame::begin_transaction() {
    transaction_checked_ = true;
    return bracket_.begin(common_, sb_, calls_);
}

void ProgramFrame::close_transaction(bool abort_anyway, const Refusal& lost, Restore restore) {
    const bool request_succeeded = succeeded();
    const Closing closing = restore == Restore::always || transaction_checked_
                                ? bracket_.finish(common_, sb_, calls_, abort_anyway)
                                : Closing::none;
    if (closing == Closing::end_failed || (closing == Closing::aborted && request_succeeded)) refuse(lost);
    const Bytes h = journal_.header();
    if (!succeeded() && is_operation_number(h.text(journal::operation_number)))
        h.put(journal::operation_number, "000000");
}

}  // namespace zivuder
