// The shell as the channel sees it: what each operation hands its program,
// what comes back to the caller, the trace files and the returned value.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/runtime.h"
#include "tests/fixtures.h"
#include "tests/operations.h"

namespace zivuder {
namespace {

using Area = std::array<char, 8000>;
using testing::DriveTest;

// One row ties an operation's exported entry to the program name it must call and the two trace
// files it must write. The tests are written once against this row and repeated for each
// operation.
struct OperationCase {
    const char* name;
    int32_t(ZIVUDER_STDCALL* entry)(void*);
    const char* program;
    const char* trace_before;
    const char* trace_after;
};

// Kept apart from the array below because Consultar gives its program a blanked copy of the area,
// while the others work in the caller's own. It also has its own pair of trace names.
constexpr OperationCase kConsultar{"Consultar", &Consultar, "Zivuder-Consultar-KZV", "c:\\Zivuder-Entrada.Txt",
                                   "c:\\Zivuder-Salida.Txt"};
constexpr OperationCase kRegistrarPago{"RegistrarPago", &RegistrarPago, "Zivuder-Registrar-Pago-KZV",
                                       "c:\\Zivuder-Input.Txt", "c:\\Zivuder-Output.Txt"};

// The Values lists further down pick rows by index, 0 to 5, while CallerAreaTest takes the whole
// array. A new row therefore joins CallerAreaTest by itself but must be added to the other two
// lists by hand.
constexpr OperationCase kCallerAreaOperations[] = {
    kRegistrarPago,
    {"RegistrarCancel", &RegistrarCancel, "Zivuder-Registrar-Cancel-KZV", "c:\\Zivuder-Input.Txt",
     "c:\\Zivuder-Output.Txt"},
    {"RegistrarExtorno", &RegistrarExtorno, "Zivuder-Extornar-Pago-KZV", "c:\\Zivuder-Input.Txt",
     "c:\\Zivuder-Output.Txt"},
    {"ConsultarDesembolso", &ConsultarDesembolso, "Zivuder-Consul-Desembolso-KZV", "c:\\Zivuder-Input.Txt",
     "c:\\Zivuder-Output.Txt"},
    {"RegistrarDesembolso", &RegistrarDesembolso, "Zivuder-Regist-Desembolso-KZV", "c:\\Zivuder-Input.Txt",
     "c:\\Zivuder-Output.Txt"},
    {"RegistrarExtornoDesembolso", &RegistrarExtornoDesembolso, "Zivuder-Extorn-Desembolso-KZV",
     "c:\\Zivuder-Input.Txt", "c:\\Zivuder-Output.Txt"},
};

// The stand-in transaction program: records what it was handed, then does
// whatever the test asks.
struct StandIn {
    int calls = 0;
    std::string seen;
    std::function<int32_t(char*)> behaviour;
};
// Global because the program entry is a plain C function that receives nothing but the area, so a
// test has no other way to reach it.
StandIn stand_in;

extern "C" int32_t stand_in_program(void* area) {
    ++stand_in.calls;
    // Copied before the behaviour runs, so `seen` holds what the shell handed over and not the
    // answer written on top. The explicit length keeps all 8000 bytes, even if one were a zero.
    stand_in.seen.assign(static_cast<char*>(area), 8000);
    return stand_in.behaviour ? stand_in.behaviour(static_cast<char*>(area)) : 0;
}

// A request whose every byte is set, so that blanking shows.
Area request() {
    Area a;
    // The letters repeat every 26 bytes, so offset 46 holds 'U' (46 % 26 = 20) and no byte is a
    // space. The result is the same on every call, which lets tests call request() again for the
    // expected value.
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>('A' + i % 26);
    return a;
}

// The first 46 bytes stay and the other 7954 become spaces, 8000 in all. This is the form
// Consultar's program receives and both traces of RegistrarPago show.
std::string blanked(const Area& a) { return std::string(a.data(), 46) + std::string(7954, ' '); }

class ShellTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        // Clears the count and the recorded area, and drops the previous test's behaviour, whose
        // lambda may hold references to that test's locals.
        stand_in = StandIn{};
    }
    void use_stand_in(const OperationCase& op) {
        rt::register_program(op.program, reinterpret_cast<void*>(&stand_in_program));
    }
    std::string record(const char* trace) const { return read_file(trace); }
};

