// A fault at every suite call: each built operation's success story is run
// once per suite call it makes, with that one call failing (each status class
// the programs tell apart, the suite error flag, a name that cannot be
// resolved), and every rule an operation keeps is checked through the
// stand-in suite, together with the next request on the same process.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "shared/layout/payment_request.h"
#include "tests/operations.h"
#include "tests/reliability_operations.h"
#include "tests/suite_fixture.h"

namespace zivuder {
namespace {

using reliability::Area;
using reliability::Entry;
using reliability::OperationSpec;
using reliability::PlannedFault;

struct SweepCase {
    std::string operation;
    std::string name;
    PlannedFault fault;
    bool answer_insert = false;  // the faulted call is an insert of the answer journal record
    Area reference_answer;
    int32_t reference_value = 0;
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return s;
}

std::string identifier(std::string s) {
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// Runs each success story once, on a drive root of its own, and
// makes one case per fault of each call it made.
std::vector<SweepCase> sweep_cases() {
    const auto root =
        std::filesystem::temp_directory_path() / ("zivuder-sweep-cases-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root / "c" / "vorn" / "sistemas" / "log");
    rt::set_drive_root(root.string());
#if defined(_WIN32)
    rt::load_library("vornsuite.dll");
#endif
    std::vector<SweepCase> cases;
    suite::Suite::get().keep_log(true);  // the success stories' calls make the cases
    for (const OperationSpec& op : reliability::operations()) {
        reliability::seed_story(op);
        Area answer = op.request();
        const int32_t value = op.entry(answer.data());
        std::vector<suite::CallEntry> log;
        for (const auto& e : suite::Suite::get().log())
            if (e.routine != "cancel") log.push_back(e);
        // The answer record's inserts: the last run of journal inserts (a
        // duplicate key is inserted again under the next sequence).
        const auto journal_insert = [&](std::size_t i) {
            return log[i].routine == "OPERA84" && log[i].access == "00002";
        };
        std::size_t answer_inserts = log.size();
        for (std::size_t i = 0; i < log.size(); ++i)
            if (journal_insert(i)) answer_inserts = i > 0 && journal_insert(i - 1) ? answer_inserts : i;

        for (std::size_t i = 0; i < log.size(); ++i) {
            const suite::CallEntry& e = log[i];
            int nth_access = 1, nth_name = 1;
            for (std::size_t j = 0; j < i; ++j) {
                if (log[j].routine == e.routine && log[j].access == e.access) ++nth_access;
                if (upper(log[j].routine) == upper(e.routine)) ++nth_name;
            }
            std::vector<std::pair<std::string, PlannedFault>> faults;
            using K = PlannedFault::Kind;
            const std::optional<std::string> access =
                e.access.empty() ? std::nullopt : std::optional<std::string>(e.access);
            if (access) {
                const std::pair<const char*, const char*> statuses[] = {
                    {"not_found_3", "0000003"}, {"not_found_4", "0000004"}, {"duplicate", "0000005"},
                    {"end_of_file", "0000009"}, {"locked", "0000084"},      {"error", "0000002"}};
                for (const auto& [kind, status] : statuses)
                    faults.emplace_back(kind, PlannedFault{K::status, e.routine, access, nth_access, 1, status});
            }
            faults.emplace_back("error_flag", PlannedFault{K::error_flag, e.routine, access, nth_access, 1, ""});
            faults.emplace_back("unresolvable", PlannedFault{K::unresolvable, e.routine, {}, nth_name, 1, ""});
            for (auto& [kind, fault] : faults) {
                SweepCase c;
                c.operation = op.name;
                char number[24];
                std::snprintf(number, sizeof number, "%03zu", i + 1);
                c.name =
                    identifier(std::string(op.name) + "_" + number + "_" + e.routine + "_" + e.access + "_" + kind);
                c.fault = fault;
                c.answer_insert = i >= answer_inserts && journal_insert(i);
                c.reference_answer = answer;
                c.reference_value = value;
                cases.push_back(std::move(c));
            }
        }
    }
    reliability::clear_faults();
    rt::testing::clear_clock();
    rt::testing::reset();
    std::filesystem::remove_all(root);
    return cases;
}

// Each case checks that the next request answers as on a fresh process, so
// what a case leaves in the runtime shows in its own verdict.
class FaultSweepTest : public testing::SuiteTest, public ::testing::WithParamInterface<SweepCase> {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        std::filesystem::create_directories(host("c:\\vorn\\sistemas\\log"));
    }
    bool resets_runtime() const override { return false; }
};

TEST_P(FaultSweepTest, RulesHoldAndTheNextRequestAnswersAsFresh) {
    const SweepCase& c = GetParam();
    const OperationSpec& op = reliability::operation(c.operation);
    reliability::seed_story(op);
    reliability::install(c.fault);
    // The answer record is missing only when its own insert failed; a
    // duplicate key is inserted again under the next sequence.
    const bool insert_fails =
        c.answer_insert && !(c.fault.kind == PlannedFault::Kind::status && c.fault.status == "0000005");
    ::testing::internal::CaptureStderr();
    reliability::Observation o = reliability::run(op, op.request(), !insert_fails);
    o.standard_error = ::testing::internal::GetCapturedStderr();
    std::vector<reliability::Violation> violations = reliability::judge(op, o);
    reliability::clear_faults();
    reliability::forgive_unabortable({c.fault}, o, violations);

    reliability::seed_story(op);
    Area next = op.request();
    const int32_t value = op.entry(next.data());
    if (value != c.reference_value || next != c.reference_answer)
        violations.push_back({reliability::Rule::next_request,
                              "the next request answered " + std::to_string(value) + " and \"" +
                                  next.substr(op.result_code.offset, op.result_code.length) + "\" unlike a fresh one"});

    EXPECT_TRUE(violations.empty()) << reliability::describe(violations);
}

// What the sweep departs from: every story answers "0000" on a fresh story,
// keeps every rule, and answers alike a second time from the same start.
TEST_F(FaultSweepTest, EveryStoryAnswersSuccessAndKeepsEveryRule) {
    for (const OperationSpec& op : reliability::operations()) {
        reliability::seed_story(op);
        const reliability::Observation o = reliability::run(op, op.request());
        EXPECT_EQ(o.answer.substr(op.result_code.offset, op.result_code.length), "0000") << op.name;
        EXPECT_TRUE(reliability::judge(op, o).empty())
            << op.name << ": " << reliability::describe(reliability::judge(op, o));
        reliability::seed_story(op);
        Area again = op.request();
        op.entry(again.data());
        EXPECT_EQ(again, o.answer) << op.name;
    }
}

INSTANTIATE_TEST_SUITE_P(EverySuiteCall, FaultSweepTest, ::testing::ValuesIn(sweep_cases()),
                         [](const auto& info) { return info.param.name; });

// Once a program's own transaction has ended, what it posted stands: a name it
// cannot resolve after that fails only the step that needed it, and the
// request answers with its posting. The error report SCONR31 cannot be
// resolved while the answer record finds every journal sequence taken, or
// while the integration file refuses the answer record's mirror.
struct CommittedStory {
    const char* name;
    const char* story;  // the operation whose story runs
    Entry entry;        // the entry it is called through
};

class CommittedPostingTest : public FaultSweepTest {
protected:
    // The nth (1-based) of the routine's calls with this access code that is
    // its last in the story's untroubled run.
    static int last_call(std::string_view routine, std::string_view access) {
        int n = 0;
        for (const auto& e : the_suite().log()) n += e.routine == routine && e.access == access;
        return n;
    }
};

TEST_F(CommittedPostingTest, AnUnresolvableNameAfterTheCommitFailsOnlyItsStep) {
    const CommittedStory stories[] = {
        {"Payment", "RegistrarPago", &RegistrarPago},
        {"Cancellation", "RegistrarCancel", &RegistrarCancel},
        {"CancellationThroughThePayment", "RegistrarCancel", &RegistrarPago},
        {"PaymentReversal", "RegistrarExtorno", &RegistrarExtorno},
        {"CancellationReversal", "RegistrarExtorno-Cancel", &RegistrarExtorno},
        {"DisbursementRegistration", "RegistrarDesembolso", &RegistrarDesembolso},
        {"DisbursementReversal", "RegistrarExtornoDesembolso", &RegistrarExtornoDesembolso},
    };
    using K = PlannedFault::Kind;
    for (const CommittedStory& s : stories) {
        OperationSpec op = reliability::operation(s.story);
        op.entry = s.entry;
        reliability::seed_story(op);
        const reliability::Observation untroubled = reliability::run(op, op.request());
        ASSERT_EQ(untroubled.answer.substr(op.result_code.offset, op.result_code.length), "0000") << s.name;
        struct Trigger {
            const char* name;
            PlannedFault refusal;
            bool answer_record;
        };
        std::vector<Trigger> triggers = {
            {"every journal sequence taken",
             {K::status, "OPERA84", "00002", last_call("OPERA84", "00002"), kEveryCall, "0000005"},
             false}};
        // Only the payment family mirrors its answer record.
        if (const int mirror = last_call("_BTRV", "00002");
            mirror > 0 && op.result_code.offset == request::result_code.offset)
            triggers.push_back(
                {"the answer record's mirror refused", {K::status, "_BTRV", "00002", mirror, 1, "0000002"}, true});

        for (const Trigger& t : triggers) {
            reliability::seed_story(op);
            reliability::install(t.refusal);
            reliability::install({K::unresolvable, "SCONR31", {}, 1, 1, ""});
            ::testing::internal::CaptureStderr();
            const reliability::Observation o = reliability::run(op, op.request(), t.answer_record);
            const std::string standard_error = ::testing::internal::GetCapturedStderr();
            const std::vector<reliability::Violation> violations = reliability::judge(op, o);
            reliability::clear_faults();
            EXPECT_EQ(o.value, untroubled.value) << s.name << ", " << t.name;
            EXPECT_TRUE(o.answer == untroubled.answer)
                << s.name << ", " << t.name << ": answered \""
                << o.answer.substr(op.result_code.offset, op.result_code.length) << "\", not as untroubled";
            EXPECT_TRUE(violations.empty()) << s.name << ", " << t.name << ": " << reliability::describe(violations);
            EXPECT_NE(standard_error.find("SCONR31"), std::string::npos) << s.name << ", " << t.name;
        }
    }
}

// A request made inside a transaction of the caller's commits nothing itself:
// the same platform error answers -1 with the area as sent, and the transaction
// stays open, holding whatever the program posted, for the caller to end or
// abort.
TEST_F(CommittedPostingTest, InsideTheCallersTransactionMinusOneLeavesItToTheCaller) {
    using K = PlannedFault::Kind;
    for (const OperationSpec& op : reliability::operations()) {
        if (!op.posts()) continue;
        reliability::seed_story(op);
        reliability::run(op, op.request());
        const int answer_insert = last_call("OPERA84", "00002");
        reliability::seed_story(op);
        const reliability::StoreState before = reliability::capture(the_suite().store());
        ASSERT_EQ(the_suite().store().begin(), 0);
        reliability::install({K::status, "OPERA84", "00002", answer_insert, kEveryCall, "0000005"});
        reliability::install({K::unresolvable, "SCONR31", {}, 1, 1, ""});
        ::testing::internal::CaptureStderr();
        const reliability::Observation o = reliability::run(op, op.request());
        ::testing::internal::GetCapturedStderr();
        reliability::clear_faults();
        EXPECT_EQ(o.value, rt::kPlatformError) << op.name;
        EXPECT_TRUE(o.answer == o.request) << op.name << ": -1 and the area is not as sent";
        EXPECT_TRUE(o.transaction_open) << op.name;
        EXPECT_TRUE(log_of("TRANSAC").empty()) << op.name;
        EXPECT_FALSE(reliability::capture(the_suite().store()).files == before.files)
            << op.name << ": nothing posted before the platform error";
        ASSERT_EQ(the_suite().store().abort(), 0);
        EXPECT_TRUE(reliability::capture(the_suite().store()).files == before.files) << op.name;
    }
}

// A suite that answers success on every get-next without moving on: each
// scan must stop when the key it is handed does not follow the previous one,
// and answer it as a read error of its loop.
struct EndlessScan {
    const char* name;
    const char* operation;
    const char* routine;
    Area (*request)();
    const char* result_code;
};

// A document that sorts after the demo client's own, so the scan reads on.
Area inquiry_by_document_past_the_client() {
    Area a = reliability::operation("Consultar").request();
    a.replace(10, 22, "0240112233          ZZ");
    return a;
}

// A reversal of an identifier nothing carries: the search reads on past the
// records of the loan's day.
Area payment_reversal_of_nothing() {
    return reliability::request_named(reliability::operation("RegistrarExtorno"), "00004714", "00009999");
}
Area disbursement_reversal_of_nothing() {
    return reliability::request_named(reliability::operation("RegistrarExtornoDesembolso"), "20000002", "29999999");
}
Area cancellation() { return reliability::operation("RegistrarCancel").request(); }
Area inquiry() { return reliability::operation("Consultar").request(); }

class EndlessScanTest : public FaultSweepTest {};

TEST_F(EndlessScanTest, ScansEndWhenTheSuiteNeverMovesOn) {
    const EndlessScan scans[] = {
        {"InquiryDocumentScan", "Consultar", "OCLIA01", &inquiry_by_document_past_the_client, "0003"},
        {"InquiryLoanScan", "Consultar", "OCREA38", &inquiry, "0004"},
        {"PaymentReversalJournalSearch", "RegistrarExtorno", "OPERA84", &payment_reversal_of_nothing, "0011"},
        {"DisbursementReversalJournalSearch", "RegistrarExtornoDesembolso", "OPERA84",
         &disbursement_reversal_of_nothing, "0011"},
        {"CancellationMovementScan", "RegistrarCancel", "OCREA58", &cancellation, "0000"},
    };
    for (const EndlessScan& s : scans) {
        const OperationSpec& op = reliability::operation(s.operation);
        reliability::seed_story(op);
        reliability::install({PlannedFault::Kind::status, s.routine, "00006", 1, kEveryCall, "0000000"});
        const reliability::Observation o = reliability::run(op, s.request());
        EXPECT_EQ(o.answer.substr(op.result_code.offset, op.result_code.length), s.result_code) << s.name;
        EXPECT_TRUE(reliability::judge(op, o).empty()) << s.name;
        reliability::clear_faults();
    }
}

}  // namespace
}  // namespace zivuder
