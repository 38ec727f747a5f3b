// The stand-in suite: one process-wide instance holding the store, the call
// log, the faults tests inject and the definitions of the suite's files. The
// routines (routines_*.cpp) are extern "C" exports that take exactly the
// parameters the programs pass and answer through the status block or the
// common area's suite error flag and text.
//
// Adding routines in another suite source:
//   - a record routine (status block last): describe it with a RecordRoutine
//     (record_routine.h) and let serve_record() do the work, or write the body
//     inside a RecordCall;
//   - a routine without a status block: write the body inside a PlainCall;
//   - its store file: a FileRegistration at namespace scope (every store the
//     suite opens gets it), its name in files.h;
//   - its demo data: a DemoRegistration (demo.h).
// Both call helpers apply the faults, write the call log line (while a test
// keeps the log: Suite::keep_log) and turn a C++ exception into a failure
// answer, so nothing crosses the exported function:
//
//   extern "C" SUITE_API int32_t OCRER111(void* common, void* input, void* operation) {
//       return guarded("OCRER111", [&] {
//           PlainCall call("OCRER111", common);
//           call.serve([&] { ... Suite::get().store() ... });
//       });
//   }
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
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
    std::string routine;       // as the routine names itself ("OCLIA01", "sconr53"); "cancel" for a cancel
    std::string access;        // the access code passed (5 digits), or empty
    std::string key_number;    // as passed (4 digits), or empty
    std::string signed_field;  // as passed (3 characters), or empty
    std::string status;        // the status answered (7 digits), or empty
    // Routine-specific detail: "fault" when a fault answered; the name for a
    // cancel; the message number for sconr53 / Sconr53; "INTEGRA1 00002 00005"
    // (identification, operation, status) for SCONR31; the failure's text when
    // the call failed underneath (status 2, or suite error flag "1").
    std::string note;
};

// A fault a test injects: the matching calls answer what it says instead of
// doing their work.
struct Fault {
    std::string routine;                    // exact routine name
    std::optional<std::string> access;      // only calls with this access code (5 digits)
    int nth = 1;                            // first matching call affected (1-based)
    int times = 1 << 30;                    // how many matching calls from the nth on
    std::optional<std::string> status;      // status to answer (digits; zero-padded on the left to 7)
    std::optional<char> error_flag;         // suite error flag to set
    std::optional<std::string> error_text;  // suite error text to set
    int seen = 0;                           // matching calls so far (kept by the suite)
};

// Fields the suite's session start (sconr136) copies into the common area. The
// store keeps them as the one record of the settings file.
struct Settings {
    std::string company_code = "0001";
    std::string process_date = "20261226";
    std::string second_date = "20261226";
    std::string log_drive = "c";
    std::string local_currency_code = "PEN";
    std::string local_currency_text = "SOLES";
    std::string integration_switch = "0";
    std::string integration_system_switches;                      // 50 characters, space-padded
    std::string second_integration_switch;                        // 80 characters, space-padded
    std::string integration_prefix = "INTEGRACION-VORN01";        // 18 characters
    std::string first_integration_number = "00000001";            // 8 digits
    std::string second_integration_number = "00000002";           // 8 digits
    std::string integration_file_path = "c:\\vorn\\integra.btr";  // up to 44 characters
};

class SUITE_API Suite {
public:
    // The process-wide suite. At first use of the store it opens the one named
    // by the host setting VORNSUITE_DB: a path or ":memory:" for SQLite,
    // "memory" (or unset) for the in-memory backend. A build without SQLite
    // serves every setting from memory.
    static Suite& get();

    // Throws std::runtime_error when the store named by VORNSUITE_DB cannot be
    // opened; the routines answer that as a failure.
    Store& store() { return store_ ? *store_ : open_store(); }
    // Replaces the store (tests, the seeder); the file definitions are applied
    // to it and its settings record, when it has one, is loaded.
    void use_store(std::unique_ptr<Store> store);

    // What a routine reads of the settings is what its store holds: the first
    // read opens the store, which loads its settings record.
    Settings& settings() {
        store();
        return settings_;
    }
    // Saves / loads the settings record in the store (the demo database keeps it).
    void save_settings();
    bool load_settings();  // false when the store has no settings record

    // The call log is kept only while a test asks for it (SuiteTest does); so
    // are the parameters that olavr02 and OCRER111 keep in values().
    void keep_log(bool on) { logging_ = on; }
    bool logging() const { return logging_; }
    const std::vector<CallEntry>& log() const { return log_; }
    void record(CallEntry entry) {
        if (logging_) log_.push_back(std::move(entry));
    }
    void clear_log() { log_.clear(); }
    // Routine names of the log in order (convenient for assertions).
    std::vector<std::string> routines() const;

    void add_fault(Fault fault) { faults_.push_back(std::move(fault)); }
    bool has_faults() const { return !faults_.empty(); }
    void clear_faults() { faults_.clear(); }
    // Counts the call against every fault of the routine and access code and
    // returns the first that applies to it, if any.
    const Fault* match_fault(std::string_view routine, std::string_view access);

    // Suite messages raised by sconr53 / Sconr53: 9-digit number -> text.
    std::map<std::string, std::string, std::less<>>& messages() { return messages_; }

