// Tests that run programs or pieces against the stand-in suite start here: the
// drive fixture, a fresh in-memory store with the default settings, and an
// empty call log.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "suite/builder.h"
#include "suite/files.h"
#include "suite/suite.h"
#include "tests/fixtures.h"

namespace zivuder::testing {

class SuiteTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        suite::Suite& s = suite::Suite::get();
        s.use_store(suite::open_memory_store());
        s.settings() = suite::Settings{};
        s.reset_test_state();
    }
    void TearDown() override {
        if (suite::Suite::get().store().in_transaction()) suite::Suite::get().store().abort();
        suite::Suite::get().reset_test_state();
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
    // The routine answers `status` to calls with this access code, from the
    // nth on, `times` times.
    static void fault_status(std::string routine, std::string access, std::string status, int times = 1 << 30,
                             int nth = 1) {
        suite::Fault f;
        f.routine = std::move(routine);
        f.access = std::move(access);
        f.status = std::move(status);
        f.times = times;
        f.nth = nth;
        the_suite().add_fault(std::move(f));
    }
};

}  // namespace zivuder::testing
