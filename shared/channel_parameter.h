// The channel-parameter lookups (Opera85, Opera86) of the payment family.
#pragma once

#include <string_view>

#include "shared/field.h"
#include "shared/suite_call.h"

namespace zivuder {

// Company code, entity code, "0000" and the last key part; when not found,
// once more with "0000" as last part. True when found; the record then holds it.
bool read_channel_parameter(SuiteCalls& calls, std::string_view routine, Bytes record, char* key_area,
                            std::string_view entity_code, std::string_view last_key_part);

}  // namespace zivuder
