// The suite's common area: the session block every transaction program passes
// first to every suite routine, its fields, and the record manager's operation
// and status numbers that both sides speak.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "shared/layout/field.h"

namespace zivuder {

// The suite's session block, passed whole as the first parameter of every
// suite routine. Only the fields below are addressed; every other byte is the
// suite's.
namespace common {
inline constexpr std::size_t size = 250'542;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);

inline constexpr Field transaction_state_flag = f<4, 1>;  // "2" while a suite transaction is open
inline constexpr Field company_code = f<24, 4>;
inline constexpr Field process_date = f<98, 8>;  // year-month-day
inline constexpr Field second_date = f<106, 8>;
inline constexpr Field process_and_second_date = f<98, 16>;
inline constexpr Field session_user_code = f<165, 8>;
// The two integration numbers are held by the suite as 8 display digits.
inline constexpr Field first_integration_number = f<173, 8>;
inline constexpr Field second_integration_number = f<189, 8>;
inline constexpr Field integration_system_switches = f<599, 50>;
inline constexpr Field second_integration_switch = f<679, 80>;
inline constexpr Field log_drive_letter = f<1338, 1>;
inline constexpr Field calling_program_name = f<1898, 35>;
inline constexpr Field local_currency_code = f<1970, 3>;
inline constexpr Field local_currency_text = f<1974, 20>;
inline constexpr Field integration_file_block_2059 = f<2059, 2>;   // binary, passed through
inline constexpr Field integration_file_block_2061 = f<2061, 15>;  // passed through
inline constexpr Field integration_switch = f<2076, 1>;
inline constexpr Field suite_message_number = f<2104, 9>;
inline constexpr Field suite_error_flag = f<2122, 1>;         // "0": no error
inline constexpr Field integration_key_buffer = f<2123, 44>;  // the file's path for the open
inline constexpr Field integration_key_number = f<2167, 2>;   // binary
inline constexpr Field integration_data_length = f<2169, 2>;  // binary, filled by the suite
inline constexpr Field integration_position_block = f<2171, 128>;
inline constexpr Field suite_error_text = f<2328, 200>;
inline constexpr Field integration_prefix = f<250459, 18>;
}  // namespace common

// A program's common area: 250,542 bytes of its own storage, spaces at start.
// Held inside the program, so that the program's storage is one block. As
// before, a const view still hands the suite writable bytes.
class CommonArea {
public:
    CommonArea() = default;
    CommonArea(const CommonArea&) = delete;
    CommonArea& operator=(const CommonArea&) = delete;
    Bytes view() const { return Bytes(data(), common::size); }
    // Spaces from the first use on: a program that never reaches the suite (the
    // payment programs handing a cancellation on) never fills its 250 KB.
    char* data() const {
        if (!filled_) {
            bytes_.fill(' ');
            filled_ = true;
        }
        return bytes_.data();
    }
    std::string_view text(Field f) const { return view().text(f); }
    void put(Field f, std::string_view v) const { view().put(f, v); }
    bool is(Field f, std::string_view v) const { return view().is(f, v); }

private:
    mutable std::array<char, common::size> bytes_;
    mutable bool filled_ = false;
};

// Btrieve operation numbers. The constant access codes come from this table of
// two-byte binary numbers and are converted to five digits just before a call.
namespace btrieve {
inline constexpr uint16_t open = 0;
inline constexpr uint16_t close = 1;
inline constexpr uint16_t insert = 2;
inline constexpr uint16_t update = 3;
inline constexpr uint16_t end_transaction = 20;
inline constexpr uint16_t abort_transaction = 21;
}  // namespace btrieve

// Access codes moved as literals.
namespace access {
inline constexpr std::string_view get_equal = "00005";
inline constexpr std::string_view get_greater_or_equal = "00009";
inline constexpr std::string_view get_next = "00006";
inline constexpr std::string_view begin_transaction = "01419";  // 19 + 1000 concurrent + 400 no-wait locks
}  // namespace access

// Status numbers the programs test.
namespace status {
inline constexpr std::string_view success = "0000000";
inline constexpr std::string_view invalid_key = "0000003";  // treated as not found
inline constexpr std::string_view not_found = "0000004";
inline constexpr std::string_view duplicate_key = "0000005";
inline constexpr std::string_view end_of_file = "0000009";
inline constexpr std::string_view record_locked = "0000084";
}  // namespace status

}  // namespace zivuder
