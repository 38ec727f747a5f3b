// The stand-in suite: one process-wide instance holding the store, the call
// log, the faults tests inject and the definitions of the suite's files. The
// routines (routines_*.cpp) are extern "C" exports that take exactly the
// parameters the programs pass and answer through the status block or the
// common area's suite error flag and text.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "suite/store.h"
#include "suite/suite_api.h"

namespace zivuder::suite {

// One line of the call log.
struct CallEntry {
    std::string routine;       // as the routine names itself ("OCLIA01"); "cancel" for a cancel
    std::string access;        // the access code passed (5 digits), or empty
    std::string key_number;    // as passed, or empty
    std::string signed_field;  // as passed, or empty
    std::string status;        // the status answered (7 digits), or empty
    std::string note;          // routine-specific detail (the cancelled name, a mode, dates...)
};

// A fault a test injects: the matching calls answer what it says instead of
// doing their work.
struct Fault {
    std::string routine;                // exact routine name
    std::optional<std::string> access;  // only calls with this access code
    int nth = 1;                        // first matching call affected (1-based)
    int times = 1 << 30;                // how many matching calls from the nth on
    std::optional<std::string> status;  // status to answer (7 digits)
    std::optional<char> error_flag;     // suite error flag to set
    std::optional<std::string> error_text;  // suite error text to set
    int seen = 0;                       // matching calls so far (kept by the suite)
};

// Fields the suite's session start (sconr136) copies into the common area.
struct Settings {
    std::string company_code = "0001";
    std::string process_date = "20261226";
    std::string second_date = "20261226";
    std::string log_drive = "c";
    std::string local_currency_code = "PEN";
    std::string local_currency_text = "SOLES";
    std::string integration_switch = "0";
    std::string integration_system_switches;  // 50 characters
    std::string second_integration_switch;    // 80 characters
    std::string integration_prefix = "INTEGRACION-VORN01";  // 18 characters
    std::string first_integration_number = "00000001";
    std::string second_integration_number = "00000002";
    std::string integration_file_path = "c:\\vorn\\integra.btr";
};

class SUITE_API Suite {
public:
    // The process-wide suite. On first use it opens the store named by the host
    // setting VORNSUITE_DB: a path or ":memory:" for SQLite, "memory" (or unset)
    // for the in-memory backend.
    static Suite& get();

    Store& store();
    // Replaces the store (tests); the file definitions are applied to it.
    void use_store(std::unique_ptr<Store> store);

    Settings& settings() { return settings_; }
    // Saves / loads the settings record in the store (the demo database keeps it).
    void save_settings();
    void load_settings();

    std::vector<CallEntry>& log() { return log_; }
    void clear_log() { log_.clear(); }
    // Routine names of the log in order (convenient for assertions).
    std::vector<std::string> routines() const;

    void add_fault(Fault fault) { faults_.push_back(std::move(fault)); }
    void clear_faults() { faults_.clear(); }
    // Counts the call and returns the fault that applies to it, if any.
    Fault* match_fault(std::string_view routine, std::string_view access);

    // Suite messages raised by sconr53: number -> text.
    std::map<std::string, std::string>& messages() { return messages_; }

    // Per-routine state that tests can preset (counters, data for postings...).
    std::map<std::string, std::string>& values() { return values_; }

    // Forgets log, faults and values; keeps the store and settings.
    void reset_test_state();

private:
    Suite();
    std::unique_ptr<Store> store_;
    Settings settings_;
    std::vector<CallEntry> log_;
    std::vector<Fault> faults_;
    std::map<std::string, std::string> messages_;
    std::map<std::string, std::string> values_;
};

// Definitions of the suite's files (key paths per file). Routines register the
// files they serve at load time, so every store gets them.
SUITE_API std::vector<FileDef>& file_definitions();
struct FileRegistration {
    explicit FileRegistration(FileDef def) { file_definitions().push_back(std::move(def)); }
};

// Helper for the body of a record routine: reads the status block the caller
// passed, applies any fault, answers the status and writes the call log line.
class SUITE_API RecordCall {
public:
    RecordCall(const char* routine, void* common, void* access, void* status, void* key_number,
               void* signed_field);
    ~RecordCall();  // writes the log line with the status answered
    RecordCall(const RecordCall&) = delete;
    RecordCall& operator=(const RecordCall&) = delete;

    // True when a fault answered the call: the routine returns at once.
    bool faulted() const { return faulted_; }
    std::string_view access() const { return access_; }
    int key_number() const;  // as a number
    char* common() const { return common_; }
    Store& store() const { return Suite::get().store(); }
    void answer(int btrieve_status);  // writes the 7-digit status
    void note(std::string text) { note_ = std::move(text); }

private:
    const char* routine_;
    char* common_;
    char* status_;
    std::string access_, key_number_, signed_field_, note_;
    bool faulted_ = false;
};

// Helper for routines without a status block (posting, computation, message,
// session routines): applies a fault's error flag and text, writes the log line.
class SUITE_API PlainCall {
public:
    PlainCall(const char* routine, void* common);
    ~PlainCall();
    PlainCall(const PlainCall&) = delete;
    PlainCall& operator=(const PlainCall&) = delete;
    bool faulted() const { return faulted_; }
    char* common() const { return common_; }
    void note(std::string text) { note_ = std::move(text); }

private:
    const char* routine_;
    char* common_;
    std::string note_;
    bool faulted_ = false;
};

// Raises the numbered message into the common area: suite error text := the
// message's text (or "MENSAJE nnnnnnnnn" when the suite has none), error flag "1".
SUITE_API void raise_message(char* common, std::string_view number);

}  // namespace zivuder::suite
