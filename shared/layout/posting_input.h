// The posting input: the 486-byte record every posting program fills for
// olavr02 and the posting routines (OCRER111, OCRER112, OCRER714, OCRER715),
// the olavr02 record, and the loan number display the fills take groups from.
#pragma once

#include <cstddef>

#include "shared/layout/field.h"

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
inline constexpr Field loan_number = f<68, 16>;  // the four groups, as the disbursement programs move them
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
inline constexpr Field disbursement_zeros_221 = f<221, 8>;
inline constexpr Field zeros_237 = f<237, 3>;
inline constexpr Field spaces_240 = f<240, 65>;  // 35, 20 and 10 characters
inline constexpr Field zeros_305 = f<305, 11>;
inline constexpr Field disbursement_zeros_308 = f<308, 8>;
inline constexpr std::size_t first_applied = 316;  // 21 applied amounts, 316-483
inline constexpr std::size_t applied_count = 21;
inline constexpr Field applied(std::size_t k) { return nth_field(first_applied, 8, applied_count, k); }
// An applied amount named by its offset (316, 324, ... 476).
inline constexpr Field applied_at(std::size_t offset) {
    if (offset < first_applied || (offset - first_applied) % 8 != 0) throw std::out_of_range("no applied amount there");
    return applied((offset - first_applied) / 8);
}
inline constexpr Field byte_484 = f<484, 1>;
inline constexpr Field byte_485 = f<485, 1>;
}  // namespace posting_input

namespace olavr02 {
inline constexpr std::size_t size = 2312;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field company_code = f<0, 4>;
inline constexpr Field spaces_4 = f<4, 60>;
inline constexpr Field zeros_64 = f<64, 33>;
inline constexpr Field spaces_97 = f<97, 25>;
inline constexpr Field check_field_4 = f<122, 3>;
inline constexpr Field currency_code = f<125, 3>;
inline constexpr Field space_128 = f<128, 1>;
inline constexpr Field zeros_129 = f<129, 2>;
inline constexpr Field spaces_131 = f<131, 40>;
inline constexpr Field spaces_178 = f<178, 81>;
inline constexpr Field spaces_267 = f<267, 42>;
inline constexpr Field posting_amount = f<309, 15>;
inline constexpr Field zeros_324 = f<324, 30>;
inline constexpr std::size_t first_block = 354;  // three blocks laid out alike
inline constexpr std::size_t block_count = 3;
inline constexpr std::size_t block_size = 598;
inline constexpr std::size_t block(std::size_t b) { return nth_field(first_block, block_size, block_count, b).offset; }
inline constexpr Field loan_key = f<2248, 30>;
}  // namespace olavr02

// One block of the olavr02 record.
namespace olavr02_block {
inline constexpr std::size_t size = olavr02::block_size;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field text = f<0, 207>;
inline constexpr Field text_part_1 = f<0, 120>;  // the second block's text leaves 120-126 as they stand
inline constexpr Field text_part_2 = f<127, 80>;
inline constexpr Field client_text_51 = f<0, 80>;  // the third block's
inline constexpr Field client_text_171 = f<80, 40>;
inline constexpr Field zeros_207 = f<207, 4>;
inline constexpr Field spaces_211 = f<211, 80>;
inline constexpr Field zeros_291 = f<291, 16>;
inline constexpr Field zeros_317 = f<317, 8>;
inline constexpr Field spaces_325 = f<325, 20>;
inline constexpr Field zeros_345 = f<345, 7>;  // not in the first block
}  // namespace olavr02_block

// The loan number as the check chain displays it: "GG-GGGG GGGG/GGGGGG".
namespace loan_number_display {
inline constexpr std::size_t size = 19;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field group_1 = f<0, 2>;
inline constexpr Field dash = f<2, 1>;
inline constexpr Field group_2 = f<3, 4>;
inline constexpr Field space = f<7, 1>;
inline constexpr Field group_3 = f<8, 4>;
inline constexpr Field slash = f<12, 1>;
inline constexpr Field group_4 = f<13, 6>;
}  // namespace loan_number_display

}  // namespace zivuder
