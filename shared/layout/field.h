// Fixed-width records. Every record is a byte block described by a table of
// Field constants in offset order; a Bytes view moves text and numbers in and
// out of it the way the programs do: text left-justified and space-padded,
// numbers in their stored forms (numbers.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <stdexcept>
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

// A field computed at run time (an entry of a table of amounts, a row) that
// lies outside its record or table: a subscript out of range, which ends the
// request as a platform error instead of touching the bytes beyond.
[[noreturn]] inline void out_of_range(const char* what) { throw std::out_of_range(what); }

// Field k (0-based) of a table of `count` fields of `length` bytes from
// `first`; k beyond the table is a subscript out of range.
constexpr Field nth_field(std::size_t first, std::size_t length, std::size_t count, std::size_t k) {
    if (k >= count) throw std::out_of_range("subscript out of range");
    return Field{first + length * k, length};
}

// A view of a record's bytes. Every access checks that the field lies inside
// the record.
class Bytes {
public:
    Bytes(char* data, std::size_t size) : data_(data), size_(size) {}
    template <std::size_t N>
    Bytes(std::array<char, N>& a) : data_(a.data()), size_(N) {}  // NOLINT: implicit on purpose

    char* data() const { return data_; }
    std::size_t size() const { return size_; }
    char* at(Field f) const { return data_ + inside(f).offset; }

    std::string_view text(Field f) const { return {data_ + inside(f).offset, f.length}; }
    std::string str(Field f) const { return std::string(text(f)); }
    char byte(std::size_t offset) const { return data_[inside({offset, 1}).offset]; }

    // Alphanumeric move: left-justified, space-padded, truncated on the right.
    void put(Field f, std::string_view value) const {
        const std::size_t n = std::min(value.size(), inside(f).length);
        std::memmove(data_ + f.offset, value.data(), n);
        std::memset(data_ + f.offset + n, ' ', f.length - n);
    }
    void fill(Field f, char c) const { std::memset(data_ + inside(f).offset, c, f.length); }
    void fill(char c) const { std::memset(data_, c, size_); }
    void spaces(Field f) const { fill(f, ' '); }
    // Copies src's field into this record's field (lengths may differ: put()).
    void copy(Field f, const Bytes& src, Field from) const { put(f, src.text(from)); }

    bool is(Field f, std::string_view value) const { return text(f) == value; }
    bool all(Field f, char c) const {
        const char* p = data_ + inside(f).offset;
        // Every byte is the first one when each equals the one after it.
        return f.length == 0 || (p[0] == c && std::memcmp(p, p + 1, f.length - 1) == 0);
    }
    bool is_spaces(Field f) const { return all(f, ' '); }

private:
    Field inside(Field f) const {
        if (f.offset > size_ || f.length > size_ - f.offset) out_of_range("field lies outside its record");
        return f;
    }

    char* data_;
    std::size_t size_;
};

// Storage of a record of N bytes that starts as spaces, as a program's working
// storage without an initial value does.
template <std::size_t N>
struct Record {
    static constexpr std::size_t size = N;
    static constexpr Field whole{0, N};
    std::array<char, N> bytes;
    Record() { bytes.fill(' '); }
    Bytes view() { return Bytes(bytes); }
    char* data() { return bytes.data(); }
    std::string_view text(Field f) const { return {bytes.data() + f.offset, f.length}; }
    std::string_view all() const { return {bytes.data(), N}; }
};

}  // namespace zivuder
