// Tests that run programs or pieces against the stand-in suite start here: the
// drive fixture, a fresh in-memory store with the default settings, and an
// empty call log that is kept (the suite keeps none unless asked).
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "suite/builder.h"
#include "suite/files.h"
#include "suite/suite.h"
#include "tests/fixtures.h"

namespace zivuder::testing {

class SuiteTest : public DriveTest {
public:
    void SetUp() override {
        DriveTest::SetUp();
        suite::Suite& s = suite::Suite::get();
        s.use_store(suite::open_memory_store());
        s.settings() = suite::Settings{};
        s.reset_test_state();
        s.keep_log(true);
    }
    void TearDown() override {
        if (suite::Suite::get().store().in_transaction()) suite::Suite::get().store().abort();
        suite::Suite::get().reset_test_state();
        suite::Suite::get().keep_log(false);
        DriveTest::TearDown();
    }

    static suite::Suite& the_suite() { return suite::Suite::get(); }
    static std::vector<std::string> records(std::string_view file) { return the_suite().store().all(file); }
    // The call log lines of one routine, in order.
    static std::vector<suite::CallEntry> log_of(std::string_view routine) {
        std::vector<suite::CallEntry> out;
        for (const auto& e : the_suite().log())
            if (e.routine == routine) out.push_back(e);
        return out;
    }
    static constexpr int kEveryCall = 1 << 30;
    // The routine answers `status` (and `text` as its suite error text) to its
    // calls with this access code (any, if none), from the nth on, `times` times.
    static void fault(std::string routine, std::string status, std::optional<std::string> access = {}, int nth = 1,
                      int times = 1, std::optional<std::string> text = {}) {
        suite::Fault f;
        f.routine = std::move(routine);
        f.status = std::move(status);
        f.access = std::move(access);
        f.nth = nth;
        f.times = times;
        f.error_text = std::move(text);
        the_suite().add_fault(std::move(f));
    }
};

}  // namespace zivuder::testing
