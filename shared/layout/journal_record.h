// The operation journal's record: one per request ("E") and per answer ("S"),
// a 142-byte header and the 8000-byte image of the request area, inserted
// through OPERA84 and read back along key number 1 by the reversals.
#pragma once

#include <string_view>

#include "shared/layout/field.h"

namespace zivuder {

namespace journal {
inline constexpr std::size_t size = 8142;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field company_code = f<0, 4>;
inline constexpr Field zeros_4 = f<4, 4>;
inline constexpr Field entity_code = f<8, 4>;
inline constexpr Field date = f<12, 8>;
inline constexpr Field time = f<20, 8>;
inline constexpr Field direction = f<28, 1>;  // "E" request, "S" answer
inline constexpr Field sequence = f<29, 3>;
inline constexpr Field operation_number = f<32, 6>;
inline constexpr Field client_code = f<38, 8>;
inline constexpr Field loan_number = f<46, 16>;
inline constexpr Field client_and_loan = f<38, 24>;
inline constexpr Field zeros_62 = f<62, 17>;  // "000" "000" "000" "0000000" "0"
inline constexpr Field message_type = f<79, 4>;
inline constexpr Field operation_identifier = f<83, 9>;  // "0" and the request's own identifier
inline constexpr Field operation_identifier_prefix = f<83, 1>;
inline constexpr Field operation_identifier_value = f<84, 8>;
inline constexpr Field description = f<92, 50>;
inline constexpr Field key = f<0, 32>;       // key number 0, unique: up to the sequence
inline constexpr Field key_head = f<0, 29>;  // key number 0 without its sequence
inline constexpr Field header = f<0, 142>;
inline constexpr Field request_header = f<0, 92>;  // what a journal search puts back when it finds nothing
inline constexpr Field image = f<142, 8000>;
inline constexpr Field integration_body = f<0, 3500>;

// Key number 1: header bytes 0-3, 38-61, 12-19 and 83-91, 45 characters.
inline constexpr std::size_t search_key_size = 45;
inline constexpr std::size_t second_key_size = 38;
}  // namespace journal

// The journal search key, the layout of key number 1.
namespace journal_key {
inline constexpr std::size_t size = journal::search_key_size;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field company_code = f<0, 4>;
inline constexpr Field client_code = f<4, 8>;
inline constexpr Field loan_number = f<12, 16>;
inline constexpr Field date = f<28, 8>;
inline constexpr Field operation_identifier = f<36, 9>;
}  // namespace journal_key

inline constexpr std::string_view kDirectionRequest = "E";
inline constexpr std::string_view kDirectionAnswer = "S";

}  // namespace zivuder
