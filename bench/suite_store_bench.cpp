// The stand-in suite's in-memory store, one routine call at a time, beside a
// plain std::unordered_map doing the same lookups and record copies, in the
// same binary and the same run. Each case reports both sides' time per call
// (suite_ns, hash_map_ns) and their ratio; the target is a ratio of 2 or less.
//
//   BM_ReadByKey      OCLIA01 get equal, the key in the record, the client copied back
//   BM_ScanStep       OCREA38 get next along key 13 (a get greater or equal at each restart)
//   BM_JournalInsert  OPERA84 insert of an 8142-byte journal record, a new key each time
//
// The call log is off, as it is whenever no test asks for it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "shared/journal.h"
#include "shared/layout/field.h"
#include "shared/layout/numbers.h"
#include "shared/layout/suite_records.h"
#include "suite/builder.h"
#include "suite/files.h"
#include "suite/routines.h"
#include "suite/suite.h"

namespace {

using namespace zivuder;
namespace files = suite::files;

constexpr int kLoans = 1000;  // 250 clients with 4 loans each
constexpr int kLoansPerClient = 4;
constexpr int kJournalInserts = 10000;

// The status block and key areas as a program holds them.
struct StatusBlock {
    char access[5];
    char status[7];
    char key[4];
    char sign[3];
    void set(const char* a, const char* k, const char* s) {
        std::memcpy(access, a, 5);
        std::memcpy(key, k, 4);
        std::memcpy(sign, s, 3);
    }
};
template <std::size_t N>
struct Area {
    std::array<char, N> bytes;
    Area() { bytes.fill(' '); }
    char* data() { return bytes.data(); }
};

std::string client_code(int i) { return display(static_cast<uint64_t>(i + 1), 8); }
std::string loan_number(int i, int n) {
    return "0100010001" + display(static_cast<uint64_t>(i * kLoansPerClient + n + 1), 6);
}

suite::Suite& fresh_store() {
    suite::Suite& s = suite::Suite::get();
    s.use_store(suite::open_memory_store());
    s.reset_test_state();
    return s;
}

// The same records in both: the suite's file and the hash map, by key.
using HashFile = std::unordered_map<std::string, std::string>;

HashFile seed_clients(int count) {
    fresh_store();
    HashFile map;
    for (int i = 0; i < count; ++i) {
        suite::SuiteRecord r(files::clients);
        r.text(client::company_code, "0001").text(client::client_code, client_code(i)).text(client::name, "CLIENTE");
        r.add();
        map.emplace(std::string(r.text(client::key)), r.bytes());
    }
    return map;
}

HashFile seed_loans() {
    fresh_store();
    HashFile map;
    for (int i = 0; i < kLoans / kLoansPerClient; ++i)
        for (int n = 0; n < kLoansPerClient; ++n) {
            suite::SuiteRecord r(files::loans);
            r.text(loan::company_code, "0001")
                .text(loan::client_code, client_code(i))
                .text(loan::group, "00")
                .text(loan::loan_number, loan_number(i, n));
            r.add();
            map.emplace(std::string(r.text(loan::key)), r.bytes());
        }
    return map;
}

// The clients' keys in one shuffled order, the same for both: neither side is
// read in the order its memory was laid out.
std::vector<std::string> shuffled_keys(const HashFile& file) {
    std::vector<std::string> keys;
    for (const auto& [key, record] : file) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    std::shuffle(keys.begin(), keys.end(), std::mt19937(26122026));
    return keys;
}

// Runs the two sides in alternating batches and reports each one's time per
// call and their ratio: a drift of the machine's speed falls on both alike.
template <class Suite, class Map>
void paired(benchmark::State& state, Suite&& suite_call, Map&& map_call) {
    using Clock = std::chrono::steady_clock;
    constexpr int kBatch = 256;
    Clock::duration suite_time{}, map_time{};
    int64_t calls = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) suite_call();
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) map_call();
        const auto t2 = Clock::now();
        suite_time += t1 - t0;
        map_time += t2 - t1;
        calls += kBatch;
    }
    const auto ns = [&](Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count() / calls; };
    state.counters["suite_ns"] = ns(suite_time);
    state.counters["hash_map_ns"] = ns(map_time);
    state.counters["ratio"] = ns(suite_time) / ns(map_time);
}

// ---- a read by key ---------------------------------------------------------------

