// The pieces every posting program is made of, performed by a small program of
// the test's own: journal writer, integration writer, error log, session start,
// reference key and transaction bracket.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "shared/error_log.h"
#include "shared/integration.h"
#include "shared/journal.h"
#include "shared/layout/numbers.h"
#include "shared/session.h"
#include "shared/transaction_bracket.h"
#include "tests/operations.h"
#include "tests/suite_fixture.h"

namespace zivuder {
namespace {

// The storage such a program holds.
struct FrameProgram {
    // Members are built in declaration order, and calls and integration are constructed from
    // common and sb. Both therefore have to stay above them, and calls above integration.
    CommonArea common;
    StatusBlock sb;
    SuiteCalls calls{common, sb};
    Journal journal;
    IntegrationWriter integration{common, calls};
    ErrorLog error_log;
    TransactionBracket bracket;
    // Two characters without a terminator: a fixed-width result area, not a C string.
    char session_result[2] = {'0', '0'};
    Record<8000> area;

    // Places the three parts of the request area that the tests read back. The reference literal
    // has 21 characters and its field 20, so the final "5" is cut and the error log tests expect
    // "REF-0000000000001234".
    FrameProgram() {
        area.view().put({0, 20}, "000001020200000018");
        area.view().put({20, 4}, "0018");
        area.view().put({198, 20}, "REF-00000000000012345");
    }
    void start() { session_start(common, calls, session_result); }
    // Mirrored, the journal write is handed the integration writer and one call attempts both
    // records. With the null pointer only the journal record is written, which keeps integration
    // calls out of tests that count journal inserts.
    void journal_write(bool mirrored = true) {
        // Field{20, 4} is where the constructor put "0018"; the journal record shows it again at
        // offset 8.
        JournalOptions options{Field{20, 4}, true, mirrored ? &integration : nullptr};
        write_operation_journal(journal, area.data(), common, sb, calls, options);
    }
};

// Holds one program for the length of a test, so what its writers remember between calls
// (sequences taken, file already open) carries from one write to the next. Tests that run several
// cases build a new FrameProgram for each instead.
class PostingFrameTest : public testing::SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        // The error log does not create its directory, as the last test shows, so it has to exist
        // before any message is written.
        std::filesystem::create_directories(host("c:\\vorn\\sistemas\\log"));
    }
    // Sets the switch before the session starts, the order kept as well by the tests that fill in
    // the settings themselves.
    void start_with(std::string_view integration_switch) {
        the_suite().settings().integration_switch = std::string(integration_switch);
        program.start();
    }
    FrameProgram program;
};

TEST_F(PostingFrameTest, SessionStartFillsTheCommonAreaAndCancelsTheRoutine) {
    program.start();
    EXPECT_EQ(program.common.text(common::company_code), "0001");
    EXPECT_EQ(program.common.text(common::session_user_code), "00000001");
    EXPECT_EQ(program.common.text(common::calling_program_name), "Zivuder" + std::string(28, ' '));
    const auto& log = the_suite().log();
    // The size is asserted before the entries are indexed. It also pins the start to exactly two
    // calls: the routine, then the cancel that names it in its note.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].routine, "sconr136");
    EXPECT_EQ(log[1].routine, "cancel");
    EXPECT_EQ(log[1].note, "sconr136");
}

// Fixes the journal layout by offset: 32 characters of head, the description at 92 with a width of
// 50, and the image of the request area from 142 on. A shift in any field moves everything behind
// it.
TEST_F(PostingFrameTest, JournalRecordCarriesHeaderAndImage) {
    start_with("0");
    program.journal.header().put(journal::direction, "E");
    program.journal.header().put(journal::description, "Registra Pago Cuota");
    program.journal_write();
    const auto rows = records(suite::files::journal);
    ASSERT_EQ(rows.size(), 1u);
    const std::string& r = rows[0];
    // The pieces are 4 + 4 + 4 + 8 + 8 + 1 + 3 = 32 characters: company, a zero field, the code
    // from the area, date, time, direction and sequence. Date and time together are offsets 12 to
    // 27, and the sequence is 29 to 31; later tests cut out these same ranges.
    EXPECT_EQ(r.substr(0, 32),
              "0001"
              "0000"
              "0018"
              "20240315"
              "10203040"
              "E"
              "000");
    EXPECT_EQ(r.substr(92, 50), std::string("Registra Pago Cuota") + std::string(31, ' '));
    // Runs to the end of the record, so nothing may follow the image and the image may not be
    // shortened.
    EXPECT_EQ(r.substr(142), std::string(program.area.all()));
    const auto inserts = log_of("OPERA84");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(inserts[0].access, "00002");
    EXPECT_EQ(inserts[0].key_number, "0000");
    EXPECT_EQ(inserts[0].signed_field, "000");
}

