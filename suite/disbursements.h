// What the stand-in suite keeps for a loan's disbursements: the amount paid
// out so far in the loan record itself, and one record per disbursement and
// per reversal in the file "disbursements". A loan's availability is its loan
// amount (loan record bytes 49-56) less what has been paid out.
#pragma once

#include <string_view>

#include "shared/layout/field.h"
#include "suite/store.h"

namespace zivuder::suite::disbursements {

inline constexpr std::string_view file = "disbursements";
inline constexpr std::size_t size = 80;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field loan_key = f<0, 30>;  // the loan record's bytes 0-29
inline constexpr Field operation_number = f<30, 6>;
inline constexpr Field key = f<0, 36>;
inline constexpr Field date = f<36, 8>;     // the process date of the posting
inline constexpr Field amount = f<44, 15>;  // display digits
inline constexpr Field state = f<59, 1>;    // see below
inline constexpr Field linked_operation = f<60, 6>;

inline constexpr char paid_out = 'D';  // a disbursement
inline constexpr char reversed = 'R';  // a disbursement reversed: linked_operation is the reversal
inline constexpr char reversal = 'E';  // a reversal: linked_operation is the disbursement it undid

inline FileDef definition() { return FileDef{std::string(file), size, {KeyPath{{key}, true}}}; }

// Loan record bytes 300-314: the amount paid out so far, 15 display digits
// (spaces count as zero, so a loan never disbursed needs nothing there).
inline constexpr Field loan_disbursed = field_in<358>(300, 15);

// The text the suite's posting answers for an amount above the availability.
inline constexpr std::string_view posting_limit_message =
    "OCRER113              109  Importe a desembolsar es mayor al disponible que tiene el prestamo";

}  // namespace zivuder::suite::disbursements
