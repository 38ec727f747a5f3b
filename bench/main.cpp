// The benchmarks' main: Google Benchmark's console report, followed by one
// table of every benchmark that measures itself against a floor (counters
// total_us and floor_us), from the medians of its repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class FloorTable : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median || !run.counters.count("total_us") || !run.counters.count("floor_us")) continue;
            rows_.push_back({run.run_name.function_name, value(run, "total_us"), value(run, "library_us"),
                             value(run, "floor_us"), value(run, "journal_inserts")});
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        if (rows_.empty()) return;
        std::printf("\n%-52s %10s %10s %10s %8s %8s %8s\n", "medians per request", "total_us", "library_us", "floor_us",
                    "total/fl", "lib/fl", "OPERA84");
        for (const Row& r : rows_) {
            std::printf("%-52s %10.2f ", r.name.c_str(), r.total);
            if (r.library >= 0) {
                std::printf("%10.2f ", r.library);
            } else {
                std::printf("%10s ", "-");
            }
            std::printf("%10.2f %8.2f ", r.floor, r.total / r.floor);
            if (r.library >= 0) {
                std::printf("%8.2f ", r.library / r.floor);
            } else {
                std::printf("%8s ", "-");
            }
            if (r.journal_inserts >= 0) {
                std::printf("%8.1f\n", r.journal_inserts);
            } else {
                std::printf("%8s\n", "-");
            }
        }
        std::fflush(stdout);
    }

private:
    struct Row {
        std::string name;
        double total, library, floor, journal_inserts;
    };
    static double value(const Run& run, const char* counter) {
        const auto it = run.counters.find(counter);
        return it == run.counters.end() ? -1 : static_cast<double>(it->second);
    }
    std::vector<Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FloorTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    return 0;
}