    // Per-routine state that tests can preset (counters, data for postings...).
    std::map<std::string, std::string, std::less<>>& values() { return values_; }

    // Forgets log, faults and values; keeps the store, the settings and whether the log is kept.
    void reset_test_state();

private:
    Suite();
    Store& open_store();
    std::unique_ptr<Store> store_;
    Settings settings_;
    bool logging_ = false;
    std::vector<CallEntry> log_;
    std::vector<Fault> faults_;
    std::map<std::string, std::string, std::less<>> messages_;
    std::map<std::string, std::string, std::less<>> values_;
};

// Definitions of the suite's files (key paths per file). Routine sources
// register the files they serve at load time, so every store gets them.
SUITE_API std::vector<FileDef>& file_definitions();
struct FileRegistration {
    explicit FileRegistration(FileDef def) { file_definitions().push_back(std::move(def)); }
};

// Status text of a record manager status number: 7 digits.
SUITE_API std::string status_text(int btrieve_status);

// What both call helpers share: a fault that answered the call, the log note,
// and the run of the routine's work.
class SUITE_API CallHelper {
public:
    virtual ~CallHelper() = default;
    // True when a fault answered the call: the routine does no work.
    bool faulted() const { return faulted_; }
    void note(std::string text) { note_ = std::move(text); }
    // Runs the work unless a fault answered; an exception becomes the helper's
    // failure answer (fail()).
    template <class F>
    void serve(F&& work) {
        if (faulted_) return;
        try {
            work();
        } catch (const std::exception& e) {
            fail(e.what());
        } catch (...) {
            fail("unknown failure");
        }
    }

protected:
    virtual void fail(const char* what) = 0;
    bool faulted_ = false;
    std::string note_;
};

// Helper for the body of a record routine: reads the status block the caller
// passed, applies any fault, answers the status and writes the call log line.
// A failure answers status 2.
class SUITE_API RecordCall : public CallHelper {
public:
    // The fast paths are here, inline: every record routine call goes through them.
    RecordCall(const char* routine, void* common, void* access, void* status, void* key_number, void* signed_field)
        : routine_(routine),
          common_(static_cast<char*>(common)),
          status_(static_cast<char*>(status)),
          access_(static_cast<const char*>(access), 5),
          key_number_(static_cast<const char*>(key_number), 4),
          signed_field_(static_cast<const char*>(signed_field), 3),
          suite_(Suite::get()) {
        if (suite_.has_faults()) apply_fault();
    }
    ~RecordCall() override {  // writes the log line with the status as it stands then
        if (suite_.logging()) write_log();
    }
    RecordCall(const RecordCall&) = delete;
    RecordCall& operator=(const RecordCall&) = delete;

    std::string_view access() const { return access_; }
    int access_number() const { return small_number(access_); }  // the access code as a number
    int key_number() const { return small_number(key_number_); }
    char* common() const { return common_; }
    Store& store() const { return suite_.store(); }
    void answer(int btrieve_status) {                      // writes the 7-digit status
        if (btrieve_status >= 0 && btrieve_status < 10) {  // nearly every answer
            std::memset(status_, '0', 6);
            status_[6] = static_cast<char>('0' + btrieve_status);
        } else {
            answer_number(btrieve_status);
        }
    }

private:
    // The status block's few digits, by the rule of every display reader: the
    // low four bits of a character when they are 0 to 9, else 0.
    static int small_number(std::string_view digits) {
        int v = 0;
        for (char c : digits) {
            const int low = static_cast<unsigned char>(c) & 0x0F;
            v = v * 10 + (low <= 9 ? low : 0);
        }
        return v;
    }
    void apply_fault();
    void write_log() noexcept;
    void answer_number(int btrieve_status);
    void fail(const char* what) override;
    const char* routine_;
    char* common_;
    char* status_;
    std::string_view access_, key_number_, signed_field_;  // the caller's parameters
    Suite& suite_;
};

// Helper for routines without a status block (posting, computation, message,
// session routines): applies a fault's error flag and text, writes the log line.
// A failure sets the suite error flag to "1" and its text into the suite error text.
class SUITE_API PlainCall : public CallHelper {
public:
    PlainCall(const char* routine, void* common);
    ~PlainCall() override;
    PlainCall(const PlainCall&) = delete;
    PlainCall& operator=(const PlainCall&) = delete;

    char* common() const { return common_; }

private:
    void fail(const char* what) override;
    const char* routine_;
    char* common_;
};

// Outermost guard of an exported routine: whatever goes wrong before a call
// helper can answer is reported on standard error, never thrown to the caller.
template <class F>
int32_t guarded(const char* routine, F&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vornsuite: %s: %s\n", routine, e.what());
    } catch (...) {
        std::fprintf(stderr, "vornsuite: %s: unknown failure\n", routine);
    }
    return 0;
}

// Raises the numbered message into the common area: suite error text := the
// message's text (or "MENSAJE " and the number when the suite has none), error
// flag "1".
SUITE_API void raise_message(char* common, std::string_view number);

}  // namespace zivuder::suite

// The runtime tells a module of each cancel of its routines; the suite logs it
// (routine "cancel", note = the name the cancel resolved to, "OCRER596" for "Ocrer596").
extern "C" SUITE_API void zivuder_on_cancel(const char* name);
