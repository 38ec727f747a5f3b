// The runtime as the programs see it: calls and cancels by name, module
// libraries, the file-existence test, line-sequential files, host paths and
// the guard of the exported entries.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runtime/runtime.h"
#include "tests/fixtures.h"

namespace zivuder {
namespace {

using testing::DriveTest;

// register_program() takes entries as void*, and a function pointer does not convert to that by
// itself. Deducing F lets one helper serve entries of any signature.
template <class F>
void* entry_of(F* f) {
    return reinterpret_cast<void*>(f);
}

// ---- calls with any number of parameters ----

std::vector<void*> received;

// Ignores its index and always gives void*. Expanding Pointer<I>... over a pack thus yields one
// void* parameter for each index.
template <std::size_t>
using Pointer = void*;

// For the indices 0, 1 this is a function of two void* parameters that returns 2. It stores what
// it was given in received, where the test compares it with what was passed.
template <std::size_t... I>
int32_t record_parameters(Pointer<I>... p) {
    received = {p...};
    return static_cast<int32_t>(sizeof...(I));
}

// The sequence serves only to deduce I, so make_index_sequence<24> selects the callee with 24
// parameters.
template <std::size_t... I>
void* recorder(std::index_sequence<I...>) {
    return entry_of(&record_parameters<I...>);
}

class CallTest : public DriveTest, public ::testing::WithParamInterface<std::pair<std::size_t, void*>> {};

TEST_P(CallTest, ParametersReachTheCalleeInOrder) {
    const auto [count, entry] = GetParam();
    rt::register_program("PARAMS", entry);
    // One area for each parameter, so that all the addresses differ and a swapped pair would be
    // noticed.
    std::vector<std::array<char, 4>> areas(count);
    std::vector<void*> parameters;
    for (auto& a : areas) parameters.push_back(a.data());
    // A leftover value no case expects. With no parameters the expected list is empty, and an
    // already empty received would hide a callee that never ran.
    received = {reinterpret_cast<void*>(&areas)};

    EXPECT_EQ(rt::call("PARAMS", parameters), static_cast<int32_t>(count));
    EXPECT_EQ(received, parameters);
}

// No parameter, one and 24: the two smallest counts and a long list.
INSTANTIATE_TEST_SUITE_P(Counts, CallTest,
                         ::testing::Values(std::pair{std::size_t{0}, recorder(std::make_index_sequence<0>{})},
                                           std::pair{std::size_t{1}, recorder(std::make_index_sequence<1>{})},
                                           std::pair{std::size_t{24}, recorder(std::make_index_sequence<24>{})}));

// ---- resolution ----

extern "C" int32_t answer_first(void*) { return 101; }
// The two entries differ only in their answer, so 101 or 102 tells which of them a name has
// reached.
extern "C" int32_t answer_second(void*) { return 102; }

class ResolutionTest : public DriveTest {
    bool reaches_suite() const override { return false; }
};

// Both entries match either spelling when case is ignored. Each call must still reach the one
// written exactly alike, whichever was registered first.
TEST_F(ResolutionTest, ExactMatchWinsOverMatchWithoutCase) {
    rt::register_program("Sconr53", entry_of(&answer_first));
    rt::register_program("SCONR53", entry_of(&answer_second));
    EXPECT_EQ(rt::call("Sconr53", {nullptr}), 101);
    EXPECT_EQ(rt::call("SCONR53", {nullptr}), 102);
}

TEST_F(ResolutionTest, TableNamesMatchWithoutCaseAndProgramNamesByExportName) {
    rt::register_program("OCRER596", entry_of(&answer_first));
    rt::register_program("Zivuder-Prueba-KZV", entry_of(&answer_second));
    EXPECT_EQ(rt::call("Ocrer596", {nullptr}), 101);
    // The export form of the registered name, in capitals with 0 for each dash, reaches the same
    // entry as the name itself in lower case.
    EXPECT_EQ(rt::call("ZIVUDER0PRUEBA0KZV", {nullptr}), 102);
    EXPECT_EQ(rt::call("zivuder-prueba-kzv", {nullptr}), 102);
}

// The module offers both Sconr53 and sconr53, told apart by their answers 1 and 2. A table entry
// hides a module routine of the same name, even one that fits the call better, and taking the
// entry out brings the routine back.
TEST_F(ResolutionTest, ModuleRoutinesAfterTheTableExactFirstThenWithoutCase) {
    rt::load_library("ZivTestMod.dll");
    EXPECT_EQ(rt::call("MIXEDCASEROUTINE", {nullptr}), 11);
    EXPECT_EQ(rt::call("Sconr53", {}), 1);
    EXPECT_EQ(rt::call("sconr53", {}), 2);

    rt::register_program("MixedCaseRoutine", entry_of(&answer_first));
    EXPECT_EQ(rt::call("MIXEDCASEROUTINE", {nullptr}), 101);
    rt::unregister_program("MixedCaseRoutine");
    EXPECT_EQ(rt::call("MIXEDCASEROUTINE", {nullptr}), 11);
}

// A name is resolved by what it says, wherever it lies: a caller's buffer
// that names one routine and then another reaches each in turn.
TEST_F(ResolutionTest, ANameInABufferThatChangesReachesWhatItNamesEachTime) {
    rt::register_program("OCRER111", entry_of(&answer_first));
    rt::register_program("OCRER112", entry_of(&answer_second));
    std::array<char, 8> name{};
    const auto call = [&](const char* text) {
        // Exactly eight characters are copied, with no terminator, so the length has to travel
        // with the view. The address stays the same from call to call, and a lookup remembered by
        // address alone would answer 101 for OCRER112.
        std::memcpy(name.data(), text, name.size());
        return rt::call(std::string_view(name.data(), name.size()), {nullptr});
    };
    EXPECT_EQ(call("OCRER111"), 101);
    EXPECT_EQ(call("OCRER112"), 102);
    EXPECT_EQ(call("OCRER111"), 101);
    EXPECT_THROW(call("OCRER113"), rt::PlatformError);
}

// call() throws for a name it cannot resolve, while call_optional() answers nullopt. Hiding a name
// makes a registered entry unresolvable until the hidden names are cleared, and it disregards
// case: Oitfa03 hides OITFA03.
TEST_F(ResolutionTest, UnresolvableAndHiddenNames) {
    EXPECT_THROW(rt::call("NOEXISTE", {}), rt::PlatformError);
    EXPECT_EQ(rt::call_optional("NOEXISTE", {}), std::nullopt);

    rt::register_program("OITFA03", entry_of(&answer_first));
    EXPECT_EQ(rt::call_optional("OITFA03", {nullptr}), 101);
    rt::testing::hide_name("Oitfa03");
    EXPECT_EQ(rt::call_optional("OITFA03", {nullptr}), std::nullopt);
    rt::testing::clear_hidden_names();
    EXPECT_EQ(rt::call_optional("OITFA03", {nullptr}), 101);
}

TEST(ExportName, UpperCaseWithZeroForDash) {
    EXPECT_EQ(rt::export_name("Zivuder-Registrar-Pago-KZV"), "ZIVUDER0REGISTRAR0PAGO0KZV");
    // A name without a dash comes back as it is, small letters included.
    EXPECT_EQ(rt::export_name("Sconr53"), "Sconr53");
}

// ---- instances and cancel ----

// A program whose storage counts its runs: a fresh instance starts from 0.
class Counter : public rt::Program {
public:
    int32_t run(char* area) override {
        // The count is both returned and left in the area as a digit, '1' after the first run. One
        // character is enough for up to nine runs.
        area[0] = static_cast<char>('0' + ++runs_);
        return runs_;
    }

private:
    int runs_ = 0;
};

// enter_program() keeps the instance under the name given here, so this must be the name the entry
// is registered under for has_instance() and cancel() to find it.
extern "C" int32_t counter_ocrer596(void* area) { return rt::enter_program<Counter>("OCRER596", area); }
extern "C" int32_t counter_prueba(void* area) { return rt::enter_program<Counter>("Zivuder-Prueba-KZV", area); }

struct CancelCase {
    const char* program;
    void* entry;
    // The spelling passed to cancel(), which differs from the registered one in case or has the
    // export form.
    const char* cancelled_as;
};

class CancelTest : public DriveTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, NextCallStartsFromInitialValues) {
    const CancelCase& c = GetParam();
    rt::register_program(c.program, c.entry);
    char area[1] = {' '};
    EXPECT_EQ(rt::call(c.program, {area}), 1);
    // The second answer of 2 proves that storage lasts between calls; without it the 1 after the
    // cancel would prove nothing.
    EXPECT_EQ(rt::call(c.program, {area}), 2);
    EXPECT_TRUE(rt::has_instance(c.program));

