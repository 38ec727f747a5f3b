#include "shared/status_block.h"

#include <cstring>

#include "shared/layout/numbers.h"

namespace zivuder {

// The block holds nothing but character arrays, so filling it whole with spaces is valid.
StatusBlock::StatusBlock() { std::memset(this, ' ', sizeof *this); }

void StatusBlock::set_access(std::string_view code) { Bytes(access, sizeof access).put({0, sizeof access}, code); }
void StatusBlock::set_access(uint16_t op) { write_display(access, sizeof access, op); }
void StatusBlock::set_key_number(std::string_view key) {
    Bytes(key_number, sizeof key_number).put({0, sizeof key_number}, key);
}
void StatusBlock::set_signed_field(int value) { write_signed_display(signed_field, sizeof signed_field, value); }
void StatusBlock::set_status(std::string_view s) { Bytes(status, sizeof status).put({0, sizeof status}, s); }

ReadOutcome read_outcome(const StatusBlock& sb) {
    // An invalid key counts as not found; a status that is neither this nor success is an error.
    if (sb.status_is(status::invalid_key) || sb.status_is(status::not_found)) return ReadOutcome::not_found;
    if (sb.ok()) return ReadOutcome::found;
    return ReadOutcome::error;
}

}  // namespace zivuder
