#include "shared/session.h"

#include "shared/layout/numbers.h"

namespace zivuder {

void session_start(CommonArea& common, SuiteCalls& calls, char (&session_result)[2]) {
    common.put(common::session_user_code, "00000001");
    common.put(common::calling_program_name, "Zivuder");
    calls.plain("sconr136", {session_result});
    calls.cancel("sconr136");
}

std::array<char, 12> build_reference_key(std::string_view payment_reference) {
    std::array<char, 12> key;
    key.fill('0');
    // Reference positions 20 down to 9 go to key positions 12 down to 1.
    for (std::size_t k = key.size(); k-- > 0;) {
        // Index 11 takes reference character 19 and index 0 character 8. With only 15 characters,
        // indexes 7 to 11 fall past the end and stay '0'.
        const std::size_t r = k + 8;
        key[k] = r < payment_reference.size() ? as_digit(payment_reference[r]) : '0';
    }
    return key;
}

}  // namespace zivuder
