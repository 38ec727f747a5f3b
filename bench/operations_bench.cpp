// Each operation beside its floor, in the same run: the operation through its
// exported entry against the stand-in suite, timed whole (total_us) and split
// into the suite's share (suite_us) and the library's own work, shell and
// program (library_us); then, on the same request, the floor of that work
// (floor_us): what every request must do, whatever the library's design. That
// is the common area space-filled (the suite reads and fills it), the request
// copied in and out, and for each suite call the operation made one indirect
// call doing what a plain hash map would (a read: one lookup and a copy of its
// record; a journal or integration record: built and stored once, however
// often the suite made the program try). The floor fills storage it keeps from
// one request to the next, as the library does: storage allocated afresh for
// every request would be charged the allocator's page faults, a cost that
// varies from run to run and that the library does not pay.
//
// Two costs are the library's choice or its traces', and are columns of their
// own, not part of the floor: storage_us is the time of space-filling as many
// bytes as the programs' storage the library built beyond their common areas
// (program_bytes), and checks_us the time of as many stat() calls, on a
// marker's path, as the marker-file tests the programs made (they test their
// marker files on every request: the traces are switched on by them).
// library_x_floor is the headline ratio; library_x_floor_checks sets the
// library's work against the floor with its marker tests; journal_inserts
// counts the OPERA84 inserts per request.
//
// Two clocks: "new_hundredth" gives every request a time of its own (the
// runtime's test clock, one hundredth further each), "real_clock" runs the
// requests back to back on the machine's clock, as a busy channel would.
//
// An operation is one row of kOperations: its entry, where it answers its
// result code, the store it runs on and its n-th request (with whatever that
// request needs made beforehand, which is not timed).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/timed_suite.h"
#include "runtime/runtime.h"
#include "shared/layout/common_area.h"
#include "shared/layout/disbursement_area.h"
#include "shared/layout/inquiry_area.h"
#include "shared/layout/numbers.h"
#include "shared/layout/payment_request.h"
#include "suite/suite.h"
#include "tests/operations.h"
#include "tests/payment_data.h"
#include "tests/reliability_operations.h"

