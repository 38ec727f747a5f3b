/*
 * Turns integers into the records' stored digit forms and back, keeping no state beyond one
 * constant table. The signed display routines build on the unsigned ones and treat the sign as a
 * change to the last digit alone. Readers reject no byte, and the decimal writers fill exactly the
 * length they are given, so a value too long for its field raises no error.
 */
#include "shared/layout/numbers.h"

#include <array>
#include <cstring>

namespace zivuder {

int digit_value(char c) {
    const int low = static_cast<unsigned char>(c) & 0x0F;
    return low <= 9 ? low : 0;
}

uint64_t read_display(std::string_view digits) {
    uint64_t v = 0;
    for (char c : digits) v = v * 10 + static_cast<uint64_t>(digit_value(c));
    return v;
}

void write_display(char* out, std::size_t length, uint64_t value) {
    std::size_t i = length;
    // Two digits go out per division, from the right. 12345 into four positions writes "45", then
    // "23", and the leading 1 is dropped.
    for (; i >= 2 && value != 0; value /= 100) {
        const auto two = static_cast<unsigned>(value % 100);
        out[--i] = static_cast<char>('0' + two % 10);
        out[--i] = static_cast<char>('0' + two / 10);
    }
    // An odd length leaves one position at the front, which takes a single digit.
    if (i == 1 && value != 0) out[--i] = static_cast<char>('0' + value % 10);
    std::memset(out, '0', i);
}

std::string display(uint64_t value, std::size_t length) {
    std::string s(length, '0');
    write_display(s.data(), length, value);
    return s;
}

int64_t read_signed_display(std::string_view digits) {
    if (digits.empty()) return 0;
    const char last = digits.back();
    const bool negative = last >= 'p' && last <= 'y';
    // The sign needs no stripping first: "p" to "y" carry their digit in the low four bits, so
    // "12u" reads as 125 and becomes -125.
    const auto magnitude = static_cast<int64_t>(read_display(digits));
    return negative ? -magnitude : magnitude;
}

void write_signed_display(char* out, std::size_t length, int64_t value) {
    if (length == 0) return;
    const bool negative = value < 0;
    write_display(out, length, static_cast<uint64_t>(negative ? -value : value));
    // Runs after the digits are written, because it shifts the finished last digit: -125 is first
    // "125", then "12u".
    if (negative) out[length - 1] = static_cast<char>(out[length - 1] - '0' + 'p');
}

std::string signed_display(int64_t value, std::size_t length) {
    std::string s(length, '0');
    write_signed_display(s.data(), length, value);
    return s;
}

namespace {
// A byte's two digit nibbles read as a number of two digits.
constexpr std::array<uint8_t, 256> kDigitPairs = [] {
    std::array<uint8_t, 256> pairs{};
    const auto digit = [](int nibble) { return nibble > 9 ? nibble - 10 : nibble; };
    for (int b = 0; b < 256; ++b) pairs[b] = static_cast<uint8_t>(digit(b >> 4) * 10 + digit(b & 0x0F));
    return pairs;
}();
}  // namespace

// The length must be at least 1, since the last byte is read unconditionally.
int64_t read_packed(const char* bytes, std::size_t length) {
    int64_t v = 0;
    for (std::size_t i = 0; i + 1 < length; ++i) v = v * 100 + kDigitPairs[static_cast<unsigned char>(bytes[i])];
    const auto last = static_cast<unsigned char>(bytes[length - 1]);
    // Dividing the pair by 10 drops the sign nibble: bytes 12 34 5D give 1234, then 5, so -12345.
    v = v * 10 + kDigitPairs[last] / 10;
    const int sign = last & 0x0F;
    return (sign == 0x0D || sign == 0x0B) ? -v : v;
}

void write_packed(char* bytes, std::size_t length, int64_t value) {
    if (length == 0) return;
    const bool negative = value < 0;
    uint64_t m = static_cast<uint64_t>(negative ? -value : value);
    // From the right: the sign nibble with the lowest digit, then two digits a
    // byte; high-order digits that do not fit are lost, and once none are
    // left the rest is zeros.
    bytes[length - 1] = static_cast<char>((m % 10) << 4 | (negative ? 0x0D : 0x0C));
    m /= 10;
    std::size_t i = length - 1;
    for (; i > 0 && m != 0; --i, m /= 100) {
        const auto two = static_cast<unsigned>(m % 100);
        bytes[i - 1] = static_cast<char>((two / 10) << 4 | (two % 10));
    }
    for (; i > 0; --i) bytes[i - 1] = 0;
}

uint16_t read_binary2(const char* bytes2) {
    // The unsigned casts keep a byte of 0x80 or more from sign-extending into the other bits.
    return static_cast<uint16_t>((static_cast<unsigned char>(bytes2[0]) << 8) | static_cast<unsigned char>(bytes2[1]));
}

void write_binary2(char* bytes2, uint16_t value) {
    bytes2[0] = static_cast<char>(value >> 8);
    bytes2[1] = static_cast<char>(value & 0xFF);
}

int64_t add15(int64_t a, int64_t b) {
    // Both operands hold at most 15 digits, so the true sum fits in int64.
    const int64_t sum = a + b;
    // 999,999,999,999,999 plus 1 wraps to 0.
    return sum < 0 ? -((-sum) % kTen15) : sum % kTen15;
}

}  // namespace zivuder
