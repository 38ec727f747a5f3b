// Concurrent callers: threads of a channel application calling the seven
// operations at once are served one request at a time, and an operation
// called from inside an operation on the same thread is refused instead of
// deadlocking. The ThreadSanitizer build runs these (ctest -R Concurrent).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "shared/layout/numbers.h"
#include "suite/files.h"
#include "suite/installments.h"
#include "tests/operations.h"
#include "tests/reliability_operations.h"
#include "tests/suite_fixture.h"

namespace zivuder {
namespace {

using reliability::Area;
using Operation = int32_t(ZIVUDER_STDCALL*)(void*);

constexpr int kThreads = 4;

// The seven operations and the programs the shell calls by name.
const std::pair<const char*, Operation> kOperations[] = {
    {"Consultar", &Consultar},
    {"RegistrarPago", &RegistrarPago},
    {"RegistrarCancel", &RegistrarCancel},
    {"RegistrarExtorno", &RegistrarExtorno},
    {"ConsultarDesembolso", &ConsultarDesembolso},
    {"RegistrarDesembolso", &RegistrarDesembolso},
    {"RegistrarExtornoDesembolso", &RegistrarExtornoDesembolso},
};
constexpr const char* kPrograms[] = {
    "Zivuder-Consultar-KZV",         "Zivuder-Registrar-Pago-KZV",    "Zivuder-Registrar-Cancel-KZV",
    "Zivuder-Extornar-Pago-KZV",     "Zivuder-Consul-Desembolso-KZV", "Zivuder-Regist-Desembolso-KZV",
    "Zivuder-Extorn-Desembolso-KZV",
};

// A stand-in transaction program that notices a second request inside it.
std::atomic<int> running{0};
std::atomic<int> overlaps{0};
std::atomic<int> served{0};

extern "C" int32_t watching_program(void* area) {
    if (running.fetch_add(1) != 0) overlaps.fetch_add(1);
    std::this_thread::yield();
    std::memcpy(static_cast<char*>(area) + 14, "0000", 4);
    served.fetch_add(1);
    running.fetch_sub(1);
    return 0;
}

// A stand-in that calls each operation and the module entry back while its
// own operation runs; 7 when every one of them was refused with -1.
extern "C" int32_t calling_back(void* area) {
    bool all_refused = Zivuder() == rt::kPlatformError;
    for (const auto& [name, operation] : kOperations) {
        char inner[8000];
        std::memset(inner, ' ', sizeof inner);
        all_refused = operation(inner) == rt::kPlatformError && all_refused;
    }
    std::memcpy(static_cast<char*>(area) + 14, "0000", 4);
    return all_refused ? 7 : 8;
}

class ConcurrentCallersTest : public testing::SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        std::filesystem::create_directories(host("c:\\vorn\\sistemas\\log"));
        running = 0;
        overlaps = 0;
        served = 0;
    }

    template <class F>
    static void on_threads(F&& work) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
        for (auto& t : threads) t.join();
    }
};

TEST_F(ConcurrentCallersTest, OperationsOfSeveralThreadsRunOneAtATime) {
    for (const char* program : kPrograms) rt::register_program(program, reinterpret_cast<void*>(&watching_program));
    constexpr int kCalls = 70;
    on_threads([](int t) {
        for (int i = 0; i < kCalls; ++i) {
            Area area(8000, ' ');
            kOperations[(t + i) % std::size(kOperations)].second(area.data());
            Zivuder();
        }
    });
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(served.load(), kThreads * kCalls);
}

// What one thread of the channel does, over and over, on a loan no other
// thread touches: three operations, a reversal undoing the posting before it.
struct ThreadStory {
    const char* credit;  // the loan's credit number (the demo's)
    const char* client;  // its client, for the installment inquiry
    const char* currency_indicator;
    const char* operations[3];
};
const ThreadStory kStories[kThreads] = {
    {"000000000201", "00000002", "2", {"RegistrarPago", "RegistrarExtorno", "Consultar"}},
    {"000000000301", "00000003", "2", {"RegistrarCancel", "RegistrarExtorno-Cancel", "Consultar"}},
    {"000000000101", "00000001", "2", {"ConsultarDesembolso", "RegistrarDesembolso", "RegistrarExtornoDesembolso"}},
    {"000000000102", "00000001", "1", {"RegistrarDesembolso", "ConsultarDesembolso", "RegistrarExtornoDesembolso"}},
};
constexpr int kRounds = 20;

