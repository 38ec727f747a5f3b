#include "suite/suite.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "shared/layout/common_area.h"
#include "shared/layout/numbers.h"
#include "suite/files.h"

namespace zivuder::suite {
namespace {

// The settings record: one record under a constant key.
namespace settings_record {
// The columns follow the 8-byte key without gaps and end here: the last starts at 217 and is 44
// long, giving 261. Moving or resizing one changes how stored records are read.
inline constexpr std::size_t size = 261;
inline constexpr Field key{0, 8};
inline constexpr std::string_view key_value = "SETTINGS";
struct Column {
    Field field;
    std::string Settings::*member;
};
inline const std::array<Column, 13> columns = {{
    {{8, 4}, &Settings::company_code},
    {{12, 8}, &Settings::process_date},
    {{20, 8}, &Settings::second_date},
    {{28, 1}, &Settings::log_drive},
    {{29, 3}, &Settings::local_currency_code},
    {{32, 20}, &Settings::local_currency_text},
    {{52, 1}, &Settings::integration_switch},
    {{53, 50}, &Settings::integration_system_switches},
    {{103, 80}, &Settings::second_integration_switch},
    {{183, 18}, &Settings::integration_prefix},
    {{201, 8}, &Settings::first_integration_number},
    {{209, 8}, &Settings::second_integration_number},
    {{217, 44}, &Settings::integration_file_path},
}};
}  // namespace settings_record

const FileRegistration settings_file{
    {std::string(files::settings), settings_record::size, {{{settings_record::key}, true}}}};

// Drops the padding on the right only; leading spaces stay, and an all-space field becomes empty.
std::string trimmed(std::string_view s) {
    const auto end = s.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1));
}

// An empty setting counts as unset. Without SQLite a named database gives a warning and a memory
// store, whereas with SQLite a failed open throws to the caller.
std::unique_ptr<Store> open_configured_store() {
    const char* setting = std::getenv("VORNSUITE_DB");
    const std::string db = setting ? setting : "";
    if (db.empty() || db == "memory") return open_memory_store();
    if (!sqlite_available()) {
        std::fprintf(stderr, "vornsuite: built without SQLite; VORNSUITE_DB=%s served from memory\n", db.c_str());
        return open_memory_store();
    }
    return open_sqlite_store(db);
}

// A fault's status, written as 7 digits.
std::string fault_status(std::string_view s) {
    // The result has 7 characters whatever the input, because apply_fault copies exactly that
    // many. "42" becomes "0000042", and a longer text keeps its first 7.
    return s.size() >= 7 ? std::string(s.substr(0, 7)) : std::string(7 - s.size(), '0') + std::string(s);
}

// Flag and text are independent: one the fault doesn't set keeps what the common area already
// held.
void apply_error(char* common, const Fault& f) {
    if (!common) return;
    const Bytes c(common, zivuder::common::size);
    if (f.error_flag) c.put(zivuder::common::suite_error_flag, std::string(1, *f.error_flag));
    if (f.error_text) c.put(zivuder::common::suite_error_text, *f.error_text);
}

}  // namespace

std::vector<FileDef>& file_definitions() {
    // A local static exists from the first call on, so registrations in other sources can run in
    // any order during loading.
    static std::vector<FileDef> defs;
    return defs;
}

Suite::Suite() {
    // A few of the numbers the programs raise, so that their texts read as the
    // suite's own; any other number answers "MENSAJE nnnnnnnnn".
    messages_ = {
        {"000000792", "Prestamo no encontrado despues del pago"},
        {"000006975", "Prestamo no registrado"},
        {"000008320", "Fecha de proceso anterior a la fecha del prestamo"},
        {"000008321", "Fecha de proceso anterior a la fecha de calculo"},
        {"000008969", "Prestamo bloqueado por otro usuario"},
        {"000009267", "Moneda no registrada"},
        {"000009359", "Importe de movimientos mayor al pagado"},
        {"000009360", "Importe de movimientos menor al pagado"},
        {"000009394", "Cheque del canal no registrado"},
    };
}

Suite& Suite::get() {
    static Suite suite;
    return suite;
}

Store& Suite::open_store() {
    use_store(open_configured_store());
    return *store_;
}

void Suite::use_store(std::unique_ptr<Store> store) {
    for (const FileDef& def : file_definitions()) store->define(def);
    // The store must be in place before load_settings, which goes through store(). With store_
    // still null that would open the configured store and come back here without end.
    store_ = std::move(store);
    load_settings();
}

// The lookup decides between update and insert, so repeated saves keep a single record.
void Suite::save_settings() {
    std::string rec(settings_record::size, ' ');
    const Bytes r(rec.data(), rec.size());
    r.put(settings_record::key, settings_record::key_value);
    for (const auto& col : settings_record::columns) r.put(col.field, settings_.*col.member);
    Store& s = store();
    std::string found;
    if (s.get_equal(files::settings, 0, settings_record::key_value, found) == btr::success)
        s.update(files::settings, rec);
    else
        s.insert(files::settings, rec);
    s.close(files::settings);
}