// Status 5 is the Btrieve duplicate key. It is the one insert status the journal answers by
// raising the sequence and trying again.
TEST_F(PostingFrameTest, DuplicateJournalKeyRaisesTheSequence) {
    start_with("0");
    // The last argument is how many calls get the answer. "000" and "001" are refused and "002"
    // goes in, which makes three inserts for one record.
    fault("OPERA84", "0000005", "00002", 1, 2);
    program.journal_write();
    EXPECT_EQ(log_of("OPERA84").size(), 3u);
    const auto rows = records(suite::files::journal);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].substr(29, 3), "002");
    EXPECT_EQ(rows[0].substr(12, 16), "2024031510203040");  // the first attempt's date and time
}

// Under the test clock, which does not move, the hundredth cannot be left:
// the record is given up at once, and said so.
TEST_F(PostingFrameTest, JournalSequenceGivesUpAfter999) {
    start_with("1");
    // With every insert refused, the write can end only by its own limit.
    fault("OPERA84", "0000005", "00002", 1, kEveryCall);
    program.journal_write();
    EXPECT_EQ(log_of("OPERA84").size(), 1000u);  // "000" to "999", then no further insert
    // The record in memory keeps the last sequence tried; it is not wound back after the failure.
    EXPECT_EQ(program.journal.record.text(journal::sequence), "999");
    const auto reports = log_of("SCONR31");
    ASSERT_EQ(reports.size(), 1u);
    // The note is built of the routine name padded to eight, a space, the access code and the
    // status, both with five digits. The seven-digit "0000005" of the fault appears here as
    // "00005".
    EXPECT_EQ(reports[0].note, "OPERA84  00002 00005");
    EXPECT_TRUE(records(suite::files::journal).empty());
    EXPECT_EQ(records(suite::files::integration).size(), 1u);  // still attempted
}

// Writes back to back in one hundredth: each goes in under the first free
// sequence at its first insert, collisions the suite answers on the way
// included, and the integration records likewise.
TEST_F(PostingFrameTest, WritesInOneHundredthContinueTheSequence) {
    start_with("1");
    for (int n = 0; n < 3; ++n) program.journal_write();
    // The fourth write meets the two refusals at "003" and "004" and lands on "005"; the fifth
    // then starts at "006" without asking for the taken ones again.
    fault("OPERA84", "0000005", "00002", 1, 2);  // another channel took "003" and "004"
    program.journal_write();
    program.journal_write();
    std::vector<std::string> sequences;
    for (const auto& r : records(suite::files::journal)) sequences.push_back(r.substr(29, 3));
    EXPECT_EQ(sequences, (std::vector<std::string>{"000", "001", "002", "005", "006"}));
    // Three writes with one insert each, one with three, one with one: 3 + 3 + 1 = 7. A writer
    // that started from "000" each time would need many more.
    EXPECT_EQ(log_of("OPERA84").size(), 7u);
    std::vector<std::string> integration;
    for (const auto& r : records(suite::files::integration)) integration.push_back(r.substr(46, 5));
    // The integration sequence is counted apart from the journal's: the fourth write is "005" in
    // the journal and "00003" here, because only the journal was refused.
    EXPECT_EQ(integration, (std::vector<std::string>{"00000", "00001", "00002", "00003", "00004"}));
    std::size_t inserts = 0;
    for (const auto& e : log_of("_BTRV")) inserts += e.access == "00002";
    EXPECT_EQ(inserts, 5u);
    EXPECT_TRUE(log_of("SCONR31").empty());
}

