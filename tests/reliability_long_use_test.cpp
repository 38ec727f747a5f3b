// Long use: 100,000 operations in one process (10,000 under the sanitizers
// and Wine), the stories of the seven operations each as told and under
// faults, round after round on a fresh story: every round's answers are those
// of the first. (Resident memory over the same run is
// reported by the benchmark BM_LongUse.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/reliability_operations.h"
#include "tests/suite_fixture.h"

namespace zivuder {
namespace {

// The sanitizer and Wine runs repeat the rounds fewer times: the same
// answers over 100,000 operations are the plain Linux build's to show.
#if defined(__SANITIZE_ADDRESS__) || defined(_WIN32)
constexpr std::size_t kOperations = 10'000;
#else
constexpr std::size_t kOperations = 100'000;
#endif

class LongUseTest : public testing::SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        std::filesystem::create_directories(host("c:\\vorn\\sistemas\\log"));
    }
};

TEST_F(LongUseTest, IdenticalRequestsGetIdenticalAnswersRoundAfterRound) {
    ::testing::internal::CaptureStderr();  // the platform errors of the unresolvable names
    const std::vector<std::string> first = reliability::long_use_round();
    std::size_t done = first.size();
    std::size_t differing_rounds = 0;
    while (done < kOperations) {
        if (reliability::long_use_round() != first) ++differing_rounds;
        done += first.size();
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(differing_rounds, 0u);
    EXPECT_GE(done, kOperations);
    RecordProperty("operations", static_cast<int>(done));
}

// A program is built again in the storage its last instance left (see
// ProgramType): it must start from its own initial values, whatever was there.
TEST_F(LongUseTest, ProgramsStartFromTheirInitialValuesWhateverTheirStorageHeld) {
    ::testing::internal::CaptureStderr();
    const std::vector<std::string> first = reliability::long_use_round();
    rt::testing::scribble_kept_storage(true);
    const std::vector<std::string> scribbled = reliability::long_use_round();
    rt::testing::scribble_kept_storage(false);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(scribbled, first);
}

}  // namespace
}  // namespace zivuder
