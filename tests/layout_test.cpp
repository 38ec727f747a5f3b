// Every record layout pinned field by field to the offsets and lengths the
// system's records have, written here as plain numbers: the programs, the
// stand-in suite and the test data all read the same tables, so a wrong offset
// in a table would otherwise fail no test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/error_log.h"
#include "shared/layout/common_area.h"
#include "shared/layout/inquiry_area.h"
#include "shared/layout/integration_record.h"
#include "shared/layout/journal_record.h"
#include "shared/layout/payment_request.h"
#include "shared/layout/posting_input.h"
#include "shared/layout/suite_records.h"

namespace zivuder {
namespace {

// Pairs a field as the shared tables define it with the offset and length written out by hand in
// this test. The tests build lists of these and hand them to expect_pinned, which compares the two
// sides. The numbers must stay literals: taking them from the tables would compare a table with
// itself and could never fail.
struct Pinned {
    const char* name;
    Field field;
    std::size_t offset;
    std::size_t length;
};

// Uses the non-fatal EXPECT checks, so one run reports every wrong field of a layout instead of
// stopping at the first. The trace adds the layout name to each failure and p.name adds the field.
// Only the listed fields are compared: gaps and overlaps between them raise nothing, so a field
// added to a table stays unpinned until it is listed here.
void expect_pinned(const char* layout, std::size_t size, std::size_t expected_size, const std::vector<Pinned>& fields) {
    SCOPED_TRACE(layout);
    EXPECT_EQ(size, expected_size);
    for (const Pinned& p : fields) {
        EXPECT_EQ(p.field.offset, p.offset) << p.name;
        EXPECT_EQ(p.field.length, p.length) << p.name;
    }
}

// A macro because one identifier has to serve twice, as text for the failure message and as the
// qualified name ns::name. The namespace is looked up from inside zivuder, and a field renamed in
// its table stops this test from compiling.
#define PIN(ns, name, offset, length) \
    Pinned { #name, ns::name, offset, length }

TEST(Layouts, PaymentFamilyRequest) {
    // Some fields share bytes on purpose of the layout: payment_reference covers 198 to 217 and
    // cancellation_payment_reference 201 to 220, so writing one alters the other. Both answer
    // parts run to the end of the record: 388 + 7612 and 426 + 7574 are each 8000.
    expect_pinned("request", request::size, 8000,
                  {PIN(request, request_code, 0, 6), PIN(request, message_type, 6, 4), PIN(request, result_code, 14, 4),
                   PIN(request, entity_code, 20, 4), PIN(request, answer_client_code, 24, 20),
                   PIN(request, client_name, 44, 35), PIN(request, answer_spaces, 79, 35),
                   PIN(request, first_amount, 114, 15), PIN(request, second_channel_key, 133, 4),
                   PIN(request, office_code, 137, 4), PIN(request, operation_identifier, 155, 8),
                   PIN(request, reversed_operation_identifier, 163, 8), PIN(request, second_amount, 171, 15),
                   PIN(request, payment_reference, 198, 20), PIN(request, cancellation_payment_reference, 201, 20),
                   PIN(request, answer_part, 388, 7612), PIN(request, cancellation_answer_part, 426, 7574)});
    // Checks one set of six answer amounts by position, each 15 bytes long. The expected offsets
    // must come in the order of the fields array below, with the total first and the others last,
    // whatever their order in the record.
    const auto amounts = [](const char* who, const AnswerAmountFields& a, std::vector<std::size_t> at) {
        SCOPED_TRACE(who);
        const Field fields[] = {a.total, a.amount_372, a.amount_380, a.amount_388, a.amount_396, a.others};
        // The bound is the size of the fields array. The vector is indexed without a range check,
        // so a caller has to pass at least six offsets.
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(fields[i].offset, at[i]) << i;
            EXPECT_EQ(fields[i].length, 15u) << i;
        }
    };
    // Here the total comes first in the record and the rest follow without gaps, each 15 bytes
    // further on: 233, 248, and so on up to 308.
    amounts("payment", kPaymentAnswerAmounts, {233, 248, 263, 278, 293, 308});
    // In the cancellation answer the total lies behind the other five amounts. These run from 239
    // to 313, and the total starts at 329, so the payment offsets cannot be reused by adding a
    // constant.
    amounts("cancellation", kCancellationAnswerAmounts, {329, 239, 254, 269, 284, 299});
}

TEST(Layouts, InquiryAreaAndRows) {
    // The search fields are views of the same bytes: search_key covers 12 to 31, document_scan_key
    // its first 18 bytes and client_code its last 8, from 24. The answer part starts at 46 and
    // fills the record, 46 + 7954 = 8000, with client_identification at its head.
    expect_pinned("inquiry", inquiry::size, 8000,
                  {PIN(inquiry, request_code, 0, 6), PIN(inquiry, message_type, 6, 4), PIN(inquiry, search_mode, 10, 2),
                   PIN(inquiry, search_key, 12, 20), PIN(inquiry, document_scan_key, 12, 18),
                   PIN(inquiry, client_code, 24, 8), PIN(inquiry, result_code, 36, 4), PIN(inquiry, entity_code, 42, 4),
                   PIN(inquiry, answer_part, 46, 7954), PIN(inquiry, client_identification, 46, 20),
                   PIN(inquiry, client_name, 66, 35), PIN(inquiry, header_filler, 101, 35)});
    // The rows begin right behind header_filler: 101 + 35 = 136.
    EXPECT_EQ(inquiry::first_row, 136u);
    // The fields leave 50 to 109 open for the four component amounts, which are computed and
    // checked in the loop further down. With them the row is filled without a gap up to 190.
    expect_pinned("installment row", installment_row::size, 190,
                  {PIN(installment_row, credit_number, 0, 20), PIN(installment_row, installment_number, 20, 4),
                   PIN(installment_row, installment_date, 24, 8), PIN(installment_row, currency_code, 32, 3),
                   PIN(installment_row, outstanding_total, 35, 15), PIN(installment_row, other_components, 110, 15),
                   PIN(installment_row, zeros_125, 125, 15), PIN(installment_row, filler, 140, 50)});
    // The component amounts sit at 38 to 97 here, between loan_amount and other_components. The
    // total follows the components, whereas in the installment row it precedes them, so the two
    // row types cannot share offsets.
    expect_pinned(
        "loan row", loan_row::size, 225,
        {PIN(loan_row, credit_number, 0, 20), PIN(loan_row, currency_code, 20, 3), PIN(loan_row, loan_amount, 23, 15),
         PIN(loan_row, other_components, 98, 15), PIN(loan_row, outstanding_total, 113, 15),
         PIN(loan_row, first_installment_total, 128, 15), PIN(loan_row, loan_148, 143, 8),
         PIN(loan_row, loan_44, 151, 3), PIN(loan_row, loan_145, 154, 3), PIN(loan_row, derived_figure, 157, 3),
         PIN(loan_row, first_installment_total_copy, 160, 15), PIN(loan_row, filler, 175, 50)});
    // Subscripts run from 0 to 3. The last component starts at 50 + 45 = 95 in the installment row
    // and at 38 + 45 = 83 in the loan row, so at 15 bytes each they end at 110 and 98, where
    // other_components begins.
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(installment_row::component(k).offset, 50 + 15 * k);
        EXPECT_EQ(loan_row::component(k).offset, 38 + 15 * k);
    }
    // The size is 1200 entries of 326 bytes, 391,200, plus 20 bytes behind them. The entry count
    // lies in that tail, at 391,205.
    EXPECT_EQ(installment_table::size, 391'220u);
    // Entries are numbered from 1, unlike the zero-based subscripts of the other computed fields,
    // so entry n starts at (n - 1) * 326.
    EXPECT_EQ(installment_table::entry_offset(1), 0u);
    EXPECT_EQ(installment_table::entry_offset(1200), 1199u * 326);
    expect_pinned("installment table", installment_table::size, 391'220,
                  {PIN(installment_table, entry_count, 391'205, 5)});
    expect_pinned("installment entry", installment_entry::size, 326,
                  {PIN(installment_entry, date, 35, 8), PIN(installment_entry, state, 51, 1)});
    // Checking the last of 16 subscripts pins base and step together. charged(15) starts at 62 +
    // 120 = 182, eight bytes before paid begins at 190, and paid(15) starts at 310, inside the
    // 326-byte entry.
    EXPECT_EQ(installment_entry::charged(15).offset, 62u + 8 * 15);
    EXPECT_EQ(installment_entry::paid(15).offset, 190u + 8 * 15);
}

TEST(Layouts, CommonArea) {
    // The area is far larger than the fields pinned here, and integration_prefix lies close to its
    // end, at 250,459. The fields from integration_key_buffer to integration_position_block adjoin
    // one another, 2123 + 44 = 2167, then 2169 and 2171, so a changed length in one would run into
    // the next.
    expect_pinned("common area", common::size, 250'542,
                  {PIN(common, transaction_state_flag, 4, 1),
                   PIN(common, company_code, 24, 4),
                   PIN(common, process_date, 98, 8),
                   PIN(common, second_date, 106, 8),
                   PIN(common, session_user_code, 165, 8),
                   PIN(common, first_integration_number, 173, 8),
                   PIN(common, second_integration_number, 189, 8),
                   PIN(common, integration_system_switches, 599, 50),
                   PIN(common, second_integration_switch, 679, 80),
                   PIN(common, log_drive_letter, 1338, 1),
                   PIN(common, calling_program_name, 1898, 35),
                   PIN(common, local_currency_code, 1970, 3),
                   PIN(common, local_currency_text, 1974, 20),
                   PIN(common, integration_file_block_2059, 2059, 2),
                   PIN(common, integration_file_block_2061, 2061, 15),
                   PIN(common, integration_switch, 2076, 1),
                   PIN(common, suite_message_number, 2104, 9),
                   PIN(common, suite_error_flag, 2122, 1),
                   PIN(common, integration_key_buffer, 2123, 44),
                   PIN(common, integration_key_number, 2167, 2),
                   PIN(common, integration_data_length, 2169, 2),
                   PIN(common, integration_position_block, 2171, 128),
                   PIN(common, suite_error_text, 2328, 200),
                   PIN(common, integration_prefix, 250'459, 18)});
}

TEST(Layouts, JournalRecordAndSearchKey) {
    // The fields ahead of the image fill exactly 142 bytes, and the 8000 bytes of image match the
    // size of the request and inquiry areas. operation_identifier is also seen as two parts: a
    // one-byte prefix at 83 and an eight-byte value at 84.
    expect_pinned("journal", journal::size, 8142,
                  {PIN(journal, company_code, 0, 4), PIN(journal, zeros_4, 4, 4), PIN(journal, entity_code, 8, 4),
                   PIN(journal, date, 12, 8), PIN(journal, time, 20, 8), PIN(journal, direction, 28, 1),
                   PIN(journal, sequence, 29, 3), PIN(journal, operation_number, 32, 6),
                   PIN(journal, client_code, 38, 8), PIN(journal, loan_number, 46, 16), PIN(journal, zeros_62, 62, 17),
                   PIN(journal, message_type, 79, 4), PIN(journal, operation_identifier, 83, 9),
                   PIN(journal, operation_identifier_prefix, 83, 1), PIN(journal, operation_identifier_value, 84, 8),
                   PIN(journal, description, 92, 50), PIN(journal, image, 142, 8000)});
    // The key fields have the same lengths as in the journal record but another order, with the
    // date after the loan number. The key therefore has to be put together field by field and
    // cannot be copied as one slice of the record.
    expect_pinned("journal search key", journal_key::size, 45,
                  {PIN(journal_key, company_code, 0, 4), PIN(journal_key, client_code, 4, 8),
                   PIN(journal_key, loan_number, 12, 16), PIN(journal_key, date, 28, 8),
                   PIN(journal_key, operation_identifier, 36, 9)});
    // 38 is also the offset where operation_number ends in the record, 32 + 6.
    EXPECT_EQ(journal::second_key_size, 38u);
}

TEST(Layouts, PostingInputAndOlavr02Record) {
    // operation_numbers spans the two six-byte numbers at 11 and 17. The four loan groups, 2 + 4 +
    // 4 + 6 bytes, make up 16 bytes and end at 84, where posting_amount starts.
    expect_pinned("posting input", posting_input::size, 486,
                  {PIN(posting_input, operation_code, 0, 5),
                   PIN(posting_input, operation_field_34, 5, 3),
                   PIN(posting_input, zero_8, 8, 1),
                   PIN(posting_input, operation_kind, 9, 2),
                   PIN(posting_input, operation_numbers, 11, 12),
                   PIN(posting_input, operation_number, 11, 6),
                   PIN(posting_input, reversed_operation_number, 17, 6),
                   PIN(posting_input, check_field_4, 23, 3),
                   PIN(posting_input, check_field_72, 26, 3),
                   PIN(posting_input, check_field_7, 29, 25),
                   PIN(posting_input, zeros_54, 54, 2),
                   PIN(posting_input, company_code, 56, 4),
                   PIN(posting_input, client_code, 60, 8),
                   PIN(posting_input, loan_group_1, 68, 2),
                   PIN(posting_input, loan_group_2, 70, 4),
                   PIN(posting_input, loan_group_3, 74, 4),
                   PIN(posting_input, loan_group_4, 78, 6),
                   PIN(posting_input, posting_amount, 84, 8),
                   PIN(posting_input, amount_108, 108, 8),
                   PIN(posting_input, operation_byte_66, 220, 1),
                   PIN(posting_input, zeros_221, 221, 16),
                   PIN(posting_input, zeros_237, 237, 3),
                   PIN(posting_input, spaces_240, 240, 65),
                   PIN(posting_input, zeros_305, 305, 11),
                   PIN(posting_input, byte_484, 484, 1),
                   PIN(posting_input, byte_485, 485, 1)});
    EXPECT_EQ(posting_input::first_packed, 92u);
    // The applied amounts start where zeros_305 ends, 305 + 11 = 316, and step by 8. Subscript 20
    // gives 316 + 160 = 476, the last one before byte_484.
    EXPECT_EQ(posting_input::applied(0).offset, 316u);
    EXPECT_EQ(posting_input::applied(20).offset, 476u);
    // applied_at takes a byte offset in the record, not a subscript: 372 is 316 + 7 * 8, the same
    // place as applied(7).
    EXPECT_EQ(posting_input::applied_at(372).offset, 372u);
    expect_pinned(
        "olavr02", olavr02::size, 2312,
        {PIN(olavr02, company_code, 0, 4), PIN(olavr02, spaces_4, 4, 60), PIN(olavr02, zeros_64, 64, 33),
         PIN(olavr02, spaces_97, 97, 25), PIN(olavr02, check_field_4, 122, 3), PIN(olavr02, currency_code, 125, 3),
         PIN(olavr02, space_128, 128, 1), PIN(olavr02, zeros_129, 129, 2), PIN(olavr02, spaces_131, 131, 40),
         PIN(olavr02, spaces_178, 178, 81), PIN(olavr02, spaces_267, 267, 42), PIN(olavr02, posting_amount, 309, 15),
         PIN(olavr02, zeros_324, 324, 30), PIN(olavr02, loan_key, 2248, 30)});
    // Three blocks of 598 bytes follow zeros_324, which ends at 354. The third ends at 2148,
    // before loan_key at 2248.
    EXPECT_EQ(olavr02::block(0), 354u);
    EXPECT_EQ(olavr02::block(1), 952u);
    EXPECT_EQ(olavr02::block(2), 1550u);
    // The first 207 bytes have several overlapping views. text_part_1 and text_part_2 leave seven
    // bytes between them, 120 to 126, while client_text_51 and client_text_171 together cover the
    // same 120 bytes as text_part_1. Filling the whole text after one of its parts would overwrite
    // that part.
    expect_pinned("olavr02 block", olavr02_block::size, 598,
                  {PIN(olavr02_block, text, 0, 207), PIN(olavr02_block, text_part_1, 0, 120),
                   PIN(olavr02_block, text_part_2, 127, 80), PIN(olavr02_block, client_text_51, 0, 80),
                   PIN(olavr02_block, client_text_171, 80, 40), PIN(olavr02_block, zeros_207, 207, 4),
                   PIN(olavr02_block, spaces_211, 211, 80), PIN(olavr02_block, zeros_291, 291, 16),
                   PIN(olavr02_block, zeros_317, 317, 8), PIN(olavr02_block, spaces_325, 325, 20),
                   PIN(olavr02_block, zeros_345, 345, 7)});
}

TEST(Layouts, SuiteRecords) {
    expect_pinned("client", client::size, 894,
                  {PIN(client, company_code, 0, 4), PIN(client, key, 0, 12), PIN(client, client_code, 4, 8),
                   PIN(client, name, 16, 35), PIN(client, text_51, 51, 80), PIN(client, text_171, 171, 40),
                   PIN(client, text_211, 211, 40), PIN(client, first_document_type, 396, 2),
                   PIN(client, identity_document, 398, 18), PIN(client, second_document_type, 420, 2),
                   PIN(client, second_document, 422, 18), PIN(client, text_460, 460, 5)});
    // The 30-byte key is the client key, a two-byte group and the 16-byte loan number, which the
    // four loan groups split again into 2, 4, 4 and 6 bytes. field_44 and field_145 are the last
    // three bytes of the four-byte field_43 and field_144.
    expect_pinned("loan", loan::size, 358,
                  {PIN(loan, key, 0, 30),
                   PIN(loan, client_key, 0, 12),
                   PIN(loan, client_code, 4, 8),
                   PIN(loan, group, 12, 2),
                   PIN(loan, loan_number, 14, 16),
                   PIN(loan, loan_group_1, 14, 2),
                   PIN(loan, loan_group_2, 16, 4),
                   PIN(loan, loan_group_3, 20, 4),
                   PIN(loan, loan_group_4, 24, 6),
                   PIN(loan, currency_code, 30, 3),
                   PIN(loan, item_key_part, 33, 10),
                   PIN(loan, field_43, 43, 4),
                   PIN(loan, field_44, 44, 3),
                   PIN(loan, loan_amount, 49, 8),
                   PIN(loan, execution_date, 57, 8),
                   PIN(loan, field_144, 144, 4),
                   PIN(loan, field_145, 145, 3),
                   PIN(loan, field_148, 148, 8),
                   PIN(loan, computation_date, 209, 8),
                   PIN(loan, date_225, 225, 8)});
    expect_pinned("reference", reference::size, 62,
                  {PIN(reference, company_code, 0, 4), PIN(reference, client_key, 0, 12),
                   PIN(reference, client_code, 4, 8), PIN(reference, client_and_loan, 4, 24),
                   PIN(reference, loan_number, 12, 16), PIN(reference, credit_number, 28, 12)});
    // In the reference record the company code is at 0 and the credit number at 28, so this
    // 16-byte key is not a slice of that record.
    expect_pinned("reference key", reference_key::size, 16,
                  {PIN(reference_key, company_code, 0, 4), PIN(reference_key, number, 4, 12)});
    expect_pinned("credit product", credit_product::size, 2451,
                  {PIN(credit_product, key, 0, 10), PIN(credit_product, loan_group_1, 4, 2),
                   PIN(credit_product, loan_group_2, 6, 4)});
    expect_pinned(
        "operation code", operation_code::size, 121,
        {PIN(operation_code, company_code, 0, 4), PIN(operation_code, code, 4, 5), PIN(operation_code, field_34, 34, 3),
         PIN(operation_code, kind, 37, 2), PIN(operation_code, byte_66, 66, 1), PIN(operation_code, byte_67, 67, 1)});
    // check_part is the last three bytes of user_code: 16 + 8 and 21 + 3 both end at 24.
    expect_pinned("channel parameter", channel_parameter::size, 44,
                  {PIN(channel_parameter, company_code, 0, 4), PIN(channel_parameter, entity_code, 4, 4),
                   PIN(channel_parameter, zeros, 8, 4), PIN(channel_parameter, last_key_part, 12, 4),
                   PIN(channel_parameter, user_code, 16, 8), PIN(channel_parameter, check_part, 21, 3)});
    expect_pinned("check", check::size, 504,
                  {PIN(check, company_code, 0, 4), PIN(check, field_4, 4, 3), PIN(check, field_7, 7, 25),
                   PIN(check, field_72, 72, 3)});
    expect_pinned("currency", currency::size, 56,
                  {PIN(currency, company_code, 0, 4), PIN(currency, currency_code, 4, 3), PIN(currency, text, 7, 20),
                   PIN(currency, answered_code, 27, 3)});
    expect_pinned("tax parameter", tax_parameter::size, 137,
                  {PIN(tax_parameter, company_code, 0, 4), PIN(tax_parameter, tax_flag, 115, 1)});
    // The key is 33 bytes and includes byte 29, which lies between the two item types and belongs
    // to no field listed here. Code that builds the key from its parts has to account for that
    // byte too.
    expect_pinned("loan item", loan_item::size, 71,
                  {PIN(loan_item, key, 0, 33), PIN(loan_item, client_key, 0, 12), PIN(loan_item, loan_groups, 12, 6),
                   PIN(loan_item, item_key_part, 18, 10), PIN(loan_item, item_type_1, 28, 1),
                   PIN(loan_item, item_type_2, 30, 3), PIN(loan_item, amount, 34, 8)});
    // The two types adjoin here, at 4 and 5, but are one byte apart in the loan item, so they have
    // to be moved separately.
    expect_pinned("item type", item_type::size, 770,
                  {PIN(item_type, company_code, 0, 4), PIN(item_type, type_1, 4, 1), PIN(item_type, type_2, 5, 3),
                   PIN(item_type, flag, 68, 1)});
    expect_pinned("movement", movement::size, 267,
                  {PIN(movement, key, 0, 83), PIN(movement, client_key, 0, 12), PIN(movement, loan_number, 12, 16),
                   PIN(movement, date, 28, 8), PIN(movement, operation_number, 41, 6)});
    // The amounts lie 8 bytes apart: offset 165 is subscript 6, 117 + 48, and offset 237 is
    // subscript 15, 117 + 120.
    EXPECT_EQ(movement::amount(0).offset, 117u);
    EXPECT_EQ(movement::amount(movement::unused_amount).offset, 165u);
    EXPECT_EQ(movement::amount(movement::extra_amount).offset, 237u);
}

TEST(Layouts, IntegrationRecordAndErrorLog) {
    // The key is everything ahead of the body, from the prefix to second_name: 18 + 10 + 8 + 8 + 2
    // + 5 + 10 = 61. The body then ends at 3561, where the two five-byte numbers begin.
    expect_pinned(
        "integration", integration::size, 3571,
        {PIN(integration, prefix, 0, 18), PIN(integration, first_name, 18, 10), PIN(integration, date, 28, 8),
         PIN(integration, time, 36, 8), PIN(integration, record_code, 44, 2), PIN(integration, sequence, 46, 5),
         PIN(integration, second_name, 51, 10), PIN(integration, key, 0, 61), PIN(integration, body, 61, 3500),
         PIN(integration, first_number, 3561, 5), PIN(integration, second_number, 3566, 5)});
    expect_pinned("error log", error_log::size, 330,
                  {PIN(error_log, reference, 0, 20), PIN(error_log, gap, 20, 10), PIN(error_log, message, 30, 300)});
    // The five parts adjoin and fill the name exactly: 1 + 34 + 8 + 20 + 5 = 68. Lengthening one
    // of them would shift the ones behind it.
    expect_pinned(
        "error log name", error_log_name::size, 68,
        {PIN(error_log_name, drive_letter, 0, 1), PIN(error_log_name, directory, 1, 34),
         PIN(error_log_name, time, 35, 8), PIN(error_log_name, reference, 43, 20), PIN(error_log_name, spaces, 63, 5)});
}

// Computed fields and byte views never reach beyond their table or record.
TEST(Layouts, SubscriptsOutOfRangeAreRefused) {
    EXPECT_THROW(posting_input::applied(21), std::out_of_range);
    // 484 is the first offset behind the last applied amount, 476 + 8.
    EXPECT_THROW(posting_input::applied_at(484), std::out_of_range);
    // 373 lies inside the range but not on a step of 8 from 316, so it would straddle two amounts.
    EXPECT_THROW(posting_input::applied_at(373), std::out_of_range);
    EXPECT_THROW(movement::amount(16), std::out_of_range);
    EXPECT_THROW(installment_row::component(4), std::out_of_range);
    EXPECT_THROW(installment_entry::paid(16), std::out_of_range);
    // Zero has to be refused explicitly, since with unsigned arithmetic (0 - 1) * 326 would wrap
    // to a huge offset.
    EXPECT_THROW(installment_table::entry_offset(0), std::out_of_range);
    EXPECT_THROW(installment_table::entry_offset(1201), std::out_of_range);
    EXPECT_THROW(olavr02::block(3), std::out_of_range);
    std::string bytes(10, ' ');
    // The view writes straight into the string's storage, even though it is const itself, so the
    // string must outlive it and must not be resized meanwhile.
    const Bytes b(bytes.data(), bytes.size());
    // The start is in range but the end is not: 8 + 3 = 11 in a buffer of 10.
    EXPECT_THROW(b.put({8, 3}, "ABC"), std::out_of_range);
    // An empty field is refused as well when it starts beyond the end.
    EXPECT_THROW(b.text({11, 0}), std::out_of_range);
    // A field that ends exactly at the last byte, 7 + 3 = 10, is allowed, so the limit itself is
    // inclusive.
    EXPECT_NO_THROW(b.put({7, 3}, "ABC"));
    EXPECT_EQ(bytes, "       ABC");
}

}  // namespace
}  // namespace zivuder
