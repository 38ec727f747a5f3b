// Long use and the price of one request at a time.
//
// BM_LongUse runs 100,000 operations in one process (the stories of the seven
// operations as told and under faults, round after round on a fresh story, as
// the long-use test does) and reports resident memory after the first 20,000
// (warm-up) and at the end, and whether every round answered as the first.
// BM_OperationLock is the process-wide lock of the exported operations, taken
// and released with nothing to wait for; compare with BM_RegistrarPago.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "tests/reliability_operations.h"

namespace {

namespace reliability = zivuder::reliability;

void BM_LongUse(benchmark::State& state) {
    const auto root = std::filesystem::temp_directory_path() / ("zivuder-long-use-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "c" / "vorn" / "sistemas" / "log");
    zivuder::rt::set_drive_root(root.string());
    // The faults' platform errors would fill the report.
    std::fflush(stderr);
    const int saved_stderr = ::dup(2);
    if (std::FILE* null = std::fopen("/dev/null", "w")) {
        ::dup2(::fileno(null), 2);
        std::fclose(null);
    }
    constexpr std::size_t kOperations = 100'000, kWarmUp = 20'000;
    for (auto _ : state) {
        const std::vector<std::string> first = reliability::long_use_round();
        std::size_t done = first.size(), differing = 0, warm = 0;
        while (done < kOperations) {
            if (reliability::long_use_round() != first) ++differing;
            done += first.size();
            if (warm == 0 && done >= kWarmUp) warm = reliability::resident_kib();
        }
        state.counters["operations"] = static_cast<double>(done);
        state.counters["rss_kib_after_warm_up"] = static_cast<double>(warm);
        state.counters["rss_kib_at_end"] = static_cast<double>(reliability::resident_kib());
        state.counters["rounds_unlike_the_first"] = static_cast<double>(differing);
    }
    std::fflush(stderr);
    ::dup2(saved_stderr, 2);
    ::close(saved_stderr);
    zivuder::rt::testing::clear_clock();
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_LongUse)->Iterations(1)->Unit(benchmark::kSecond);

void BM_OperationLock(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(zivuder::rt::serialised("bench", [] { return 0; }));
}
BENCHMARK(BM_OperationLock);

}  // namespace
