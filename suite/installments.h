// The stand-in suite's installment entries: one record per installment of a
// loan, from which OCRER596 and OCRER597 fill the caller's installment table
// and on which OCRER111 posts. Amounts are kept as 15-digit signed display so
// the file reads plainly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/layout/field.h"
#include "shared/layout/numbers.h"
#include "suite/store.h"

namespace zivuder::suite::installments {

inline constexpr std::string_view file = "installments";
inline constexpr std::size_t size = 524;
inline constexpr std::size_t components = 16;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field loan_key = f<0, 30>;  // the loan record's bytes 0-29
inline constexpr Field number = f<30, 5>;    // order of the entry in the table
inline constexpr Field key = f<0, 35>;
inline constexpr Field date = f<35, 8>;
inline constexpr Field state = f<43, 1>;  // "1" or below pending, above it settled
inline constexpr Field charged(std::size_t k) { return nth_field(44, 15, components, k); }
inline constexpr Field paid(std::size_t k) { return nth_field(284, 15, components, k); }

// Values() key under which a test presets the table's 5-character entry count.
inline constexpr std::string_view count_value = "OCRER596 entry count";

inline FileDef definition() { return FileDef{std::string(file), size, {KeyPath{{key}, true}}}; }

// Pending: state "1" or any character below it, as the inquiry reads it.
inline bool pending(char state) { return static_cast<unsigned char>(state) <= '1'; }
inline constexpr char settled = '2';

// Calls `each(record)` for the loan's entries in entry-number order; the
// record views the store's copy, valid until the next store call.
template <class F>
void for_each_entry(Store& store, std::string_view loan_key_30, F each) {
    const FileId id = store.id(file);
    const std::string start = std::string(loan_key_30) + "00000";
    std::string_view record;
    for (int st = store.get(id, 0, start, Seek::at_or_after, record);
         st == btr::success && record.substr(0, loan_key_30.size()) == loan_key_30; st = store.get_next(id, record))
        each(record);
}

// One entry: amounts per component (0..15), charged and paid.
struct Entry {
    std::string date = "20260101";
    char state = '1';
    std::array<int64_t, components> charged{};
    std::array<int64_t, components> paid{};
};

inline std::string record(std::string_view loan_key_30, unsigned entry_number, const Entry& e) {
    std::string r(size, ' ');
    const Bytes b(r.data(), r.size());
    b.put(loan_key, loan_key_30);
    write_display(b, number, entry_number);
    b.put(date, e.date);
    r[state.offset] = e.state;
    for (std::size_t k = 0; k < components; ++k) {
        write_signed_display(b.at(charged(k)), 15, e.charged[k]);
        write_signed_display(b.at(paid(k)), 15, e.paid[k]);
    }
    return r;
}

}  // namespace zivuder::suite::installments
