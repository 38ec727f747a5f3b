// The engine behind the suite's record routines. A routine names its store
// file and, for each key number it serves, the key path of that file and where
// the key comes from: the record's own bytes (the usual case: a read's key
// travels in its record's leading bytes) or one of the key areas passed after
// the record. The engine then answers every access code the programs use:
// "00005" get equal, "00009" get greater or equal, "00006" get next along the
// path of the last get, "00002" insert, "00003" update of the record last read,
// "00001" close; any other code answers status 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "suite/suite.h"

namespace zivuder::suite {

struct KeyUse {
    int key_number;     // as the programs pass it ("0019" is 19)
    std::size_t path;   // key path of the routine's file
    int key_area = -1;  // 0-based key area parameter holding the key; -1: the record's bytes
};

struct RecordRoutine {
    const char* name;       // the routine's own spelling, used in the call log and by faults
    std::string_view file;  // empty: the routine keeps no file and answers a close only
    std::vector<KeyUse> keys;
    // The file's id in the store that served the last call: found by name once per store.
    mutable uint64_t served_by = 0;  // that store's serial
    mutable FileId file_id = 0;
};

// The whole call: faults, call log, status; never throws.
SUITE_API int32_t serve_record(const RecordRoutine& routine, void* common, void* access, void* record,
                               std::initializer_list<void*> key_areas, void* status, void* key_number,
                               void* signed_field) noexcept;

}  // namespace zivuder::suite
