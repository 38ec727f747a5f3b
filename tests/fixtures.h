// The fixture every test of the runtime and the programs starts from: a
// temporary drive root with a drive c, a fixed clock, and at teardown no
// stand-ins, hidden names or instances left behind.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace zivuder::testing {

inline constexpr std::string_view kMarkerFile = "c:\\zivuder.pista";

// The end of each line-sequential record on this platform.
#if defined(_WIN32)
inline const std::string kLineEnd = "\r\n";
#else
inline const std::string kLineEnd = "\n";
#endif

#if defined(_WIN32)
// Win32 uses the names as written, so every test shares the machine's drive C:
// the system's own files there are removed before and after each test.
inline constexpr std::string_view kDriveCFiles[] = {
    kMarkerFile,
    "c:\\zivuder.pista-Logi",
    "c:\\Zivuder-Entrada.Txt",
    "c:\\Zivuder-Salida.Txt",
    "c:\\Zivuder-Input.Txt",
    "c:\\Zivuder-Output.Txt",
    "c:\\Zivuder-Entrada-Pago-Cuota.Txt",
    "c:\\Zivuder-Salida-Pago-Cuota.Txt",
    "c:\\Zivuder-Entrada-Cancel.Txt",
    "c:\\Zivuder-Salida-Cancel.Txt",
};
#endif

class DriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        clear_drive_c();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterised test names carry "/", which must not become directories.
        std::string name = std::string("zivuder-") + info->test_suite_name() + "-" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        // A suffix of its own, so that two test runs at once never share a root.
        root_ = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(std::random_device{}()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "c");
        rt::set_drive_root(root_.string());
        rt::testing::set_clock("20240315", "10203040");
#if defined(_WIN32)
        // Win32 has no global scope: the suite the tests link is reached as a
        // loaded module library, as the shell's preload makes it.
        if (reaches_suite()) rt::load_library("vornsuite.dll");
#endif
    }

    // False for tests of name resolution that must see no suite routine
    // unless they load it (Win32 only; POSIX reaches the suite last anyway).
    virtual bool reaches_suite() const { return true; }
    // False for tests run by the thousand that keep the runtime's loaded
    // modules, and what it knows to be missing, from one test to the next, as
    // a channel's process does: the first operation after a reset searches
    // for every module library again.
    virtual bool resets_runtime() const { return true; }

    void TearDown() override {
        rt::testing::clear_stand_ins();
        rt::testing::clear_hidden_names();
        rt::testing::clear_clock();
        if (resets_runtime()) rt::testing::reset();
        std::filesystem::remove_all(root_);
        clear_drive_c();
    }

    static void clear_drive_c() {
#if defined(_WIN32)
        std::error_code ignored;
        for (std::string_view name : kDriveCFiles) std::filesystem::remove(std::filesystem::path(name), ignored);
        std::filesystem::remove_all(std::filesystem::path("c:\\vorn"), ignored);  // the error logs' tree
#endif
    }

    // The host path of a Windows file name under this test's drive root.
    std::filesystem::path host(std::string_view windows_name) const { return rt::host_path(windows_name); }

    void create_file(std::string_view windows_name, std::string_view content = {}) const {
        std::ofstream(host(windows_name), std::ios::binary) << content;
    }
    void remove_file(std::string_view windows_name) const { std::filesystem::remove(host(windows_name)); }
    bool file_exists(std::string_view windows_name) const { return std::filesystem::exists(host(windows_name)); }
    std::string read_file(std::string_view windows_name) const {
        std::ifstream in(host(windows_name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void create_marker() const { create_file(kMarkerFile); }
    void remove_marker() const { remove_file(kMarkerFile); }

    // A 42-character space-padded file-name field.
    static std::array<char, 42> name_field(std::string_view name) {
        std::array<char, 42> field;
        field.fill(' ');
        name.copy(field.data(), field.size());
        return field;
    }

    std::filesystem::path root_;
};

}  // namespace zivuder::testing
