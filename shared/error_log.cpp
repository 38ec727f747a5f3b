/*
 * Turns a message already placed in the record into a file on disk: write adds the reference to
 * the record and builds the name, so the message has to be set first.
 */
#include "shared/error_log.h"

namespace zivuder {

std::string file_name_safe(std::string_view reference) {
    std::string safe(reference);
    for (std::size_t i = 0; i < safe.size(); ++i) {
        const auto c = static_cast<unsigned char>(safe[i]);
        const bool invalid = c < 0x20 || c == 0x7F ||
                             std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos;
        // Neighbours are looked up in the untouched reference, because in safe the dot before may
        // already be "_": "a..b" gives "a__b", not "a_.b".
        const bool dot_run =
            c == '.' && ((i + 1 < reference.size() && reference[i + 1] == '.') || (i > 0 && reference[i - 1] == '.'));
        if (invalid || dot_run) safe[i] = '_';
    }
    return safe;
}

void ErrorLog::write(const char* area, Field reference_field, const CommonArea& common) {
    const std::string_view reference(area + reference_field.offset, reference_field.length);
    const Bytes name = file_name.view();
    char now[8];
    rt::current_time(now);
    name.put(error_log_name::drive_letter, common.text(common::log_drive_letter));
    name.put(error_log_name::directory, error_log::directory);
    name.put(error_log_name::time, std::string_view(now, sizeof now));
    // Only the name takes the cleaned reference; the record below keeps the bytes as received.
    name.put(error_log_name::reference, file_name_safe(reference));
    name.spaces(error_log_name::spaces);

    const Bytes r = record.view();
    r.put(error_log::reference, reference);
    r.spaces(error_log::gap);

    file_.open_output(file_name.all());
    file_.write(record.data(), error_log::size);
    file_.close();
}

}  // namespace zivuder
