// The demo tools as a user runs them: what they refuse, with which message and
// exit status, and a seeded database file. Run through ctest, which says where
// the tools were built.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "suite/disbursements.h"
#include "suite/postings.h"
#include "suite/suite.h"

namespace {

// Runs zivuder-call and zivuder-seed as child processes through the shell and compares their exit
// status and output with the expected text. The fixture finds both programs through an environment
// variable, gives a test its own temporary directory and removes it afterwards; without the
// programs the tests are skipped. run() puts the input in a file there, starts the command and
// returns an Outcome. Refusals are tables of cases, while the database tests seed a file first,
// and the last one reopens it in this process to read what the tools' processes stored.
struct Outcome {
    // Stays -1 when the shell cannot be started or does not exit normally. The tests expect 0, 1
    // or 2, so such a run fails the status check.
    int status = -1;
    std::string output;  // standard output and standard error
};

class Tools : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dir = std::getenv("ZIVUDER_TEST_BINARY_DIR");
        // GTEST_SKIP returns from SetUp at this point: the test body does not run, but TearDown
        // still does and finds work_ empty, which is why it checks before removing anything.
        if (!dir || !std::filesystem::exists(std::filesystem::path(dir) / "zivuder-call") ||
            !std::filesystem::exists(std::filesystem::path(dir) / "zivuder-seed"))
            GTEST_SKIP() << "the tools' build directory is not known (run through ctest)";
        bin_ = dir;
        // The random suffix keeps test processes that ctest runs at the same time out of each
        // other's files.
        work_ = std::filesystem::temp_directory_path() / ("zivuder-tools-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(work_);
    }
    void TearDown() override {
        if (!work_.empty()) std::filesystem::remove_all(work_);
    }

    // Runs a tool with arguments already quoted for the shell and `input` on
    // standard input; `environment` (NAME='value' ...) goes before it.
    Outcome run(const std::string& tool, const std::string& arguments, const std::string& input = "",
                const std::string& environment = "") const {
        const auto in = work_ / "stdin";
        // The unnamed stream is closed at the end of the statement, so the content is in the file
        // before the shell opens it. Without input the file is empty, and a tool that reads meets
        // the end at once instead of waiting at a terminal.
        std::ofstream(in, std::ios::binary) << input;
        // Assignments must stand before the program name for the shell to put them in its
        // environment. For "--help" the command is the quoted tool path, --help, the quoted input
        // file after <, and 2>&1, which sends both output streams down the one pipe that popen
        // reads.
        const std::string command =
            environment + " '" + (bin_ / tool).string() + "' " + arguments + " <'" + in.string() + "' 2>&1";
        Outcome o;
        FILE* p = popen(command.c_str(), "r");
        if (!p) return o;
        std::array<char, 4096> buffer;
        // Reads to the end before pclose, since closing the pipe early could stop a tool that is
        // still writing. Appending by count keeps zero bytes and takes no stale bytes from a short
        // last block.
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0;)
            o.output.append(buffer.data(), n);
        const int status = pclose(p);
        // pclose answers a wait status, not the exit status itself: on Linux an exit with 2
        // arrives as 512, and WEXITSTATUS gives the 2 back.
        o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return o;
    }
    // The path comes back without quotes, as the tools print it in their messages; a caller that
    // puts it in a command adds them.
    std::string file(const std::string& name, const std::string& content) const {
        const auto path = work_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    std::filesystem::path bin_;
    std::filesystem::path work_;
};