// What the process remembers never keeps a record out: a journal that lost
// its records since (here: collisions the suite no longer answers) is
// written under "000" once the remembered sequences of the hundredth run out.
TEST_F(PostingFrameTest, JournalThatLostItsRecordsIsWrittenFromZero) {
    start_with("0");
    // Uses up "000" to "999" for this hundredth, so the program remembers all of them as taken
    // although no record exists.
    fault("OPERA84", "0000005", "00002", 1, kEveryCall);
    program.journal_write();
    // The same program and the same standing clock are kept on purpose: the second write meets the
    // very hundredth it remembers as full. Clearing the log lets the next count cover that write
    // alone.
    the_suite().clear_faults();
    the_suite().clear_log();
    program.journal_write();
    // One insert shows that the wrap to "000" comes from memory, without a second run through the
    // thousand sequences.
    EXPECT_EQ(log_of("OPERA84").size(), 1u);
    const auto rows = records(suite::files::journal);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].substr(29, 3), "000");
    EXPECT_TRUE(log_of("SCONR31").empty());
}

// On the machine's clock a hundredth whose sequences are all taken is left for
// the next one, twice; then the record is given up and reported.
TEST_F(PostingFrameTest, FullHundredthMovesToTheNextOnTheMachinesClock) {
    struct Case {
        const char* name;
        int collisions;
        std::size_t inserts;
        std::size_t journaled;
    };
    // A hundredth holds 1000 sequences. With 1000 collisions the first is full and the next
    // accepts its first insert, 1001 in all. With every call refused, three hundredths are tried,
    // 3 * 1000 = 3000, and nothing is journaled.
    for (const Case c : {Case{"one hundredth full", 1000, 1001, 1}, Case{"three full", kEveryCall, 3000, 0}}) {
        SCOPED_TRACE(c.name);
        // Each case gets an empty store, so the record of the first case is not counted in the
        // second.
        the_suite().use_store(suite::open_memory_store());
        the_suite().reset_test_state();
        // Takes away the standing test clock; under it the hundredth would never change and the
        // write would give up after the first thousand.
        rt::testing::clear_clock();
        FrameProgram p;
        p.start();
        fault("OPERA84", "0000005", "00002", 1, c.collisions);
        // Date in the first eight characters, time in the last eight, no terminator; hence the
        // explicit length when it is made into a string below.
        char before[16];
        rt::current_date(before);
        rt::current_time(before + 8);
        p.journal_write(false);
        EXPECT_EQ(log_of("OPERA84").size(), c.inserts);
        const auto rows = records(suite::files::journal);
        ASSERT_EQ(rows.size(), c.journaled);
        // A record is either journaled or reported, never both: 1 - 1 = 0 reports in the first
        // case, 1 - 0 = 1 in the second.
        EXPECT_EQ(log_of("SCONR31").size(), 1 - c.journaled);
        if (rows.empty()) continue;
        EXPECT_EQ(rows[0].substr(29, 3), "000");
        // Fixed-width digits from year down to hundredth sort as text in time order, and the date
        // in front keeps that true across midnight.
        EXPECT_GT(rows[0].substr(12, 16), std::string(before, sizeof before));  // a later hundredth
    }
}

// Only a duplicate is worth another sequence. Any other status, here 84, ends the journal write
// after one insert, yet the mirrored record still goes out because it does not depend on the
// journal's success.
TEST_F(PostingFrameTest, OtherInsertStatusEndsTheWriteAndTheIntegrationRecordIsStillAttempted) {
    start_with("1");
    fault("OPERA84", "0000084", "00002", 1, kEveryCall);
    program.journal_write();
    EXPECT_EQ(log_of("OPERA84").size(), 1u);
    EXPECT_TRUE(records(suite::files::journal).empty());
    EXPECT_EQ(records(suite::files::integration).size(), 1u);
}

