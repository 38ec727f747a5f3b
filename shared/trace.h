// Traces: an image of the request area written as the one record of a trace
// file, replacing it, only while the writer's marker file exists. The shell and
// the programs that trace each keep one.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/runtime.h"
#include "shared/layout/field.h"

namespace zivuder {

inline constexpr std::size_t kTraceRecordSize = 8000;
inline constexpr std::size_t kFileNameSize = 42;

// The marker files and the trace files they switch on.
inline constexpr std::string_view kShellMarker = "c:\\zivuder.pista";
inline constexpr std::string_view kProgramMarker = "c:\\zivuder.pista-Logi";
inline constexpr std::string_view kShellInputTrace = "c:\\Zivuder-Input.Txt";
inline constexpr std::string_view kShellOutputTrace = "c:\\Zivuder-Output.Txt";

// A trace file a program writes before and after its work, under its marker.
struct TraceFiles {
    std::string_view marker;
    std::string_view before;
    std::string_view after;
};

class Trace {
public:
    // Writes the 8000 bytes at `area` to `file` when `marker` exists. The
    // statuses of the existence test and of the file operations are kept and
    // never acted on: a trace that cannot be written changes nothing.
    void write(std::string_view marker, std::string_view file, const char* area);

private:
    void keep_status();

    rt::LineFile file_;
    Record<kFileNameSize> name_;
    std::array<char, 16> details_{};
    std::array<char, 2> status_{' ', ' '};
    int16_t existence_ = 0;
};

}  // namespace zivuder
