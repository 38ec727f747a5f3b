// One RegistrarPago round trip through the shell to a stand-in program that
// answers at once: the preload of the module list, the request copy, the two
// marker tests and the call and cancel by name. A second case with the marker
// present, so both traces are written; a third sets the traced round trip
// against its floor, the untraced one plus the two trace files written in
// place, in the same run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/timed_suite.h"
#include "runtime/runtime.h"
#include "tests/operations.h"

namespace {

extern "C" int32_t answer_at_once(void*) { return 0; }

// The drive root, and the program answering at once while a benchmark here
// runs (the other benchmarks reach the real one).
struct DriveRoot {
    std::filesystem::path root;
    DriveRoot() {
        root = std::filesystem::temp_directory_path() / ("zivuder-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "c");
        zivuder::rt::set_drive_root(root.string());
        zivuder::rt::register_program("Zivuder-Registrar-Pago-KZV", reinterpret_cast<void*>(&answer_at_once));
    }
    ~DriveRoot() {
        zivuder::rt::unregister_program("Zivuder-Registrar-Pago-KZV");
        std::filesystem::remove_all(root);
    }
    DriveRoot(const DriveRoot&) = delete;
    DriveRoot& operator=(const DriveRoot&) = delete;
    void marker(bool present) const {
        const auto path = root / "c" / "zivuder.pista";
        if (present) {
            std::ofstream(path) << "";
        } else {
            std::filesystem::remove(path);
        }
    }
};

void round_trip(benchmark::State& state, bool tracing) {
    const DriveRoot drive;
    drive.marker(tracing);
    std::array<char, 8000> area;
    area.fill('7');
    for (auto _ : state) {
        benchmark::DoNotOptimize(RegistrarPago(area.data()));
        benchmark::ClobberMemory();
    }
    drive.marker(false);
}

void BM_RegistrarPago(benchmark::State& state) { round_trip(state, false); }
void BM_RegistrarPago_Traced(benchmark::State& state) { round_trip(state, true); }

BENCHMARK(BM_RegistrarPago);
BENCHMARK(BM_RegistrarPago_Traced);

// Writes a record and its line end over an existing file of the same length.
void write_in_place(const std::string& path, const std::array<char, 8001>& record) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return;
    benchmark::DoNotOptimize(::write(fd, record.data(), record.size()));
    ::close(fd);
}

// Per iteration: the traced round trip (a drive root with the marker), the
// untraced one (a root without it), and the two trace files written in place.
void BM_RegistrarPago_TracedAgainstFloor(benchmark::State& state) {
    using zivuder::bench::Clock;
    const DriveRoot traced;
    traced.marker(true);
    const auto untraced = traced.root / "untraced";
    std::filesystem::create_directories(untraced / "c");
    std::array<char, 8000> area;
    area.fill('7');
    std::array<char, 8001> record;
    record.fill('7');
    record.back() = '\n';
    const std::string files[] = {(untraced / "in-place-1").string(), (untraced / "in-place-2").string()};
    for (const std::string& f : files) std::ofstream(f, std::ios::binary).write(record.data(), record.size());
    Clock::duration with_traces{}, without{}, in_place{};
    for (auto _ : state) {
        zivuder::rt::set_drive_root(traced.root.string());
        auto start = Clock::now();
        benchmark::DoNotOptimize(RegistrarPago(area.data()));
        with_traces += Clock::now() - start;
        zivuder::rt::set_drive_root(untraced.string());
        start = Clock::now();
        benchmark::DoNotOptimize(RegistrarPago(area.data()));
        without += Clock::now() - start;
        start = Clock::now();
        for (const std::string& f : files) write_in_place(f, record);
        in_place += Clock::now() - start;
    }
    const double n = static_cast<double>(state.iterations());
    using zivuder::bench::microseconds;
    state.counters["total_us"] = microseconds(with_traces) / n;
    state.counters["untraced_us"] = microseconds(without) / n;
    state.counters["files_in_place_us"] = microseconds(in_place) / n;
    state.counters["floor_us"] = microseconds(without + in_place) / n;
}
BENCHMARK(BM_RegistrarPago_TracedAgainstFloor)
    ->Iterations(2000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
