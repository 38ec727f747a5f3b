// The libFuzzer target of one operation (ZIVUDER_FUZZ_OPERATION names it): each
// input is decoded into a request mutated field by field from the operation's
// success story, a fault plan for the stand-in suite and suite counts, and run
// through the exported entry on a fresh in-memory story. A broken rule aborts,
// so libFuzzer keeps the input; crashes, sanitizer reports, leaks and calls
// that do not return (-timeout) are findings of their own.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/reliability_operations.h"

#if !defined(ZIVUDER_FUZZ_OPERATION)
#error "ZIVUDER_FUZZ_OPERATION names the operation this target drives"
#endif

namespace {

const zivuder::reliability::OperationSpec* fuzzed = nullptr;
std::filesystem::path root;

void remove_root() { std::filesystem::remove_all(root); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace rt = zivuder::rt;
    root = std::filesystem::temp_directory_path() /
           ("zivuder-fuzz-" + std::string(ZIVUDER_FUZZ_OPERATION) + "-" + std::to_string(std::rand()));
    std::filesystem::create_directories(root / "c" / "vorn" / "sistemas" / "log");
    std::atexit(remove_root);
    rt::set_drive_root(root.string());
    fuzzed = &zivuder::reliability::operation(ZIVUDER_FUZZ_OPERATION);
    // The judgement reads what the suite kept of each call, as the tests do.
    zivuder::suite::Suite::get().keep_log(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    namespace reliability = zivuder::reliability;
    const reliability::FuzzCase c = reliability::decode(*fuzzed, data, size);
    const std::vector<reliability::Violation> violations = reliability::run_fuzz_case(*fuzzed, c);
    if (!violations.empty()) {
        std::fprintf(stderr, "%s broke a rule: %s\n", fuzzed->name, reliability::describe(violations).c_str());
        std::abort();
    }
    // The error logs of the case; names carry the fuzzed reference.
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(root / "c" / "vorn" / "sistemas" / "log", ignored))
        std::filesystem::remove(e.path(), ignored);
    return 0;
}
