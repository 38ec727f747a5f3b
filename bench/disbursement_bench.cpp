// The disbursement operations through the shell, end to end against the
// stand-in suite with the demo data, beside the installment inquiry: one
// Consultar, one ConsultarDesembolso, one RegistrarDesembolso, and one
// RegistrarExtornoDesembolso with 0 to 1000 journal records of the loan and
// the day ahead of the disbursement it reverses (the journal search reads
// each). Stores in memory and in an SQLite file.
//
// The clock moves on by one hundredth of a second per request, so that no
// journal insert collides with the one before and retries.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "runtime/runtime.h"
#include "shared/layout/disbursement_area.h"
#include "shared/layout/field.h"
#include "shared/layout/inquiry_area.h"
#include "shared/layout/numbers.h"
#include "suite/demo.h"
#include "suite/suite.h"
#include "tests/operations.h"

namespace {

namespace da = zivuder::disbursement;
using Area = std::array<char, 8000>;
using Operation = int32_t(ZIVUDER_STDCALL*)(void*);

// The suite's process date, and a time of day that moves on with each request.
std::string today;
uint64_t hundredths = 0;
void tick() {
    ++hundredths;
    const uint64_t h = hundredths % 8'640'000;
    const uint64_t time = (h / 360'000) * 1'000'000 + (h / 6'000 % 60) * 10'000 + (h / 100 % 60) * 100 + h % 100;
    zivuder::rt::testing::set_clock(today, zivuder::display(time, 8));
}

struct Drive {
    std::filesystem::path root;
    Drive() {
        root = std::filesystem::temp_directory_path() / ("zivuder-disbursement-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "c");
        zivuder::rt::set_drive_root(root.string());
    }
    ~Drive() {
        zivuder::rt::testing::clear_clock();
        std::filesystem::remove_all(root);
    }
};

// A fresh demo suite on the chosen store.
void demo_suite(bool sqlite) {
    static Drive drive;
    auto& suite = zivuder::suite::Suite::get();
    const auto db = drive.root / "disbursement.db";
    suite.use_store(zivuder::suite::open_memory_store());  // lets go of the file
    std::filesystem::remove(db);
    suite.use_store(sqlite ? zivuder::suite::open_sqlite_store(db.string()) : zivuder::suite::open_memory_store());
    zivuder::suite::seed_demo(suite);
    today = suite.settings().process_date;
    hundredths = 0;
}

// The demo's first loan: credit 000000000101, dollars, 5,000.00.
Area disbursement_request(std::string_view message_type, uint64_t identifier) {
    Area a;
    a.fill(' ');
    const zivuder::Bytes r(a);
    r.put(da::request_code, "000001");
    r.put(da::message_type, message_type);
    r.put(da::search_key, "DESEMBOL000000000101");
    r.put(da::entity_code, "0018");
    r.put(da::operation_identifier, zivuder::display(identifier, 8));
    r.put(da::currency_indicator, "2");
    r.put(da::amount, "000000000000001");  // 0.01
    r.put(da::second_channel_key, "0000");
    return a;
}

Area installment_request() {
    Area a;
    a.fill(' ');
    const zivuder::Bytes r(a);
    r.put(zivuder::inquiry::request_code, "000001");
    r.put(zivuder::inquiry::message_type, "0100");
    r.put(zivuder::inquiry::search_mode, "01");
    r.put(zivuder::inquiry::search_key, "00000000000000000001");
    r.put(zivuder::inquiry::entity_code, "0018");
    return a;
}

bool answered_ok(const Area& a, std::size_t return_code_offset) {
    return std::string_view(a.data() + return_code_offset, 4) == "0000";
}

void one(benchmark::State& state, Operation operation, const Area& request, std::size_t return_code_offset) {
    Area area = request;
    tick();
    operation(area.data());
    if (!answered_ok(area, return_code_offset)) return state.SkipWithError("the demo request is not answered 0000");
    for (auto _ : state) {
        area = request;
        tick();
        benchmark::DoNotOptimize(operation(area.data()));
        zivuder::suite::Suite::get().clear_log();
    }
}

void BM_InstallmentInquiry(benchmark::State& state) {
    demo_suite(state.range(0) != 0);
    one(state, Consultar, installment_request(), zivuder::inquiry::result_code.offset);
}

void BM_DisbursementInquiry(benchmark::State& state) {
    demo_suite(state.range(0) != 0);
    one(state, ConsultarDesembolso, disbursement_request("0100", 1), da::return_code.offset);
}

void BM_DisbursementRegistration(benchmark::State& state) {
    demo_suite(state.range(0) != 0);
    uint64_t identifier = 0;
    for (auto _ : state) {
        Area area = disbursement_request("0600", ++identifier);
        tick();
        benchmark::DoNotOptimize(RegistrarDesembolso(area.data()));
        if (!answered_ok(area, da::return_code.offset)) return state.SkipWithError("a registration is refused");
        zivuder::suite::Suite::get().clear_log();
    }
}

// Each iteration pays out 0.01 (not timed) and reverses it. Identifiers go
// down, so earlier iterations' records come after the new disbursement's in
// the journal's key order and the search reads the same number each time.
void BM_DisbursementReversal(benchmark::State& state) {
    demo_suite(state.range(0) != 0);
    for (int64_t n = 0; n < state.range(1); ++n) {  // inquiries journaled ahead
        Area area = disbursement_request("0100", 0);
        tick();
        ConsultarDesembolso(area.data());
    }
    uint64_t identifier = 99'999'999;
    for (auto _ : state) {
        state.PauseTiming();
        Area registration = disbursement_request("0600", --identifier);
        tick();
        RegistrarDesembolso(registration.data());
        Area reversal = disbursement_request("0700", 0);
        zivuder::Bytes(reversal).put(da::reversed_identifier, zivuder::display(identifier, 8));
        tick();
        zivuder::suite::Suite::get().clear_log();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RegistrarExtornoDesembolso(reversal.data()));
        if (!answered_ok(reversal, da::return_code.offset)) return state.SkipWithError("a reversal is refused");
    }
}

// Argument 0: 0 memory store, 1 SQLite file.
BENCHMARK(BM_InstallmentInquiry)->ArgName("sqlite")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DisbursementInquiry)->ArgName("sqlite")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DisbursementRegistration)
    ->ArgName("sqlite")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DisbursementReversal)
    ->ArgNames({"sqlite", "ahead"})
    ->ArgsProduct({{0, 1}, {0, 10, 100, 1000}})
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
