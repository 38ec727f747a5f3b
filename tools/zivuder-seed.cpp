// zivuder-seed DB-PATH PROCESS-DATE: builds the demo suite database (an SQLite
// file) that the stand-in suite serves when VORNSUITE_DB names it, with the
// suite's process date PROCESS-DATE (YYYYMMDD).
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "suite/demo.h"
#include "suite/files.h"
#include "suite/suite.h"

using namespace zivuder::suite;

namespace {

// Eight digits that name a day of the calendar.
bool is_date(const std::string& d) {
    if (d.size() != 8 || d.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::chrono::year_month_day day{std::chrono::year{std::stoi(d.substr(0, 4))},
                                          std::chrono::month{static_cast<unsigned>(std::stoi(d.substr(4, 2)))},
                                          std::chrono::day{static_cast<unsigned>(std::stoi(d.substr(6, 2)))}};
    return day.ok();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zivuder-seed DB-PATH PROCESS-DATE\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::string process_date = argv[2];
    // SQLite takes both as a database that is gone when the seeder ends.
    if (path.empty() || path == ":memory:") {
        std::fprintf(stderr, "zivuder-seed: DB-PATH must name a file, not \"%s\"\n", path.c_str());
        return 2;
    }
    if (!is_date(process_date)) {
        std::fprintf(stderr, "zivuder-seed: PROCESS-DATE must be a day written YYYYMMDD, not \"%s\"\n",
                     process_date.c_str());
        return 2;
    }
    if (!sqlite_available()) {
        std::fprintf(stderr, "zivuder-seed: this suite is built without SQLite\n");
        return 1;
    }
    // Seeding twice would only collide on every key: start from a new file.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        std::fprintf(stderr, "zivuder-seed: %s already exists; remove it first\n", path.c_str());
        return 1;
    }
    try {
        Suite& suite = Suite::get();
        suite.use_store(open_sqlite_store(path));
        seed_demo(suite, process_date);
        for (const FileDef& def : file_definitions())
            std::printf("%-22s %zu records\n", def.name.c_str(), suite.store().all(def.name).size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zivuder-seed: %s\n", e.what());
        // A half-seeded file would only be refused by the next run.
        try {
            Suite::get().use_store(open_memory_store());  // lets go of the file
        } catch (const std::exception&) {
        }
        std::filesystem::remove(path, ec);
        return 1;
    }
    return 0;
}
