// Crash atomicity on the SQLite store: a child process makes payment after
// payment on an SQLite file and is killed at a random moment, many times over.
// After each kill the file passes SQLite's integrity check and every posting
// in it is whole or absent: the operation numbers the suite handed out are
// exactly those its movements carry, and every answer journaled "0000" names
// one of them.
#include <gtest/gtest.h>

#if !defined(_WIN32) && defined(ZIVUDER_TEST_SQLITE)

#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "shared/journal.h"
#include "shared/payment_request.h"
#include "shared/suite_records.h"
#include "suite/demo.h"
#include "suite/files.h"
#include "tests/reliability_operations.h"
#include "tests/suite_fixture.h"

namespace zivuder {
namespace {

constexpr int kKills = 60;

class CrashTest : public testing::SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        std::filesystem::create_directories(host("c:\\vorn\\sistemas\\log"));
        db_ = root_ / "suite.db";
    }

    // Never returns: pays until it is killed, telling `done` of each payment.
    [[noreturn]] void pay_for_ever(int done) {
        suite::Suite::get().use_store(suite::open_sqlite_store(db_.string()));
        const auto& payment = reliability::operation("RegistrarPago");
        for (;;) {
            reliability::Area area = payment.request();
            payment.entry(area.data());
            const char byte = 1;
            if (::write(done, &byte, 1) < 0) ::_exit(1);
        }
    }

    // Waits until the child has finished a payment, however slow the build.
    static bool a_payment_done(int done) {
        pollfd p{done, POLLIN, 0};
        if (::poll(&p, 1, 30'000) != 1) return false;
        char bytes[64];
        return ::read(done, bytes, sizeof bytes) > 0;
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

TEST_F(CrashTest, PostingsAreWholeOrAbsentAfterEveryKill) {
    {
        suite::Suite::get().use_store(suite::open_sqlite_store(db_.string()));
        suite::seed_demo(suite::Suite::get());
        suite::Suite::get().save_settings();
        suite::Suite::get().use_store(suite::open_memory_store());  // the parent lets go of the file
    }
    std::mt19937 random(4711);
    int postings = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(done[0]);
            pay_for_ever(done[1]);
        }
        ::close(done[1]);
        // Killed at a random moment of the payments after the first one.
        const bool paid = a_payment_done(done[0]);
        ::usleep(random() % 20000);
        ::kill(child, SIGKILL);
        ::close(done[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
        ASSERT_TRUE(paid) << "no payment within 30 s";

        ASSERT_EQ(integrity(db_), "ok") << "after kill " << kill;
        suite::Suite::get().use_store(suite::open_sqlite_store(db_.string()));
        const reliability::StoreState state = reliability::capture(suite::Suite::get().store());
        const std::vector<std::string> handed_out = reliability::new_operation_numbers({}, state);
        std::set<std::string> moved;
        for (const std::string& m : state.files.at(std::string(suite::files::movements)))
            moved.insert(m.substr(movement::operation_number.offset, movement::operation_number.length));
        // The demo's counter starts at 000100: the numbers up to it were never handed out.
        std::set<std::string> counted;
        for (const std::string& n : handed_out)
            if (n > "000100") counted.insert(n);
        EXPECT_EQ(moved, counted) << "after kill " << kill;
        for (const std::string& r : state.journal) {
            const std::string image = r.substr(journal::image.offset);
            if (r[journal::direction.offset] == 'S' && image.substr(request::result_code.offset, 4) == "0000") {
                EXPECT_TRUE(moved.count(r.substr(journal::operation_number.offset, 6)))
                    << "a journaled posting without its movements after kill " << kill;
            }
        }
        postings = static_cast<int>(moved.size());
        suite::Suite::get().use_store(suite::open_memory_store());
    }
    EXPECT_GT(postings, 0);  // the kills did not all come before the first payment
    RecordProperty("kills", kKills);
    RecordProperty("postings", postings);
}

}  // namespace
}  // namespace zivuder

#endif
