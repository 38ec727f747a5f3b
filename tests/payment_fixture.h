// The payment family's fixture: a fresh in-memory store holding the data of
// payment_data.h and the request of the program under test. Tests change the
// data or inject faults, call the program as the shell does, and look at what
// the caller and the suite see.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/journal.h"
#include "tests/payment_data.h"
#include "tests/suite_fixture.h"

namespace zivuder::testing {

// Routine lists one after the other.
inline std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class PaymentTest : public SuiteTest, public PaymentData {
public:
    void SetUp() override {
        SuiteTest::SetUp();
        std::filesystem::create_directories(host(kLogDirectory));
        set_up_suite();
        area_ = request();
    }
    suite::Suite& suite() { return suite::Suite::get(); }
    // Replaces the loan record by one the test has changed.
    template <class F>
    void change_loan(F&& change) {
        suite::SuiteRecord r = loan_record();
        change(r);
        suite::Store& store = suite().store();
        std::string found;
        store.get_equal(suite::files::loans, 0,
                        std::string(kCompany) + std::string(kClientCode) + "00" + std::string(kLoanNumber), found);
        store.update(suite::files::loans, r.bytes());
    }
    void set_operation_kind(std::string_view kind) {
        std::string found;
        suite().store().get_equal(suite::files::operation_codes, 0, std::string(kCompany) + "09913", found);
        suite().store().update(suite::files::operation_codes, operation_code_record(kind).bytes());
    }
    void set_tax_flag(std::string_view flag) {
        std::string found;
        suite().store().get_equal(suite::files::tax_parameters, 0, std::string(kCompany), found);
        suite().store().update(suite::files::tax_parameters, tax_parameter(flag).bytes());
    }

    // Drives `program` from here on, with its request.
    void use(const FamilyProgram& program) {
        under_test_ = &program;
        area_ = request(program);
    }
    const FamilyProgram& under_test() const { return *under_test_; }

    Bytes area() { return Bytes(area_.data(), area_.size()); }
    std::string_view field(Field f) const { return std::string_view(area_).substr(f.offset, f.length); }
    std::string result_code() const { return std::string(field(request::result_code)); }

    // As the shell calls it: by name with the caller's area, then cancelled.
    int32_t pay() {
        const int32_t value = rt::call(under_test_->program, {area_.data()});
        rt::cancel(under_test_->program);
        return value;
    }

    // ---- what the suite saw ----------------------------------------------------------

    // Routine names of the call log, cancels left out.
    std::vector<std::string> routines() const {
        std::vector<std::string> names;
        for (const auto& e : suite::Suite::get().log())
            if (e.routine != "cancel") names.push_back(e.routine);
        return names;
    }
    std::vector<std::string> calls_of(std::string_view routine) const {
        std::vector<std::string> accesses;
        for (const auto& e : suite::Suite::get().log())
            if (e.routine == routine) accesses.push_back(e.access);
        return accesses;
    }
    bool called(std::string_view routine) const { return !calls_of(routine).empty(); }
    // The TRANSAC access codes in order: "01419" begin, "00020" end, "00021" abort.
    std::vector<std::string> transactions() const { return calls_of("TRANSAC"); }
    std::vector<std::string> journal() { return suite().store().all(suite::files::journal); }
    std::vector<std::string> movements() { return suite().store().all(suite::files::movements); }

    // The error-log files: file name -> content.
    std::vector<std::pair<std::string, std::string>> error_logs() const {
        std::vector<std::pair<std::string, std::string>> logs;
        for (const auto& e : std::filesystem::directory_iterator(host(kLogDirectory))) {
            std::ifstream in(e.path(), std::ios::binary);
            logs.emplace_back(e.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
        }
        return logs;
    }
    // The one error-log text (message field, trailing spaces dropped), or "" when
    // none; a failure leaves one file, so more than one answers their count.
    std::string error_log_text() const {
        const auto logs = error_logs();
        if (logs.empty()) return "";
        if (logs.size() > 1) return std::to_string(logs.size()) + " error logs";
        std::string text = logs.front().second.substr(30, 300);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    void plain_fault(std::string routine, char flag, std::string text) {
        suite::Fault f;
        f.routine = std::move(routine);
        f.error_flag = flag;
        f.error_text = std::move(text);
        f.times = 1;
        suite().add_fault(f);
    }

    std::string area_;
    const FamilyProgram* under_test_ = &kPayment;
};

}  // namespace zivuder::testing
