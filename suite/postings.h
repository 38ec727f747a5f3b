// What OCRER111 keeps of each operation it posts, so that a reversal can undo
// it exactly: one record per operation ("postings") and one per installment the
// operation paid on ("posting_installments"). Both are written inside the
// caller's transaction, so an abort takes them away with the rest.
// Amounts are 15-digit signed display, as in the installments file.
#pragma once

#include <cstddef>
#include <string_view>

#include "shared/layout/field.h"
#include "shared/layout/posting_input.h"
#include "suite/installments.h"

namespace zivuder::suite::postings {

inline constexpr std::string_view file = "postings";
inline constexpr std::size_t size = 377;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field company_code = f<0, 4>;
inline constexpr Field operation_number = f<4, 6>;
inline constexpr Field key = f<0, 10>;
inline constexpr Field loan_key = f<10, 30>;  // company, client, "00", loan number
inline constexpr Field client_key = f<10, 12>;
inline constexpr Field loan_number = f<24, 16>;
inline constexpr Field kind = f<40, 2>;         // the operation kind posted
inline constexpr Field reversed_by = f<42, 6>;  // "000000" until a reversal undoes it
inline constexpr Field reverses = f<48, 6>;     // a reversal: the operation it undid; else "000000"
inline constexpr Field process_date = f<54, 8>;
inline constexpr std::size_t first_applied = 62;  // the 21 applied amounts as answered, 15 digits each
inline constexpr Field applied(std::size_t k) { return Field{first_applied + 15 * k, 15}; }

inline constexpr std::string_view none = "000000";

// One installment an operation paid on: what it paid per component, and the
// state it found and left.
namespace installment {
inline constexpr std::string_view file = "posting_installments";
inline constexpr std::size_t size = 287;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field company_code = f<0, 4>;
inline constexpr Field operation_number = f<4, 6>;
inline constexpr Field operation = f<0, 10>;   // the posting's key
inline constexpr Field entry_key = f<10, 35>;  // the installment's key in the installments file
inline constexpr Field key = f<0, 45>;
inline constexpr Field state_before = f<45, 1>;
inline constexpr Field state_after = f<46, 1>;
inline constexpr Field paid(std::size_t k) { return Field{47 + 15 * k, 15}; }
}  // namespace installment

// Where a component's payment is answered among the 21 applied amounts
// (posting-input offsets): component k at 372 + 8k, so that components 0 to 3
// are the four the answer names one by one (372, 380, 388, 396) and 4 to 13
// follow up to 476; components 14 and 15 wrap round to 316 and 324. The
// positions 332 to 364 are never used.
inline constexpr std::size_t applied_index(std::size_t component) {
    constexpr std::size_t first_named = (372 - posting_input::first_applied) / 8;
    return (first_named + component) % posting_input::applied_count;
}
inline constexpr std::size_t leftover_index = applied_index(0);  // what no installment takes: at 372

}  // namespace zivuder::suite::postings
