// The payment program's error log: one small file per failure it reports with
// a text, named after the moment and the payment reference.
#pragma once

#include <string>
#include <string_view>

#include "runtime/runtime.h"
#include "shared/layout/common_area.h"
#include "shared/layout/field.h"

namespace zivuder {

namespace error_log {
inline constexpr std::size_t size = 330;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field reference = f<0, 20>;
inline constexpr Field gap = f<20, 10>;
inline constexpr Field message = f<30, 300>;

inline constexpr std::string_view directory = ":\\vorn\\sistemas\\log\\Vorn-Pago-KZV-";
}  // namespace error_log

// The error log's file name: drive, directory, time, reference.
namespace error_log_name {
inline constexpr std::size_t size = 68;
template <std::size_t O, std::size_t L>
inline constexpr Field f = field_in<size>(O, L);
inline constexpr Field drive_letter = f<0, 1>;
inline constexpr Field directory = f<1, 34>;
inline constexpr Field time = f<35, 8>;
inline constexpr Field reference = f<43, 20>;
inline constexpr Field spaces = f<63, 5>;
}  // namespace error_log_name

// The payment reference as it may appear in a file name: every character that
// a Windows file name cannot hold (separators, ":", wildcards, quotes, control
// characters) and every dot of a ".." run becomes "_". Plain references
// (digits, letters, single dots) are unchanged.
std::string file_name_safe(std::string_view reference);

class ErrorLog {
public:
    Record<error_log::size> record;
    Record<error_log_name::size> file_name;

    // The caller's text, left-justified and space-padded to 300.
    void set_message(std::string_view text) { record.view().put(error_log::message, text); }
    // The suite error text: its 200 characters followed by 100 spaces.
    void set_suite_text(const CommonArea& common) { set_message(common.text(common::suite_error_text)); }

    // write-error-log: the reference from the request area, the drive letter
    // from the common area, the time from the runtime. A file that cannot be
    // created leaves no log; nothing is reported.
    void write(const char* area, Field reference_field, const CommonArea& common);

private:
    rt::LineFile file_;
};

}  // namespace zivuder
