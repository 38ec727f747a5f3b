// The operating-system hooks on Win32. File names reach the system exactly as
// the programs write them ("c:\zivuder.pista"); module libraries are found by
// the system's own search once this library's directory has been tried.
#include "runtime/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdlib>
#include <cstring>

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

bool has_directory_part(std::string_view name) { return name.find_first_of("\\/:") != std::string_view::npos; }

// "c:\dir\file" or "\\server\share\file".
bool is_absolute(std::string_view path) {
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    const bool unc = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
    return drive || unc;
}

// Copies a T from `rva` of an image of `size` bytes; false when it does not
// lie wholly inside the image.
template <class T>
bool read_image(const unsigned char* base, DWORD size, DWORD rva, T* out) {
    if (rva > size || sizeof(T) > size - rva) return false;
    std::memcpy(out, base + rva, sizeof(T));
    return true;
}

}  // namespace

// ---- module libraries ----

Module load_module(const std::string& path) {
    // A missing library or a missing dependency of one must not bring up a
    // system dialog inside the channel's process: it is simply not loaded.
    DWORD previous = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
    // A library named with its full path finds the libraries it imports in
    // its own directory first, as the suite's modules installed beside
    // Zivuder.dll expect; a bare name gets the system's own search.
    const DWORD flags = is_absolute(path) ? LOAD_WITH_ALTERED_SEARCH_PATH : 0;
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, flags);
    SetThreadErrorMode(previous, nullptr);
    return module;
}

void* find_symbol(Module module, const char* name) {
    FARPROC entry = GetProcAddress(static_cast<HMODULE>(module), name);
    return reinterpret_cast<void*>(entry);
}

// Walks the export directory of the loaded image: the names it lists are the
// names GetProcAddress answers for. The loader has checked the headers but
// not this table, so every address in it is checked against the image's size:
// a damaged table lists fewer names and is never read past the image.
void for_each_export(Module module, const std::function<void(std::string_view)>& visit) {
    if (module == nullptr) return;
    const auto* base = static_cast<const unsigned char*>(module);
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, base, sizeof dos);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0) return;
    IMAGE_NT_HEADERS32 nt;
    std::memcpy(&nt, base + dos.e_lfanew, sizeof nt);
    if (nt.Signature != IMAGE_NT_SIGNATURE || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) return;
    if (nt.OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT) return;
    const DWORD size = nt.OptionalHeader.SizeOfImage;
    const IMAGE_DATA_DIRECTORY& entry = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (entry.VirtualAddress == 0 || entry.Size == 0) return;
    IMAGE_EXPORT_DIRECTORY exports;
    if (!read_image(base, size, entry.VirtualAddress, &exports)) return;
    const DWORD names = exports.AddressOfNames;
    if (names > size || exports.NumberOfNames > (size - names) / sizeof(DWORD)) return;
    for (DWORD i = 0; i < exports.NumberOfNames; ++i) {
        DWORD name = 0;
        std::memcpy(&name, base + names + i * sizeof(DWORD), sizeof name);
        if (name >= size) continue;
        const auto* text = reinterpret_cast<const char*>(base + name);
        const void* end = std::memchr(text, '\0', size - name);
        if (end == nullptr) continue;
        visit(std::string_view(text, static_cast<std::size_t>(static_cast<const char*>(end) - text)));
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

// Opened where it stands (OPEN_ALWAYS) and written over from its start: a
// replaced file would cost a write-back at its close.
File open_output(const std::string& path) {
    HANDLE handle =
        CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

namespace {
bool write_all(HANDLE file, const char* data, std::size_t length) {
    while (length > 0) {
        DWORD chunk = length > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        length -= written;
    }
    return true;
}
}  // namespace

bool write_record(File file, const char* data, std::size_t length, std::string_view end) {
    const auto handle = static_cast<HANDLE>(file);
    return write_all(handle, data, length) && write_all(handle, end.data(), end.size());
}

bool close(File file, std::uint64_t length) {
    const auto handle = static_cast<HANDLE>(file);
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(handle, &size) != 0;
    if (ok && static_cast<std::uint64_t>(size.QuadPart) != length) {
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(length);
        ok = SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(handle) != 0;
    }
    return CloseHandle(handle) != 0 && ok;
}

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

[[noreturn]] void exit_process(int32_t value) { std::exit(value); }

}  // namespace zivuder::rt::platform