TEST_F(Tools, ZivuderCallRefusesWhatIsNotOneRequest) {
    const struct {
        const char* name;
        std::string arguments;
        std::string input;
        std::string message;
    } cases[] = {
        {"no operation", "", "", "usage: zivuder-call [--library PATH] OPERATION [REQUEST-FILE]\n"},
        {"library without path", "--library", "", "usage: zivuder-call [--library PATH] OPERATION [REQUEST-FILE]\n"},
        {"too many arguments", "Consultar a b", "", "usage: zivuder-call [--library PATH] OPERATION [REQUEST-FILE]\n"},
        {"unknown operation", "Consulta", "x\n",
         "zivuder-call: unknown operation Consulta; the operations are Consultar, RegistrarPago, RegistrarCancel, "
         "RegistrarExtorno, ConsultarDesembolso, RegistrarDesembolso, RegistrarExtornoDesembolso\n"},
        {"a directory", "Consultar '" + work_.string() + "'", "",
         "zivuder-call: " + work_.string() + " is a directory\n"},
        {"missing file", "Consultar '" + (work_ / "none.txt").string() + "'", "",
         "zivuder-call: cannot read " + (work_ / "none.txt").string() + "\n"},
        {"empty input", "Consultar", "", "zivuder-call: the request is empty\n"},
        {"empty line", "Consultar", "\r\n", "zivuder-call: the request is empty\n"},
        {"two lines", "Consultar", "000001\n000002\n",
         "zivuder-call: the request has more than one line; give one request of at most 8000 characters\n"},
        {"8001 characters", "Consultar", std::string(8001, '0') + "\n",
         "zivuder-call: the request is 8001 characters long; at most 8000 are allowed\n"},
    };
    // The whole output must match, so an extra line fails a case. The last row also shows that the
    // line end is not counted: 8001 zeros and a newline are 8002 bytes, reported as 8001
    // characters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run("zivuder-call", c.arguments, c.input);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.output, c.message);
    }
    // The longest request, on standard input or in a file, is taken: the call
    // gets as far as loading the library, which is not there.
    for (const std::string& arguments :
         {std::string("--library /nonexistent/lib.so Consultar"),
          "--library /nonexistent/lib.so Consultar '" + file("request.txt", std::string(8000, '0') + "\r\n") + "'"}) {
        // In the second round the file holds 8000 zeros and "\r\n", 8002 bytes in all, and must
        // still pass as 8000 characters.
        const Outcome o = run("zivuder-call", arguments, std::string(8000, '0'));
        EXPECT_EQ(o.status, 2);
        // rfind from position 0 can match only at the very start. The text after this prefix is
        // left open, because the loader's reason differs between systems.
        EXPECT_EQ(o.output.rfind("zivuder-call: cannot load /nonexistent/lib.so", 0), 0u) << o.output;
    }
}

TEST_F(Tools, ZivuderCallHelpPrintsTheUsageAndTheOperations) {
    const Outcome o = run("zivuder-call", "--help");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.output.rfind("usage: zivuder-call [--library PATH] OPERATION [REQUEST-FILE]\n", 0), 0u) << o.output;
    // The line breaks on both sides make each name a whole line; without them "Consultar" would
    // also be found inside "ConsultarDesembolso".
    for (const char* op : {"Consultar", "RegistrarPago", "RegistrarCancel", "RegistrarExtorno", "ConsultarDesembolso",
                           "RegistrarDesembolso", "RegistrarExtornoDesembolso"})
        EXPECT_NE(o.output.find("\n  " + std::string(op) + "\n"), std::string::npos) << op;
}

// A negative value says the platform failed: the answer and the value are
// printed and the exit status is not 0. Without the suite's modules the
// session start's name does not resolve (-1).
TEST_F(Tools, ZivuderCallExitsWithOneWhenTheOperationReturnsANegativeValue) {
    std::filesystem::create_directories(work_ / "no-modules");
    const Outcome o = run("zivuder-call", "Consultar", "0000040001010000000000000000000100000000000018\n",
                          "ZIVUDER_MODULE_DIR='" + (work_ / "no-modules").string() + "' VORNSUITE_DB=memory");
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_NE(o.output.find("cannot resolve the name sconr136\n"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("\nreturned: -1\n"), std::string::npos) << o.output;
}

TEST_F(Tools, ZivuderSeedRefusesAnythingButANewFile) {
    const std::string existing = file("existing.db", "");
    const std::string usage = "usage: zivuder-seed DB-PATH PROCESS-DATE\n";
    const auto not_a_date = [&](const std::string& d) {
        return "zivuder-seed: PROCESS-DATE must be a day written YYYYMMDD, not \"" + d + "\"\n";
    };
    const std::string fresh = "'" + (work_ / "fresh.db").string() + "'";
    // Status 2 goes with arguments wrong in themselves, 1 with a file that is already there. The
    // dates fail by form or by calendar: 20270229 has its eight digits, but 2027 is no leap year,
    // while the 20240229 seeded in the next test is a real day.
    const struct {
        const char* name;
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"no path", "", 2, usage},
        {"no date", fresh, 2, usage},
        {"three arguments", fresh + " 20270104 x", 2, usage},
        {"empty path", "'' 20270104", 2, "zivuder-seed: DB-PATH must name a file, not \"\"\n"},
        {"memory", ":memory: 20270104", 2, "zivuder-seed: DB-PATH must name a file, not \":memory:\"\n"},
        {"existing file", "'" + existing + "' 20270104", 1,
         "zivuder-seed: " + existing + " already exists; remove it first\n"},
        {"empty date", fresh + " ''", 2, not_a_date("")},
        {"seven digits", fresh + " 2027010", 2, not_a_date("2027010")},
        {"dashes", fresh + " 2027-1-4", 2, not_a_date("2027-1-4")},
        {"no such day", fresh + " 20270229", 2, not_a_date("20270229")},
        {"month 13", fresh + " 20271301", 2, not_a_date("20271301")},
        {"day 00", fresh + " 20270100", 2, not_a_date("20270100")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run("zivuder-seed", c.arguments);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.output, c.message);
    }
    // The rows that use the fresh path share it, so one look after the loop shows that none of
    // those refusals created the file.
    EXPECT_FALSE(std::filesystem::exists(work_ / "fresh.db"));
    const Outcome o = run("zivuder-seed", "'" + (work_ / "no-such-dir" / "suite.db").string() + "' 20270104");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.output.rfind("zivuder-seed: cannot open suite database ", 0), 0u) << o.output;
    EXPECT_FALSE(std::filesystem::exists(work_ / "no-such-dir"));
}

