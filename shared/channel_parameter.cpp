/*
 * Reads one channel-parameter record by its exact key, with a second read for the general record,
 * and reduces the outcome to found or not.
 */
#include "shared/channel_parameter.h"

#include "shared/suite_records.h"

namespace zivuder {

bool read_channel_parameter(SuiteCalls& calls, std::string_view routine, Bytes record, char* key_area,
                            std::string_view entity_code, std::string_view last_key_part) {
    StatusBlock& sb = calls.status_block();
    record.put(channel_parameter::company_code, calls.common().text(common::company_code));
    record.put(channel_parameter::entity_code, entity_code);
    record.put(channel_parameter::zeros, "0000");
    record.put(channel_parameter::last_key_part, last_key_part);
    sb.set(access::get_equal, "0000", -2);
    calls.record(routine, {record.data(), key_area});
    ReadOutcome outcome = read_outcome(sb);
    // Only a missing record leads to the second read; an error ends the lookup at once.
    if (outcome == ReadOutcome::not_found) {
        // The channel's parameters for every office or key, under "0000".
        record.put(channel_parameter::last_key_part, "0000");
        calls.record(routine, {record.data(), key_area});
        outcome = read_outcome(sb);
    }
    // False covers a read error as well as two misses.
    return outcome == ReadOutcome::found;
}

}  // namespace zivuder
