// The posting input: the 486-byte record every posting program fills for
// olavr02 and the posting routines (OCRER111, OCRER112, OCRER714, OCRER715),
// the olavr02 record, and the loan number display the fills take groups from.
#pragma once

#include <cstddef>

#include "shared/field.h"

namespace zivuder {

namespace posting_input {
inline constexpr std::size_t size = 486;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field operation_code = f<0, 5>;
inline constexpr Field operation_field_34 = f<5, 3>;
inline constexpr Field zero_8 = f<8, 1>;
inline constexpr Field operation_kind = f<9, 2>;
inline constexpr Field operation_numbers = f<11, 12>;
inline constexpr Field operation_number = f<11, 6>;           // returned by the posting
inline constexpr Field reversed_operation_number = f<17, 6>;  // the reversals
inline constexpr Field check_field_4 = f<23, 3>;
inline constexpr Field check_field_72 = f<26, 3>;
inline constexpr Field check_field_7 = f<29, 25>;
inline constexpr Field zeros_54 = f<54, 2>;
inline constexpr Field company_code = f<56, 4>;
inline constexpr Field client_code = f<60, 8>;
inline constexpr Field loan_group_1 = f<68, 2>;
inline constexpr Field loan_group_2 = f<70, 4>;
inline constexpr Field loan_group_3 = f<74, 4>;
inline constexpr Field loan_group_4 = f<78, 6>;
inline constexpr Field posting_amount = f<84, 8>;  // packed 15
inline constexpr std::size_t first_packed = 92;    // 16 packed amounts, 92-219
inline constexpr std::size_t packed_count = 16;
inline constexpr Field amount_108 = f<108, 8>;
inline constexpr Field operation_byte_66 = f<220, 1>;
inline constexpr Field zeros_221 = f<221, 16>;
inline constexpr Field zeros_237 = f<237, 3>;
inline constexpr Field spaces_240 = f<240, 65>;  // 35, 20 and 10 characters
inline constexpr Field zeros_305 = f<305, 11>;
inline constexpr std::size_t first_applied = 316;  // 21 applied amounts, 316-483
inline constexpr std::size_t applied_count = 21;
inline constexpr Field applied(std::size_t k) { return Field{first_applied + 8 * k, 8}; }
inline constexpr Field applied_at(std::size_t offset) { return Field{offset, 8}; }
inline constexpr Field byte_484 = f<484, 1>;
inline constexpr Field byte_485 = f<485, 1>;
}  // namespace posting_input

namespace olavr02 {
inline constexpr std::size_t size = 2312;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field company_code = f<0, 4>;
inline constexpr Field check_field_4 = f<122, 3>;
inline constexpr Field currency_code = f<125, 3>;
inline constexpr Field posting_amount = f<309, 15>;
inline constexpr std::size_t first_block = 354;
inline constexpr std::size_t block_size = 598;
inline constexpr Field loan_key = f<2248, 30>;
}  // namespace olavr02

// The loan number as the check chain displays it: "GG-GGGG GGGG/GGGGGG".
namespace loan_number_display {
inline constexpr std::size_t size = 19;
inline constexpr Field group_1 = field_in<size>(0, 2);
inline constexpr Field group_2 = field_in<size>(3, 4);
inline constexpr Field group_3 = field_in<size>(8, 4);
inline constexpr Field group_4 = field_in<size>(13, 6);
}  // namespace loan_number_display

}  // namespace zivuder