bool Suite::load_settings() {
    std::string rec;
    Store& s = store();
    const bool found = s.get_equal(files::settings, 0, settings_record::key_value, rec) == btr::success;
    s.close(files::settings);
    if (!found) return false;
    const Bytes r(rec.data(), rec.size());
    // The padding is removed, so a value shorter than its field comes back as it was set. Without
    // a record the function has already returned and the current settings stand.
    for (const auto& col : settings_record::columns) settings_.*col.member = trimmed(r.text(col.field));
    return true;
}

std::vector<std::string> Suite::routines() const {
    std::vector<std::string> out;
    for (const CallEntry& e : log_) out.push_back(e.routine);
    return out;
}

// A fault without an access code matches any access. The pointer leads into faults_, so it holds
// only until faults are added or cleared.
const Fault* Suite::match_fault(std::string_view routine, std::string_view access) {
    const Fault* hit = nullptr;
    for (Fault& f : faults_) {
        if (f.routine != routine || (f.access && *f.access != access)) continue;
        ++f.seen;
        // The loop goes on after a hit because later faults must count this call too. With nth 2
        // and times 1, the first call has seen 1 and misses, the second hits (2 - 2 < 1), and the
        // third misses (3 - 2 is not below 1). Subtracting avoids the overflow that nth + times
        // could reach.
        if (!hit && f.seen >= f.nth && f.seen - f.nth < f.times) hit = &f;
    }
    return hit;
}

void Suite::reset_test_state() {
    log_.clear();
    faults_.clear();
    values_.clear();
}

std::string status_text(int btrieve_status) {
    // A negative number is written as zero; 22 gives "0000022".
    return display(static_cast<uint64_t>(btrieve_status < 0 ? 0 : btrieve_status), 7);
}

// ---- RecordCall ----------------------------------------------------------------

void RecordCall::apply_fault() {
    if (const Fault* f = suite_.match_fault(routine_, access_)) {
        // This makes serve() skip the work. A fault without a status leaves the caller's status
        // bytes as they were.
        faulted_ = true;
        if (f->status) std::memcpy(status_, fault_status(*f->status).data(), 7);
        apply_error(common_, *f);
        note_ = "fault";
    }
}

void RecordCall::write_log() noexcept {
    try {
        // The parameters are copied, since the log outlives the caller's buffers. The status is
        // read here, at the end of the call, so it is the final answer.
        suite_.record({routine_, std::string(access_), std::string(key_number_), std::string(signed_field_),
                       std::string(status_, 7), note_});
    } catch (...) {
        // Out of memory for the log line: the answer stands without it.
    }
}

void RecordCall::answer_number(int btrieve_status) {
    // Takes the statuses that the inline path in answer() leaves over: 10 and above, and
    // negatives, which become zero.
    write_display(status_, 7, static_cast<uint64_t>(btrieve_status < 0 ? 0 : btrieve_status));
}
// The status block holds only digits, so the text goes to the log note.
void RecordCall::fail(const char* what) {
    answer(btr::io_error);
    note_ = what;
}

// ---- PlainCall -----------------------------------------------------------------

PlainCall::PlainCall(const char* routine, void* common) : routine_(routine), common_(static_cast<char*>(common)) {
    Suite& suite = Suite::get();
    if (!suite.has_faults()) return;
    // Plain routines pass no access code, so a fault that asks for a particular code doesn't match
    // them.
    if (const Fault* f = suite.match_fault(routine_, "")) {
        faulted_ = true;
        apply_error(common_, *f);
        note_ = "fault";
    }
}

PlainCall::~PlainCall() {
    Suite& suite = Suite::get();
    if (!suite.logging()) return;
    // An exception leaving a destructor would end the process, so a log line that can't be stored
    // is dropped.
    try {
        suite.record({routine_, "", "", "", "", note_});
    } catch (...) {
    }
}

void PlainCall::fail(const char* what) {
    // The note is set before the null check, so the log shows the failure even when there is no
    // common area to answer in.
    note_ = what;
    if (!common_) return;
    const Bytes c(common_, zivuder::common::size);
    c.put(zivuder::common::suite_error_flag, "1");
    c.put(zivuder::common::suite_error_text, what);
}

// ---- messages ------------------------------------------------------------------

void raise_message(char* common, std::string_view number) {
    const Bytes c(common, zivuder::common::size);
    const auto& messages = Suite::get().messages();
    // The number is compared as text, so its leading zeros count. "000009267" finds "Moneda no
    // registrada", while an unknown "000000001" answers "MENSAJE 000000001".
    const auto it = messages.find(number);
    c.put(zivuder::common::suite_error_text, it != messages.end() ? it->second : "MENSAJE " + std::string(number));
    c.put(zivuder::common::suite_error_flag, "1");
}

}  // namespace zivuder::suite

extern "C" SUITE_API void zivuder_on_cancel(const char* name) {
    zivuder::suite::guarded("cancel", [&] {
        // A null name is logged as an empty note, since a string can't be built from a null
        // pointer.
        zivuder::suite::Suite::get().record({"cancel", "", "", "", "", name ? name : ""});
    });
}
