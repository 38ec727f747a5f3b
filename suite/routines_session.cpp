// Session, transaction and message routines.
#include <string>

#include "shared/layout/common_area.h"
#include "shared/layout/integration_record.h"
#include "shared/layout/numbers.h"
#include "suite/files.h"
#include "suite/routines.h"
#include "suite/suite.h"

namespace zivuder::suite {
namespace {

// The integration file block the session start fills. Bytes 2061 and 2059 are
// passed back to the record manager untouched; the suite puts its own marks there.
inline constexpr std::string_view integration_block_2061 = "VORNSUITE";
inline constexpr uint16_t integration_block_2059 = 0;

void session_start(char* common_area) {
    Suite& suite = Suite::get();
    const Settings& s = suite.settings();
    const Bytes c(common_area, common::size);
    c.put(common::company_code, s.company_code);
    c.put(common::process_date, s.process_date);
    c.put(common::second_date, s.second_date);
    c.put(common::log_drive_letter, s.log_drive);
    c.put(common::local_currency_code, s.local_currency_code);
    c.put(common::local_currency_text, s.local_currency_text);
    c.put(common::integration_switch, s.integration_switch);
    c.put(common::integration_system_switches, s.integration_system_switches);
    c.put(common::second_integration_switch, s.second_integration_switch);
    c.put(common::integration_prefix, s.integration_prefix);
    write_display(c, common::first_integration_number, read_display(s.first_integration_number));
    write_display(c, common::second_integration_number, read_display(s.second_integration_number));
    c.put(common::integration_key_buffer, s.integration_file_path);
    write_binary2(c.at(common::integration_key_number), 0);
    write_binary2(c.at(common::integration_data_length), static_cast<uint16_t>(integration::size));
    c.put(common::integration_file_block_2061, integration_block_2061);
    write_binary2(c.at(common::integration_file_block_2059), integration_block_2059);
    c.put(common::transaction_state_flag, suite.store().in_transaction() ? "2" : "0");
    c.put(common::suite_error_flag, "0");
    c.spaces(common::suite_error_text);
    c.fill(common::suite_message_number, '0');
}

int32_t message_routine(const char* name, void* common_area) {
    return guarded(name, [&] {
        PlainCall call(name, common_area);
        call.serve([&] {
            const Bytes c(call.common(), common::size);
            const std::string number = c.str(common::suite_message_number);
            call.note(number);
            raise_message(call.common(), number);
        });
    });
}

}  // namespace
}  // namespace zivuder::suite

using namespace zivuder;
using namespace zivuder::suite;

extern "C" {

// The common-area fields the programs read after the session start come from
// the settings record; the session result is not the programs' concern.
SUITE_API int32_t sconr136(void* common_area, void* /*session_result*/) {
    return guarded("sconr136", [&] {
        PlainCall call("sconr136", common_area);
        call.serve([&] { session_start(call.common()); });
    });
}

// Begin ("01419": operation 19 with its lock biases), end ("00020") and abort
// ("00021") of the one transaction over the store.
SUITE_API int32_t TRANSAC(void* common_area, void* access, void* status, void* key_number, void* signed_field) {
    return guarded("TRANSAC", [&] {
        RecordCall call("TRANSAC", common_area, access, status, key_number, signed_field);
        call.serve([&] {
            Store& store = call.store();
            switch (call.access_number() % 100) {
                case 19: call.answer(store.begin()); break;
                case 20: call.answer(store.end()); break;
                case 21: call.answer(store.abort()); break;
                default: call.answer(btr::invalid_operation); break;
            }
        });
    });
}

SUITE_API int32_t Sconr53(void* common_area) { return message_routine("Sconr53", common_area); }
SUITE_API int32_t sconr53(void* common_area) { return message_routine("sconr53", common_area); }

// The record manager failure report of the integration writer: logged with the
// identification, the operation and the status, each operation and status as
// five digits ("INTEGRA1 00002 00005").
SUITE_API int32_t SCONR31(void* common_area, void* identification, void* operation, void* status) {
    return guarded("SCONR31", [&] {
        PlainCall call("SCONR31", common_area);
        call.serve([&] {
            call.note(std::string(static_cast<const char*>(identification), 8) + " " +
                      display(read_binary2(static_cast<const char*>(operation)), 5) + " " +
                      display(read_binary2(static_cast<const char*>(status)), 5));
        });
    });
}

}  // extern "C"
