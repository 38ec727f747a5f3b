// One installment payment through the shell's RegistrarPago, end to end,
// against the stand-in suite with its store in memory and in an SQLite file.
// Every suite routine is reached through a timing stand-in registered under
// its name, so each run also reports how much of a payment is the suite's
// ("suite_us") and how much the library's own work, shell plus program
// ("library_us").
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "runtime/runtime.h"
#include "shared/field.h"
#include "shared/payment_request.h"
#include "suite/demo.h"
#include "suite/suite.h"

extern "C" int32_t ZIVUDER_STDCALL RegistrarPago(void* area);

namespace {

using Clock = std::chrono::steady_clock;
Clock::duration suite_time{};

// The routines a payment calls, with their parameter counts.
constexpr std::pair<const char*, std::size_t> kRoutines[] = {
    {"sconr136", 2}, {"Opera85", 7}, {"OPERA84", 8},  {"OCREA378", 7}, {"OCLIA01", 18}, {"OCREA38", 24},
    {"OCREA03", 9},  {"OPERA01", 8}, {"Opera86", 7},  {"SCONA05", 7},  {"TRANSAC", 5},  {"OITFA03", 6},
    {"olavr02", 15}, {"FCONA15", 7}, {"OCRER111", 3}, {"OCREA64", 6},  {"sconr53", 1},  {"Sconr53", 1},
    {"OCREA42", 8},  {"OCREA01", 7}, {"OCREA58", 14}, {"_BTRV", 9},    {"SCONR31", 4},
};
constexpr std::size_t kRoutineCount = std::size(kRoutines);
std::array<void*, kRoutineCount> targets{};

template <std::size_t Slot, class Sequence>
struct Timed;
template <std::size_t Slot, std::size_t... K>
struct Timed<Slot, std::index_sequence<K...>> {
    template <std::size_t>
    using P = void*;
    static int32_t entry(P<K>... p) {
        const auto start = Clock::now();
        const int32_t value = reinterpret_cast<int32_t (*)(P<K>...)>(targets[Slot])(p...);
        suite_time += Clock::now() - start;
        return value;
    }
};

template <std::size_t Slot>
void* timed_entry(std::size_t count) {
    void* entry = nullptr;
    const auto pick = [&]<std::size_t... N>(std::index_sequence<N...>) {
        ((count == N ? (entry = reinterpret_cast<void*>(&Timed<Slot, std::make_index_sequence<N>>::entry)) : nullptr),
         ...);
    };
    pick(std::make_index_sequence<25>{});
    return entry;
}

template <std::size_t... S>
void register_timed(std::index_sequence<S...>) {
    ((targets[S] = dlsym(RTLD_DEFAULT, kRoutines[S].first),
      zivuder::rt::register_program(kRoutines[S].first, timed_entry<S>(kRoutines[S].second))),
     ...);
}

struct Setup {
    std::filesystem::path root;
    Setup() {
        root = std::filesystem::temp_directory_path() / ("zivuder-payment-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "c" / "vorn" / "sistemas" / "log");
        zivuder::rt::set_drive_root(root.string());
        register_timed(std::make_index_sequence<kRoutineCount>{});
    }
    ~Setup() {
        zivuder::rt::testing::clear_stand_ins();
        std::filesystem::remove_all(root);
    }
};

// The demo's first loan: reference 000000000101, entity "0018", office "0000".
std::array<char, 8000> demo_request() {
    std::array<char, 8000> a;
    a.fill(' ');
    const zivuder::Bytes r(a);
    namespace rq = zivuder::request;
    r.put(rq::request_code, "000001");
    r.put(rq::message_type, "0200");
    r.put(rq::entity_code, "0018");
    r.put(rq::first_amount, "000000000010000");
    r.put(rq::second_channel_key, "0000");
    r.put(rq::office_code, "0000");
    r.put(rq::operation_identifier, "00000001");
    r.put(rq::second_amount, "000000000000000");
    r.put(rq::payment_reference, "BENCH000000000000101");
    return a;
}

void payment(benchmark::State& state, bool sqlite) {
    static Setup setup;
    auto& suite = zivuder::suite::Suite::get();
    const auto db = setup.root / "payment.db";
    std::filesystem::remove(db);
    suite.use_store(sqlite ? zivuder::suite::open_sqlite_store(db.string()) : zivuder::suite::open_memory_store());
    zivuder::suite::seed_demo(suite);

    auto area = demo_request();
    RegistrarPago(area.data());
    if (std::string_view(area.data() + 14, 4) != "0000") {
        state.SkipWithError("the demo payment is not answered 0000");
        return;
    }
    const auto request = demo_request();
    Clock::duration total{};
    suite_time = {};
    for (auto _ : state) {
        area = request;
        const auto start = Clock::now();
        benchmark::DoNotOptimize(RegistrarPago(area.data()));
        total += Clock::now() - start;
        suite.clear_log();
    }
    const auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    using benchmark::Counter;
    state.counters["suite_us"] = Counter(us(suite_time), Counter::kAvgIterations);
    state.counters["library_us"] = Counter(us(total - suite_time), Counter::kAvgIterations);
}

void BM_Payment_MemoryStore(benchmark::State& state) { payment(state, false); }
void BM_Payment_SqliteFile(benchmark::State& state) { payment(state, true); }

BENCHMARK(BM_Payment_MemoryStore)
    ->Iterations(100)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Payment_SqliteFile)
    ->Iterations(100)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
