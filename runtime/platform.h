// The operating-system hooks behind the runtime. runtime/runtime.cpp is
// portable and reaches the OS only through these; runtime/posix and
// runtime/win32 each implement all of them. Internal to the runtime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zivuder::rt::platform {

// An opaque handle of a loaded module library (dlopen / LoadLibrary).
using Module = void*;
// An opaque handle of a file open for output.
using File = void*;

// ---- module libraries ----

// Loads a library by path; nullptr when it cannot be loaded. Each success is
// one more reference on the module; the runtime never unloads.
Module load_module(const std::string& path);

// Exact, case-sensitive lookup of an exported name in a module; nullptr when
// the module does not export it.
void* find_symbol(Module module, const char* name);

// Calls `visit` once per name the module exports (functions and data alike;
// the caller looks each candidate up again with find_symbol). Used once per
// module to build the case-insensitive index.
void for_each_export(Module module, const std::function<void(std::string_view)>& visit);

// The host process's global scope: an application that links routines itself.
// Win32 has no such scope: find_global_symbol answers nullptr and
// for_each_global_export visits nothing.
void* find_global_symbol(const char* name);
void for_each_global_export(const std::function<void(std::string_view)>& visit);

// The paths tried, in order, for a module library named `file_name` (as the
// programs write it, e.g. "OCREA38.dll") in `directory`.
std::vector<std::string> module_candidates(std::string_view file_name, const std::string& directory);

// The directory that holds this library (no trailing separator); empty when
// it cannot be told.
std::string library_directory();

// ---- files ----

// True when a file exists at the host path; *size receives its size.
bool file_exists(const std::string& path, std::uint64_t* size);

// Opens a file for output at its start, creating it when missing; what it
// held is written over, not truncated. nullptr on failure.
File open_output(const std::string& path);
// Writes all `length` bytes of the record and then its line end; false on any
// failure.
bool write_record(File file, const char* data, std::size_t length, std::string_view end);
// Sets the file's length to `length` when it differs, so that nothing of what
// it held before is left behind, and closes it; false on failure. The handle
// is gone either way.
bool close(File file, std::uint64_t length);

// The line end of a line-sequential record: "\n" on POSIX, "\r\n" on Win32.
std::string_view line_end();

// True when Windows file names must be mapped onto the drive root (POSIX);
// false when they are used unchanged (Win32).
bool maps_drive_names();

// ---- time, environment, process ----

struct LocalTime {
    int year, month, day;                  // 4 digits, 1-12, 1-31
    int hour, minute, second, hundredths;  // 0-23, 0-59, 0-59, 0-99
};
LocalTime local_time();

// The value of a host environment setting; empty when unset.
std::string environment(const char* name);

// Ends the process with `value` as its exit status.
[[noreturn]] void exit_process(int32_t value);

}  // namespace zivuder::rt::platform
