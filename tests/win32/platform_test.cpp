// The Win32 side of the runtime: a module library whose own imports sit beside
// it, and the export table, whose addresses are not trusted.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform.h"
#include "runtime/runtime.h"
#include "tests/fixtures.h"

namespace zivuder {
namespace {

using testing::DriveTest;

// Checks the runtime's Win32 layer in three parts: loading a module library from a set directory,
// reading the local clock, and walking a module's export table. The loading test changes the
// runtime's module directory, so its fixture saves that setting and puts it back. The export cases
// need no real DLL: image_of builds a 1024-byte image in memory from an ExportCase, and
// for_each_export must report exactly the names the case lists.
std::string program_directory() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // The length leaves out the terminator, so the string ends with the file name's last
    // character.
    std::string full(path, length);
    return full.substr(0, full.find_last_of("\\/"));
}

class Win32LibraryTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        // Read after the base set-up and restored before the base tear-down, so that the two nest.
        saved_directory_ = rt::module_directory();
    }
    void TearDown() override {
        rt::set_module_directory(saved_directory_);
        DriveTest::TearDown();
    }
    std::string saved_directory_;
};

// ZivDepUser.dll imports ZivDep.dll; neither is in the test program's directory,
// the working directory or the system's search path.
TEST_F(Win32LibraryTest, ModuleLibraryFindsItsImportsInItsOwnDirectory) {
    rt::set_module_directory(program_directory() + "\\win32-modules");
    rt::load_library("ZivDepUser.dll");
    // 43 is the 42 of ZivDepValue plus 1, so the answer proves that the imported library was
    // loaded and called too.
    EXPECT_EQ(rt::call_optional("ZivDepUserValue", {}), std::optional<int32_t>(43));
}

// ---- the clock ----

std::string digits_of(const SYSTEMTIME& t) {
    char text[32];
    // Fixed widths with the largest unit first make text order the same as time order. 5 March
    // 2024, 07:08:09.129 gives 2024030507080912: the division cuts 129 milliseconds to 12
    // hundredths.
    std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond, t.wMilliseconds / 10U);
    return text;
}

// The date and time the programs see are the machine's local ones, to the
// hundredth: between two readings of the system's local clock.
TEST(Win32ClockTest, LocalDateAndTimeToTheHundredth) {
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    const rt::platform::LocalTime t = rt::platform::local_time();
    GetLocalTime(&after);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second,
                  t.hundredths);
    // Both bounds are inclusive because the three readings can fall within the same hundredth.
    EXPECT_LE(digits_of(before), text);
    EXPECT_LE(text, digits_of(after));
}

// ---- the export table of a damaged image ----

constexpr DWORD kImageSize = 0x400;
// The headers start right after the 64-byte DOS header and end before the export directory at
// 0x200, so the intact layout has no overlaps.
constexpr LONG kNtHeaders = 0x40;
constexpr DWORD kFirstName = 0x300;     // "Alpha"
constexpr DWORD kSecondName = 0x310;    // "beta"
constexpr DWORD kUnterminated = 0x3F0;  // "x" to the image's end

// The defaults describe an intact image and each damage case changes one field of it. A case that
// sets no listed names expects none.
struct ExportCase {
    const char* what;
    DWORD directory_count = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
    DWORD directory = 0x200;
    DWORD names = 0x280;
    DWORD count = 2;
    DWORD second_name = kSecondName;
    std::vector<std::string> listed{};
};

template <class T>
void put(std::vector<unsigned char>& image, DWORD at, const T& value) {
    // Comparing with the space left avoids a sum that could wrap. A value that does not fit whole
    // is dropped: with the directory at 0x3F8 only 8 bytes remain, so nothing of it is written.
    if (at <= image.size() && sizeof(T) <= image.size() - at) std::memcpy(image.data() + at, &value, sizeof(T));
}

// A loaded image as the loader leaves it, its export table as the case says.
std::vector<unsigned char> image_of(const ExportCase& c) {
    std::vector<unsigned char> image(kImageSize, 0);
    IMAGE_DOS_HEADER dos{};
    dos.e_magic = IMAGE_DOS_SIGNATURE;
    dos.e_lfanew = kNtHeaders;
    put(image, 0, dos);
    IMAGE_NT_HEADERS32 nt{};
    nt.Signature = IMAGE_NT_SIGNATURE;
    nt.FileHeader.Machine = IMAGE_FILE_MACHINE_I386;
    nt.FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER32);
    nt.OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
    nt.OptionalHeader.SizeOfImage = kImageSize;
    nt.OptionalHeader.NumberOfRvaAndSizes = c.directory_count;
    // Filled in even when directory_count is 0, so only the count says that the entry is not to be
    // used.
    nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT] = {c.directory, sizeof(IMAGE_EXPORT_DIRECTORY)};
    put(image, kNtHeaders, nt);
    IMAGE_EXPORT_DIRECTORY exports{};
    exports.NumberOfNames = c.count;
    // At 4 bytes an entry, 0x40000000 names take 0x100000000 bytes, which is 0 in 32 bits. A size
    // check done in 32 bits would let that count through.
    exports.AddressOfNames = c.names;
    put(image, c.directory, exports);
    put(image, c.names, kFirstName);
    put(image, c.names + 4, c.second_name);
    // The lengths 6 and 5 include the terminating zero.
    std::memcpy(image.data() + kFirstName, "Alpha", 6);
    std::memcpy(image.data() + kSecondName, "beta", 5);
    // Fills the last 16 bytes, so a search for the terminator from kUnterminated reaches the
    // image's end without finding one.
    std::memset(image.data() + kUnterminated, 'x', kImageSize - kUnterminated);
    return image;
}

class ExportTableTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportTableTest, ListsOnlyNamesInsideTheImage) {
    std::vector<unsigned char> image = image_of(GetParam());
    std::vector<std::string> listed{};
    rt::platform::for_each_export(image.data(), [&](std::string_view name) { listed.emplace_back(name); });
    EXPECT_EQ(listed, GetParam().listed);
}

// A bad second name still leaves "Alpha" listed, but a name list that does not fit whole yields
// nothing, although its first entry at 0x3FC lies inside.
INSTANTIATE_TEST_SUITE_P(
    Damage, ExportTableTest,
    ::testing::Values(ExportCase{.what = "intact", .listed = {"Alpha", "beta"}},
                      ExportCase{.what = "no export entry among the directories", .directory_count = 0},
                      ExportCase{.what = "directory running past the image", .directory = kImageSize - 8},
                      ExportCase{.what = "name list running past the image", .names = kImageSize - 4},
                      ExportCase{.what = "more names than the image could hold", .count = 0x40000000},
                      ExportCase{.what = "a name outside the image", .second_name = 0x5000, .listed = {"Alpha"}},
                      ExportCase{.what = "a name unterminated before the image's end",
                                 .second_name = kUnterminated,
                                 .listed = {"Alpha"}}),
    [](const ::testing::TestParamInfo<ExportCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, and the resulting names
        // must stay distinct.
        std::string name = info.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

}  // namespace
}  // namespace zivuder
