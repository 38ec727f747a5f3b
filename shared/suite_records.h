// The suite's records as the programs use them. Each table lists, in offset
// order, the fields some program reads or sets; every other byte is the suite's.
// Offsets are 0-based.
#pragma once

#include "shared/field.h"

namespace zivuder {

#define ZIVUDER_RECORD_FIELD(name, offset, length) inline constexpr Field name = field_in<size>(offset, length)

// Client record (OCLIA01).
namespace client {
inline constexpr std::size_t size = 894;
ZIVUDER_RECORD_FIELD(company_code, 0, 4);
ZIVUDER_RECORD_FIELD(key, 0, 12);  // company code and client code
ZIVUDER_RECORD_FIELD(client_code, 4, 8);
ZIVUDER_RECORD_FIELD(name, 16, 35);
ZIVUDER_RECORD_FIELD(text_51, 51, 80);
ZIVUDER_RECORD_FIELD(text_171, 171, 40);
ZIVUDER_RECORD_FIELD(text_211, 211, 40);
ZIVUDER_RECORD_FIELD(first_document_type, 396, 2);
ZIVUDER_RECORD_FIELD(identity_document, 398, 18);
ZIVUDER_RECORD_FIELD(second_document_type, 420, 2);
ZIVUDER_RECORD_FIELD(second_document, 422, 18);
ZIVUDER_RECORD_FIELD(text_460, 460, 5);
}  // namespace client

// The key area of a scan of clients by identity document (key number 19).
namespace client_document_key {
inline constexpr std::size_t size = 22;
ZIVUDER_RECORD_FIELD(company_code, 0, 4);
ZIVUDER_RECORD_FIELD(document, 4, 18);
}  // namespace client_document_key

// Loan record (OCREA38).
namespace loan {
inline constexpr std::size_t size = 358;
ZIVUDER_RECORD_FIELD(company_code, 0, 4);
ZIVUDER_RECORD_FIELD(key, 0, 30);
ZIVUDER_RECORD_FIELD(client_key, 0, 12);  // company code and client code
ZIVUDER_RECORD_FIELD(client_code, 4, 8);
ZIVUDER_RECORD_FIELD(group, 12, 2);  // "00" for the loans the programs work on
ZIVUDER_RECORD_FIELD(loan_number, 14, 16);
ZIVUDER_RECORD_FIELD(loan_group_1, 14, 2);
ZIVUDER_RECORD_FIELD(product_key, 14, 6);  // loan number groups 1 and 2
ZIVUDER_RECORD_FIELD(loan_group_2, 16, 4);
ZIVUDER_RECORD_FIELD(loan_group_3, 20, 4);
ZIVUDER_RECORD_FIELD(loan_group_4, 24, 6);
ZIVUDER_RECORD_FIELD(currency_code, 30, 3);
ZIVUDER_RECORD_FIELD(item_key_part, 33, 10);
ZIVUDER_RECORD_FIELD(field_43, 43, 4);     // a 4-digit figure of the suite's
ZIVUDER_RECORD_FIELD(field_44, 44, 3);     // its last three digits
ZIVUDER_RECORD_FIELD(loan_amount, 49, 8);  // packed 15
ZIVUDER_RECORD_FIELD(execution_date, 57, 8);
ZIVUDER_RECORD_FIELD(field_144, 144, 4);  // a 4-digit figure of the suite's
ZIVUDER_RECORD_FIELD(field_145, 145, 3);  // its last three digits
ZIVUDER_RECORD_FIELD(field_148, 148, 8);
ZIVUDER_RECORD_FIELD(computation_date, 209, 8);
ZIVUDER_RECORD_FIELD(date_225, 225, 8);
}  // namespace loan

// The key area of a scan of a client's loans (key number 13): zeros, then the
// client key.
namespace loan_scan_key {
inline constexpr std::size_t size = 38;
ZIVUDER_RECORD_FIELD(client_key, 0, 12);
}  // namespace loan_scan_key

// Reference record (OCREA378): client and loan of a 12-digit reference.
namespace reference {
inline constexpr std::size_t size = 62;
ZIVUDER_RECORD_FIELD(company_code, 0, 4);
ZIVUDER_RECORD_FIELD(client_key, 0, 12);
ZIVUDER_RECORD_FIELD(loan_key, 0, 28);  // the loan key without its "00"
ZIVUDER_RECORD_FIELD(client_code, 4, 8);
ZIVUDER_RECORD_FIELD(client_and_loan, 4, 24);
ZIVUDER_RECORD_FIELD(loan_number, 12, 16);
ZIVUDER_RECORD_FIELD(credit_number, 28, 12);
inline constexpr std::size_t key_area_size = 16;
}  // namespace reference

// The separate key parameter of a read by reference: company code + 12 digits.
namespace reference_key {
inline constexpr std::size_t size = reference::key_area_size;
ZIVUDER_RECORD_FIELD(company_code, 0, 4);
ZIVUDER_RECORD_FIELD(number, 4, 12);
}  // namespace reference_key

// Credit product record (OCREA03).
namespace credit_product {
inline constexpr std::size_t size = 2451;
ZIVUDER_RECORD_FIELD(company_code, 0, 4);
ZIVUDER_RECORD_FIELD(key, 0, 10);
ZIVUDER_RECORD_FIELD(loan_group_1, 4, 2);
ZIVUDER_RECORD_FIELD(loan_group_2, 6, 4);
}  // namespace credit_product

// Operation-code record (OPERA01).
namespace operation_code {
inline constexpr std::size_t size = 121;
ZIVUDER_RECORD_FIELD(company_code, 0, 4);
ZIVUDER_RECORD_FIELD(key, 0, 9);
ZIVUDER_RECORD_FIELD(code, 4, 5);
ZIVUDER_RECORD_FIELD(field_34, 34, 3);
ZIVUDER_RECORD_FIELD(kind, 37, 2);  // "08" and "13" change the posting
ZIVUDER_RECORD_FIELD(byte_66, 66, 1);
ZIVUDER_RECORD_FIELD(byte_67, 67, 1);
}  // namespace operation_code

// Channel parameter record (Opera85, Opera86).
namespace channel_parameter {
inline constexpr std::size_t size = 44;
ZIVUDER_RECORD_FIELD(company_code, 0, 4);
ZIVUDER_RECORD_FIELD(key, 0, 16);
ZIVUDER_RECORD_FIELD(entity_code, 4, 4);
ZIVUDER_RECORD_FIELD(zeros, 8, 4);
ZIVUDER_RECORD_FIELD(zeros_and_last_key_part, 8, 8);  // the disbursement programs' one 8-digit key part
ZIVUDER_RECORD_FIELD(last_key_part, 12, 4);           // office code (Opera85), second channel key (Opera86)
ZIVUDER_RECORD_FIELD(user_code, 16, 8);
ZIVUDER_RECORD_FIELD(check_part, 21, 3);  // feeds the SCONA05 record
inline constexpr std::size_t key_area_size = 16;
}  // namespace channel_parameter

// Check record (SCONA05).
namespace check {
inline constexpr std::size_t size = 504;
ZIVUDER_RECORD_FIELD(company_code, 0, 4);
ZIVUDER_RECORD_FIELD(key, 0, 7);
ZIVUDER_RECORD_FIELD(field_4, 4, 3);
ZIVUDER_RECORD_FIELD(field_7, 7, 25);
ZIVUDER_RECORD_FIELD(field_72, 72, 3);
inline constexpr std::size_t key_area_size = 29;
}  // namespace check

// Currency record (FCONA15).
namespace currency {
inline constexpr std::size_t size = 56;
ZIVUDER_RECORD_FIELD(company_code, 0, 4);
ZIVUDER_RECORD_FIELD(key, 0, 7);
ZIVUDER_RECORD_FIELD(currency_code, 4, 3);
ZIVUDER_RECORD_FIELD(text, 7, 20);
ZIVUDER_RECORD_FIELD(answered_code, 27, 3);
inline constexpr std::size_t key_area_size = 24;
}  // namespace currency

// Tax parameter record (OITFA03).
namespace tax_parameter {
inline constexpr std::size_t size = 137;
ZIVUDER_RECORD_FIELD(company_code, 0, 4);
ZIVUDER_RECORD_FIELD(tax_flag, 115, 1);
}  // namespace tax_parameter

// Loan item record (OCREA42).
namespace loan_item {
inline constexpr std::size_t size = 71;
ZIVUDER_RECORD_FIELD(company_code, 0, 4);
ZIVUDER_RECORD_FIELD(key, 0, 33);         // the key the item scan runs along
ZIVUDER_RECORD_FIELD(client_key, 0, 12);  // company code and client code
ZIVUDER_RECORD_FIELD(client_code, 4, 8);
ZIVUDER_RECORD_FIELD(loan_groups, 12, 6);  // loan number groups 1 and 2
ZIVUDER_RECORD_FIELD(loan_group_1, 12, 2);
ZIVUDER_RECORD_FIELD(loan_group_2, 14, 4);
ZIVUDER_RECORD_FIELD(item_key_part, 18, 10);
ZIVUDER_RECORD_FIELD(item_type_1, 28, 1);
ZIVUDER_RECORD_FIELD(item_type_2, 30, 3);
ZIVUDER_RECORD_FIELD(amount, 34, 8);  // packed 15
inline constexpr std::size_t key_area_size = 33;
}  // namespace loan_item

// Item type record (OCREA01).
namespace item_type {
inline constexpr std::size_t size = 770;
ZIVUDER_RECORD_FIELD(company_code, 0, 4);
ZIVUDER_RECORD_FIELD(key, 0, 8);
ZIVUDER_RECORD_FIELD(type_1, 4, 1);
ZIVUDER_RECORD_FIELD(type_2, 5, 3);
ZIVUDER_RECORD_FIELD(flag, 68, 1);  // "1": the item's amount counts
inline constexpr std::size_t key_area_size = 29;
}  // namespace item_type

// Movement record (OCREA58).
namespace movement {
inline constexpr std::size_t size = 267;
ZIVUDER_RECORD_FIELD(company_code, 0, 4);
ZIVUDER_RECORD_FIELD(key, 0, 83);         // the key the movement scan runs along
ZIVUDER_RECORD_FIELD(client_key, 0, 12);  // company code and client code
ZIVUDER_RECORD_FIELD(client_code, 4, 8);
ZIVUDER_RECORD_FIELD(loan_number, 12, 16);
ZIVUDER_RECORD_FIELD(date, 28, 8);
ZIVUDER_RECORD_FIELD(operation_number, 41, 6);
// Sixteen packed amounts at 117 + 8k.
inline constexpr std::size_t first_amount = 117;
inline constexpr std::size_t amount_count = 16;
inline constexpr Field amount(std::size_t k) { return nth_field(first_amount, 8, amount_count, k); }
inline constexpr std::size_t unused_amount = 6;  // at 165: never counted
inline constexpr std::size_t extra_amount = 15;  // at 237: the movement extra sum
}  // namespace movement

// Client record fields the disbursement programs answer (OCLIA01).
namespace client_answer {
inline constexpr std::size_t size = client::size;
ZIVUDER_RECORD_FIELD(name_part_1, 51, 40);
ZIVUDER_RECORD_FIELD(name_part_2, 91, 40);
ZIVUDER_RECORD_FIELD(name_part_3, 171, 40);
ZIVUDER_RECORD_FIELD(first_document_number, 398, 15);  // the first 15 of the 18 characters
ZIVUDER_RECORD_FIELD(second_document_number, 422, 15);
ZIVUDER_RECORD_FIELD(field_592, 592, 4);
}  // namespace client_answer

// Client supplement record (OCLIA12): keyed by company code and client record
// bytes 460-464.
namespace client_supplement {
inline constexpr std::size_t size = 468;
ZIVUDER_RECORD_FIELD(company_code, 0, 4);
ZIVUDER_RECORD_FIELD(key, 0, 9);
ZIVUDER_RECORD_FIELD(client_part, 4, 5);
ZIVUDER_RECORD_FIELD(class_code, 39, 2);  // "01", "02", "03"
// Document-type table: 15 entries of 27 bytes from 41; an entry's first two
// characters are its type code.
inline constexpr std::size_t first_document_type = 41;
inline constexpr std::size_t document_type_size = 27;
inline constexpr std::size_t document_types = 15;
inline constexpr Field document_type(std::size_t k) { return Field{first_document_type + document_type_size * k, 2}; }
inline constexpr std::size_t key_area_size = 34;
}  // namespace client_supplement

#undef ZIVUDER_RECORD_FIELD

// Keys built from another record, the same way in every program.

// The loan of a reference record: its client key, "00", its loan number.
inline void loan_key_from_reference(const Bytes& loan_record, const Bytes& reference_record) {
    loan_record.copy(loan::client_key, reference_record, reference::client_key);
    loan_record.put(loan::group, "00");
    loan_record.copy(loan::loan_number, reference_record, reference::loan_number);
}

// The credit product of a loan: company code and loan number groups 1 and 2.
inline void credit_product_key_from_loan(const Bytes& product_record, const Bytes& loan_record) {
    product_record.copy(credit_product::company_code, loan_record, loan::company_code);
    product_record.copy(credit_product::loan_group_1, loan_record, loan::loan_group_1);
    product_record.copy(credit_product::loan_group_2, loan_record, loan::loan_group_2);
}

}  // namespace zivuder