TEST_F(PostingFrameTest, IntegrationSwitchDecidesTheFirstWrite) {
    struct Case {
        const char* integration_switch;
        std::size_t btrv_calls;
    };
    // Only "1" turns the first write on, and its two calls are the open and the insert. A blank
    // counts as off. "0" and "2" look alike here; they differ in the second write, tested further
    // down.
    for (const Case c : {Case{"0", 0}, Case{"1", 2}, Case{"2", 0}, Case{" ", 0}}) {
        SCOPED_TRACE(c.integration_switch);
        the_suite().reset_test_state();
        FrameProgram p;
        the_suite().settings().integration_switch = c.integration_switch;
        p.start();
        p.journal_write();
        EXPECT_EQ(log_of("_BTRV").size(), c.btrv_calls);
    }
}

// Fixes the integration layout: an 18 character constant, then name, date and time, code, sequence
// and source name up to offset 60, the body from 61, and two packed numbers behind it.
TEST_F(PostingFrameTest, IntegrationRecordHeadAndBody) {
    start_with("1");
    program.journal.header().put(journal::direction, "E");
    program.journal_write();
    const auto rows = records(suite::files::integration);
    ASSERT_EQ(rows.size(), 1u);
    const std::string& r = rows[0];
    EXPECT_EQ(r.substr(0, 18), "INTEGRACION-VORN01");
    EXPECT_EQ(r.substr(18, 10), "ZIVUDER   ");
    EXPECT_EQ(r.substr(28, 16), "2024031510203040");
    EXPECT_EQ(r.substr(44, 7), "0000000");  // code "00", sequence "00000"
    EXPECT_EQ(r.substr(51, 10), "OPERA84   ");
    // The body takes 3500 characters, so the longer journal record is cut: its 142 characters of
    // header and description, then the first 3358 of the image. The packed numbers start at 61 +
    // 3500 = 3561.
    EXPECT_EQ(r.substr(61, 3500), program.journal.record.all().substr(0, 3500));
    // Packed numbers are bytes, not text, so the expected values are built in five-byte buffers
    // and compared at full length, zero bytes included.
    std::string first(5, '\0'), second(5, '\0');
    write_packed(first.data(), 5, 1);
    write_packed(second.data(), 5, 2);
    EXPECT_EQ(r.substr(3561, 5), first);
    EXPECT_EQ(r.substr(3566, 5), second);
    const auto btrv = log_of("_BTRV");
    ASSERT_EQ(btrv.size(), 2u);
    EXPECT_EQ(btrv[0].access, "00000");
    EXPECT_EQ(btrv[1].access, "00002");
}

// The writer remembers that its file is open: two writes give open, insert, insert.
TEST_F(PostingFrameTest, SecondJournalEntryInsertsWithoutReopening) {
    start_with("1");
    program.journal_write();
    program.journal.header().put(journal::direction, "S");
    program.journal_write();
    EXPECT_EQ(records(suite::files::integration).size(), 2u);
    std::size_t opens = 0;
    for (const auto& e : log_of("_BTRV")) opens += e.access == "00000";
    EXPECT_EQ(opens, 1u);
}

TEST_F(PostingFrameTest, DuplicateIntegrationKeyRaisesTheSequence) {
    start_with("1");
    // _BTRV takes its status as a bare "5", where the suite's routines answer with seven digits.
    // "00000" and "00001" are refused, "00002" is stored.
    fault("_BTRV", "5", "00002", 1, 2);
    program.journal_write();
    const auto rows = records(suite::files::integration);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].substr(46, 5), "00002");
}

// Btrieve status 3 means the file is not open. The writer then drops its belief that it is, opens
// again and repeats the insert; since that succeeds, nothing is reported.
TEST_F(PostingFrameTest, FileReportedClosedIsReopened) {
    start_with("1");
    fault("_BTRV", "3", "00002", 1, 1);
    program.journal_write();
    std::vector<std::string> ops;
    for (const auto& e : log_of("_BTRV")) ops.push_back(e.access);
    EXPECT_EQ(ops, (std::vector<std::string>{"00000", "00002", "00000", "00002"}));
    EXPECT_EQ(records(suite::files::integration).size(), 1u);
    EXPECT_TRUE(log_of("SCONR31").empty());
}