    rt::cancel(c.cancelled_as);
    EXPECT_FALSE(rt::has_instance(c.program));
    EXPECT_EQ(rt::call(c.program, {area}), 1);
    EXPECT_EQ(area[0], '1');
}

INSTANTIATE_TEST_SUITE_P(
    Names, CancelTest,
    ::testing::Values(CancelCase{"OCRER596", entry_of(&counter_ocrer596), "Ocrer596"},
                      CancelCase{"Zivuder-Prueba-KZV", entry_of(&counter_prueba), "ZIVUDER0PRUEBA0KZV"},
                      CancelCase{"Zivuder-Prueba-KZV", entry_of(&counter_prueba), "zivuder-prueba-kzv"}));

// Cancelled while it runs, and called again meanwhile: the second call starts
// from the initial values in storage of its own, and the first run keeps its
// storage until it returns (101: its own run and mark intact, the inner run
// the first of a fresh instance).
class CancelledWhileRunning : public rt::Program {
public:
    int32_t run(char* area) override {
        ++runs_;
        mark_ = area[0];
        // Only the outer call, marked 'o', goes on to cancel and call again. The inner one carries
        // 'i' and returns here, which ends the recursion.
        if (area[0] != 'o') return runs_;
        rt::cancel("Zivuder-Reentra-KZV");
        char inner[1] = {'i'};
        const int32_t inner_value = rt::call("Zivuder-Reentra-KZV", {inner});
        // The inner run answers 1 from a fresh instance, and the outer adds 100 if its count is
        // still 1 and its mark still 'o', giving 101. With shared storage the count would be 2 and
        // the mark 'i', and the answer only 2.
        return (runs_ == 1 && mark_ == 'o' ? 100 : 0) + inner_value;
    }

private:
    int runs_ = 0;
    char mark_ = ' ';
};
extern "C" int32_t reentra(void* area) { return rt::enter_program<CancelledWhileRunning>("Zivuder-Reentra-KZV", area); }

// Once the outer run has returned, its cancelled instance is gone and the inner one stays in
// place: it has run once, so the next call answers 2. A further cancel brings the count back to 1.
TEST_F(CancelTest, CancelWhileRunningTakesEffectWhenTheRunReturns) {
    rt::register_program("Zivuder-Reentra-KZV", entry_of(&reentra));
    char outer[1] = {'o'};
    EXPECT_EQ(rt::call("Zivuder-Reentra-KZV", {outer}), 101);
    char plain[1] = {'p'};
    EXPECT_EQ(rt::call("Zivuder-Reentra-KZV", {plain}), 2);  // the inner call's instance
    rt::cancel("Zivuder-Reentra-KZV");
    EXPECT_EQ(rt::call("Zivuder-Reentra-KZV", {plain}), 1);
}

// The cancel is given in small letters, but the module is told the routine's own spelling. The
// module keeps the last name it was told and copies it out on request.
TEST_F(CancelTest, ModuleIsToldOfCancelsOfItsRoutines) {
    rt::load_library("ZivTestMod.dll");
    rt::cancel("mixedcaseroutine");
    char last[64] = {};
    rt::call("zivtestmod_last_cancel", {last});
    EXPECT_STREQ(last, "MixedCaseRoutine");
}

TEST_F(CancelTest, CancelOfAnUnknownNameDoesNothing) { EXPECT_NO_THROW(rt::cancel("NOEXISTE")); }

// ---- module libraries ----

class LibraryTest : public DriveTest {};

// Both outcomes of a search are remembered. After the first two searches no repeat adds another,
// not even for the library that was not found.
TEST_F(LibraryTest, LoadedOrMissingLibrarySearchedOnce) {
    const std::size_t before = rt::testing::library_searches();
    rt::load_library("ZivTestMod.dll");
    rt::load_library("NoExiste.dll");
    EXPECT_EQ(rt::testing::library_searches(), before + 2);
    for (int i = 0; i < 3; ++i) {
        rt::load_library("ZivTestMod.dll");
        rt::load_library("NoExiste.dll");
    }
    EXPECT_EQ(rt::testing::library_searches(), before + 2);
    EXPECT_EQ(rt::call("MIXEDCASEROUTINE", {nullptr}), 11);
}

// ---- files ----

class FileTest : public DriveTest {};

TEST_F(FileTest, FileExistenceOverThe42CharacterField) {
    char details[16];
    // name_field() gives the fixed field the check reads, so the end of the name has to be found
    // inside it. Zero means the file exists.
    const auto marker = name_field("c:\\zivuder.pista");
    EXPECT_NE(rt::check_file_exist(marker.data(), details), 0);
    create_file("c:\\zivuder.pista", "abc");
    EXPECT_EQ(rt::check_file_exist(marker.data(), details), 0);
    // A name one letter shorter than the file's must not count as found.
    EXPECT_NE(rt::check_file_exist(name_field("c:\\zivuder.pist").data(), details), 0);
}

TEST_F(FileTest, LineFileCreatesReplacesAndEndsEachRecord) {
    rt::LineFile file;
    // The blanks that pad the file name are not part of it: the file is read back under the bare
    // name. Trailing blanks of a record are kept, so all 15 characters are in the file.
    file.open_output("c:\\Zivuder-Input.Txt   ");
    EXPECT_STREQ(file.status(), "00");
    file.write("first record   ", 15);
    EXPECT_STREQ(file.status(), "00");
    file.close();
    EXPECT_STREQ(file.status(), "00");
    EXPECT_EQ(read_file("c:\\Zivuder-Input.Txt"), "first record   " + testing::kLineEnd);

    // Opening for output again starts the file afresh, so only the second record is left.
    file.open_output("c:\\Zivuder-Input.Txt");
    file.write("second", 6);
    file.close();
    EXPECT_EQ(read_file("c:\\Zivuder-Input.Txt"), "second" + testing::kLineEnd);
}

// Writing or closing without an open file gives 48, and an open that fails gives 30 and leaves the
// file closed. Errors are reported through the status alone, so a caller has to look at it after
// each step.
TEST_F(FileTest, LineFileStatuses) {
    rt::LineFile file;
    file.write("x", 1);
    EXPECT_STREQ(file.status(), "48");
    file.close();
    EXPECT_STREQ(file.status(), "48");
    file.open_output("c:\\no-such-directory\\trace.txt");
    EXPECT_STREQ(file.status(), "30");
    EXPECT_FALSE(file.is_open());
}

#if !defined(_WIN32)
// Windows names are used unchanged on Win32; elsewhere they map onto the drive root.
TEST_F(FileTest, HostPaths) {
    // A drive letter in either case becomes a small-letter directory under the root, with or
    // without a backslash after the colon. Names without a drive stay untouched, backslashes
    // included.
    const std::string root = root_.string();
    const std::pair<std::string_view, std::string> cases[] = {
        {"c:\\zivuder.pista", root + "/c/zivuder.pista"},
        {"C:\\Vorn\\Sistemas\\Log.Txt", root + "/c/Vorn/Sistemas/Log.Txt"},
        {"d:trace.txt", root + "/d/trace.txt"},
        {"relative\\name", "relative\\name"},
        {"/tmp/plain", "/tmp/plain"},
    };
    for (const auto& [windows, expected] : cases) EXPECT_EQ(rt::host_path(windows), expected) << windows;
}
#endif

TEST_F(FileTest, ClockAndUpperCase) {
    // The date and time fill their eight characters without a terminator, so they are compared
    // through views of a given length.
    char date[8], time[8];
    rt::current_date(date);
    rt::current_time(time);
    EXPECT_EQ(std::string_view(date, 8), "20240315");
    EXPECT_EQ(std::string_view(time, 8), "10203040");

    char text[] = "zivuder-k1";
    // Only the first eight of the ten characters are converted: "zivuder-" changes and "k1" stays
    // in small letters.
    rt::to_upper(text, 8);
    EXPECT_STREQ(text, "ZIVUDER-k1");
}

// ---- the guard of the exported entries ----

class Unresolvable : public rt::Program {
public:
    int32_t run(char* area) override {
        // The mark is set before the failing call, so the test can tell a run that broke off from
        // one that never started.
        area[0] = 'R';
        return rt::call("NOEXISTE", {area});
    }
};

extern "C" int32_t unresolvable_entry(void* area) { return rt::enter_program<Unresolvable>("Zivuder-Falla-KZV", area); }

class GuardTest : public DriveTest {};

// The entry is called directly, as a host calls it, so the error raised inside must be caught
// there and turned into a return value. The message names the program and the missing routine.
TEST_F(GuardTest, UnresolvableNameAnswersPlatformErrorAndHostGoesOn) {
    char area[1] = {' '};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(unresolvable_entry(area), rt::kPlatformError);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("Zivuder-Falla-KZV"), std::string::npos) << message;
    EXPECT_NE(message.find("NOEXISTE"), std::string::npos) << message;
    // The first line break is also the last character, so the message is exactly one line.
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
    EXPECT_EQ(area[0], 'R');
    // The failed run leaves the entry usable: a second call gives the same answer.
    EXPECT_EQ(unresolvable_entry(area), rt::kPlatformError);
}

// The null test comes before anything else: no message is written and no instance is created, so
// run() never gets to write through the pointer.
TEST_F(GuardTest, NullAreaAnswersNullAreaAndRunsNothing) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(unresolvable_entry(nullptr), rt::kNullArea);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(rt::has_instance("Zivuder-Falla-KZV"));
}

}  // namespace
}  // namespace zivuder
