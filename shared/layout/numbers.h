// Numbers in the stored forms the records use, and the exact 15-digit decimal
// arithmetic on amounts.
//
// What happens at the edges (the same everywhere in the library):
// - A display position that holds something other than a digit counts as the
//   low four bits of its character when those are 0 to 9, else as 0. A space is
//   0, "A".."I" are 1..9, and the negative last digits "p".."y" of signed
//   display are 0..9 again, so every reader agrees with the sign convention.
// - Writing a value into fewer digits than it needs keeps its low-order digits,
//   as a numeric move does; the lost high-order digits are gone.
// - Sums of amounts keep 15 digits: a sum beyond 999,999,999,999,999 keeps its
//   low-order 15 digits and its sign (add15).
// - Packed decimal: sign nibble C, A, E or F is positive, D or B negative; a
//   digit nibble above 9 counts as its value less 10.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "shared/layout/field.h"

namespace zivuder {

inline constexpr int64_t kMax15 = 999'999'999'999'999LL;
inline constexpr int64_t kTen15 = 1'000'000'000'000'000LL;

// Value of one display position (see above).
int digit_value(char c);
// The digit character a one-digit numeric move makes of c.
inline char as_digit(char c) { return static_cast<char>('0' + digit_value(c)); }

// Unsigned display digits.
uint64_t read_display(std::string_view digits);
void write_display(char* out, std::size_t length, uint64_t value);
std::string display(uint64_t value, std::size_t length);

// Signed display, the sign in the last digit ("0".."9" positive, "p".."y" negative).
int64_t read_signed_display(std::string_view digits);
void write_signed_display(char* out, std::size_t length, int64_t value);
std::string signed_display(int64_t value, std::size_t length);

// Signed packed decimal: 2n-1 digits and the sign nibble in n bytes.
int64_t read_packed(const char* bytes, std::size_t length);
void write_packed(char* bytes, std::size_t length, int64_t value);
// The amounts: 15 digits in 8 bytes.
inline constexpr std::size_t kPackedLength = 8;
inline int64_t read_packed15(const char* bytes8) { return read_packed(bytes8, kPackedLength); }
inline void write_packed15(char* bytes8, int64_t value) {
    // Zero is most of what the records are filled with.
    static constexpr char kZero[kPackedLength] = {0, 0, 0, 0, 0, 0, 0, 0x0C};
    if (value == 0) return static_cast<void>(std::memcpy(bytes8, kZero, kPackedLength));
    write_packed(bytes8, kPackedLength, value);
}

// Two-byte big-endian binary.
uint16_t read_binary2(const char* bytes2);
void write_binary2(char* bytes2, uint16_t value);

// Exact 15-digit sum: low-order 15 digits of the true sum, with its sign.
int64_t add15(int64_t a, int64_t b);
inline int64_t sub15(int64_t a, int64_t b) { return add15(a, -b); }
inline int64_t abs15(int64_t a) { return a < 0 ? -a : a; }

// Field forms of the same, for records.
inline uint64_t read_display(const Bytes& r, Field f) { return read_display(r.text(f)); }
inline void write_display(const Bytes& r, Field f, uint64_t v) { write_display(r.at(f), f.length, v); }
inline int64_t read_packed15(const Bytes& r, Field f) { return read_packed15(r.at(f)); }
inline void write_packed15(const Bytes& r, Field f, int64_t v) { write_packed15(r.at(f), v); }

}  // namespace zivuder