TEST_F(PostingFrameTest, ReopeningIsBoundedAndThenReported) {
    start_with("1");
    fault("_BTRV", "3", "00002", 1, kEveryCall);
    program.journal_write();
    // Each round is an open and an insert, and there is the first round plus kMaxReopens more.
    // Without the bound, a file that keeps answering 3 would hold the program in this loop.
    EXPECT_EQ(log_of("_BTRV").size(), 2u * (IntegrationWriter::kMaxReopens + 1));
    const auto reports = log_of("SCONR31");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].note, "INTEGRA1 00002 00003");
}

// A failed open is final: no insert follows and no second open is tried. The report names the
// access that failed, so it carries "00000" and status 12 rather than an insert.
TEST_F(PostingFrameTest, FailedOpenIsReportedAndNothingInserted) {
    start_with("1");
    fault("_BTRV", "12", "00000", 1, kEveryCall);
    program.journal_write();
    EXPECT_EQ(log_of("_BTRV").size(), 1u);
    ASSERT_EQ(log_of("SCONR31").size(), 1u);
    EXPECT_EQ(log_of("SCONR31")[0].note, "INTEGRA1 00000 00012");
}

// Each case changes one condition against the first, which meets them all and yields two records.
// The second write needs the record name, the exact switch text and the third system switch, and
// an integration switch other than "2".
TEST_F(PostingFrameTest, SecondWriteOnlyForItsSystemsAndTheExactSwitch) {
    struct Case {
        const char* name;
        const char* integration_switch;
        const char* first_name;
        std::string second_switch;
        const char* systems;
        std::size_t rows;
    };
    const std::string exact = "SI GRABA INTEGRA5";
    // In the trailing character case 17 + 62 + 1 = 80, so the "X" is the 80th character: the
    // comparison covers the whole value and does not stop at the padding. "SS " fails because the
    // third position is blank.
    const Case cases[] = {
        {"loan record, switch exact", "1", "OCREA38", exact, "  S", 2},
        {"trailing character", "1", "OCREA38", exact + std::string(62, ' ') + "X", "  S", 1},
        {"system switch off", "1", "OCREA38", exact, "SS ", 1},
        {"payment family name", "1", "ZIVUDER", exact, "SSS", 1},
        {"integration switch 0: second write only", "0", "OCREA38", exact, "  S", 1},
        {"integration switch 2: neither write", "2", "OCREA38", exact, "  S", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        the_suite().use_store(suite::open_memory_store());
        the_suite().reset_test_state();
        the_suite().settings().integration_switch = c.integration_switch;
        the_suite().settings().second_integration_switch = c.second_switch;
        the_suite().settings().integration_system_switches = c.systems;
        FrameProgram p;
        p.start();
        p.integration.set_head(c.first_name, "20261226", "10203040", "01", "OPERT01", "BODY");
        p.integration.integration_record();
        EXPECT_EQ(records(suite::files::integration).size(), c.rows);
    }
}

// Only the second write runs: the record keeps the head as the caller set it.
TEST_F(PostingFrameTest, SecondWriteWithoutTheFirstKeepsTheCallersHead) {
    the_suite().settings().integration_switch = "0";
    the_suite().settings().second_integration_switch = "SI GRABA INTEGRA5";
    the_suite().settings().integration_system_switches = "  S";
    program.start();
    // Date and time differ from the test clock's 20240315 and 10203040, and the source name is in
    // mixed case, so a record stamped or rewritten on the way would show.
    program.integration.set_head("OCREA38", "20261226", "11223344", "01", "Opert01", "BODY");
    program.integration.integration_record();
    const auto rows = records(suite::files::integration);
    ASSERT_EQ(rows.size(), 1u);
    // Offsets 18 to 60: 10 + 8 + 8 + 2 + 5 + 10 = 43 characters. The caller supplies all but the
    // sequence "00000", which the writer puts between code and source name.
    EXPECT_EQ(rows[0].substr(18, 43),
              "OCREA38   "
              "20261226"
              "11223344"
              "01"
              "00000"
              "Opert01   ");
}

TEST_F(PostingFrameTest, SecondWriteFileReportedClosedIsOpenedAgainAtOnce) {
    the_suite().settings().integration_switch = "1";
    the_suite().settings().second_integration_switch = "SI GRABA INTEGRA5";
    the_suite().settings().integration_system_switches = "  S";
    program.start();
    fault("_BTRV", "3", "00002", 1, 1);  // the second write's first insert
    program.integration.set_head("OCREA38", "20261226", "10203040", "01", "OPERT01", "BODY");
    program.integration.integration_record();
    std::vector<std::string> ops;
    for (const auto& e : log_of("_BTRV")) ops.push_back(e.access);
    // First write: open, insert. Second: open, insert answered 3, open again,
    // insert under "00001", past the sequence the first write took under the
    // same head.
    EXPECT_EQ(ops, (std::vector<std::string>{"00000", "00002", "00000", "00002", "00000", "00002"}));
    // Both records carry the same head, so the sequence is what keeps their keys apart.
    const auto rows = records(suite::files::integration);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].substr(46, 5), "00001");
    EXPECT_TRUE(log_of("SCONR31").empty());
}

