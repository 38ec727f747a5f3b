// The suite's integration record: a 61-byte head, a 3500-byte body and two
// numbers from the common area.
#pragma once

#include "shared/layout/field.h"

namespace zivuder {

namespace integration {
inline constexpr std::size_t size = 3571;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field prefix = f<0, 18>;
inline constexpr Field first_name = f<18, 10>;
inline constexpr Field date = f<28, 8>;
inline constexpr Field time = f<36, 8>;
inline constexpr Field record_code = f<44, 2>;
inline constexpr Field sequence = f<46, 5>;
inline constexpr Field second_name = f<51, 10>;
inline constexpr Field key = f<0, 61>;
inline constexpr Field body = f<61, 3500>;
inline constexpr Field first_number = f<3561, 5>;  // packed decimal of 9 digits
inline constexpr Field second_number = f<3566, 5>;
inline constexpr std::size_t open_key_size = 44;
}  // namespace integration

}  // namespace zivuder