TEST_F(ShellTest, ConsultarProgramSeesBlankedCopyAndTraceShowsIt) {
    use_stand_in(kConsultar);
    // Traces are written only while the marker exists, so a test that reads a trace must create it
    // first.
    create_marker();
    Area area = request();
    Consultar(area.data());
    EXPECT_EQ(stand_in.seen, blanked(request()));
    EXPECT_EQ(record(kConsultar.trace_before), blanked(request()) + testing::kLineEnd);
}

TEST_F(ShellTest, ConsultarAnswerIsTheCopyHandedBackWholeAndTracedAfter) {
    use_stand_in(kConsultar);
    stand_in.behaviour = [](char* copy) {
        std::memcpy(copy + 46, "0000 ANSWER", 11);
        // The last byte of the area, changed to show that the copy comes back over its full length
        // and not just as far as the answer text.
        copy[7999] = 'Z';
        return 5;
    };
    create_marker();
    Area area = request();
    EXPECT_EQ(Consultar(area.data()), 5);

    // Built from the blanked request because the caller's own bytes from 46 on are replaced too:
    // where the program wrote nothing, the caller now finds spaces.
    std::string expected = blanked(request());
    expected.replace(46, 11, "0000 ANSWER");
    expected[7999] = 'Z';
    EXPECT_EQ(std::string(area.data(), 8000), expected);
    EXPECT_EQ(record(kConsultar.trace_after), expected + testing::kLineEnd);
}

TEST_F(ShellTest, RegistrarPagoTracesTheCopyTwiceAndAnswersOnlyInTheCallersArea) {
    use_stand_in(kRegistrarPago);
    stand_in.behaviour = [](char* area) {
        // Offset 6 lies within the 46 bytes a trace keeps. If the second trace were taken from the
        // live area, "0202" would show in it; the test expects the request's own letters there.
        std::memcpy(area + 6, "0202", 4);
        std::memcpy(area + 4000, "RESPUESTA", 9);
        return 0;
    };
    create_marker();
    Area area = request();
    RegistrarPago(area.data());

    EXPECT_EQ(stand_in.seen, std::string(request().data(), 8000));
    EXPECT_EQ(record(kRegistrarPago.trace_before), blanked(request()) + testing::kLineEnd);
    EXPECT_EQ(record(kRegistrarPago.trace_after), blanked(request()) + testing::kLineEnd);
    EXPECT_EQ(std::string_view(area.data() + 4000, 9), "RESPUESTA");
}

class CallerAreaTest : public ShellTest, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(CallerAreaTest, ProgramsAnswerReachesTheCallerUnchanged) {
    const OperationCase& op = GetParam();
    use_stand_in(op);
    std::string left;
    // `left` keeps the area exactly as the program finished with it, so the later comparison
    // covers all 8000 bytes, from the edit at offset 6 to the last ten.
    stand_in.behaviour = [&left](char* area) {
        std::memcpy(area + 6, "0606", 4);
        std::memcpy(area + 100, "0005", 4);
        std::memset(area + 7990, '9', 10);
        left.assign(area, 8000);
        return 3;
    };
    Area area = request();
    EXPECT_EQ(op.entry(area.data()), 3);
    EXPECT_EQ(std::string(area.data(), 8000), left);
}

// The row's name becomes the test's suffix, so it must be unique and made of characters googletest
// accepts in a name.
INSTANTIATE_TEST_SUITE_P(Operations, CallerAreaTest, ::testing::ValuesIn(kCallerAreaOperations),
                         [](const auto& info) { return std::string(info.param.name); });

class EveryOperationTest : public ShellTest, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(EveryOperationTest, CallsItsOwnProgramAndWritesItsOwnTraces) {
    const OperationCase& op = GetParam();
    use_stand_in(op);
    stand_in.behaviour = [](char*) { return 42; };
    create_marker();
    Area area = request();
    EXPECT_EQ(op.entry(area.data()), 42);
    EXPECT_EQ(stand_in.calls, 1);
    EXPECT_TRUE(file_exists(op.trace_before));
    EXPECT_TRUE(file_exists(op.trace_after));
    EXPECT_EQ(Zivuder(), 42);
}