TEST_F(Tools, ZivuderSeedWritesTheDemoDatabase) {
    const auto db = work_ / "suite.db";
    const Outcome o = run("zivuder-seed", "'" + db.string() + "' 20240229");
    // Status and text are both checked, so that another failure with status 1 reaches the ASSERT
    // below instead of passing as a skip.
    if (o.status == 1 && o.output.find("built without SQLite") != std::string::npos) GTEST_SKIP() << o.output;
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("clients                3 records\n"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("settings               1 records\n"), std::string::npos) << o.output;
    EXPECT_GT(std::filesystem::file_size(db), 0u);
}

// Each zivuder-call is a process of its own, whose first suite call is the
// session start: it works on the seeded database's process date, not on the
// stand-in's built-in one. Every posting keeps the process date it was made on.
TEST_F(Tools, AFreshProcessWorksOnTheSeededProcessDate) {
    namespace suite = zivuder::suite;
    const std::string seeded = "20270104";
    ASSERT_NE(seeded, suite::Settings{}.process_date);
    const auto db = work_ / "suite.db";
    const Outcome seed = run("zivuder-seed", "'" + db.string() + "' " + seeded);
    if (seed.status == 1 && seed.output.find("built without SQLite") != std::string::npos) GTEST_SKIP() << seed.output;
    ASSERT_EQ(seed.status, 0) << seed.output;
    const auto requests = std::filesystem::path(__FILE__).parent_path().parent_path() / "demo";
    if (!std::filesystem::exists(requests / "pago-cuota.txt")) GTEST_SKIP() << "demo/ is not at hand";

    const struct {
        const char* operation;
        const char* request;
        std::size_t result_code;  // offset in the answer
        std::string_view file;    // what the posting leaves
        zivuder::Field date;
    } cases[] = {
        {"RegistrarPago", "pago-cuota.txt", 14, suite::postings::file, suite::postings::process_date},
        {"RegistrarDesembolso", "registro-desembolso.txt", 34, suite::disbursements::file, suite::disbursements::date},
    };
    const std::string environment =
        "VORNSUITE_DB='" + db.string() + "' ZIVUDER_DRIVE_ROOT='" + (work_ / "drives").string() + "'";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        const Outcome o = run("zivuder-call", std::string(c.operation) + " '" + (requests / c.request).string() + "'",
                              "", environment);
        ASSERT_EQ(o.status, 0) << o.output;
        // The offset counts from the start of the output, so the answer must come first, with
        // nothing printed ahead of it on either stream. For RegistrarPago, characters 14 to 17
        // must be "0000".
        EXPECT_EQ(o.output.substr(c.result_code, 4), "0000") << o.output;
    }
    // Opened after both calls have ended, so the records read here come from the database file and
    // not from a tool's memory.
    const std::unique_ptr<suite::Store> store = suite::open_sqlite_store(db.string());
    for (const suite::FileDef& def : suite::file_definitions()) store->define(def);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        const std::vector<std::string> records = store->all(c.file);
        // Exactly one record shows that seeding left none in this file and that the call posted
        // once. It is an ASSERT because records[0] is read next.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].substr(c.date.offset, c.date.length), seeded);
    }
}

}  // namespace
#endif