// The key can be built from any characters, not just digits. The results for "A" and the space
// match the low four bits of their codes, 0x41 giving 1 and 0x20 giving 0.
TEST_F(PostingFrameTest, ReferenceKeyIsTheLastTwelveCharactersAsDigits) {
    struct Case {
        const char* reference;
        const char* key;
    };
    const Case cases[] = {
        {"ABCDEFGH123456789012", "123456789012"},
        {"ZZZZZZZZ123456789012", "123456789012"},  // the first eight do not count
        {"00000000A2345678901 ", "123456789010"},  // "A" counts 1, a space 0
    };
    for (const Case& c : cases) {
        const auto key = build_reference_key(c.reference);
        // The key is a run of characters with a size and no promise of a terminator, so the string
        // is made from both.
        EXPECT_EQ(std::string(key.data(), key.size()), c.key) << c.reference;
    }
}

class BracketTest : public PostingFrameTest {
protected:
    // Reduces the TRANSAC calls to their access codes in order: "01419" begins, "00020" ends,
    // "00021" aborts. Comparing the whole list also catches a call too many.
    std::vector<std::string> transac_accesses() {
        std::vector<std::string> out;
        for (const auto& e : log_of("TRANSAC")) out.push_back(e.access);
        return out;
    }
};

// The plain course: begin raises the state flag to "2", finish finds no suite error, ends the
// transaction and puts the flag back to "0".
TEST_F(BracketTest, EndsOwnTransactionWhenTheSuiteErrorFlagIsZero) {
    program.start();
    ASSERT_TRUE(program.bracket.begin(program.common, program.sb, program.calls));
    EXPECT_EQ(program.common.text(common::transaction_state_flag), "2");
    EXPECT_EQ(program.bracket.finish(program.common, program.sb, program.calls), Closing::ended);
    EXPECT_EQ(transac_accesses(), (std::vector<std::string>{"01419", "00020"}));
    EXPECT_EQ(program.common.text(common::transaction_state_flag), "0");
    EXPECT_FALSE(the_suite().store().in_transaction());
}

// TRANSAC is handed the key number and signed field of the call before it.
TEST_F(BracketTest, TransacCarriesTheKeyNumberAndSignedFieldOfThePreviousCall) {
    program.start();
    // Fills the status block as a preceding call would, with values that cannot be mistaken for
    // defaults.
    program.sb.set(access::get_equal, "0001", -2);
    ASSERT_TRUE(program.bracket.begin(program.common, program.sb, program.calls));
    program.sb.set(btrieve::insert, "0000", 0);
    program.bracket.finish(program.common, program.sb, program.calls);
    const auto calls = log_of("TRANSAC");
    ASSERT_EQ(calls.size(), 2u);
    // Four characters of key number and three of signed field. The sign sits in the last digit: -2
    // is "00r", the "2" (0x32) moved up by 0x40 to "r" (0x72).
    EXPECT_EQ(calls[0].key_number + calls[0].signed_field, "000100r");
    EXPECT_EQ(calls[1].key_number + calls[1].signed_field, "0000000");
}

