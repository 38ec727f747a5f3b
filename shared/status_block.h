// The suite status block: the four trailing parameters of every record
// routine, one per program, and the read pattern the programs judge a
// single-record read by.
#pragma once

#include <cstdint>
#include <string_view>

#include "shared/layout/common_area.h"

namespace zivuder {

// The suite status block: access code, status, key number, signed field. One
// per program; a field a call does not set keeps the previous call's value.
struct StatusBlock {
    char access[5];
    char status[7];
    char key_number[4];
    char signed_field[3];  // signed display: -2 is "00r", 0 is "000"

    StatusBlock();
    void set_access(std::string_view code);
    void set_access(uint16_t btrieve_operation);  // from the table, as five digits
    void set_key_number(std::string_view key);
    void set_signed_field(int value);
    void set(std::string_view code, std::string_view key, int signed_value) {
        set_access(code);
        set_key_number(key);
        set_signed_field(signed_value);
    }
    void set(uint16_t op, std::string_view key, int signed_value) {
        set_access(op);
        set_key_number(key);
        set_signed_field(signed_value);
    }
    void set_status(std::string_view s);
    std::string_view status_text() const { return {status, sizeof status}; }
    std::string_view access_text() const { return {access, sizeof access}; }
    std::string_view key_number_text() const { return {key_number, sizeof key_number}; }
    std::string_view signed_field_text() const { return {signed_field, sizeof signed_field}; }
    bool status_is(std::string_view s) const { return status_text() == s; }
    bool ok() const { return status_is(status::success); }
};

// The read pattern after a single-record read.
enum class ReadOutcome { found, not_found, error };
ReadOutcome read_outcome(const StatusBlock& sb);

}  // namespace zivuder
