// The benchmarks' main: Google Benchmark's console report, followed by one
// table of every benchmark that measures itself against a floor (counters
// total_us and floor_us), from the medians of its repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Rows gather while the benchmarks run and are printed only in Finalize, so the table stands below
// the whole console report.
class FloorTable : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Medians exist only for benchmarks run with repetitions; a single run yields no
            // aggregates and so gets no row.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median || !run.counters.count("total_us") || !run.counters.count("floor_us")) continue;
            // The values must follow the order of Row's fields. function_name leaves out suffixes
            // such as the iteration and repetition counts, which keeps the names short.
            rows_.push_back({run.run_name.function_name, value(run, "total_us"), value(run, "library_us"),
                             value(run, "floor_us"), value(run, "storage_us"), value(run, "checks_us"),
                             value(run, "journal_inserts")});
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        if (rows_.empty()) return;
        std::printf("\n%-52s %10s %10s %10s %10s %10s %8s %8s %10s %8s\n", "medians per request", "total_us",
                    "library_us", "floor_us", "storage_us", "checks_us", "total/fl", "lib/fl", "lib/fl+chk", "OPERA84");
        for (const Row& r : rows_) {
            // Negative means the benchmark did not report the counter; total and floor need no
            // such test, since ReportRuns admits no row without them.
            const bool library = r.library >= 0;
            const bool checks = r.checks >= 0;
            std::printf("%-52s %10.2f ", r.name.c_str(), r.total);
            cell(library, "%10.2f ", r.library, 10);
            std::printf("%10.2f ", r.floor);
            cell(r.storage >= 0, "%10.2f ", r.storage, 10);
            cell(checks, "%10.2f ", r.checks, 10);
            std::printf("%8.2f ", r.total / r.floor);
            cell(library, "%8.2f ", r.library / r.floor, 8);
            // With library 6, floor 2 and checks 1, lib/fl shows 3.00 and this column 2.00.
            cell(library && checks, "%10.2f ", r.library / (r.floor + r.checks), 10);
            cell(r.journal_inserts >= 0, "%8.1f", r.journal_inserts, 8);
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    struct Row {
        std::string name;
        double total, library, floor, storage, checks, journal_inserts;
    };
    // A value, or "-" in its column's width where the benchmark has none.
    static void cell(bool has, const char* format, double v, int width) {
        if (has) {
            std::printf(format, v);
        } else {
            // The width must equal the one in the caller's format, or the columns after a "-"
            // shift.
            std::printf("%*s ", width, "-");
        }
    }
    static double value(const Run& run, const char* counter) {
        const auto it = run.counters.find(counter);
        // -1 stands for a missing counter, so that a measured 0 still prints as a number.
        return it == run.counters.end() ? -1 : static_cast<double>(it->second);
    }
    std::vector<Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has taken its own flags out of argv; whatever is left stops the program before a
    // benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FloorTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    return 0;
}