TEST_P(EveryOperationTest, NullAreaAnswersNullAreaWithoutTraceOrCall) {
    const OperationCase& op = GetParam();
    use_stand_in(op);
    create_marker();
    EXPECT_EQ(op.entry(nullptr), rt::kNullArea);
    EXPECT_EQ(stand_in.calls, 0);
    EXPECT_FALSE(file_exists(op.trace_before));
    EXPECT_FALSE(file_exists(op.trace_after));
}

INSTANTIATE_TEST_SUITE_P(Operations, EveryOperationTest,
                         ::testing::Values(kConsultar, kCallerAreaOperations[0], kCallerAreaOperations[1],
                                           kCallerAreaOperations[2], kCallerAreaOperations[3], kCallerAreaOperations[4],
                                           kCallerAreaOperations[5]),
                         [](const auto& info) { return std::string(info.param.name); });

struct MarkerCase {
    const char* name;
    bool present_before;
    bool present_after;
};

class MarkerTest : public ShellTest, public ::testing::WithParamInterface<MarkerCase> {};

// The behaviour runs between the two traces, so changing the marker there separates the two
// checks. With CreatedDuringTheCall the first trace is absent and the second is written; a single
// check kept for both would fail this case and RemovedDuringTheCall.
TEST_P(MarkerTest, EachTraceTestsTheMarkerAgain) {
    const MarkerCase& c = GetParam();
    use_stand_in(kRegistrarPago);
    if (c.present_before) create_marker();
    stand_in.behaviour = [this, &c](char*) {
        if (c.present_after) {
            create_marker();
        } else {
            remove_marker();
        }
        return 0;
    };
    Area area = request();
    RegistrarPago(area.data());
    EXPECT_EQ(file_exists(kRegistrarPago.trace_before), c.present_before);
    EXPECT_EQ(file_exists(kRegistrarPago.trace_after), c.present_after);
}

