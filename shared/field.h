// Fixed-width records. Every record is a byte block described by a table of
// Field constants in offset order; a Bytes view moves text and numbers in and
// out of it the way the programs do: text left-justified and space-padded,
// numbers in their stored forms (numbers.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zivuder {

struct Field {
    std::size_t offset;
    std::size_t length;
    constexpr std::size_t end() const { return offset + length; }
};

// Field of a record of `Size` bytes; out of bounds fails to compile when used
// in a constant expression.
template <std::size_t Size>
consteval Field field_in(std::size_t offset, std::size_t length) {
    if (offset + length > Size) throw "field lies outside its record";
    return Field{offset, length};
}

// A view of a record's bytes.
class Bytes {
public:
    Bytes(char* data, std::size_t size) : data_(data), size_(size) {}
    template <std::size_t N>
    Bytes(std::array<char, N>& a) : data_(a.data()), size_(N) {}  // NOLINT: implicit on purpose

    char* data() const { return data_; }
    std::size_t size() const { return size_; }
    char* at(Field f) const { return data_ + f.offset; }

    std::string_view text(Field f) const { return {data_ + f.offset, f.length}; }
    std::string str(Field f) const { return std::string(text(f)); }
    char byte(std::size_t offset) const { return data_[offset]; }

    // Alphanumeric move: left-justified, space-padded, truncated on the right.
    void put(Field f, std::string_view value) const {
        const std::size_t n = std::min(value.size(), f.length);
        std::memcpy(data_ + f.offset, value.data(), n);
        std::memset(data_ + f.offset + n, ' ', f.length - n);
    }
    void fill(Field f, char c) const { std::memset(data_ + f.offset, c, f.length); }
    void fill(char c) const { std::memset(data_, c, size_); }
    void spaces(Field f) const { fill(f, ' '); }
    // Copies src's field into this record's field (lengths may differ: put()).
    void copy(Field f, const Bytes& src, Field from) const { put(f, src.text(from)); }

    bool is(Field f, std::string_view value) const { return text(f) == value; }
    bool all(Field f, char c) const {
        const auto t = text(f);
        return std::all_of(t.begin(), t.end(), [c](char x) { return x == c; });
    }
    bool is_spaces(Field f) const { return all(f, ' '); }

private:
    char* data_;
    std::size_t size_;
};

// Storage of a record of N bytes that starts as spaces, as a program's working
// storage without an initial value does.
template <std::size_t N>
struct Record {
    static constexpr std::size_t size = N;
    std::array<char, N> bytes;
    Record() { bytes.fill(' '); }
    Bytes view() { return Bytes(bytes); }
    char* data() { return bytes.data(); }
    std::string_view text(Field f) const { return {bytes.data() + f.offset, f.length}; }
    std::string_view all() const { return {bytes.data(), N}; }
};

}  // namespace zivuder
