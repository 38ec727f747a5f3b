/*
 * Builds the records a posting hands to the suite and turns the posted amounts into the answer.
 * The posting input is filled in two passes: the first writes the whole record, the second
 * rewrites only bytes 74-485 and so relies on the first for everything before them. Both take the
 * loan number groups from the display form, which therefore has to be built beforehand. The
 * applied amounts are zeroed by the fills and read back at the end for the answer.
 */
#include "shared/posting_fill.h"

#include "shared/layout/numbers.h"
#include "shared/layout/suite_records.h"

namespace zivuder {

// Groups 01, 0002, 0003 and 000004 become "01-0002 0003/000004"; the fills pick the groups out
// again by these positions, so the separators must keep their width.
void build_loan_number_display(const Bytes& loan, const Bytes& display) {
    display.copy(loan_number_display::group_1, loan, loan::loan_group_1);
    display.put(loan_number_display::dash, "-");
    display.copy(loan_number_display::group_2, loan, loan::loan_group_2);
    display.put(loan_number_display::space, " ");
    display.copy(loan_number_display::group_3, loan, loan::loan_group_3);
    display.put(loan_number_display::slash, "/");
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
    // Sixteen packed zeros cover bytes 92-219. They are written as packed amounts because the
    // character zeros of a plain fill are no packed number.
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

// A reversal stops after the common part, so its amounts at 108, 372 and 404 stay zero and byte
// 484 stays "V".
void fill_posting_input_first(const Bytes& input, const PostingSources& from, int64_t posting_amount, bool reversal) {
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
    fill_posting_input_tail(input, from, posting_amount);
    // What olavr02 is shown beyond what is posted.
    if (reversal) return;
    // These four writes must follow the tail fill, which has just set the same bytes to zero and
    // "V".
    write_packed15(input, posting_input::amount_108, posting_amount);
    write_packed15(input, posting_input::applied_at(372), posting_amount);
    write_packed15(input, posting_input::applied_at(404), posting_amount);
    input.copy(posting_input::byte_484, from.operation_code, operation_code::byte_67);
}

// Takes back the amounts at 108, 372 and 404 and the byte 484 that the first fill set for olavr02.
// Bytes 0-73, among them the operation numbers, keep what they hold at this point.
void fill_posting_input_second(const Bytes& input, const PostingSources& from, int64_t posting_amount) {
    put_loan_groups_3_4(input, from);
    fill_posting_input_tail(input, from, posting_amount);
}

// Writes only the named fields: bytes 171-177, 259-266, 2148-2247 and 2278-2311 keep what the
// caller left in them.
void fill_olavr02_record(const Bytes& r, const PostingSources& from, int64_t posting_amount) {
    r.copy(olavr02::company_code, from.operation_code, operation_code::company_code);
    r.spaces(olavr02::spaces_4);
    r.fill(olavr02::zeros_64, '0');
    r.spaces(olavr02::spaces_97);
    r.copy(olavr02::check_field_4, from.check, check::field_4);
    r.copy(olavr02::currency_code, from.loan, loan::currency_code);
    r.spaces(olavr02::space_128);
    r.put(olavr02::zeros_129, "00");
    r.spaces(olavr02::spaces_131);
    r.spaces(olavr02::spaces_178);
    r.spaces(olavr02::spaces_267);
    // The display field gets the amount without its sign, so -12500 goes out as 12500.
    write_display(r, olavr02::posting_amount, static_cast<uint64_t>(abs15(posting_amount)));
    r.fill(olavr02::zeros_324, '0');
    for (std::size_t b = 0; b < olavr02::block_count; ++b) {
        namespace ob = olavr02_block;
        // The blocks start at 354, 952 and 1550; inside the loop, offsets count from the block's
        // own start.
        const Bytes block(r.at({olavr02::block(b), ob::size}), ob::size);
        if (b == 1) {
            block.spaces(ob::text_part_1);
            block.spaces(ob::text_part_2);
        } else {
            block.spaces(ob::text);
        }
        if (b == 2) {
            // Laid over the spaces just written: the two client texts take bytes 0-119 of the
            // block, and 120-206 stay blank.
            block.copy(ob::client_text_51, from.client, client::text_51);
            block.copy(ob::client_text_171, from.client, client::text_171);
        }
        block.put(ob::zeros_207, "0000");
        block.spaces(ob::spaces_211);
        block.fill(ob::zeros_291, '0');
        block.fill(ob::zeros_317, '0');
        block.spaces(ob::spaces_325);
        if (b > 0) block.fill(ob::zeros_345, '0');
    }
    r.copy(olavr02::loan_key, from.loan, loan::key);
}

void Olavr02Texts::fill(const Bytes& client) {
    // One test picks both the type and the number, so the two come from the same document. With a
    // blank first type the second pair is taken, even if that is blank too.
    const bool first_document = !client.is_spaces(client::first_document_type);
    document_type.view().copy(document_type.whole, client,
                              first_document ? client::first_document_type : client::second_document_type);
    document.view().copy(document.whole, client, first_document ? client::identity_document : client::second_document);
    name.view().copy(name.whole, client, client::name);
    text_6.view().copy(text_6.whole, client, client::text_211);
    zeros.view().put(zeros.whole, "00");
    text_10.view().copy(text_10.whole, client, client::text_460);
}

// Expects an area of request::size bytes; `fields` decides where the amounts land, for instance
// the total at 233 for a payment and at 329 for a cancellation.
void answer_applied_amounts(const Bytes& input, char* area, const AnswerAmountFields& fields) {
    const auto applied = [&](std::size_t offset) { return read_packed15(input, posting_input::applied_at(offset)); };
    int64_t total = 0;
    int64_t others = 0;
    for (std::size_t k = 0; k < posting_input::applied_count; ++k) {
        const std::size_t offset = posting_input::applied(k).offset;
        const int64_t value = applied(offset);
        total = add15(total, value);
        // Offsets 372, 380, 388 and 396 are answered singly, so 364 and 404 are the nearest ones
        // counted here.
        if (offset < 372 || offset > 396) others = add15(others, value);
    }
    const Bytes a(area, request::size);
    // Signs count while adding and are dropped only here: others of -300 and 100 are answered as
    // 200.
    const auto answer = [&](Field f, int64_t v) { write_display(a, f, static_cast<uint64_t>(abs15(v))); };
    answer(fields.total, total);
    answer(fields.amount_372, applied(372));
    answer(fields.amount_380, applied(380));
    answer(fields.amount_388, applied(388));
    answer(fields.amount_396, applied(396));
    answer(fields.others, others);
}

}  // namespace zivuder