INSTANTIATE_TEST_SUITE_P(Marker, MarkerTest,
                         ::testing::Values(MarkerCase{"CreatedDuringTheCall", false, true},
                                           MarkerCase{"RemovedDuringTheCall", true, false},
                                           MarkerCase{"Absent", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both spellings of the entry report the same value, and reading it does not reset it: 17 is seen
// twice before the cancel brings back 0.
TEST_F(ShellTest, ModuleEntryReturnsZeroFirstThenTheLastValueUntilTheShellIsCancelled) {
    EXPECT_EQ(Zivuder(), 0);
    EXPECT_EQ(ZIVUDER(), 0);
    use_stand_in(kRegistrarPago);
    stand_in.behaviour = [](char*) { return 17; };
    Area area = request();
    RegistrarPago(area.data());
    EXPECT_EQ(Zivuder(), 17);
    EXPECT_EQ(ZIVUDER(), 17);

    rt::cancel("Zivuder");
    EXPECT_EQ(Zivuder(), 0);
}

// A program whose storage counts its runs.
class Counting : public rt::Program {
public:
    // Returns 1 on a fresh instance and 2 on one that survived an earlier run, so the returned
    // value tells whether storage was kept.
    int32_t run(char*) override { return ++runs_; }

private:
    int32_t runs_ = 0;
};

extern "C" int32_t counting_program(void* area) {
    // The same name as kRegistrarPago.program, which is the one the test passes to has_instance.
    return rt::enter_program<Counting>("Zivuder-Registrar-Pago-KZV", area);
}

TEST_F(ShellTest, TransactionProgramStartsFromItsInitialValuesOnEveryOperation) {
    rt::register_program(kRegistrarPago.program, reinterpret_cast<void*>(&counting_program));
    Area area = request();
    EXPECT_EQ(RegistrarPago(area.data()), 1);
    EXPECT_EQ(RegistrarPago(area.data()), 1);
    EXPECT_FALSE(rt::has_instance(kRegistrarPago.program));
}

TEST_F(ShellTest, UnresolvableProgramAnswersPlatformErrorAndTheNextOperationRuns) {
    rt::testing::hide_name(kRegistrarPago.program);
    Area area = request();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RegistrarPago(area.data()), rt::kPlatformError);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("RegistrarPago"), std::string::npos) << message;
    EXPECT_EQ(std::string(area.data(), 8000), std::string(request().data(), 8000));

    // With the name visible again the same operation must succeed, which shows that the failed
    // lookup is not remembered.
    rt::testing::clear_hidden_names();
    use_stand_in(kRegistrarPago);
    stand_in.behaviour = [](char*) { return 4; };
    EXPECT_EQ(RegistrarPago(area.data()), 4);
}

// ---- what -1 leaves in the caller's area ----

// A program that writes part of an answer, then meets a name no module exports:
// its own entry catches the platform error and returns -1.
class AnswersThenFails : public rt::Program {
public:
    int32_t run(char* area) override {
        // The writes fall on both sides of offset 46, so the area counts as restored only if the
        // kept part and the blanked part both return to the request.
        std::memcpy(area + 14, "0000", 4);
        std::memcpy(area + 36, "0000", 4);
        std::memset(area + 46, '#', 100);
        return rt::call("NOEXISTE", {area});
    }
};

extern "C" int32_t answers_then_fails(void* area) {
    return rt::enter_program<AnswersThenFails>("Zivuder-Falla-KZV", area);
}

// A program whose suite routine simply returned -1: a value like any other.
extern "C" int32_t answers_minus_one(void* area) {
    std::memcpy(static_cast<char*>(area) + 14, "0000", 4);
    return -1;
}

// A stand-in that throws through its entry instead of answering.
extern "C" int32_t throws_through(void* area) {
    std::memcpy(static_cast<char*>(area) + 14, "0000", 4);
    // Leaves after bytes 14 to 17 have been changed, so here too the shell has something to undo.
    throw rt::PlatformError("stand-in gave up");
}

class PlatformErrorTest : public ShellTest, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(PlatformErrorTest, PlatformErrorInsideTheProgramLeavesTheAreaAsSent) {
    const OperationCase& op = GetParam();
    // Covers both ways a platform error reaches the shell: caught in the program's own entry and
    // returned as -1, or thrown out of the entry. The caller must see the same result for each.
    for (void* program : {reinterpret_cast<void*>(&answers_then_fails), reinterpret_cast<void*>(&throws_through)}) {
        rt::register_program(op.program, program);
        create_marker();
        Area area = request();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(op.entry(area.data()), rt::kPlatformError);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("platform error"), std::string::npos) << message;
        EXPECT_EQ(std::string(area.data(), 8000), std::string(request().data(), 8000));
        EXPECT_EQ(Zivuder(), rt::kPlatformError);
    }
}

// Counterpart of the test above: the returned value alone cannot tell the shell that a platform
// error happened, and here the program's bytes must stay in the area.
TEST_P(PlatformErrorTest, MinusOneReturnedAsAValueIsNoPlatformError) {
    const OperationCase& op = GetParam();
    rt::register_program(op.program, reinterpret_cast<void*>(&answers_minus_one));
    Area area = request();
    EXPECT_EQ(op.entry(area.data()), -1);
    // Consultar hands back its copy, the others answer in the caller's area.
    std::string expected = op.entry == &Consultar ? blanked(request()) : std::string(request().data(), 8000);
    // Offset 14 is within the first 46 bytes, so the same replacement fits both the blanked and
    // the full expectation.
    expected.replace(14, 4, "0000");
    EXPECT_EQ(std::string(area.data(), 8000), expected);
}

INSTANTIATE_TEST_SUITE_P(Operations, PlatformErrorTest,
                         ::testing::Values(kConsultar, kCallerAreaOperations[0], kCallerAreaOperations[1],
                                           kCallerAreaOperations[2], kCallerAreaOperations[3], kCallerAreaOperations[4],
                                           kCallerAreaOperations[5]),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, PreloadSearchesEachLibraryOnlyOnce) {
    use_stand_in(kRegistrarPago);
    Area area = request();
    RegistrarPago(area.data());
    // Taken after the first call and compared as a difference, so searches made earlier do not
    // matter; the second call must add none.
    const std::size_t after_first = rt::testing::library_searches();
    RegistrarPago(area.data());
    EXPECT_EQ(rt::testing::library_searches(), after_first);
}

}  // namespace
}  // namespace zivuder
