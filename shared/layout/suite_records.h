// The suite's records as the programs use them. Each table lists, in offset
// order, the fields some program reads or sets; every other byte is the suite's.
// Offsets are 0-based.
#pragma once

#include "shared/layout/field.h"

namespace zivuder {

// Client record (OCLIA01).
namespace client {
inline constexpr std::size_t size = 894;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field company_code = f<0, 4>;
inline constexpr Field key = f<0, 12>;  // company code and client code
inline constexpr Field client_code = f<4, 8>;
inline constexpr Field name = f<16, 35>;
inline constexpr Field text_51 = f<51, 80>;
inline constexpr Field text_171 = f<171, 40>;
inline constexpr Field text_211 = f<211, 40>;
inline constexpr Field first_document_type = f<396, 2>;
inline constexpr Field identity_document = f<398, 18>;
inline constexpr Field second_document_type = f<420, 2>;
inline constexpr Field second_document = f<422, 18>;
inline constexpr Field text_460 = f<460, 5>;
}  // namespace client

// The key area of a scan of clients by identity document (key number 19).
namespace client_document_key {
inline constexpr std::size_t size = 22;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field company_code = f<0, 4>;
inline constexpr Field document = f<4, 18>;
}  // namespace client_document_key

// Loan record (OCREA38).
namespace loan {
inline constexpr std::size_t size = 358;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field company_code = f<0, 4>;
inline constexpr Field key = f<0, 30>;
inline constexpr Field client_key = f<0, 12>;  // company code and client code
inline constexpr Field client_code = f<4, 8>;
inline constexpr Field group = f<12, 2>;  // "00" for the loans the programs work on
inline constexpr Field loan_number = f<14, 16>;
inline constexpr Field loan_group_1 = f<14, 2>;
inline constexpr Field product_key = f<14, 6>;  // loan number groups 1 and 2
inline constexpr Field loan_group_2 = f<16, 4>;
inline constexpr Field loan_group_3 = f<20, 4>;
inline constexpr Field loan_group_4 = f<24, 6>;
inline constexpr Field currency_code = f<30, 3>;
inline constexpr Field item_key_part = f<33, 10>;
inline constexpr Field field_43 = f<43, 4>;     // a 4-digit figure of the suite's
inline constexpr Field field_44 = f<44, 3>;     // its last three digits
inline constexpr Field loan_amount = f<49, 8>;  // packed 15
inline constexpr Field execution_date = f<57, 8>;
inline constexpr Field field_144 = f<144, 4>;  // a 4-digit figure of the suite's
inline constexpr Field field_145 = f<145, 3>;  // its last three digits
inline constexpr Field field_148 = f<148, 8>;
inline constexpr Field computation_date = f<209, 8>;
inline constexpr Field date_225 = f<225, 8>;
}  // namespace loan

// The key area of a scan of a client's loans (key number 13): zeros, then the
// client key.
namespace loan_scan_key {
inline constexpr std::size_t size = 38;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field client_key = f<0, 12>;
}  // namespace loan_scan_key

// Reference record (OCREA378): client and loan of a 12-digit reference.
namespace reference {
inline constexpr std::size_t size = 62;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field company_code = f<0, 4>;
inline constexpr Field client_key = f<0, 12>;
inline constexpr Field loan_key = f<0, 28>;  // the loan key without its "00"
inline constexpr Field client_code = f<4, 8>;
inline constexpr Field client_and_loan = f<4, 24>;
inline constexpr Field loan_number = f<12, 16>;
inline constexpr Field credit_number = f<28, 12>;
inline constexpr std::size_t key_area_size = 16;
}  // namespace reference

// The separate key parameter of a read by reference: company code + 12 digits.
namespace reference_key {
inline constexpr std::size_t size = reference::key_area_size;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field company_code = f<0, 4>;
inline constexpr Field number = f<4, 12>;
}  // namespace reference_key

// Credit product record (OCREA03).
namespace credit_product {
inline constexpr std::size_t size = 2451;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field company_code = f<0, 4>;
inline constexpr Field key = f<0, 10>;
inline constexpr Field loan_group_1 = f<4, 2>;
inline constexpr Field loan_group_2 = f<6, 4>;
}  // namespace credit_product

// Operation-code record (OPERA01).
namespace operation_code {
inline constexpr std::size_t size = 121;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field company_code = f<0, 4>;
inline constexpr Field key = f<0, 9>;
inline constexpr Field code = f<4, 5>;
inline constexpr Field field_34 = f<34, 3>;
inline constexpr Field kind = f<37, 2>;  // "08" and "13" change the posting
inline constexpr Field byte_66 = f<66, 1>;
inline constexpr Field byte_67 = f<67, 1>;
}  // namespace operation_code

// Channel parameter record (Opera85, Opera86).
namespace channel_parameter {
inline constexpr std::size_t size = 44;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field company_code = f<0, 4>;
inline constexpr Field key = f<0, 16>;
inline constexpr Field entity_code = f<4, 4>;
inline constexpr Field zeros = f<8, 4>;
inline constexpr Field zeros_and_last_key_part = f<8, 8>;  // the disbursement programs' one 8-digit key part
inline constexpr Field last_key_part = f<12, 4>;           // office code (Opera85), second channel key (Opera86)
inline constexpr Field user_code = f<16, 8>;
inline constexpr Field check_part = f<21, 3>;  // feeds the SCONA05 record
inline constexpr std::size_t key_area_size = 16;
}  // namespace channel_parameter

// Check record (SCONA05).
namespace check {
inline constexpr std::size_t size = 504;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field company_code = f<0, 4>;
inline constexpr Field key = f<0, 7>;
inline constexpr Field field_4 = f<4, 3>;
inline constexpr Field field_7 = f<7, 25>;
inline constexpr Field field_72 = f<72, 3>;
inline constexpr std::size_t key_area_size = 29;
}  // namespace check

// Currency record (FCONA15).
namespace currency {
inline constexpr std::size_t size = 56;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field company_code = f<0, 4>;
inline constexpr Field key = f<0, 7>;
inline constexpr Field currency_code = f<4, 3>;
inline constexpr Field text = f<7, 20>;
inline constexpr Field answered_code = f<27, 3>;
inline constexpr std::size_t key_area_size = 24;
}  // namespace currency

// Tax parameter record (OITFA03).
namespace tax_parameter {
inline constexpr std::size_t size = 137;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field company_code = f<0, 4>;
inline constexpr Field tax_flag = f<115, 1>;
}  // namespace tax_parameter

// Loan item record (OCREA42).
namespace loan_item {
inline constexpr std::size_t size = 71;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field company_code = f<0, 4>;
inline constexpr Field key = f<0, 33>;         // the key the item scan runs along
inline constexpr Field client_key = f<0, 12>;  // company code and client code
inline constexpr Field client_code = f<4, 8>;
inline constexpr Field loan_groups = f<12, 6>;  // loan number groups 1 and 2
inline constexpr Field loan_group_1 = f<12, 2>;
inline constexpr Field loan_group_2 = f<14, 4>;
inline constexpr Field item_key_part = f<18, 10>;
inline constexpr Field item_type_1 = f<28, 1>;
inline constexpr Field item_type_2 = f<30, 3>;
inline constexpr Field amount = f<34, 8>;  // packed 15
inline constexpr std::size_t key_area_size = 33;
}  // namespace loan_item

// Item type record (OCREA01).
namespace item_type {
inline constexpr std::size_t size = 770;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field company_code = f<0, 4>;
inline constexpr Field key = f<0, 8>;
inline constexpr Field type_1 = f<4, 1>;
inline constexpr Field type_2 = f<5, 3>;
inline constexpr Field flag = f<68, 1>;  // "1": the item's amount counts
inline constexpr std::size_t key_area_size = 29;
}  // namespace item_type

// Movement record (OCREA58).
namespace movement {
inline constexpr std::size_t size = 267;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field company_code = f<0, 4>;
inline constexpr Field key = f<0, 83>;         // the key the movement scan runs along
inline constexpr Field client_key = f<0, 12>;  // company code and client code
inline constexpr Field client_code = f<4, 8>;
inline constexpr Field loan_number = f<12, 16>;
inline constexpr Field date = f<28, 8>;
inline constexpr Field operation_number = f<41, 6>;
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
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field name_part_1 = f<51, 40>;
inline constexpr Field name_part_2 = f<91, 40>;
inline constexpr Field name_part_3 = f<171, 40>;
inline constexpr Field first_document_number = f<398, 15>;  // the first 15 of the 18 characters
inline constexpr Field second_document_number = f<422, 15>;
inline constexpr Field field_592 = f<592, 4>;
}  // namespace client_answer

// Client supplement record (OCLIA12): keyed by company code and client record
// bytes 460-464.
namespace client_supplement {
inline constexpr std::size_t size = 468;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field company_code = f<0, 4>;
inline constexpr Field key = f<0, 9>;
inline constexpr Field client_part = f<4, 5>;
inline constexpr Field class_code = f<39, 2>;  // "01", "02", "03"
// Document-type table: 15 entries of 27 bytes from 41; an entry's first two
// characters are its type code.
inline constexpr std::size_t first_document_type = 41;
inline constexpr std::size_t document_type_size = 27;
inline constexpr std::size_t document_types = 15;
inline constexpr Field document_type(std::size_t k) { return Field{first_document_type + document_type_size * k, 2}; }
inline constexpr std::size_t key_area_size = 34;
}  // namespace client_supplement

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
