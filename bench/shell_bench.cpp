// One RegistrarPago round trip through the shell to a stand-in program that
// answers at once: the preload of the module list, the request copy, the two
// marker tests and the call and cancel by name. A second case with the marker
// present, so both traces are written.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "runtime/runtime.h"

extern "C" int32_t ZIVUDER_STDCALL RegistrarPago(void* area);

namespace {

extern "C" int32_t answer_at_once(void*) { return 0; }

struct DriveRoot {
    std::filesystem::path root;
    DriveRoot() {
        root = std::filesystem::temp_directory_path() / ("zivuder-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "c");
        zivuder::rt::set_drive_root(root.string());
        zivuder::rt::register_program("Zivuder-Registrar-Pago-KZV", reinterpret_cast<void*>(&answer_at_once));
    }
    ~DriveRoot() {
        zivuder::rt::testing::clear_stand_ins();
        std::filesystem::remove_all(root);
    }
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
    static DriveRoot drive;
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

}  // namespace

BENCHMARK_MAIN();
