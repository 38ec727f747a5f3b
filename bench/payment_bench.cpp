// The payment family through the shell, end to end, against the stand-in suite
// with the tests' payment data: a payment (store in memory and in an SQLite
// file), an early cancellation, and a payment reversal as the loan's journal
// of the day grows.
// Every suite routine is reached through a timing stand-in registered under
// its name, so each run also reports how much of a payment is the suite's
// ("suite_us") and how much the library's own work, shell plus program
// ("library_us").
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "bench/timed_suite.h"
#include "runtime/runtime.h"
#include "shared/layout/field.h"
#include "shared/layout/journal_record.h"
#include "shared/layout/payment_request.h"
#include "suite/files.h"
#include "suite/suite.h"
#include "tests/operations.h"
#include "tests/payment_data.h"

namespace {

using zivuder::bench::Clock;

struct Setup {
    std::filesystem::path root;
    Setup() {
        root = std::filesystem::temp_directory_path() / ("zivuder-payment-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "c" / "vorn" / "sistemas" / "log");
        zivuder::rt::set_drive_root(root.string());
    }
    ~Setup() {
        zivuder::rt::testing::clear_stand_ins();
        std::filesystem::remove_all(root);
    }
};

constexpr int kIterations = 100;

using zivuder::testing::kCancellation;
using zivuder::testing::kPayment;
using zivuder::testing::kPaymentReversal;
using zivuder::testing::PaymentData;
using Area = std::string;
using Operation = int32_t(ZIVUDER_STDCALL*)(void*);

Setup& setup() {
    static Setup s;
    return s;
}

// The store the tests start from, with their payment data.
void fresh_store(const Setup& setup, bool sqlite) {
    auto& suite = zivuder::suite::Suite::get();
    const auto db = setup.root / "payment.db";
    std::filesystem::remove(db);
    suite.use_store(sqlite ? zivuder::suite::open_sqlite_store(db.string()) : zivuder::suite::open_memory_store());
    suite.settings() = zivuder::suite::Settings{};
    suite.reset_test_state();
    PaymentData::set_up_suite();
    // The journal's records carry the clock's date, which a reversal looks for.
    char today[8];
    zivuder::rt::current_date(today);
    suite.settings().process_date = std::string(today, sizeof today);
}

std::string_view result_code(const Area& a) { return std::string_view(a).substr(14, 4); }

// The operation identifier of the n-th request: "77" and six digits.
std::string identifier(int n) { return "77" + zivuder::display(static_cast<uint64_t>(n), 6); }

// A payment (or cancellation) under its own operation identifier.
Area request_numbered(const zivuder::testing::FamilyProgram& program, int n) {
    Area a = PaymentData::request(program);
    a.replace(zivuder::request::operation_identifier.offset, 8, identifier(n));
    return a;
}

// Runs `operation` once per iteration on the area `next(i)` makes, timing the
// operation alone; reports the suite's share and the library's.
template <class Next>
void run(benchmark::State& state, Operation operation, Next next) {
    auto& suite = zivuder::suite::Suite::get();
    zivuder::rt::set_drive_root(setup().root.string());
    zivuder::bench::time_the_suite();
    Clock::duration total{}, suite_time{};
    int i = 0;
    for (auto _ : state) {
        Area area = next(i++);
        zivuder::bench::clear_suite_record();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(operation(area.data()));
        total += Clock::now() - start;
        suite_time += zivuder::bench::suite_time();
        if (result_code(area) != "0000") {
            state.SkipWithError("an operation was not answered 0000");
            break;
        }
        suite.clear_log();
    }
    const auto us = zivuder::bench::microseconds;
    using benchmark::Counter;
    state.counters["suite_us"] = Counter(us(suite_time), Counter::kAvgIterations);
    state.counters["library_us"] = Counter(us(total - suite_time), Counter::kAvgIterations);
}

void payment(benchmark::State& state, bool sqlite) {
    fresh_store(setup(), sqlite);
    run(state, RegistrarPago, [](int i) { return request_numbered(kPayment, i); });
}

void BM_Payment_MemoryStore(benchmark::State& state) { payment(state, false); }
void BM_Payment_SqliteFile(benchmark::State& state) { payment(state, true); }

void BM_Cancellation_MemoryStore(benchmark::State& state) {
    fresh_store(setup(), false);
    run(state, RegistrarCancel, [](int i) { return request_numbered(kCancellation, i); });
}

// One reversal per payment made beforehand. The search reads the loan's
// journal of the day from its first record: range(0) request records of the
// loan lie before the answer records it looks for.
void BM_PaymentReversal_MemoryStore(benchmark::State& state) {
    fresh_store(setup(), false);
    auto& store = zivuder::suite::Suite::get().store();
    for (int n = 0; n < kIterations; ++n) {
        Area a = request_numbered(kPayment, n);
        RegistrarPago(a.data());
    }
    for (int64_t n = 0; n < state.range(0); ++n) {
        std::string record(zivuder::journal::size, ' ');
        const zivuder::Bytes r(record.data(), record.size());
        r.put(zivuder::journal::company_code, zivuder::testing::kCompany);
        r.put(zivuder::journal::date, zivuder::suite::Suite::get().settings().process_date);
        r.put(zivuder::journal::direction, "E");
        r.put(zivuder::journal::time, std::to_string(10'000'000 + n));
        r.put(zivuder::journal::client_code, zivuder::testing::kClientCode);
        r.put(zivuder::journal::loan_number, zivuder::testing::kLoanNumber);
        r.fill(zivuder::journal::operation_identifier, '0');
        store.insert(zivuder::suite::files::journal, record);
    }
    run(state, RegistrarExtorno, [](int i) {
        Area a = PaymentData::request(kPaymentReversal);
        a.replace(zivuder::request::reversed_operation_identifier.offset, 8, identifier(i));
        a.replace(zivuder::request::operation_identifier.offset, 8, "88000001");
        return a;
    });
}

BENCHMARK(BM_Payment_MemoryStore)
    ->Iterations(kIterations)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Payment_SqliteFile)
    ->Iterations(kIterations)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cancellation_MemoryStore)
    ->Iterations(kIterations)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaymentReversal_MemoryStore)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kIterations)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
