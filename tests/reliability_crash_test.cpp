// Crash atomicity on the SQLite store: a child process posts on an SQLite file
// with every posting program in turn (a payment and its reversal, an early
// cancellation and its reversal through RegistrarExtorno, a disbursement and
// its reversal) and is killed at a random moment, many times over. After each
// kill the file passes SQLite's integrity check and every posting in it is
// whole or absent: the operation numbers the suite handed out are exactly
// those its movements and disbursement records carry; an operation undone is
// undone by a reversal that is there; what the loans' installments have paid
// and what the loans have paid out are what the postings left standing say;
// and every answer journaled with an operation number names a posting that is
// there.
#include <gtest/gtest.h>

#if !defined(_WIN32) && defined(ZIVUDER_TEST_SQLITE)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>

#include "shared/journal.h"
#include "shared/layout/disbursement_area.h"
#include "shared/layout/numbers.h"
#include "shared/layout/suite_records.h"
#include "suite/disbursements.h"
#include "suite/files.h"
#include "suite/installments.h"
#include "suite/postings.h"
#include "tests/reliability_operations.h"
#include "tests/suite_fixture.h"

namespace zivuder {
namespace {

namespace db = suite::disbursements;
namespace ps = suite::postings;
namespace is = suite::installments;

constexpr int kKills = 90;
// Posting and reversal, three times: a generation of the child starts at the
// pair of its number, so that the kills fall in every program.
constexpr const char* kCycle[] = {"RegistrarPago",           "RegistrarExtorno",    "RegistrarCancel",
                                  "RegistrarExtorno-Cancel", "RegistrarDesembolso", "RegistrarExtornoDesembolso"};
constexpr int kCycleLength = static_cast<int>(std::size(kCycle));

std::string identifier(int generation, int n) { return display(generation, 3) + display(n, 5); }

class CrashTest : public testing::SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        std::filesystem::create_directories(host("c:\\vorn\\sistemas\\log"));
        db_ = root_ / "suite.db";
    }

    // Never returns: posts until it is killed, telling `done` of each request.
    // Each request journals at a time of its own, so that the journal's keys
    // never collide.
    [[noreturn]] void post_for_ever(int generation, int done) {
        suite::Suite::get().use_store(suite::open_sqlite_store(db_.string()));
        suite::Suite::get().keep_log(false);
        for (int n = 0;; ++n) {
            const int step = (2 * generation + n) % kCycleLength;
            const auto& op = reliability::operation(kCycle[step]);
            // A reversal undoes the posting made just before it.
            reliability::Area area = reliability::request_named(op, identifier(generation, n),
                                                                step % 2 ? identifier(generation, n - 1) : "");
            // A small amount: disbursements a kill left unreversed do not use the loan up.
            if (std::string_view(op.name) == "RegistrarDesembolso")
                Bytes(area.data(), area.size()).put(disbursement::amount, "000000000001500");
            rt::testing::set_clock(reliability::kStoryDate,
                                   std::string(1, '1').append(identifier(generation, n), 1, 7));
            op.entry(area.data());
            const char byte = 1;
            if (::write(done, &byte, 1) < 0) ::_exit(1);
        }
    }

