#include "shared/suite_messages.h"

#include <algorithm>

#include "shared/layout/numbers.h"

namespace zivuder {

void raise_suite_message(SuiteCalls& calls, std::string_view number, std::string_view routine) {
    calls.common().put(common::suite_message_number, number);
    calls.plain(routine, {});
}

void report_record_failure(SuiteCalls& calls, std::string_view identification, uint16_t operation, uint16_t status) {
    char id[8];
    Bytes(id, sizeof id).put({0, sizeof id}, identification);
    char op[2], st[2];
    write_binary2(op, operation);
    write_binary2(st, status);
    calls.step_of_its_own([&] {
        calls.plain("SCONR31", {id, op, st});
        calls.cancel("SCONR31");
    });
}

bool suite_reports_error(const CommonArea& common) {
    // Either sign alone is enough, so a text left by an earlier call would count as an error
    // unless cleared first.
    return !common.is(common::suite_error_flag, "0") || !common.view().is_spaces(common::suite_error_text);
}

bool is_operation_number(std::string_view number) {
    // "000123" passes; "000000", "12345" and "12 456" do not.
    return number.size() == 6 && number != "000000" &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void clear_suite_message(const CommonArea& common) {
    common.view().spaces(common::suite_error_text);
    common.put(common::suite_message_number, "000000000");
}

}  // namespace zivuder