namespace zivuder::bench {
namespace {

using Area = std::string;
using Entry = int32_t(ZIVUDER_STDCALL*)(void*);
using testing::PaymentData;

constexpr std::size_t kAreaSize = 8000;
constexpr int kIterations = 1000;

// ---- the clock ----

enum class ClockKind { new_hundredth, real_clock };

// One hundredth further on every call, from 08:00:00.00 of `date`.
struct TestClock {
    std::string date;
    uint64_t hundredths = 0;
    void next() {
        const uint64_t h = 8 * 360'000 + hundredths++;
        const std::string time =
            display(h / 360'000, 2) + display(h / 6000 % 60, 2) + display(h / 100 % 60, 2) + display(h % 100, 2);
        rt::testing::set_clock(date, time);
    }
};

std::string today() {
    char date[8];
    rt::testing::clear_clock();
    rt::current_date(date);
    return std::string(date, sizeof date);
}

// ---- the operations ----

struct Context {
    ClockKind clock;
    TestClock test_clock;
    // Takes the time of the next call: a new hundredth, or the machine's clock.
    void tick() {
        if (clock == ClockKind::new_hundredth) test_clock.next();
    }
};

struct OperationRow {
    const char* name;
    Entry entry;
    Field result_code;
    void (*store)(Context& c);           // a fresh store for a run
    Area (*request)(Context& c, int n);  // the n-th request, anything it needs made first
};

// The process date the journal is searched under follows the clock.
void process_date_of(Context& c) {
    auto& settings = suite::Suite::get().settings();
    if (c.clock == ClockKind::real_clock) {
        settings.process_date = today();
    } else {
        c.test_clock.date = settings.process_date;
    }
}

void inquiry_store(Context& c) {
    reliability::seed_story(reliability::operation("Consultar"));
    process_date_of(c);
}
Area inquiry_request(Context&, int) { return reliability::operation("Consultar").request(); }

// The payment family's data, with an integration record after every journal entry.
void family_store(Context& c) {
    suite::Suite& s = suite::Suite::get();
    s.use_store(suite::open_memory_store());
    s.settings() = suite::Settings{};
    s.reset_test_state();
    PaymentData::set_up_suite();
    s.settings().integration_switch.assign(1, '1');
    process_date_of(c);
}

// "77" and six digits: the identifier of the n-th registration.
std::string identifier(int n) { return "77" + display(static_cast<uint64_t>(n), 6); }

Area registration(const testing::FamilyProgram& program, int n) {
    Area a = PaymentData::request(program);
    Bytes(a.data(), a.size()).put(request::operation_identifier, identifier(n));
    return a;
}
Area payment_request(Context&, int n) { return registration(testing::kPayment, n); }
Area cancellation_request(Context&, int n) { return registration(testing::kCancellation, n); }

// A reversal of the registration made just before it, on a fresh store, so
// that each reversal searches the same journal.
Area reversal_of(Context& c, const testing::FamilyProgram& registered, Entry registers,
                 const testing::FamilyProgram& reversal, std::string_view request_code) {
    family_store(c);
    Area done = registration(registered, 1);
    c.tick();
    registers(done.data());
    Area a = PaymentData::request(reversal);
    const Bytes r(a.data(), a.size());
    r.put(request::request_code, request_code);
    r.put(request::reversed_operation_identifier, identifier(1));
    r.put(request::operation_identifier, "88000001");
    return a;
}
Area payment_reversal_request(Context& c, int) {
    return reversal_of(c, testing::kPayment, &RegistrarPago, testing::kPaymentReversal, "000001");
}
Area cancellation_reversal_request(Context& c, int) {
    return reversal_of(c, testing::kCancellation, &RegistrarCancel, testing::kCancellationReversal,
                       request::cancellation_code);
}

// The disbursement programs on the demo's data: a fresh store for each
// registration and each reversal, so that every one finds the loan's
// availability, or the disbursement to reverse, as the first did.
void disbursement_store(Context& c) {
    reliability::seed_story(reliability::operation("ConsultarDesembolso"));
    process_date_of(c);
}
Area disbursement_inquiry_request(Context&, int) { return reliability::operation("ConsultarDesembolso").request(); }
Area disbursement_registration_request(Context& c, int) {
    disbursement_store(c);
    return reliability::operation("RegistrarDesembolso").request();
}
Area disbursement_reversal_request(Context& c, int) {
    disbursement_store(c);
    Area done = reliability::operation("RegistrarDesembolso").request();
    c.tick();
    RegistrarDesembolso(done.data());
    return reliability::operation("RegistrarExtornoDesembolso").request();
}

const OperationRow kOperations[] = {
    {"Consultar", reliability::operation("Consultar").entry, inquiry::result_code, &inquiry_store, &inquiry_request},
    {"RegistrarPago", &RegistrarPago, request::result_code, &family_store, &payment_request},
    {"RegistrarCancel", &RegistrarCancel, request::result_code, &family_store, &cancellation_request},
    {"RegistrarExtorno", &RegistrarExtorno, request::result_code, &family_store, &payment_reversal_request},
    {"RegistrarExtorno_Cancel", &RegistrarExtorno, request::result_code, &family_store, &cancellation_reversal_request},
    {"ConsultarDesembolso", &ConsultarDesembolso, disbursement::return_code, &disbursement_store,
     &disbursement_inquiry_request},
    {"RegistrarDesembolso", &RegistrarDesembolso, disbursement::return_code, &disbursement_store,
     &disbursement_registration_request},
    {"RegistrarExtornoDesembolso", &RegistrarExtornoDesembolso, disbursement::return_code, &disbursement_store,
     &disbursement_reversal_request},
};

// ---- the floor ----

// A plain hash map holding one record per kind of call, and the records the
// floor reads into or builds.
struct FloorStore {
    std::unordered_map<std::string, std::string> records;
    std::string read_key = "0001000000070001000200000300";
    std::string store_key = "000100000018202403150800000000E000";
    std::vector<char> buffer = std::vector<char>(64 * 1024, ' ');
    const char* image = nullptr;
    FloorStore() {
        records[read_key] = std::string(buffer.size(), 'R');
        records[store_key] = std::string(buffer.size(), 'S');
    }
};

void floor_read(FloorStore& s, const SuiteCall& call) {
    const auto it = s.records.find(s.read_key);
    std::memcpy(s.buffer.data(), it->second.data(), call.size);
}
// Built: the image (the request area) copied in; stored: copied once into the map.
void floor_store(FloorStore& s, const SuiteCall& call) {
    std::memcpy(s.buffer.data(), s.image, std::min(call.size, kAreaSize));
    s.records.find(s.store_key)->second.assign(s.buffer.data(), call.size);
}
void floor_other(FloorStore&, const SuiteCall&) {}

using FloorRoutine = void (*)(FloorStore&, const SuiteCall&);
FloorRoutine volatile floor_routines[] = {&floor_read, &floor_store, &floor_other};

// Repeated stores of one routine in a row are one record tried again: the
// floor stores it once.
void floor_of(FloorStore& s, std::vector<char>& common, char* area, const std::vector<SuiteCall>& calls) {
    std::memset(common.data(), ' ', common.size());
    char copy[kAreaSize];
    std::memcpy(copy, area, kAreaSize);
    s.image = copy;
    const SuiteCall* previous = nullptr;
    for (const SuiteCall& call : calls) {
        const bool again = previous != nullptr && call.kind == CallKind::store && previous->kind == CallKind::store &&
                           previous->routine == call.routine;
        if (!again) floor_routines[static_cast<int>(call.kind)](s, call);
        previous = &call;
    }
    benchmark::DoNotOptimize(common.data());
    std::memcpy(area, copy, kAreaSize);
    s.image = nullptr;
}

// The programs' own storage as the library chose to build it, space-filled.
void floor_storage(std::vector<char>& storage, std::size_t bytes) {
    if (storage.size() < bytes) storage.resize(bytes);
    std::memset(storage.data(), ' ', bytes);
    benchmark::DoNotOptimize(storage.data());
}

// The system calls of the operation's marker tests: one stat() each.
void floor_checks(const std::string& marker, std::size_t checks) {
    for (std::size_t i = 0; i < checks; ++i) {
        struct stat st {};
        benchmark::DoNotOptimize(::stat(marker.c_str(), &st));
    }
}

// ---- the run ----

struct DriveRoot {
    std::filesystem::path root;
    DriveRoot() {
        root = std::filesystem::temp_directory_path() / ("zivuder-operations-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "c" / "vorn" / "sistemas" / "log");
    }
    ~DriveRoot() { std::filesystem::remove_all(root); }
};

void run_operation(benchmark::State& state, const OperationRow* row, ClockKind clock) {
    static DriveRoot drive;
    rt::set_drive_root(drive.root.string());
    time_the_suite();
    Context c{clock, {}};
    // One request first, untimed, on a store made again afterwards: the shell's
    // own storage is built on the process's first request, and the floor
    // counts only the transaction programs'.
    row->store(c);
    Area warm_up = row->request(c, 0);
    c.tick();
    row->entry(warm_up.data());
    row->store(c);
    suite::Suite& suite = suite::Suite::get();
    FloorStore floor_store;
    std::vector<char> floor_common(common::size);
    std::vector<char> program_storage;
    const std::string marker = (drive.root / "c" / "zivuder.pista").string();

    Clock::duration total{}, in_suite{}, floor{}, in_storage{}, in_checks{};
    std::size_t calls = 0, journal_inserts = 0, checks = 0, storage_bytes = 0;
    int n = 0;
    for (auto _ : state) {
        Area area = row->request(c, ++n);
        const Area sent = area;
        c.tick();
        suite.clear_log();
        clear_suite_record();
        const std::size_t checks_before = rt::testing::existence_checks();
        const rt::testing::BuiltStorage built_before = rt::testing::built_storage();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(row->entry(area.data()));
        total += Clock::now() - start;
        const std::size_t made_checks = rt::testing::existence_checks() - checks_before;
        // Each program's storage less its common area, which the floor fills once.
        const rt::testing::BuiltStorage built = rt::testing::built_storage();
        const std::size_t built_bytes = built.bytes - built_before.bytes;
        const std::size_t common_areas = (built.programs - built_before.programs) * common::size;
        if (built_bytes < common_areas) {
            state.SkipWithError("a program without a common area was built in the timed request");
            break;
        }
        const std::size_t program_bytes = built_bytes - common_areas;
        storage_bytes += program_bytes;
        checks += made_checks;
        in_suite += suite_time();
        if (area.compare(row->result_code.offset, row->result_code.length, "0000") != 0) {
            state.SkipWithError(("answered " + area.substr(row->result_code.offset, 4)).c_str());
            break;
        }
        const std::vector<SuiteCall> made = suite_calls();
        calls += made.size();
        for (const SuiteCall& call : made) journal_inserts += call.kind == CallKind::store && call.routine == "OPERA84";
        Area floor_area = sent;
        const auto floor_start = Clock::now();
        floor_of(floor_store, floor_common, floor_area.data(), made);
        floor += Clock::now() - floor_start;
        const auto storage_start = Clock::now();
        floor_storage(program_storage, program_bytes);
        in_storage += Clock::now() - storage_start;
        const auto checks_start = Clock::now();
        floor_checks(marker, made_checks);
        in_checks += Clock::now() - checks_start;
    }
    rt::testing::clear_clock();
    const double requests = static_cast<double>(std::max(n, 1));
    const double total_us = microseconds(total) / requests;
    const double suite_us = microseconds(in_suite) / requests;
    const double library_us = total_us - suite_us - microseconds(timing_overhead()) * calls / requests;
    const double floor_us = microseconds(floor) / requests;
    const double storage_us = microseconds(in_storage) / requests;
    const double checks_us = microseconds(in_checks) / requests;
    state.counters["total_us"] = total_us;
    state.counters["suite_us"] = suite_us;
    state.counters["library_us"] = library_us;
    state.counters["floor_us"] = floor_us;
    state.counters["total_x_floor"] = total_us / floor_us;
    state.counters["library_x_floor"] = library_us / floor_us;
    state.counters["storage_us"] = storage_us;
    state.counters["checks"] = static_cast<double>(checks) / requests;
    state.counters["checks_us"] = checks_us;
    state.counters["library_x_floor_checks"] = library_us / (floor_us + checks_us);
    state.counters["journal_inserts"] = static_cast<double>(journal_inserts) / requests;
    state.counters["suite_calls"] = static_cast<double>(calls) / requests;
    state.counters["program_bytes"] = static_cast<double>(storage_bytes) / requests;
    state.counters["timing_ns_per_call"] = microseconds(timing_overhead()) * 1000;
}

const bool registered = [] {
    for (const OperationRow& row : kOperations) {
        for (const auto& [clock, label] :
             {std::pair{ClockKind::new_hundredth, "new_hundredth"}, std::pair{ClockKind::real_clock, "real_clock"}}) {
            benchmark::RegisterBenchmark((std::string("BM_Operation/") + row.name + "/" + label).c_str(), run_operation,
                                         &row, clock)
                ->Iterations(kIterations)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return true;
}();

}  // namespace
}  // namespace zivuder::bench