// The request of `op` for the story's loan, named `own`, undoing `reversed`.
// The loan is named by the last 12 characters (its credit number) of the
// payment reference or, for a disbursement, of the search key; the
// installment inquiry names the client by the last 8 of its search key.
Area story_request(const reliability::OperationSpec& op, const ThreadStory& story, const std::string& own,
                   const std::string& reversed) {
    Area a = reliability::request_named(op, own, reversed);
    const Bytes r(a.data(), a.size());
    const bool by_client = std::string_view(op.name) == "Consultar";
    for (const reliability::RequestField& f : op.fields) {
        const std::string_view name = f.name;
        const auto last = [&](std::size_t n) { return Field{f.field.end() - n, n}; };
        if (name == "payment reference" || (name == "search key" && !by_client)) r.put(last(12), story.credit);
        if (name == "search key" && by_client) r.put(last(8), story.client);
        if (name == "currency indicator") r.put(f.field, story.currency_indicator);
    }
    return a;
}

// Runs thread `t`'s story: its answers (value and area) in order, and the
// result codes they carry.
struct Told {
    std::vector<std::string> answers;
    std::string codes;
};
Told tell(int t) {
    const ThreadStory& story = kStories[t];
    Told told;
    std::string posted;  // the identifier of the story's last posting
    for (int round = 0; round < kRounds; ++round) {
        for (const char* name : story.operations) {
            const auto& op = reliability::operation(name);
            const std::string own = display(static_cast<uint64_t>(t + 1), 2) + display(told.answers.size(), 6);
            Area area = story_request(op, story, own, posted);
            const int32_t value = op.entry(area.data());
            if (op.posts()) posted = own;
            told.answers.push_back(std::to_string(value) + " " + area);
            told.codes += area.substr(op.result_code.offset, op.result_code.length);
        }
    }
    return told;
}

// The real programs on one suite: each thread's answers are those its
// requests get when the threads take their turns one after the other, and
// the loans and their installments end as they would then.
TEST_F(ConcurrentCallersTest, ThreadsGetTheAnswersOfRequestsMadeOneAfterTheOther) {
    const auto& story = reliability::operation("RegistrarPago");
    reliability::seed_story(story);
    std::vector<Told> one_after_the_other;
    for (int t = 0; t < kThreads; ++t) {
        one_after_the_other.push_back(tell(t));
        EXPECT_EQ(one_after_the_other[t].codes, std::string(4 * 3 * kRounds, '0')) << "thread " << t;
    }
    const reliability::StoreState alone = reliability::capture(the_suite().store());

    reliability::seed_story(story);
    std::vector<Told> at_once(kThreads);
    on_threads([&](int t) { at_once[t] = tell(t); });
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(at_once[t].answers, one_after_the_other[t].answers) << "thread " << t;
    const reliability::StoreState together = reliability::capture(the_suite().store());
    for (const std::string_view file : {suite::files::loans, suite::installments::file})
        EXPECT_EQ(together.files.at(std::string(file)), alone.files.at(std::string(file))) << file;
    EXPECT_EQ(together.files.at(std::string(suite::files::movements)).size(),
              alone.files.at(std::string(suite::files::movements)).size());
    EXPECT_FALSE(the_suite().store().in_transaction());
}

TEST_F(ConcurrentCallersTest, OperationCalledFromInsideAnOperationIsRefused) {
    rt::register_program("Zivuder-Registrar-Cancel-KZV", reinterpret_cast<void*>(&calling_back));
    Area area(8000, ' ');
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RegistrarCancel(area.data()), 7);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("Zivuder: platform error: called from inside an operation"), std::string::npos) << message;
    for (const auto& [name, operation] : kOperations)
        EXPECT_NE(message.find(std::string(name) + ": platform error: called from inside an operation"),
                  std::string::npos)
            << name;
    EXPECT_EQ(area.substr(14, 4), "0000");  // the outer operation answered as its program did
    EXPECT_EQ(Zivuder(), 7);                // and the lock is free again
}

}  // namespace
}  // namespace zivuder