    // Waits until the child has finished a request, however slow the build.
    static bool a_request_done(int done) {
        pollfd p{done, POLLIN, 0};
        if (::poll(&p, 1, 30'000) != 1) return false;
        char byte;
        return ::read(done, &byte, 1) == 1;
    }
    // The requests finished since, once the child is gone.
    static int requests_done(int done) {
        int n = 0;
        char bytes[256];
        for (ssize_t got; (got = ::read(done, bytes, sizeof bytes)) > 0;) n += static_cast<int>(got);
        return n;
    }

    static std::string integrity(const std::filesystem::path& db) {
        sqlite3* handle = nullptr;
        std::string result = "cannot open";
        if (sqlite3_open_v2(db.string().c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW)
                result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            sqlite3_finalize(s);
        }
        sqlite3_close(handle);
        return result;
    }

    std::filesystem::path db_;
};

Bytes view(std::string& r) { return Bytes(r.data(), r.size()); }

// What every posting in `state` must agree with; empty when all is whole,
// else what is not. `seeded` is the store before the first request.
std::string whole_or_absent(reliability::StoreState& state, reliability::StoreState& seeded) {
    auto& files = state.files;
    // The demo's counter starts at 000100: the numbers up to it were never handed out.
    std::set<std::string> handed_out;
    for (const std::string& n : reliability::new_operation_numbers({}, state))
        if (n > "000100") handed_out.insert(n);

    std::set<std::string> posted;
    for (std::string& m : files.at(std::string(suite::files::movements)))
        posted.insert(view(m).str(movement::operation_number));
    std::map<std::string, std::string> disbursement_of;  // by operation number
    for (std::string& d : files.at(std::string(db::file))) {
        posted.insert(view(d).str(db::operation_number));
        disbursement_of[view(d).str(db::operation_number)] = d;
    }
    if (posted != handed_out)
        return std::to_string(handed_out.size()) + " operation numbers handed out, " + std::to_string(posted.size()) +
               " carried by movements and disbursements";

    // An operation undone names its reversal, which names it back.
    std::map<std::string, std::string> posting_of;
    for (std::string& p : files.at(std::string(ps::file))) posting_of[view(p).str(ps::operation_number)] = p;
    std::set<std::string> undone;
    for (auto& [number, p] : posting_of) {
        const std::string by = view(p).str(ps::reversed_by);
        if (by == ps::none) continue;
        undone.insert(number);
        if (!posting_of.count(by) || view(posting_of[by]).str(ps::reverses) != number)
            return "operation " + number + " undone by " + by + ", which is not its reversal";
    }
    for (auto& [number, d] : disbursement_of) {
        const std::string linked = view(d).str(db::linked_operation);
        if (d[db::state.offset] == db::reversed &&
            (!disbursement_of.count(linked) || view(disbursement_of[linked]).str(db::linked_operation) != number))
            return "disbursement " + number + " reversed by " + linked + ", which is not its reversal";
    }

    // What each installment has paid: what it had, and what the postings still standing paid on it.
    std::map<std::string, std::array<int64_t, is::components>> paid;
    for (std::string& e : seeded.files.at(std::string(is::file)))
        for (std::size_t k = 0; k < is::components; ++k)
            paid[view(e).str(is::key)][k] = read_signed_display(view(e).text(is::paid(k)));
    for (std::string& effect : files.at(std::string(ps::installment::file))) {
        const Bytes b = view(effect);
        if (undone.count(b.str(ps::installment::operation_number))) continue;
        for (std::size_t k = 0; k < is::components; ++k)
            paid[b.str(ps::installment::entry_key)][k] += read_signed_display(b.text(ps::installment::paid(k)));
    }
    for (std::string& e : files.at(std::string(is::file)))
        for (std::size_t k = 0; k < is::components; ++k)
            if (paid[view(e).str(is::key)][k] != read_signed_display(view(e).text(is::paid(k))))
                return "installment " + view(e).str(is::key) + " paid otherwise than its postings say";

    // What each loan has paid out: its disbursements not reversed.
    std::map<std::string, uint64_t> paid_out;
    for (auto& [number, d] : disbursement_of)
        if (d[db::state.offset] == db::paid_out)
            paid_out[view(d).str(db::loan_key)] += read_display(view(d), db::amount);
    for (std::string& l : files.at(std::string(suite::files::loans)))
        if (read_display(view(l), db::loan_disbursed) != paid_out[view(l).str(loan::key)])
            return "loan " + view(l).str(loan::key) + " paid out otherwise than its disbursements say";

    for (const std::string& r : state.journal) {
        const std::string number = r.substr(journal::operation_number.offset, journal::operation_number.length);
        if (r[journal::direction.offset] == 'S' && number != "000000" && !posted.count(number))
            return "an answer journaled with operation " + number + ", which is not there";
    }
    return {};
}

TEST_F(CrashTest, PostingsAreWholeOrAbsentAfterEveryKill) {
    reliability::seed_story(reliability::operation("RegistrarPago"), suite::open_sqlite_store(db_.string()));
    reliability::StoreState seeded = reliability::capture(suite::Suite::get().store());
    suite::Suite::get().use_store(suite::open_memory_store());  // the parent lets go of the file

    std::mt19937 random(4711);
    std::map<std::string, int> killed_in;
    int requests = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(done[0]);
            post_for_ever(kill, done[1]);
        }
        ::close(done[1]);
        // Killed at a random moment soon after the first request (a posting)
        // or the second (its reversal): every other kill falls in a posting,
        // the others in a reversal, whatever the speed of the build.
        bool finished = a_request_done(done[0]);
        if (kill % 2 == 1) finished = finished && a_request_done(done[0]);
        ::usleep(random() % 3000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const int finished_requests = 1 + kill % 2 + requests_done(done[0]);
        ::close(done[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
        ASSERT_TRUE(finished) << "no request within 30 s";
        requests += finished_requests;
        ++killed_in[kCycle[(2 * kill + finished_requests) % kCycleLength]];

        ASSERT_EQ(integrity(db_), "ok") << "after kill " << kill;
        suite::Suite::get().use_store(suite::open_sqlite_store(db_.string()));
        reliability::StoreState state = reliability::capture(suite::Suite::get().store());
        suite::Suite::get().use_store(suite::open_memory_store());
        const std::string broken = whole_or_absent(state, seeded);
        ASSERT_TRUE(broken.empty()) << "after kill " << kill << " (in "
                                    << kCycle[(2 * kill + finished_requests) % kCycleLength] << "): " << broken;
    }
    RecordProperty("kills", kKills);
    RecordProperty("requests", requests);
    for (const auto& [program, kills] : killed_in) RecordProperty(std::string("killed_in_") + program, kills);
    for (const char* program : kCycle) EXPECT_GT(killed_in[program], 0) << "no kill during " << program;
}

}  // namespace
}  // namespace zivuder

#endif