// An end that fails may leave the transaction open, so finish aborts it as well. The caller learns
// of it through end_failed, which differs from the aborted of a suite error.
TEST_F(BracketTest, FailedEndIsFollowedByAnAbortAndReported) {
    program.start();
    ASSERT_TRUE(program.bracket.begin(program.common, program.sb, program.calls));
    fault("TRANSAC", "0000039", "00020", 1, kEveryCall);
    EXPECT_EQ(program.bracket.finish(program.common, program.sb, program.calls), Closing::end_failed);
    EXPECT_EQ(transac_accesses(), (std::vector<std::string>{"01419", "00020", "00021"}));
    EXPECT_FALSE(the_suite().store().in_transaction());
}

TEST_F(BracketTest, AbortsOwnTransactionOnASuiteError) {
    program.start();
    ASSERT_TRUE(program.bracket.begin(program.common, program.sb, program.calls));
    // Raised between begin and finish, as a failing posting would do. finish reads the flag from
    // the common area and goes straight to the abort, without trying the end first.
    program.common.put(common::suite_error_flag, "1");
    EXPECT_EQ(program.bracket.finish(program.common, program.sb, program.calls), Closing::aborted);
    EXPECT_EQ(transac_accesses(), (std::vector<std::string>{"01419", "00021"}));
}

TEST_F(BracketTest, TransactionAlreadyOpenIsLeftOpen) {
    // Opened before the session starts, since the start is what finds it and sets the flag to "2".
    ASSERT_EQ(the_suite().store().begin(), 0);
    program.start();
    ASSERT_EQ(program.common.text(common::transaction_state_flag), "2");
    // begin answers true without calling TRANSAC: the program may work inside the transaction but
    // does not own it. finish therefore leaves it alone, even with the suite error raised.
    ASSERT_TRUE(program.bracket.begin(program.common, program.sb, program.calls));
    program.common.put(common::suite_error_flag, "1");
    program.bracket.finish(program.common, program.sb, program.calls);
    EXPECT_TRUE(transac_accesses().empty());
    EXPECT_EQ(program.common.text(common::transaction_state_flag), "2");
    EXPECT_TRUE(the_suite().store().in_transaction());
    // Nobody else closes the transaction this test opened itself.
    the_suite().store().abort();
}

// Ownership comes only with a begin that succeeded. After a refused one the flag stays "0", and
// finish adds neither an end nor an abort to the single "01419".
TEST_F(BracketTest, FailedBeginLeavesTheFlagAndOwnsNothing) {
    program.start();
    fault("TRANSAC", "0000037", "01419", 1, kEveryCall);
    EXPECT_FALSE(program.bracket.begin(program.common, program.sb, program.calls));
    EXPECT_EQ(program.common.text(common::transaction_state_flag), "0");
    program.bracket.finish(program.common, program.sb, program.calls);
    EXPECT_EQ(transac_accesses(), (std::vector<std::string>{"01419"}));
}

// A posting program whose posting calls a routine that no module exports: the
// platform error unwinds it before its final paragraph.
class UnwoundPosting : public rt::Program {
public:
    int32_t run(char*) override {
        pieces_.start();
        pieces_.bracket.begin(pieces_.common, pieces_.sb, pieces_.calls);
        // No finish follows the begin above, so the abort expected in the test has to come from
        // taking the program down.
        return rt::call("NOEXISTE", {pieces_.common.data()});
    }

private:
    FrameProgram pieces_;
};

// A plain C function gives the program an address that can be registered under a name; each call
// enters UnwoundPosting through it.
extern "C" int32_t unwound_posting(void* area) {
    return rt::enter_program<UnwoundPosting>("Zivuder-Registrar-Pago-KZV", area);
}

