// The operating-system hooks on Win32. File names reach the system exactly as
// the programs write them ("c:\zivuder.pista"); module libraries are found by
// the system's own search once this library's directory has been tried.
#include "runtime/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdlib>

namespace zivuder::rt::platform {

namespace {

// The module that holds this code (Zivuder.dll, or the test program that
// links the runtime's objects).
HMODULE this_module() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&this_module), &module);
    return module;
}

bool has_directory_part(std::string_view name) {
    return name.find_first_of("\\/:") != std::string_view::npos;
}

}  // namespace

// ---- module libraries ----

Module load_module(const std::string& path) {
    // A missing library or a missing dependency of one must not bring up a
    // system dialog inside the channel's process: it is simply not loaded.
    DWORD previous = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
    HMODULE module = LoadLibraryA(path.c_str());
    SetThreadErrorMode(previous, nullptr);
    return module;
}

void* find_symbol(Module module, const char* name) {
    FARPROC entry = GetProcAddress(static_cast<HMODULE>(module), name);
    return reinterpret_cast<void*>(entry);
}

// Walks the export directory of the loaded image: the names it lists are the
// names GetProcAddress answers for.
void for_each_export(Module module, const std::function<void(std::string_view)>& visit) {
    if (module == nullptr) return;
    const auto* base = static_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return;
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (entry.VirtualAddress == 0 || entry.Size == 0) return;
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        visit(reinterpret_cast<const char*>(base + names[i]));
    }
}

void* find_global_symbol(const char*) { return nullptr; }
void for_each_global_export(const std::function<void(std::string_view)>&) {}

std::vector<std::string> module_candidates(std::string_view file_name, const std::string& directory) {
    std::vector<std::string> candidates;
    if (!directory.empty() && !has_directory_part(file_name)) {
        candidates.push_back(directory + "\\" + std::string(file_name));
    }
    candidates.emplace_back(file_name);
    return candidates;
}

std::string library_directory() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(this_module(), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::string_view full(path, length);
    std::size_t slash = full.find_last_of("\\/");
    return slash == std::string_view::npos ? std::string() : std::string(full.substr(0, slash));
}

// ---- files ----

bool file_exists(const std::string& path, std::uint64_t* size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    if (size != nullptr) {
        *size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    return true;
}

File open_output(const std::string& path) {
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

bool write(File file, const char* data, std::size_t length) {
    while (length > 0) {
        DWORD chunk = length > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(file), data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        length -= written;
    }
    return true;
}

bool close(File file) { return CloseHandle(static_cast<HANDLE>(file)) != 0; }

std::string_view line_end() { return "\r\n"; }

bool maps_drive_names() { return false; }

// ---- time, environment, process ----

LocalTime local_time() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

std::string environment(const char* name) {
    char buffer[1024];
    DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    if (length == 0) return {};
    if (length < sizeof buffer) return std::string(buffer, length);
    std::string value(length, '\0');
    length = GetEnvironmentVariableA(name, value.data(), length);
    value.resize(length);
    return value;
}

[[noreturn]] void exit_process(int32_t value) {
    std::exit(value);
}

}  // namespace zivuder::rt::platform
