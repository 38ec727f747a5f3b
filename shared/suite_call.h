// The suite-call helper: every suite routine is called by name with the common
// area first; record routines take the access code next and the status, key
// number and signed field last. The value a call returns becomes the program's
// return value, which is what the program hands back to its caller.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "runtime/runtime.h"
#include "shared/status_block.h"

namespace zivuder {

class SuiteCalls {
public:
    SuiteCalls(CommonArea& common, StatusBlock& sb) : common_(common), sb_(sb) {}

    // common, access code, params..., status, key number, signed field.
    // With no params this is the form TRANSAC takes.
    int32_t record(std::string_view routine, std::initializer_list<void*> params);
    // The same with the exception branch (OITFA03): nullopt when unresolvable.
    std::optional<int32_t> record_optional(std::string_view routine, std::initializer_list<void*> params);
    // common, params... (routines without a status block).
    int32_t plain(std::string_view routine, std::initializer_list<void*> params);
    // Cancels a routine by name.
    void cancel(std::string_view routine);

    // Calls of a program or routine that does not take the common area
    // (another transaction program, the record manager's entry); its value is
    // kept the same way.
    int32_t direct(std::string_view name, std::initializer_list<void*> params);

    // Once the program's own transaction has ended, what it posted stands.
    // From then on a step of its own (the answer journal record, its mirror in
    // the integration file, an error report) that needs a name the platform
    // cannot resolve is given up alone, with its line on standard error, and
    // the request goes on to the answer of the posting that stands. Before,
    // such a name fails the request: -1, and the transaction is aborted.
    void posting_stands() { posting_stands_ = true; }
    template <class Step>
    void step_of_its_own(Step&& step);

    int32_t return_value() const { return return_value_; }
    StatusBlock& status_block() { return sb_; }
    CommonArea& common() { return common_; }

private:
    CommonArea& common_;
    StatusBlock& sb_;
    int32_t return_value_ = 0;
    bool posting_stands_ = false;
};

template <class Step>
void SuiteCalls::step_of_its_own(Step&& step) {
    if (!posting_stands_) return step();
    try {
        step();
    } catch (const std::exception& e) {
        rt::report_step_given_up(e.what());
    } catch (...) {
        rt::report_step_given_up("unknown exception");
    }
}

}  // namespace zivuder
