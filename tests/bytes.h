// Byte helpers for the records tests build and expect: text cut or padded to
// its field, amounts in their stored forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/layout/numbers.h"

namespace zivuder::testing {

// `text` cut or padded with `fill` to `length` characters.
inline std::string pad(std::string_view text, std::size_t length, char fill = ' ') {
    std::string s(text.substr(0, length));
    s.resize(length, fill);
    return s;
}

// A signed amount as 15 packed digits in 8 bytes.
inline std::string packed(int64_t value) {
    std::string s(8, '\0');
    write_packed15(s.data(), value);
    return s;
}

// An answered amount: 15 unsigned display digits.
inline std::string amount15(uint64_t value) { return display(value, 15); }

}  // namespace zivuder::testing
