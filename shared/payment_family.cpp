/*
 * Holds the steps that the posting programs share around a suite posting: forwarding and tracing a
 * request, ending the transaction, looking up parameters, adding up loan items and movements,
 * filling the posting's input and answering its amounts. Data moves through fixed-position records
 * owned by the caller, while the status block and common area reached through the calls object
 * carry access codes, read results and message numbers. A fill overwrites particular ranges, so
 * the order of fills matters. Reads that fail end a scan quietly and leave the sums reached so
 * far.
 */
#include "shared/payment_family.h"

#include <cstring>

#include "runtime/runtime.h"
#include "shared/numbers.h"
#include "shared/posting_input.h"
#include "shared/suite_modules.h"

namespace zivuder {

bool request::is_cancellation(const char* area) {
    // The code is taken by position and length, so the area needs no terminator but must hold at
    // least the request code's bytes.
    const std::string_view code(area + request_code.offset, request_code.length);
    return code == cancellation_code || code == cancellation_by_amount_code;
}

void load_suite_modules() {
    for (std::size_t i = 0; i < kSuiteModuleCount; ++i) rt::load_library(suite_modules_begin()[i]);
}

bool marker_exists(std::string_view marker) {
    Record<42> name;
    name.view().put({0, 42}, marker);
    char details[16];
    return rt::check_file_exist(name.data(), details) == 0;
}

void write_trace(std::string_view marker, std::string_view file, const char* area) {
    // Without the marker the trace file is not even opened, so an earlier trace stays as it was.
    // The area must be readable for the full request size, whatever part of it is in use.
    if (!marker_exists(marker)) return;
    Record<42> name;
    name.view().put({0, 42}, file);
    rt::LineFile trace;
    trace.open_output(name.all());
    trace.write(area, request::size);
    trace.close();
}

void forward_cancellation(SuiteCalls& calls, std::string_view program, char* area) {
    load_suite_modules();
    // The input trace has to come before the call, because the called program is handed this same
    // area and may answer in it. Each trace checks the marker for itself, so a marker created or
    // removed during the call gives one trace without the other.
    write_trace(kShellMarker, kForwardInputTrace, area);
    calls.direct(program, {area});
    calls.cancel(program);
    write_trace(kShellMarker, kForwardOutputTrace, area);
}

bool finish_transaction(TransactionBracket& bracket, SuiteCalls& calls, char* area, bool posting_called,
                        std::string_view begin_failure_code) {
    const Bytes a(area, request::size);
    // The result code is judged before the bracket runs, since a failed end overwrites it below. A
    // result other than "0000" forces the abort only if the posting routine was called; before
    // that there is no posting to undo.
    const bool abort_anyway = posting_called && !a.is(request::result_code, "0000");
    const bool end_failed = bracket.finish(calls.common(), calls.status_block(), calls, abort_anyway);
    if (end_failed) a.put(request::result_code, begin_failure_code);
    return end_failed;
}

// The caller's record doubles as the search key and the place of the answer. False covers both a
// parameter missing under both keys and a read error, so a caller that must tell them apart has to
// look at the status block.
bool read_channel_parameter(SuiteCalls& calls, std::string_view routine, Bytes record, char* key_area,
                            std::string_view entity_code, std::string_view last_key_part) {
    StatusBlock& sb = calls.status_block();
    record.put(channel_parameter::company_code, calls.common().text(common::company_code));
    record.put(channel_parameter::entity_code, entity_code);
    record.put(channel_parameter::zeros, "0000");
    record.put(channel_parameter::last_key_part, last_key_part);
    sb.set(access::get_equal, "0000", -2);
    calls.record(routine, {record.data(), key_area});
    ReadOutcome outcome = read_outcome(sb);
    // Only a missing record leads to the second lookup; an error on the first is returned as false
    // at once. Just the last key part changes, and it stays "0000" in the record afterwards.
    if (outcome == ReadOutcome::not_found) {
        // The channel's parameters for every office or key, under "0000".
        record.put(channel_parameter::last_key_part, "0000");
        calls.record(routine, {record.data(), key_area});
        outcome = read_outcome(sb);
    }
    return outcome == ReadOutcome::found;
}

void raise_suite_message(SuiteCalls& calls, std::string_view number, std::string_view routine) {
    // The number must be in the common area before the call, as the routine is given no arguments.
    calls.common().put(common::suite_message_number, number);
    calls.plain(routine, {});
}

bool suite_reports_error(const CommonArea& common) {
    // Either sign is enough: a text left in the error text counts as an error even while the flag
    // is "0".
    return !common.is(common::suite_error_flag, "0") || !common.view().is_spaces(common::suite_error_text);
}

// ---- extra amount ----------------------------------------------------------------

bool ExtraAmount::applies(const Bytes& loan, const Bytes& operation_code) {
    // The comparison is by character, not by number, so a field of spaces also counts as below
    // "0002", because a space sorts before "0".
    return loan.text(loan::field_144) < std::string_view("0002") || operation_code.is(operation_code::kind, "08");
}

// Adds to amount without clearing it first, so a second gather on the same object continues from
// the earlier total. This differs from MovementCheck::run, which resets its sums.
void ExtraAmount::gather(SuiteCalls& calls, const Bytes& loan) {
    StatusBlock& sb = calls.status_block();
    const Bytes i = item.view();
    // Zeros go in first so that key bytes not copied from the loan hold the lowest digits, and the
    // greater-or-equal read can start at the loan's first item.
    i.fill({0, 33}, '0');
    i.copy(loan_item::client_key, loan, loan::client_key);
    i.copy(loan_item::loan_groups, loan, loan::product_key);
    i.copy(loan_item::item_key_part, loan, loan::item_key_part);

    const auto read_item = [&](std::string_view access_code) {
        sb.set(access_code, "0000", -2);
        item_keys.call(calls, "OCREA42", item.data());
        return sb.ok();
    };
    // The first read may land on another loan's item, and get_next runs on past the last one, so
    // the key is compared before each item is used. The first item that does not match ends the
    // scan.
    const auto belongs_to_loan = [&] {
        return i.text(loan_item::client_key) == loan.text(loan::client_key) &&
               i.text(loan_item::loan_group_1) == loan.text(loan::loan_group_1) &&
               i.text(loan_item::loan_group_2) == loan.text(loan::loan_group_2) &&
               i.text(loan_item::item_key_part) == loan.text(loan::item_key_part);
    };

    if (!read_item(access::get_greater_or_equal)) return;
    while (belongs_to_loan()) {
        const Bytes t = type.view();
        t.copy(item_type::company_code, i, loan_item::company_code);
        t.copy(item_type::type_1, i, loan_item::item_type_1);
        t.copy(item_type::type_2, i, loan_item::item_type_2);
        sb.set(access::get_equal, "0000", -2);
        type_keys.call(calls, "OCREA01", type.data());
        const ReadOutcome outcome = read_outcome(sb);
        // An error on the type ends the gathering with the amount reached so far, whereas a type
        // that is not found just skips its item. With items of 100, 40 and 5 whose types are
        // flagged, missing and flagged, the amount grows by 105.
        if (outcome == ReadOutcome::error) return;
        if (outcome == ReadOutcome::found && t.is(item_type::flag, "1"))
            amount = add15(amount, read_packed15(i, loan_item::amount));
        if (!read_item(access::get_next)) return;
    }
}

// ---- movement check ----------------------------------------------------------------

void MovementCheck::run(SuiteCalls& calls, const Bytes& loan, std::string_view operation_number, int64_t posting_amount,
                        int64_t extra_amount, char tax_flag) {
    StatusBlock& sb = calls.status_block();
    const CommonArea& common = calls.common();
    movement_sum = 0;
    movement_extra_sum = 0;
    const Bytes m = movement.view();
    m.fill({0, 83}, '0');
    m.copy(movement::client_key, loan, loan::client_key);
    m.copy(movement::loan_number, loan, loan::loan_number);
    m.put(movement::date, common.text(common::process_date));

    const auto read_movement = [&](std::string_view access_code) {
        sb.set(access_code, "0000", 0);
        keys.call(calls, "OCREA58", movement.data());
        return sb.ok();
    };

    // A read that fails counts as the end of the movements, so the comparison below is made in
    // that case too, with whatever was added. If nothing was read, both sums are zero and a
    // positive expected amount raises 000009360.
    bool more = read_movement(access::get_greater_or_equal);
    while (more) {
        if (m.text(movement::client_key) != loan.text(loan::client_key) ||
            m.text(movement::loan_number) != loan.text(loan::loan_number))
            break;
        // Movements of the loan with another date or operation number are passed over, not taken
        // as the end, so the scan runs through the loan's later movements as well.
        if (m.text(movement::date) == common.text(common::process_date) &&
            m.text(movement::operation_number) == operation_number) {
            // The index of the extra amount is also the loop's bound, so that amount stays out of
            // movement_sum and is added to its own sum below.
            for (std::size_t k = 0; k < movement::extra_amount; ++k) {
                if (k == movement::unused_amount) continue;
                movement_sum = add15(movement_sum, read_packed15(m, movement::amount(k)));
            }
            movement_extra_sum = add15(movement_extra_sum, read_packed15(m, movement::amount(movement::extra_amount)));
        }
        more = read_movement(access::get_next);
    }

    // Without the tax flag the suite's extra movement is set against P first.
    const int64_t expected = add15(posting_amount, extra_amount);
    const int64_t compared = tax_flag == 'S' ? expected : sub15(expected, movement_extra_sum);
    // Too much in the movements raises 000009359, too little 000009360. With posting 500, extra 20
    // and an extra movement of 20, a flag other than 'S' compares 500: a movement sum of 510
    // raises the first, 490 the second.
    if (sub15(compared, movement_sum) < 0)
        raise_suite_message(calls, "000009359");
    else if (compared > movement_sum)
        raise_suite_message(calls, "000009360");
}

// ---- posting input --------------------------------------------------------------

void build_loan_number_display(const Bytes& loan, const Bytes& display) {
    display.copy(loan_number_display::group_1, loan, loan::loan_group_1);
    display.put({2, 1}, "-");
    display.copy(loan_number_display::group_2, loan, loan::loan_group_2);
    display.put({7, 1}, " ");
    display.copy(loan_number_display::group_3, loan, loan::loan_group_3);
    display.put({12, 1}, "/");
    display.copy(loan_number_display::group_4, loan, loan::loan_group_4);
}

namespace {

void put_loan_groups_3_4(const Bytes& input, const PostingSources& from) {
    input.copy(posting_input::loan_group_3, from.loan_number, loan_number_display::group_3);
    input.copy(posting_input::loan_group_4, from.loan_number, loan_number_display::group_4);
}

// Bytes 84-485 as both fills leave them, but for the amounts only olavr02 sees.
void fill_posting_input_tail(const Bytes& input, const PostingSources& from, int64_t posting_amount) {
    write_packed15(input, posting_input::posting_amount, posting_amount);
    // A packed zero ends in the sign byte 0x0C, so the earlier fill with '0' characters does not
    // do for these fields: eight such characters would read as 303,030,303,030,303.
    for (std::size_t k = 0; k < posting_input::packed_count; ++k)
        write_packed15(input.at({posting_input::first_packed + 8 * k, 8}), 0);
    input.copy(posting_input::operation_byte_66, from.operation_code, operation_code::byte_66);
    input.fill(posting_input::zeros_221, '0');
    input.fill(posting_input::zeros_237, '0');
    input.spaces(posting_input::spaces_240);
    input.fill(posting_input::zeros_305, '0');
    for (std::size_t k = 0; k < posting_input::applied_count; ++k) write_packed15(input, posting_input::applied(k), 0);
    input.put(posting_input::byte_484, "V");
    input.put(posting_input::byte_485, "B");
}

}  // namespace

void fill_posting_input_first(const Bytes& input, const PostingSources& from, int64_t posting_amount) {
    // The fill must come first, as it covers the whole input and would wipe out the fields set
    // after it.
    input.fill('0');
    input.copy(posting_input::operation_code, from.operation_code, operation_code::code);
    input.copy(posting_input::operation_field_34, from.operation_code, operation_code::field_34);
    input.put(posting_input::zero_8, "0");
    input.copy(posting_input::operation_kind, from.operation_code, operation_code::kind);
    input.fill(posting_input::operation_numbers, '0');
    input.copy(posting_input::check_field_4, from.check, check::field_4);
    input.copy(posting_input::check_field_72, from.check, check::field_72);
    input.copy(posting_input::check_field_7, from.check, check::field_7);
    input.put(posting_input::zeros_54, "00");
    input.copy(posting_input::company_code, from.operation_code, operation_code::company_code);
    input.copy(posting_input::client_code, from.client, client::client_code);
    input.copy(posting_input::loan_group_1, from.loan_number, loan_number_display::group_1);
    input.copy(posting_input::loan_group_2, from.loan_number, loan_number_display::group_2);
    put_loan_groups_3_4(input, from);
    // The tail must run before the lines below: it zeroes the applied amounts and sets byte 484 to
    // "V", which would undo the amounts shown to olavr02 and the operation's own byte 67.
    fill_posting_input_tail(input, from, posting_amount);
    // What olavr02 is shown beyond what is posted.
    write_packed15(input, posting_input::amount_108, posting_amount);
    write_packed15(input, posting_input::applied_at(372), posting_amount);
    write_packed15(input, posting_input::applied_at(404), posting_amount);
    input.copy(posting_input::byte_484, from.operation_code, operation_code::byte_67);
}

// Expects an input already filled by fill_posting_input_first, since the operation, check, client
// and first two loan groups are not written here. Running the tail again takes the applied amounts
// back to zero and byte 484 back to "V".
void fill_posting_input_second(const Bytes& input, const PostingSources& from, int64_t posting_amount) {
    put_loan_groups_3_4(input, from);
    fill_posting_input_tail(input, from, posting_amount);
}

// Writes the listed ranges one by one instead of clearing the record, so bytes outside them keep
// what the caller's record held.
void fill_olavr02_record(const Bytes& r, const PostingSources& from, int64_t posting_amount) {
    r.copy(olavr02::company_code, from.operation_code, operation_code::company_code);
    r.spaces({4, 60});
    r.fill({64, 33}, '0');
    r.spaces({97, 25});
    r.copy(olavr02::check_field_4, from.check, check::field_4);
    r.copy(olavr02::currency_code, from.loan, loan::currency_code);
    r.spaces({128, 1});
    r.put({129, 2}, "00");
    r.spaces({131, 40});
    r.spaces({178, 81});
    r.spaces({267, 42});
    // The field is unsigned display, so the sign is dropped: -2500 is written with the digits of
    // 2500.
    write_display(r.at(olavr02::posting_amount), olavr02::posting_amount.length,
                  static_cast<uint64_t>(abs15(posting_amount)));
    r.fill({324, 30}, '0');
    // Offsets are relative to each block's start. This pass leaves bytes 307-316 alone in all
    // three blocks, bytes 120-126 in the middle one and bytes 345-351 in the first.
    for (std::size_t b = 0; b < 3; ++b) {
        const std::size_t o = olavr02::first_block + b * olavr02::block_size;
        if (b == 1) {
            r.spaces({o, 120});
            r.spaces({o + 127, 80});
        } else {
            r.spaces({o, 207});
        }
        // This has to follow the spaces written above: the two client texts take bytes 0-119 of
        // the last block, and bytes 120-206 stay blank.
        if (b == 2) {
            r.copy({o, 80}, from.client, client::text_51);
            r.copy({o + 80, 40}, from.client, client::text_171);
        }
        r.put({o + 207, 4}, "0000");
        r.spaces({o + 211, 80});
        r.fill({o + 291, 16}, '0');
        r.fill({o + 317, 8}, '0');
        r.spaces({o + 325, 20});
        if (b > 0) r.fill({o + 345, 7}, '0');
    }
    r.copy(olavr02::loan_key, from.loan, loan::key);
}

void Olavr02Texts::fill(const Bytes& client) {
    // The type and number of a document are chosen together by this one test, so a blank first
    // type switches both to the second document, even if the first number is filled.
    const bool first_document = !client.is_spaces(client::first_document_type);
    document_type.view().copy({0, 2}, client,
                              first_document ? client::first_document_type : client::second_document_type);
    document.view().copy({0, 18}, client, first_document ? client::identity_document : client::second_document);
    name.view().copy({0, 40}, client, client::name);
    text_6.view().copy({0, 40}, client, client::text_211);
    zeros.view().put({0, 2}, "00");
    text_10.view().copy({0, 5}, client, client::text_460);
}

void answer_applied_amounts(const Bytes& input, char* area, const AnswerAmountFields& fields) {
    const auto applied = [&](std::size_t offset) { return read_packed15(input, posting_input::applied_at(offset)); };
    int64_t total = 0;
    int64_t others = 0;
    for (std::size_t k = 0; k < posting_input::applied_count; ++k) {
        const std::size_t offset = posting_input::applied(k).offset;
        const int64_t value = applied(offset);
        total = add15(total, value);
        // Offsets 372 to 396 hold the four amounts answered singly. With 500 at 372, 20 at 380, 5
        // in a field outside that range and zeros elsewhere, the total is 525 and the others 5.
        if (offset < 372 || offset > 396) others = add15(others, value);
    }
    const Bytes a(area, request::size);
    // Signs count while adding but are dropped in the answer, as the fields are unsigned: amounts
    // of 30 and -100 add up to -70 and are answered as 70 with leading zeros.
    const auto answer = [&](Field f, int64_t v) { write_display(a, f, static_cast<uint64_t>(abs15(v))); };
    answer(fields.total, total);
    answer(fields.amount_372, applied(372));
    answer(fields.amount_380, applied(380));
    answer(fields.amount_388, applied(388));
    answer(fields.amount_396, applied(396));
    answer(fields.others, others);
}

}  // namespace zivuder
