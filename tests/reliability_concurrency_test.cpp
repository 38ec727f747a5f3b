// Concurrent callers: two threads of a channel application calling operations
// at once are served one request at a time, and an operation called from
// inside an operation on the same thread is refused instead of deadlocking.
// The ThreadSanitizer build runs these (ctest -R Concurrent).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability_operations.h"
#include "tests/suite_fixture.h"

extern "C" {
int32_t ZIVUDER_STDCALL Consultar(void* area);
int32_t ZIVUDER_STDCALL RegistrarPago(void* area);
int32_t ZIVUDER_STDCALL RegistrarCancel(void* area);
int32_t Zivuder();
}

namespace zivuder {
namespace {

using reliability::Area;

constexpr int kThreads = 4;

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

// A stand-in that calls back into the library while its operation runs.
int32_t inner_value = 0;
extern "C" int32_t calling_back(void* area) {
    char inner[8000];
    std::memset(inner, ' ', sizeof inner);
    inner_value = RegistrarPago(inner);
    const int32_t entry_value = Zivuder();
    std::memcpy(static_cast<char*>(area) + 14, "0000", 4);
    return inner_value == rt::kPlatformError && entry_value == rt::kPlatformError ? 7 : 8;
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
    rt::register_program("Zivuder-Registrar-Pago-KZV", reinterpret_cast<void*>(&watching_program));
    rt::register_program("Zivuder-Consultar-KZV", reinterpret_cast<void*>(&watching_program));
    constexpr int kCalls = 200;
    on_threads([](int t) {
        for (int i = 0; i < kCalls; ++i) {
            Area area(8000, ' ');
            (t % 2 == 0 ? RegistrarPago : Consultar)(area.data());
            Zivuder();
        }
    });
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(served.load(), kThreads * kCalls);
}

// The real programs on one suite: the threads' answers are those of the same
// requests made one after the other. Each payment changes what the loan owes,
// so the n-th payment answers alike whichever thread makes it: the answers
// are compared as a whole, in order.
TEST_F(ConcurrentCallersTest, ThreadsGetTheAnswersOfRequestsMadeOneAfterTheOther) {
    const auto& inquiry = reliability::operation("Consultar");
    const auto& payment = reliability::operation("RegistrarPago");
    constexpr int kCalls = 25;
    constexpr int kPayments = kThreads / 2 * kCalls;
    // The inquiry asks for another client than the one paying.
    const auto inquiry_request = [&inquiry] {
        Area a = inquiry.request();
        a.replace(24, 8, "00000002");
        return a;
    };

    reliability::seed_story(payment);
    Area expected_inquiry = inquiry_request();
    const int32_t inquiry_value = inquiry.entry(expected_inquiry.data());
    ASSERT_EQ(expected_inquiry.substr(36, 4), "0000");
    std::vector<Area> one_after_the_other;
    for (int i = 0; i < kPayments; ++i) {
        Area area = payment.request();
        payment.entry(area.data());
        ASSERT_EQ(area.substr(14, 4), "0000");
        one_after_the_other.push_back(area);
    }

    reliability::seed_story(payment);
    std::mutex answers_lock;
    std::vector<Area> answers;
    std::atomic<int> wrong{0};
    on_threads([&](int t) {
        for (int i = 0; i < kCalls; ++i) {
            const bool pays = t % 2 == 0;
            const auto& op = pays ? payment : inquiry;
            Area area = pays ? payment.request() : inquiry_request();
            const int32_t value = op.entry(area.data());
            if (pays) {
                const std::lock_guard<std::mutex> hold(answers_lock);
                answers.push_back(area);
            } else if (area != expected_inquiry || value != inquiry_value) {
                wrong.fetch_add(1);
            }
        }
    });
    EXPECT_EQ(wrong.load(), 0);
    // The payments' answers, taken together, are those of the payments made
    // one after the other.
    std::sort(answers.begin(), answers.end());
    std::sort(one_after_the_other.begin(), one_after_the_other.end());
    EXPECT_EQ(answers, one_after_the_other);
    EXPECT_EQ(records(suite::files::movements).size(), static_cast<std::size_t>(kPayments));
    EXPECT_FALSE(the_suite().store().in_transaction());
}

TEST_F(ConcurrentCallersTest, OperationCalledFromInsideAnOperationIsRefused) {
    rt::register_program("Zivuder-Registrar-Cancel-KZV", reinterpret_cast<void*>(&calling_back));
    Area area(8000, ' ');
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RegistrarCancel(area.data()), 7);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("RegistrarPago: platform error: called from inside an operation"), std::string::npos)
        << message;
    EXPECT_NE(message.find("Zivuder: platform error: called from inside an operation"), std::string::npos) << message;
    EXPECT_EQ(area.substr(14, 4), "0000");  // the outer operation answered as its program did
    EXPECT_EQ(Zivuder(), 7);                // and the lock is free again
}

}  // namespace
}  // namespace zivuder
