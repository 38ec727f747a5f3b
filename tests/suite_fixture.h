// Tests that run programs or pieces against the stand-in suite start here: the
// drive fixture, a fresh in-memory store with the default settings, and an
// empty call log that is kept (the suite keeps none unless asked).
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/layout/field.h"
#include "shared/layout/numbers.h"
#include "shared/layout/posting_input.h"
#include "suite/builder.h"
#include "suite/files.h"
#include "suite/suite.h"
#include "tests/fixtures.h"

namespace zivuder::testing {

// A posting input for OCRER111 as a posting program's second fill leaves it,
// for the loan named by company, client and loan number: the operation kind,
// the reversed operation number (bytes 17-22) and the posted amount set, the
// packed amounts and the applied amounts zero.
inline std::string posting_input_for(std::string_view kind, int64_t amount, std::string_view reversed,
                                     std::string_view company, std::string_view client, std::string_view loan_number) {
    std::string in(posting_input::size, '0');
    const Bytes b(in.data(), in.size());
    b.put(posting_input::operation_code, kind == "13" ? "09911" : "09913");
    b.put(posting_input::operation_kind, kind);
    b.put(posting_input::reversed_operation_number, reversed);
    b.put(posting_input::company_code, company);
    b.put(posting_input::client_code, client);
    b.put(Field{68, 16}, loan_number);
    write_packed15(b, posting_input::posting_amount, amount);
    for (std::size_t o = 92; o < 220; o += 8) write_packed15(b.at({o, 8}), 0);
    for (std::size_t k = 0; k < posting_input::applied_count; ++k) write_packed15(b, posting_input::applied(k), 0);
    b.put(posting_input::byte_484, "V");
    b.put(posting_input::byte_485, "B");
    return in;
}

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
