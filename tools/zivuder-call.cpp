// zivuder-call: a channel stand-in. Loads the library, calls one exported
// operation with a request read from a file or standard input, and prints the
// answer area and the returned value.
//
//   zivuder-call [--library PATH] OPERATION [REQUEST-FILE]
//
// Exit status: 0 when the operation returned 0 or more, 1 when it returned a
// negative value (the platform failed), 2 when nothing was called.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "zivuder.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

namespace {

// Every operation has the signature and convention the header declares.
using Operation = decltype(&Consultar);
// The operation receives only a pointer to the area and no length, so this size must be the one
// the library was built with.
constexpr std::size_t kAreaSize = ZIVUDER_AREA_SIZE;
// main accepts only names in this table, and resolve casts the symbol to the single Operation type
// without checking it, so a function with another signature must not be listed.
constexpr std::array<std::string_view, 7> kOperations = {
    "Consultar",
    "RegistrarPago",
    "RegistrarCancel",
    "RegistrarExtorno",
    "ConsultarDesembolso",
    "RegistrarDesembolso",
    "RegistrarExtornoDesembolso",
};

#if defined(_WIN32)
constexpr const char* kLibraryFile = "Zivuder.dll";

// The string is built from the returned length. On failure that length is 0, no slash is found,
// and the result is ".", the current directory.
std::string executable_directory() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string file(path, n);
    const std::size_t slash = file.find_last_of("\\/");
    return slash == std::string::npos ? "." : file.substr(0, slash);
}

// Returns null with error set, both when the library does not load and when the name is absent.
// The module is not unloaded, because the returned pointer is valid only while it stays loaded.
Operation resolve(const std::string& library, std::string_view operation, std::string& error) {
    HMODULE module = LoadLibraryA(library.c_str());
    if (module == nullptr) {
        error = "cannot load " + library + " (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    // GetProcAddress needs a terminated string, which a string_view does not promise, hence the
    // temporary std::string.
    FARPROC entry = GetProcAddress(module, std::string(operation).c_str());
    if (entry == nullptr) error = library + " does not export " + std::string(operation);
    return reinterpret_cast<Operation>(reinterpret_cast<void*>(entry));
}
#else
constexpr const char* kLibraryFile = "libzivuder.so";

std::string executable_directory() {
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string below must take its length from n.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0) return ".";
    const std::string file(path, static_cast<std::size_t>(n));
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : file.substr(0, slash);
}

// Keeps the same contract as the Windows version: null plus a message on failure, and a library
// that stays loaded on success.
Operation resolve(const std::string& library, std::string_view operation, std::string& error) {
    // RTLD_NOW resolves the library's undefined functions at load, so a missing one is reported
    // here and not in the middle of an operation.
    void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        error = "cannot load " + library + ": " + dlerror();
        return nullptr;
    }
    void* entry = dlsym(module, std::string(operation).c_str());
    if (entry == nullptr) error = library + " does not export " + std::string(operation);
    return reinterpret_cast<Operation>(entry);
}
#endif

// Returns the "nothing was called" status, so it may only be used before the operation is entered.
int refuse(const std::string& message) {
    std::cerr << "zivuder-call: " << message << "\n";
    return 2;
}

// One line of 1 to 8000 characters, padded with spaces. A line end ("\n" or
// "\r\n") is not part of the request. Nothing may follow the line: a second
// request would otherwise go unnoticed.
bool read_request(std::istream& in, std::array<char, kAreaSize>& area, std::string& error) {
    std::string line;
    // Empty input also makes getline fail, but with end of file set; it passes this test and is
    // reported as empty below.
    if (!std::getline(in, line) && !in.eof()) {
        error = "cannot read the request";
        return false;
    }
    // Must come before the empty test, so that a file holding only "\r\n" counts as empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
        error = "the request is empty";
        return false;
    }
    // getline has already taken the "\n", so "abc\n" is at its end here, while "abc\n\n" is
    // refused.
    if (in.peek() != std::char_traits<char>::eof()) {
        error = "the request has more than one line; give one request of at most 8000 characters";
        return false;
    }
    // Guards the copy below, which would otherwise write past the area. The line end is already
    // gone, so a full-size request ending in "\r\n" still fits.
    if (line.size() > kAreaSize) {
        error = "the request is " + std::to_string(line.size()) + " characters long; at most 8000 are allowed";
        return false;
    }
    // Fill first, then copy: the other order would wipe the request.
    area.fill(' ');
    line.copy(area.data(), line.size());
    return true;
}

