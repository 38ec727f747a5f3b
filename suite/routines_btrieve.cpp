// The record manager's entry as the integration writer uses it: open, insert
// and close of the integration file. Every parameter is passed by reference;
// numbers are two-byte big-endian binary.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "shared/layout/common_area.h"
#include "shared/layout/integration_record.h"
#include "shared/layout/numbers.h"
#include "suite/files.h"
#include "suite/routines.h"
#include "suite/suite.h"

namespace zivuder::suite {
namespace {

inline constexpr std::size_t position_block_length = common::integration_position_block.length;

// Unique on the head: prefix, names, date, time, code and sequence.
const FileRegistration integration_file{
    {std::string(files::integration), integration::size, {{{integration::key}, true}}}};

// What an open leaves in the caller's position block, so that an insert can
// tell an opened block from any other.
inline constexpr std::string_view open_mark = "VORNSUITE INTEGRATION FILE OPEN";

namespace op {
inline constexpr uint16_t open = 0;
inline constexpr uint16_t close = 1;
inline constexpr uint16_t insert = 2;
}  // namespace op

std::string folded_path(std::string_view p) {
    const auto end = p.find_last_not_of(' ');
    std::string s(end == std::string_view::npos ? std::string_view() : p.substr(0, end + 1));
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool is_open(const char* position_block) { return std::string_view(position_block, open_mark.size()) == open_mark; }

int perform(uint16_t operation, char* position_block, const char* data, uint16_t data_length, const char* key) {
    switch (operation) {
        case op::open:
            // Windows file names: the case does not matter.
            if (folded_path({key, integration::open_key_size}) !=
                folded_path(Suite::get().settings().integration_file_path))
                return btr::file_not_found;
            std::memset(position_block, ' ', position_block_length);
            std::memcpy(position_block, open_mark.data(), open_mark.size());
            return btr::success;
        case op::insert:
            if (!is_open(position_block)) return btr::invalid_key;
            if (data_length < integration::size) return btr::data_length;
            return Suite::get().store().insert(files::integration, {data, integration::size});
        case op::close:
            if (!is_open(position_block)) return btr::invalid_key;
            std::memset(position_block, ' ', position_block_length);
            return btr::success;
        default: return btr::invalid_operation;
    }
}

}  // namespace
}  // namespace zivuder::suite

using namespace zivuder;
using namespace zivuder::suite;

extern "C" SUITE_API int32_t _BTRV(void* operation, void* status, void* position_block, void* data_buffer,
                                   void* data_length, void* key_buffer, void* key_number, void* /*block_2061*/,
                                   void* /*block_2059*/) {
    return guarded("_BTRV", [&] {
        const uint16_t opcode = read_binary2(static_cast<const char*>(operation));
        CallEntry entry{
            "_BTRV", display(opcode, 5), display(read_binary2(static_cast<const char*>(key_number)), 4), "", "", ""};
        int answered = 0;
        if (const Fault* f = Suite::get().match_fault("_BTRV", entry.access)) {
            answered =
                f->status ? static_cast<int>(read_display(*f->status)) : read_binary2(static_cast<char*>(status));
            entry.note = "fault";
        } else {
            try {
                answered =
                    perform(opcode, static_cast<char*>(position_block), static_cast<const char*>(data_buffer),
                            read_binary2(static_cast<const char*>(data_length)), static_cast<const char*>(key_buffer));
            } catch (const std::exception& e) {
                answered = btr::io_error;
                entry.note = e.what();
            }
        }
        write_binary2(static_cast<char*>(status), static_cast<uint16_t>(answered));
        entry.status = status_text(answered);
        Suite::get().record(std::move(entry));
    });
}