TEST_F(BracketTest, PlatformErrorInsideTheTransactionAbortsItAtTheCancel) {
    // Puts the test's program under the name that RegistrarPago is expected to reach, so the call
    // below goes the same way as a real request.
    rt::register_program("Zivuder-Registrar-Pago-KZV", reinterpret_cast<void*>(&unwound_posting));
    ::testing::internal::CaptureStderr();
    // The error comes back as a return code and does not escape as an exception. Standard error is
    // captured around the call to keep its output out of the test's.
    EXPECT_EQ(RegistrarPago(program.area.data()), rt::kPlatformError);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(transac_accesses(), (std::vector<std::string>{"01419", "00021"}));
    EXPECT_FALSE(the_suite().store().in_transaction());
}

TEST_F(BracketTest, FinishedTransactionIsNotAbortedAtTheCancel) {
    {
        // A local program in its own block, because it has to be destroyed before the check; the
        // fixture's program outlives the test body. If finish did not give up ownership, a "00021"
        // would follow the "00020".
        FrameProgram p;
        p.start();
        ASSERT_TRUE(p.bracket.begin(p.common, p.sb, p.calls));
        p.bracket.finish(p.common, p.sb, p.calls);
    }
    EXPECT_EQ(transac_accesses(), (std::vector<std::string>{"01419", "00020"}));
}

TEST_F(BracketTest, RequestEndingBeforeTheCheckPutsBackZero) {
    program.start();
    // "X" is neither of the flag's usual values, so a "0" afterwards must have been written by
    // finish. No begin came before it, unlike the open transaction above, whose "2" is kept.
    program.common.put(common::transaction_state_flag, "X");
    program.bracket.finish(program.common, program.sb, program.calls);
    EXPECT_EQ(program.common.text(common::transaction_state_flag), "0");
}

// The file name is a fixed stem, the time 10203040 and the 20 characters of the reference. The
// record is the reference, ten spaces, the message padded to 300 and a line end; the message has
// 29 characters, hence 300 - 29 spaces.
TEST_F(PostingFrameTest, ErrorLogFileNameAndRecord) {
    program.start();
    program.error_log.set_message("Referencia no esta registrada");
    program.error_log.write(program.area.data(), Field{198, 20}, program.common);
    const std::string name = "c:\\vorn\\sistemas\\log\\Vorn-Pago-KZV-10203040REF-0000000000001234";
    ASSERT_TRUE(file_exists(name));
    const std::string content = read_file(name);
    EXPECT_EQ(content, "REF-0000000000001234" + std::string(10, ' ') + "Referencia no esta registrada" +
                           std::string(300 - 29, ' ') + testing::kLineEnd);
}

TEST_F(PostingFrameTest, ErrorLogNameIsMadeSafeAndTheRecordKeepsTheReference) {
    program.start();
    // Exactly 20 characters, so the whole field is replaced. Used as it stands in a path, the
    // "..\\" parts would lead out of the log directory.
    program.area.view().put({198, 20}, "..\\..\\x:y*z/12345678");
    program.error_log.set_message("Error al leer Ocrea38");
    program.error_log.write(program.area.data(), Field{198, 20}, program.common);
    // Dots, backslashes, colon, asterisk and slash each become one underscore, so the name keeps
    // its length. The record inside still shows the reference unchanged.
    const std::string name = "c:\\vorn\\sistemas\\log\\Vorn-Pago-KZV-10203040______x_y_z_12345678";
    ASSERT_TRUE(file_exists(name));
    EXPECT_EQ(read_file(name).substr(0, 20), "..\\..\\x:y*z/12345678");
    // Counts the regular files as well, so a second file under another name in the directory would
    // be noticed.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(host("c:\\vorn\\sistemas\\log")))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST_F(PostingFrameTest, ErrorLogWithoutItsDirectoryLeavesNothing) {
    program.start();
    // Undoes what SetUp created. The write must then return quietly, and the check on the top
    // directory shows that no part of the path is made again.
    std::filesystem::remove_all(host("c:\\vorn"));
    program.error_log.set_message("Error al iniciar transaccion");
    program.error_log.write(program.area.data(), Field{198, 20}, program.common);
    EXPECT_FALSE(std::filesystem::exists(host("c:\\vorn")));
}

}  // namespace
}  // namespace zivuder