constexpr std::string_view kUsage = "usage: zivuder-call [--library PATH] OPERATION [REQUEST-FILE]\n";

void usage() { std::cerr << kUsage; }

std::string operation_list() {
    std::string list;
    for (std::string_view op : kOperations) list += (list.empty() ? "" : ", ") + std::string(op);
    return list;
}

// Help was asked for, so it goes to standard output with status 0, while usage() goes to standard
// error with status 2.
void help() {
    std::cout << kUsage
              << "Calls OPERATION of the library with one request of up to 8000 characters, one line\n"
                 "read from REQUEST-FILE or standard input and padded with spaces, and prints the\n"
                 "answer area (trailing spaces trimmed) and the value the operation returned.\n"
                 "--library names the library to call (default: "
              << kLibraryFile << " beside zivuder-call).\nOPERATION is one of:\n";
    for (std::string_view op : kOperations) std::cout << "  " << op << "\n";
    std::cout << "Exit status: 0 when the operation returned 0 or more, 1 when it returned a\n"
                 "negative value (-1, -2: the platform failed and wrote no result code), 2 when\n"
                 "nothing was called.\n";
}

}  // namespace

// The request is read and checked before the library is loaded, so a bad request never runs any
// library code.
int main(int argc, char** argv) {
    std::string library;
    std::string_view operation;
    std::string request_file;
    int i = 1;
    // Only a lone --help counts; with a further argument it is taken as an operation name and
    // refused as unknown.
    if (argc == 2 && std::string_view(argv[1]) == "--help") return help(), 0;
    if (i < argc && std::string_view(argv[i]) == "--library") {
        if (i + 1 >= argc) return usage(), 2;
        library = argv[i + 1];
        i += 2;
    }
    // One or two arguments must remain: for "--library P Op File", i is 3 and argc 5, which leaves
    // two.
    if (i >= argc || argc - i > 2) return usage(), 2;
    operation = argv[i];
    if (i + 1 < argc) request_file = argv[i + 1];

    bool known = false;
    for (std::string_view op : kOperations) known = known || op == operation;
    if (!known)
        return refuse("unknown operation " + std::string(operation) + "; the operations are " + operation_list());

    std::array<char, kAreaSize> area{};
    std::string error;
    if (request_file.empty()) {
        if (!read_request(std::cin, area, error)) return refuse(error);
    } else {
        std::error_code ec;
        // A directory opens on Linux and reads as nothing.
        if (std::filesystem::is_directory(request_file, ec)) return refuse(request_file + " is a directory");
        // Binary mode keeps Windows from translating line ends, so read_request sees the bytes as
        // stored and removes the "\r" itself.
        std::ifstream in(request_file, std::ios::binary);
        if (!in) return refuse("cannot read " + request_file);
        if (!read_request(in, area, error)) return refuse(error);
    }

    // The default is looked for beside the executable, not in the working directory. A path from
    // --library goes to the loader unchanged.
    if (library.empty()) library = executable_directory() + "/" + kLibraryFile;
    const Operation entry = resolve(library, operation, error);
    if (entry == nullptr) return refuse(error);

    // The answer overwrites the request in the same area, so the request is gone after this call.
    const int32_t returned = entry(area.data());

    std::string_view answer(area.data(), area.size());
    while (!answer.empty() && answer.back() == ' ') answer.remove_suffix(1);
    std::cout << answer << "\n"
              << "returned: " << returned << "\n";
    // A request the operation refused still exits 0 when the returned value is not negative; the
    // refusal is told by the result code in the printed area.
    return returned < 0 ? 1 : 0;
}
