#include "shared/disbursement.h"

#include <cstring>

#include "shared/layout/numbers.h"
#include "shared/layout/posting_input.h"
#include "shared/session.h"

namespace zivuder {

namespace da = disbursement;
namespace code = disbursement_code;

// ---- the frame of a program -----------------------------------------------------------

DisbursementProgram::DisbursementProgram() : ProgramFrame({da::return_code, da::entity_code, da::message_type}) {}

int32_t DisbursementProgram::run(char* area) {
    char* const work_area = journal_.image().data();
    std::memcpy(work_area, area, da::size);
    const int32_t value = ProgramFrame::run(work_area);
    std::memcpy(area, work_area, da::size);
    return value;
}

void DisbursementProgram::write_answer_journal(std::string_view description) {
    const Bytes h = journal_.header();
    h.put(journal::direction, kDirectionAnswer);
    h.put(journal::description, description);
    write_journal();
}

bool DisbursementProgram::channel_check(ChannelRecords& channel) {
    if (read_channel(channel, "Opera85", channel.channel, "00000000", false) != ReadOutcome::found)
        return refuse({code::failed});
    common_.put(common::session_user_code, channel.channel.text(channel_parameter::user_code));
    return true;
}

bool DisbursementProgram::read_operation_code(std::string_view operation, std::string_view kind) {
    const Bytes record = operation_code_.view();
    record.put(operation_code::company_code, common_.text(common::company_code));
    record.put(operation_code::code, operation);
    sb_.set(access::get_equal, "0000", -2);
    operation_code_keys_.call(calls_, "OPERA01", operation_code_.data());
    if (!judge_read({{code::failed}, {code::read_error}})) return false;
    if (record.is(operation_code::field_34, "004") && record.is(operation_code::kind, kind)) return true;
    return refuse({code::failed});
}

bool DisbursementProgram::begin_posting_transaction() {
    const char flag = common_.text(common::suite_error_flag)[0];
    const bool begun = begin_transaction();
    common_.put(common::suite_error_flag, std::string_view(&flag, 1));
    return begun;
}

void DisbursementProgram::close_posting_transaction(std::string_view lost) {
    close_transaction(!succeeded(), {lost}, Restore::once_checked);
}

// ---- the loan and its client by the credit number ----------------------------------------

std::array<char, 12> credit_number(const Bytes& work) { return build_reference_key(work.text(da::search_key)); }

bool DisbursementProgram::find_loan_and_client(int loan_signed_field) {
    DisbursementLookup& l = lookup_;
    initialise_entry_client_fields(work());

    const auto number = credit_number(work());
    const Bytes key = l.reference_key.view();
    key.put(reference_key::company_code, common_.text(common::company_code));
    key.put(reference_key::number, std::string_view(number.data(), number.size()));
    sb_.set(access::get_equal, "0001", -2);
    calls_.record("OCREA378", {l.reference.data(), l.reference_key.data()});
    if (!judge_read({{code::loan_not_found}, {code::read_error}})) return false;
    journal_.header().copy(journal::client_and_loan, l.reference.view(), reference::client_and_loan);

    const Bytes loan_record = l.loan.view();
    loan_key_from_reference(loan_record, l.reference.view());
    sb_.set(access::get_equal, "0000", loan_signed_field);
    l.loan_keys.call(calls_, "OCREA38", l.loan.data());
    if (!judge_read({{code::loan_not_found}, {code::read_error}})) return false;
    if (loan_record.text(loan::execution_date) > common_.text(common::process_date))
        return refuse({code::executed_later});

    const Bytes c = l.client.view();
    c.copy(client::key, l.reference.view(), reference::client_key);
    sb_.set(access::get_equal, "0000", -2);
    l.client_keys.call(calls_, "OCLIA01", l.client.data());
    if (!judge_read({{code::client_not_found}, {code::read_error}})) return false;

    const Bytes s = l.supplement.view();
    s.copy(client_supplement::company_code, c, client::company_code);
    s.copy(client_supplement::client_part, c, client::text_460);
    sb_.set(access::get_equal, "0000", -2);
    calls_.record("OCLIA12", {l.supplement.data(), l.supplement_key.data()});
    return judge_read({{code::client_not_found}, {code::read_error}});
}

// ---- the answer --------------------------------------------------------------------------

void answer_client_constants(const Bytes& work) {
    work.put(da::answer_68, "00");
    work.put(da::answer_70, "1");
    work.fill(da::answer_71, '0');
}

// Currency "000" gives "1" and "001" gives "2"; with another currency the byte keeps the value it
// came in with. currency_indicator_agrees tests for the same pairs.
void answer_currency_indicator(const Bytes& work, const Bytes& loan) {
    if (loan.is(loan::currency_code, "000")) work.put(da::currency_indicator, "1");
    if (loan.is(loan::currency_code, "001")) work.put(da::currency_indicator, "2");
}

bool currency_indicator_agrees(const Bytes& work, const Bytes& loan) {
    if (loan.is(loan::currency_code, "000")) return work.is(da::currency_indicator, "1");
    if (loan.is(loan::currency_code, "001")) return work.is(da::currency_indicator, "2");
    return true;  // another currency: byte 80 is not judged
}

void answer_client(const Bytes& work, const Bytes& client, const Bytes& supplement) {
    const std::string_view code = supplement.text(client_supplement::class_code);
    // Code "02" gives the digit "2". A code outside these three leaves class_digit untouched.
    if (code == "01" || code == "02" || code == "03") work.put(da::class_digit, code.substr(1));
    work.copy(da::client_field_316, client, client_answer::field_592);
    // One part that is not blank is enough to use the three parts; client::name serves only when
    // all of them are blank.
    if (client.is_spaces(client_answer::name_part_1) && client.is_spaces(client_answer::name_part_2) &&
        client.is_spaces(client_answer::name_part_3)) {
        work.copy(da::client_name, client, client::name);
    } else {
        // The first 20 characters of each part, blank or not.
        work.copy(da::client_name_1, client, client_answer::name_part_1);
        work.copy(da::client_name_2, client, client_answer::name_part_2);
        work.copy(da::client_name_3, client, client_answer::name_part_3);
    }
}

void answer_documents(const Bytes& work, const Bytes& client, const Bytes& supplement) {
    work.spaces(da::document_number);
    // Every table entry is visited; a later match writes the same again.
    const auto look_up = [&](Field type, Field number, std::string_view indicator) {
        for (std::size_t k = 0; k < client_supplement::document_types; ++k) {
            const std::string_view entry = supplement.text(client_supplement::document_type(k));
            // Blank entries are skipped, or a client with a blank document type would match an
            // unused place in the table.
            if (entry == "  " || entry != client.text(type)) continue;
            work.put(da::document_indicator, indicator);
            work.copy(da::document_number, client, number);
        }
    };
    look_up(client::first_document_type, client_answer::first_document_number, "01");
    // Tests the number, not the match: a first type that is in the table but has a blank number
    // also leads here, and a match of the second type then replaces "01" with "02". When neither
    // type matches, the number stays blank and the indicator is left as it was.
    if (work.is_spaces(da::document_number))
        look_up(client::second_document_type, client_answer::second_document_number, "02");
}

void initialise_entry(const Bytes& work, std::size_t entry, const EntryInitialisation& how) {
    const Bytes e(work.data() + da::entry_offset(entry), answer_entry::size);
    for (const answer_entry::EntryField& f : answer_entry::fields) {
        const std::size_t o = f.field.offset;
        // Ends the loop, not just this step, so answer_entry::fields must stay in ascending order
        // of offset. A field that starts before how.through is filled whole, even if it reaches
        // past it.
        if (o >= how.through) break;
        if (how.keep_field_109 && o == answer_entry::field_109.offset) continue;
        if (how.keep_client_fields && o >= answer_entry::first_client_field && o <= answer_entry::last_client_field)
            continue;
        if (o == answer_entry::field_60.offset) {
            e.put(f.field, how.field_60);
        } else {
            e.fill(f.field, f.initial);
        }
    }
}

// Resets in the first entry just the fields that initialise_entry passes over under
// keep_client_fields; both bounds are inclusive and compared with a field's start.
void initialise_entry_client_fields(const Bytes& work) {
    const Bytes e(work.data() + da::entry_offset(0), answer_entry::size);
    for (const answer_entry::EntryField& f : answer_entry::fields) {
        const std::size_t o = f.field.offset;
        if (o >= answer_entry::first_client_field && o <= answer_entry::last_client_field) e.fill(f.field, f.initial);
    }
}

// ---- availability and amount -------------------------------------------------------------------

void Availability::compute(SuiteCalls& calls, Bytes client, Bytes loan) {
    calls.plain("Ocrer881", {client.data(), loan.data(), available.data(), second.data()});
}

// Fifteen digits reach at most 999,999,999,999,999, which int64_t holds with room to spare.
int64_t amount_of(std::string_view fifteen) { return static_cast<int64_t>(read_display(fifteen)); }

// ---- posting input -------------------------------------------------------------------------------

void fill_disbursement_posting_head(const Bytes& input, const Bytes& operation_code, const Bytes& check) {
    namespace pi = posting_input;
    // The records copied below must already have been read, by check_record and
    // read_operation_code.
    input.fill(pi::disbursement_zeros_221, '0');
    input.copy(pi::check_field_4, check, check::field_4);
    input.copy(pi::check_field_72, check, check::field_72);
    input.copy(pi::check_field_7, check, check::field_7);
    input.copy(pi::operation_code, operation_code, operation_code::code);
    input.copy(pi::operation_field_34, operation_code, operation_code::field_34);
    input.put(pi::zero_8, "0");
    input.copy(pi::operation_kind, operation_code, operation_code::kind);
}

void fill_disbursement_posting_tail(const Bytes& input, const Bytes& loan, int64_t amount, char byte_220) {
    namespace pi = posting_input;
    input.copy(pi::loan_number, loan, loan::loan_number);
    write_packed15(input, pi::posting_amount, amount);
    // Fifteen packed digits and a sign take 8 bytes, so the field for k = 2 starts 16 bytes after
    // first_packed. The zeros are written in packed form because the characters "0" would not be a
    // packed number.
    for (std::size_t k = 0; k < pi::packed_count; ++k) write_packed15(input.at({pi::first_packed + 8 * k, 8}), 0);
    input.put(pi::operation_byte_66, std::string_view(&byte_220, 1));
    input.fill(pi::disbursement_zeros_308, '0');
    input.fill(pi::zeros_237, '0');
    input.spaces(pi::spaces_240);
    for (std::size_t k = 0; k < pi::applied_count; ++k) write_packed15(input, pi::applied(k), 0);
    input.put(pi::zeros_54, "00");
    input.fill(pi::operation_number, '0');
    input.put(pi::byte_484, "V");
    input.put(pi::byte_485, "B");
}

}  // namespace zivuder
