// The fuzz targets' inputs in every build, GCC and Win32 included: the seed
// corpus kept in fuzz/corpus, and a fixed run of pseudo-random inputs, each
// decoded and run on a fresh story with every rule checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/reliability_operations.h"
#include "tests/suite_fixture.h"

namespace zivuder {
namespace {

class FuzzInputsTest : public testing::SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        std::filesystem::create_directories(host("c:\\vorn\\sistemas\\log"));
    }
    // run_fuzz_case seeds the story itself, so inputs do not build on one another and can be run
    // in any order.
    static std::vector<reliability::Violation> run(const reliability::OperationSpec& op,
                                                   const std::vector<uint8_t>& input) {
        ::testing::internal::CaptureStderr();  // the platform errors the faults provoke
        auto violations = reliability::run_fuzz_case(op, reliability::decode(op, input.data(), input.size()));
        ::testing::internal::GetCapturedStderr();
        return violations;
    }
};

TEST_F(FuzzInputsTest, SeedCorpusKeepsEveryRule) {
    const char* binary_dir = std::getenv("ZIVUDER_TEST_BINARY_DIR");
    // ASSERT rather than EXPECT: a null pointer must not reach the path constructor below.
    ASSERT_NE(binary_dir, nullptr);
    for (const auto& op : reliability::operations()) {
        const std::filesystem::path corpus = std::filesystem::path(binary_dir) / "fuzz" / "corpus" / op.name;
        ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
        int inputs = 0;
        for (const auto& file : std::filesystem::directory_iterator(corpus)) {
            std::ifstream in(file.path(), std::ios::binary);
            const std::vector<uint8_t> input((std::istreambuf_iterator<char>(in)), {});
            const auto violations = run(op, input);
            EXPECT_TRUE(violations.empty()) << file.path() << ": " << reliability::describe(violations);
            ++inputs;
        }
        // An empty corpus directory would otherwise pass without running anything.
        EXPECT_GT(inputs, 0) << op.name;
    }
}

TEST_F(FuzzInputsTest, PseudoRandomInputsKeepEveryRule) {
    // The seed is fixed and the standard sets mt19937's sequence, so an operation and input number
    // name the same bytes in every build.
    std::mt19937 random(20240315);
    for (const auto& op : reliability::operations()) {
        for (int n = 0; n < 500; ++n) {
            // Lengths 0 to 63. The decoder reads zeros once the bytes run out, so an empty input
            // is the story's own request without faults.
            std::vector<uint8_t> input(random() % 64);
            for (uint8_t& b : input) b = static_cast<uint8_t>(random());
            const auto violations = run(op, input);
            // ASSERT ends the test at the first failing input, where the corpus test goes on to
            // the next file.
            ASSERT_TRUE(violations.empty()) << op.name << " input " << n << ": " << reliability::describe(violations);
        }
    }
}

}  // namespace
}  // namespace zivuder
