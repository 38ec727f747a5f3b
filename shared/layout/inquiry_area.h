// The installment inquiry's request and answer area, its two answer-row
// layouts, and the installment table the suite's computation fills.
#pragma once

#include <cstddef>
#include <string_view>

#include "shared/layout/field.h"

namespace zivuder {

// Request and answer area (8000 characters).
namespace inquiry {
inline constexpr std::size_t size = 8000;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field whole = f<0, size>;
inline constexpr Field request_code = f<0, 6>;  // "000001": one-installment rows
inline constexpr Field message_type = f<6, 4>;
inline constexpr Field search_mode = f<10, 2>;  // "01" client, "02" document, "03" credit
inline constexpr Field search_key = f<12, 20>;
inline constexpr Field document_scan_key = f<12, 18>;
inline constexpr Field client_code = f<24, 8>;  // mode "01"
inline constexpr Field result_code = f<36, 4>;
inline constexpr Field entity_code = f<42, 4>;
inline constexpr Field answer_part = f<46, 7954>;
inline constexpr Field client_identification = f<46, 20>;  // twelve zeros + client code
inline constexpr Field client_name = f<66, 35>;
inline constexpr Field header_filler = f<101, 35>;
inline constexpr std::size_t first_row = 136;
inline constexpr std::size_t rows = 5;

inline constexpr std::string_view one_installment_request = "000001";
inline constexpr std::string_view entity = "0018";
}  // namespace inquiry

// One-installment row (request code "000001"): a loan's first pending
// installment, or in a credit search one row per pending installment.
namespace installment_row {
inline constexpr std::size_t size = 190;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field credit_number = f<0, 20>;
inline constexpr Field installment_number = f<20, 4>;
inline constexpr Field installment_date = f<24, 8>;
inline constexpr Field currency_code = f<32, 3>;
inline constexpr Field outstanding_total = f<35, 15>;
inline constexpr Field component(std::size_t k) { return nth_field(50, 15, 4, k); }
inline constexpr Field other_components = f<110, 15>;
inline constexpr Field zeros_125 = f<125, 15>;  // never set
inline constexpr Field filler = f<140, 50>;
}  // namespace installment_row

// One-loan row (any other request code): a loan's pending installments summed.
namespace loan_row {
inline constexpr std::size_t size = 225;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field credit_number = f<0, 20>;
inline constexpr Field currency_code = f<20, 3>;
inline constexpr Field loan_amount = f<23, 15>;
inline constexpr Field component(std::size_t k) { return nth_field(38, 15, 4, k); }
inline constexpr Field other_components = f<98, 15>;
inline constexpr Field outstanding_total = f<113, 15>;
inline constexpr Field first_installment_total = f<128, 15>;
inline constexpr Field loan_148 = f<143, 8>;
inline constexpr Field loan_44 = f<151, 3>;
inline constexpr Field loan_145 = f<154, 3>;
inline constexpr Field derived_figure = f<157, 3>;
inline constexpr Field first_installment_total_copy = f<160, 15>;
inline constexpr Field zeros = f<23, 152>;  // every figure of the row, 23 to 174
inline constexpr Field filler = f<175, 50>;
}  // namespace loan_row

// The installment table OCRER596 and OCRER597 fill.
namespace installment_table {
inline constexpr std::size_t size = 391'220;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr std::size_t entries = 1200;
inline constexpr std::size_t entry_size = 326;
inline constexpr Field entry_count = f<391'205, 5>;  // entries in use
inline constexpr std::size_t entry_offset(std::size_t position) {
    return nth_field(0, entry_size, entries, position - 1).offset;  // position 1..1200
}
}  // namespace installment_table

namespace installment_entry {
inline constexpr std::size_t size = installment_table::entry_size;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr std::size_t components = 16;
inline constexpr Field date = f<35, 8>;
inline constexpr Field state = f<51, 1>;                                                   // "1" or below: pending
inline constexpr Field charged(std::size_t k) { return nth_field(62, 8, components, k); }  // packed 15
inline constexpr Field paid(std::size_t k) { return nth_field(190, 8, components, k); }    // packed 15
}  // namespace installment_entry

}  // namespace zivuder
