/*
 * Looks up the marker and names the output through the same name buffer, so the marker test must
 * finish before the file name replaces it.
 */
#include "shared/trace.h"

#include <cstring>

namespace zivuder {

void Trace::write(std::string_view marker, std::string_view file, const char* area) {
    name_.view().put({0, kFileNameSize}, marker);
    existence_ = rt::check_file_exist(name_.data(), details_.data());
    if (existence_ != 0) return;
    name_.view().put({0, kFileNameSize}, file);
    file_.open_output(name_.all());
    // Each call overwrites the last, so the close's status is what remains.
    keep_status();
    file_.write(area, kTraceRecordSize);
    keep_status();
    file_.close();
    keep_status();
}

void Trace::keep_status() { std::memcpy(status_.data(), file_.status(), status_.size()); }

}  // namespace zivuder
