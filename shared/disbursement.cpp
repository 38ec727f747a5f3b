/*
 * Holds the steps that the disbursement programs share, from the request to its answer. A run
 * works on the journal's image of the caller's area, so the same bytes serve as working storage
 * and as the journal record. The lookups read by exact key, each record supplying the key of the
 * next, and a read that fails leaves a four-digit return code in the work area. The answer
 * functions then fill the work area from the records read, while the posting functions fill the
 * input for the posting. PostingTransaction brackets that posting and corrects the journal when it
 * does not stand.
 */
#include "shared/disbursement.h"

#include <cstring>

#include "shared/numbers.h"
#include "shared/posting_input.h"
#include "shared/suite_messages.h"

namespace zivuder {
namespace {

namespace da = disbursement;

// The read pattern with the disbursement programs' codes: false with the
// return code set unless found.
bool judge_read(const StatusBlock& sb, const Bytes& work, std::string_view not_found_code) {
    switch (read_outcome(sb)) {
        case ReadOutcome::found: return true;
        case ReadOutcome::not_found: set_return_code(work, not_found_code); return false;
        case ReadOutcome::error: set_return_code(work, "0003"); return false;
    }
    return false;
}

}  // namespace

// ---- working area and journal ------------------------------------------------------

void copy_in(Journal& journal, const char* area) { std::memcpy(journal.image().data(), area, da::size); }
// The whole image goes back, not just the changed fields, so the caller's area must be writable
// for da::size bytes.
void copy_back(Journal& journal, char* area) { std::memcpy(area, journal.image().data(), da::size); }

void write_disbursement_journal(Journal& journal, SuiteCalls& calls) {
    write_operation_journal(journal, journal.image().data(), calls.common(), calls.status_block(), calls,
                            JournalOptions{da::entity_code, false, nullptr});
}

// Runs before the lookups: the zeros in client_and_loan stand until find_loan_and_client copies
// the real value from the reference record. The header must be complete before the last line,
// which writes the journal as it stands.
void write_disbursement_request_journal(Journal& journal, SuiteCalls& calls, std::string_view message_type,
                                        std::string_view description) {
    const Bytes h = journal.header();
    h.put(journal::direction, kDirectionRequest);
    h.fill(journal::operation_number, '0');
    h.fill(journal::client_and_loan, '0');
    h.fill(journal::zeros_62, '0');
    h.put(journal::message_type, message_type);
    h.fill(journal::operation_identifier, '0');
    h.put(journal::description, description);
    write_disbursement_journal(journal, calls);
}

// Writes nothing itself. Header fields other than these two keep what the request journal and the
// lookups left in them, so the answer still carries the request's message type and the client and
// loan found.
void prepare_disbursement_answer_journal(Journal& journal, std::string_view description) {
    const Bytes h = journal.header();
    h.put(journal::direction, kDirectionAnswer);
    h.put(journal::description, description);
}

// ---- the loan and its client by the credit number ----------------------------------------

std::array<char, 12> credit_number(const Bytes& work) { return build_reference_key(work.text(da::search_key)); }

// Chains four reads: the credit number finds the reference, which gives the keys of the loan and
// the client, and the client gives the key of the supplement. The first failure ends the chain:
// "0004" for a missing reference or loan, "0006" for a loan executed after the process date,
// "0001" for a missing client or supplement, "0003" for a read error.
bool DisbursementLookup::find_loan_and_client(SuiteCalls& calls, const Bytes& work, Journal& journal,
                                              int loan_signed_field) {
    StatusBlock& sb = calls.status_block();
    const CommonArea& common = calls.common();
    // Comes before the first read, so that a lookup that fails leaves no client data from before
    // in the first answer entry.
    initialise_entry_client_fields(work);

    const auto number = credit_number(work);
    const Bytes key = reference_key.view();
    key.put(reference_key::company_code, common.text(common::company_code));
    key.put(reference_key::number, std::string_view(number.data(), number.size()));
    sb.set(access::get_equal, "0001", -2);
    calls.record("OCREA378", {reference.data(), reference_key.data()});
    if (!judge_read(sb, work, "0004")) return false;
    // Copied as soon as the reference is found, so that the journal names the client and loan even
    // when a later read fails.
    journal.header().copy(journal::client_and_loan, reference.view(), reference::client_and_loan);

    const Bytes l = loan.view();
    loan_key_from_reference(l, reference.view());
    sb.set(access::get_equal, "0000", loan_signed_field);
    loan_keys.call(calls, "OCREA38", loan.data());
    if (!judge_read(sb, work, "0004")) return false;
    // Compared as text, which follows the calendar because the process date is written year first.
    // A loan executed on the process date itself passes; one dated a day later gets "0006".
    if (l.text(loan::execution_date) > common.text(common::process_date)) {
        set_return_code(work, "0006");
        return false;
    }

    const Bytes c = client.view();
    c.copy(client::key, reference.view(), reference::client_key);
    sb.set(access::get_equal, "0000", -2);
    client_keys.call(calls, "OCLIA01", client.data());
    if (!judge_read(sb, work, "0001")) return false;

    const Bytes s = supplement.view();
    // This key is taken from the client record, not from the reference, so the client must have
    // been read first.
    s.copy(client_supplement::company_code, c, client::company_code);
    s.copy(client_supplement::client_part, c, client::text_460);
    sb.set(access::get_equal, "0000", -2);
    calls.record("OCLIA12", {supplement.data(), supplement_key.data()});
    return judge_read(sb, work, "0001");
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

// ---- channel, check and operation code ------------------------------------------------------

namespace {

// key_rest fills the zeros and the last key part in one go, and the entity code comes from the
// work area. Unlike read_channel_parameter, this makes no second read under a general key.
ReadOutcome read_channel_record(SuiteCalls& calls, std::string_view routine, const Bytes& record, char* key_area,
                                const Bytes& work, std::string_view key_rest) {
    StatusBlock& sb = calls.status_block();
    record.put(channel_parameter::company_code, calls.common().text(common::company_code));
    record.copy(channel_parameter::entity_code, work, da::entity_code);
    record.put(channel_parameter::zeros_and_last_key_part, key_rest);
    sb.set(access::get_equal, "0000", -2);
    calls.record(routine, {record.data(), key_area});
    return read_outcome(sb);
}

}  // namespace

bool ChannelChecks::channel_check(SuiteCalls& calls, const Bytes& work) {
    // A read error also ends in "0005" here, not in the "0003" that judge_read would set.
    if (read_channel_record(calls, "Opera85", channel.view(), key.data(), work, "00000000") != ReadOutcome::found) {
        set_return_code(work, "0005");
        return false;
    }
    // The common area goes to every suite routine, so calls made after this check carry the
    // channel's user.
    calls.common().put(common::session_user_code, channel.text(channel_parameter::user_code));
    return true;
}

// Sets no return code, so the caller has to judge the outcome. It uses the same key area as
// channel_check.
ReadOutcome ChannelChecks::read_second_channel(SuiteCalls& calls, const Bytes& work, std::string_view key_rest) {
    return read_channel_record(calls, "Opera86", second_channel.view(), key.data(), work, key_rest);
}

// Needs second_channel filled by read_second_channel, because both key fields come from its
// check_part. A missing record raises a suite message besides, but the return code is "0003" for a
// miss and an error alike.
bool ChannelChecks::check_record(SuiteCalls& calls, const Bytes& work) {
    StatusBlock& sb = calls.status_block();
    const Bytes c = check.view();
    c.put(check::company_code, calls.common().text(common::company_code));
    c.copy(check::field_4, second_channel.view(), channel_parameter::check_part);
    c.copy(check::field_72, second_channel.view(), channel_parameter::check_part);
    sb.set(access::get_equal, "0000", -2);
    calls.record("SCONA05", {check.data(), check_key.data()});
    const ReadOutcome outcome = read_outcome(sb);
    if (outcome == ReadOutcome::found) return true;
    if (outcome == ReadOutcome::not_found) raise_suite_message(calls, "000009394", "Sconr53");
    set_return_code(work, "0003");
    return false;
}

bool read_operation_code(SuiteCalls& calls, const Bytes& work, const Bytes& record, OperationCodeKeyAreas& keys,
                         std::string_view code, std::string_view kind) {
    StatusBlock& sb = calls.status_block();
    record.put(operation_code::company_code, calls.common().text(common::company_code));
    record.put(operation_code::code, code);
    sb.set(access::get_equal, "0000", -2);
    keys.call(calls, "OPERA01", record.data());
    if (!judge_read(sb, work, "0005")) return false;
    // Finding the record is not enough: one with another field_34 or another kind is answered with
    // "0005", just like a missing one.
    if (record.is(operation_code::field_34, "004") && record.is(operation_code::kind, kind)) return true;
    set_return_code(work, "0005");
    return false;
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

int32_t DisbursementProgram::run(char* area) {
    copy_in(journal_, area);
    // An early return from the main line still reaches the final paragraph and the copy back. The
    // result comes from calls_, not from the return code in the area.
    main_line();
    final_paragraph();
    copy_back(journal_, area);
    return calls_.return_value();
}

// The begin leaves the suite error flag as it found it: what a disbursement
// program reads of the flag after its posting is the suite's, not the bracket's.
bool PostingTransaction::begin(SuiteCalls& calls) {
    // Set whatever the bracket answers, so close finishes the bracket even after a begin that
    // returned false.
    begun = true;
    const CommonArea& common = calls.common();
    // Kept as a copy of the byte, since the view points into the common area, which the bracket's
    // begin may change.
    const char flag = common.text(common::suite_error_flag)[0];
    const bool begun_here = bracket.begin(calls.common(), calls.status_block(), calls);
    common.put(common::suite_error_flag, std::string_view(&flag, 1));
    return begun_here;
}

// False means that a request which had succeeded was undone at the closing, so the caller must not
// answer it as a success. A request that had already failed gets true.
bool PostingTransaction::close(SuiteCalls& calls, bool request_succeeded, Journal& journal) {
    const Closing closing =
        begun ? bracket.finish(calls.common(), calls.status_block(), calls, !request_succeeded) : Closing::none;
    // The answer record of a request answered with a failure names no
    // operation: no later reversal may undo through it what it did not do.
    const Bytes h = journal.header();
    // Has to happen before the answer journal is written, or the record would still name the
    // operation. A field that holds no operation number is left alone.
    if ((!request_succeeded || undone(closing)) && is_operation_number(h.text(journal::operation_number)))
        h.put(journal::operation_number, "000000");
    return !(request_succeeded && undone(closing));
}

}  // namespace zivuder