// The argument is the number of clients: a file that stays in the caches and
// one that does not.
void BM_ReadByKey(benchmark::State& state) {
    const HashFile clients = seed_clients(static_cast<int>(state.range(0)));
    const std::vector<std::string> keys = shuffled_keys(clients);
    CommonArea common;
    StatusBlock sb;
    Area<client::size> rec, copy;
    std::array<Area<132>, 12> k;
    std::size_t i = 0, j = 0;
    paired(
        state,
        [&] {
            std::memcpy(rec.data(), keys[i++ % keys.size()].data(), client::key.length);
            sb.set("00005", "0000", "00r");
            OCLIA01(common.data(), sb.access, rec.data(), k[0].data(), k[1].data(), k[2].data(), k[3].data(),
                    k[4].data(), k[5].data(), k[6].data(), k[7].data(), k[8].data(), k[9].data(), k[10].data(),
                    k[11].data(), sb.status, sb.key, sb.sign);
            benchmark::DoNotOptimize(rec.bytes);
        },
        [&] {
            std::memcpy(copy.data(), keys[j++ % keys.size()].data(), client::key.length);
            const auto it = clients.find(std::string(copy.data(), client::key.length));
            if (it != clients.end()) std::memcpy(copy.data(), it->second.data(), client::size);
            benchmark::DoNotOptimize(copy.bytes);
        });
    if (std::string_view(sb.status, 7) != "0000000") state.SkipWithError("OCLIA01 did not find the client");
}

// ---- a scan step -----------------------------------------------------------------

// OCREA38 along key 13 over every loan (a get greater or equal at each
// restart), beside the same walk over the hash map: one lookup of the next key
// and one copy per step.
void BM_ScanStep(benchmark::State& state) {
    const HashFile loans = seed_loans();
    std::vector<std::string> order;
    for (int i = 0; i < kLoans / kLoansPerClient; ++i)
        for (int n = 0; n < kLoansPerClient; ++n) order.push_back("0001" + client_code(i) + "00" + loan_number(i, n));
    CommonArea common;
    StatusBlock sb;
    Area<loan::size> rec, copy;
    std::array<Area<47>, 18> k;
    k[8].bytes.fill('0');
    std::memcpy(k[8].data(), "0001", 4);
    bool restart = true;
    std::size_t i = 0;
    paired(
        state,
        [&] {
            sb.set(restart ? "00009" : "00006", "0013", "00r");
            OCREA38(common.data(), sb.access, rec.data(), k[0].data(), k[1].data(), k[2].data(), k[3].data(),
                    k[4].data(), k[5].data(), k[6].data(), k[7].data(), k[8].data(), k[9].data(), k[10].data(),
                    k[11].data(), k[12].data(), k[13].data(), k[14].data(), k[15].data(), k[16].data(), k[17].data(),
                    sb.status, sb.key, sb.sign);
            restart = std::string_view(sb.status, 7) != "0000000";
            benchmark::DoNotOptimize(rec.bytes);
        },
        [&] {
            const auto it = loans.find(order[i++ % order.size()]);
            if (it != loans.end()) std::memcpy(copy.data(), it->second.data(), loan::size);
            benchmark::DoNotOptimize(copy.bytes);
        });
}

// ---- a journal insert ------------------------------------------------------------

// A journal record whose header key (bytes 0-31) is new for each n.
void number_journal_record(char* j, int n) {
    const Bytes r(j, journal::size);
    write_display(r, journal::time, static_cast<uint64_t>(n / 1000));
    write_display(r, journal::sequence, static_cast<uint64_t>(n % 1000));
}

Area<journal::size> journal_template() {
    Area<journal::size> j;
    const Bytes r(j.bytes);
    r.put(journal::company_code, "0001");
    r.put(journal::zeros_4, "0000");
    r.put(journal::entity_code, "0018");
    r.put(journal::date, "20261226");
    r.put(journal::direction, "S");
    r.put(journal::client_and_loan, "000000010100010001000001");
    r.put(journal::operation_identifier, "077000001");
    r.put(journal::description, "Registra Pago Cuota");
    r.fill(journal::image, 'x');
    return j;
}

// OPERA84 inserts beside hash-map inserts of the same records, a fresh store
// and map for each repetition so that neither grows without end.
void BM_JournalInsert(benchmark::State& state) {
    fresh_store();
    HashFile journal;
    CommonArea common;
    StatusBlock sb;
    Area<journal::size> j = journal_template(), m = journal_template();
    Area<45> k1;
    Area<38> k2;
    int n = 0, o = 0;
    paired(
        state,
        [&] {
            number_journal_record(j.data(), n++);
            sb.set("00002", "0000", "000");
            OPERA84(common.data(), sb.access, j.data(), k1.data(), k2.data(), sb.status, sb.key, sb.sign);
        },
        [&] {
            number_journal_record(m.data(), o++);
            journal.emplace(std::string(m.data(), 32), std::string(m.data(), journal::size));
        });
    if (std::string_view(sb.status, 7) != "0000000") state.SkipWithError("OPERA84 did not insert");
}

BENCHMARK(BM_ReadByKey)->Arg(100)->Arg(5000)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScanStep)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_JournalInsert)->Iterations(kJournalInserts / 256)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
