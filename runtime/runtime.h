// The host layer: everything Zivuder needs from the operating system and the
// program loader, behind one header. The programs reach each other and the
// suite only through call() and cancel(); they touch files only through
// file_exists() and LineFile. runtime/posix and runtime/win32 hold the two
// implementations; runtime/runtime.cpp holds what both share (the program
// table, the instances, name rules, the call thunks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "zivuder.h"

namespace zivuder::rt {

// Values an exported entry returns when the platform, not the program, failed.
// Channels judge an operation by the result code in the area; these values only
// tell a host why no result code was written.
inline constexpr int32_t kPlatformError = ZIVUDER_PLATFORM_ERROR;  // a name could not be resolved, or a C++ exception
inline constexpr int32_t kNullArea = ZIVUDER_NULL_AREA;            // the caller passed a null area pointer

// The largest number of parameters any program passes to one call (OCREA38 takes
// the common area, the access code, the loan record, 18 key areas and the three
// trailing status fields: 24).
inline constexpr std::size_t kMaxCallParameters = 32;

// Thrown by call() for a name that cannot be resolved, caught by the guard of
// every exported entry (guarded()). Never crosses an exported function.
class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- programs -----------------------------------------------------------

// A transaction program: its data members are its working storage.
class Program {
public:
    virtual ~Program() = default;
    virtual int32_t run(char* area) = 0;
};

// How the runtime makes a program's storage: a block of `size` bytes, and
// the program built in it from its initial values. The block outlives the
// instance: the next instance after a cancel is built again in the same
// block, so that a request does not allocate and free the program's storage.
//
// The program is default-initialised, not value-initialised: the block is not
// zeroed first (a program's common area alone is 250 KB, which would be
// written twice). So every member of a program has its initial value from its
// own constructor or initialiser; one without would keep what the previous
// instance left in the block.
struct ProgramType {
    std::size_t size;
    std::size_t align;
    Program* (*construct)(void* block);
};
template <class P>
inline constexpr ProgramType program_type{sizeof(P), alignof(P), [](void* block) -> Program* { return new (block) P; }};

// Entry point type of everything called by name with one area (programs).
using ProgramEntry = int32_t (*)(void* area);

// The export name of a program: upper case, "0" for every "-".
// "Zivuder-Registrar-Pago-KZV" -> "ZIVUDER0REGISTRAR0PAGO0KZV". Names without
// "-" (suite routines) are returned unchanged.
std::string export_name(std::string_view program_name);

// The runtime's table of this library's own programs; looked up before any
// module library. Tests may register stand-ins under any name (replacing the
// entry) and remove them again.
void register_program(std::string_view name, void* entry);
void unregister_program(std::string_view name);

// Runs the instance of program P kept under `name`, making it on first entry.
// Used by the exported program entries; also guards the entry (see guarded()).
// A null area is answered kNullArea without running anything.
int32_t enter_program(std::string_view name, const ProgramType& type, void* area);
template <class P>
int32_t enter_program(std::string_view name, void* area) {
    return enter_program(name, program_type<P>, area);
}

// True while a program of this library has an instance (between its first call
// and its cancel).
bool has_instance(std::string_view name);

// The instance kept under `name`, made on first use. For a program with several
// entries sharing one storage (the shell); the caller holds the pointer while
// it runs, so a cancel meanwhile only takes effect once it returns.
std::shared_ptr<Program> instance(std::string_view name, const ProgramType& type);

namespace detail {
// Registers one of the library's own programs at static initialisation; this
// entry is what unregister_program() and clear_stand_ins() restore.
struct OwnProgram {
    OwnProgram(std::string_view name, void* entry);
};
}  // namespace detail

// Registers the exported entry `Export` as the library's own program `program_name`.
#define ZIVUDER_OWN_PROGRAM(program_name, Export)                                 \
    static const ::zivuder::rt::detail::OwnProgram zivuder_own_program_##Export { \
        program_name, reinterpret_cast<void*>(&Export)                            \
    }

// Defines the exported entry of program class `Class` named `program_name`
// (`Export` is its export name) and registers it in the program table:
//   ZIVUDER_PROGRAM(RegistrarPago, "Zivuder-Registrar-Pago-KZV", ZIVUDER0REGISTRAR0PAGO0KZV);
#define ZIVUDER_PROGRAM(Class, program_name, Export)                    \
    extern "C" ZIVUDER_API int32_t Export(void* area) {                 \
        return ::zivuder::rt::enter_program<Class>(program_name, area); \
    }                                                                   \
    ZIVUDER_OWN_PROGRAM(program_name, Export)

// ---- call and cancel by name ----------------------------------------------

// Calls the named program or routine with positional pointer parameters.
// Resolution: the program table, then each loaded module library in load
// order, then (POSIX) the host process's global scope; an exact match wins,
// otherwise names match without regard to case. Entries are cached.
// Throws PlatformError when the name cannot be resolved.
int32_t call(std::string_view name, std::span<void* const> parameters);
inline int32_t call(std::string_view name, std::initializer_list<void*> parameters) {
    return call(name, std::span<void* const>(parameters.begin(), parameters.size()));
}

// The call with an exception branch: an unresolvable name is not called and
// std::nullopt comes back.
std::optional<int32_t> call_optional(std::string_view name, std::span<void* const> parameters);
inline std::optional<int32_t> call_optional(std::string_view name, std::initializer_list<void*> parameters) {
    return call_optional(name, std::span<void* const>(parameters.begin(), parameters.size()));
}

// Cancels the named program: its next call starts from its initial values.
// Matched without regard to case ("Ocrer596" cancels OCRER596). A module that
// exports `zivuder_on_cancel(const char*)` is told of cancels of its routines.
void cancel(std::string_view name);

// ---- module libraries -------------------------------------------------------

// Loads a module library by file name. The handle is stored, never examined.
// A library already loaded, or already known to be missing, costs a lookup
// only. On POSIX a name "Stem.dll" is searched as given and then as
// "libstem.so", each in the module directory (module_directory()).
void load_library(std::string_view file_name);
// Loads each library of a fixed list (the preload), as load_library() does.
// A list loaded before, with no library loaded, given up or forgotten since,
// is not looked at again.
void load_libraries(std::span<const std::string_view> file_names);

// ---- files -------------------------------------------------------------------

// The file-existence test over a 42-character space-padded name: 0 when the
// file exists, non-zero otherwise. The 16-byte details block is filled with
// the size and is not read by any program.
int16_t check_file_exist(const char* name42, char* details16);

// A line-sequential file opened for output only. Each record is written in
// full (trailing spaces kept) followed by the platform's line end: "\n" on
// POSIX, "\r\n" on Win32. A file that exists is replaced: its records are
// written over it in place and, at the close, its length set to what was
// written when it differs (a truncated file costs the file system a
// write-back at its close). status() holds the two-character status of the
// last operation: "00" success, "30" open failed, "48" write or close of a
// file that is not open.
class LineFile {
public:
    LineFile() = default;
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // name: a Windows file name as the programs write it, trailing spaces ignored.
    void open_output(std::string_view name);
    void write(const char* record, std::size_t length);
    void close();
    bool is_open() const { return handle_ != nullptr; }
    const char* status() const { return status_; }

private:
    void* handle_ = nullptr;
    std::uint64_t written_ = 0;
    char status_[3] = {' ', ' ', '\0'};
};

// ---- date, time, text ---------------------------------------------------------

void current_date(char* yyyymmdd);  // 8 digits
void current_time(char* hhmmsscc);  // 8 digits, hundredths last
// Takes the date and time again until they are no longer the ones given (a
// later hundredth), waiting at most about two hundredths, and puts them
// there. False, and nothing changed, when the clock did not move on: the test
// clock (set_clock) stands still.
bool next_hundredth(char* yyyymmdd, char* hhmmsscc);
void to_upper(char* text, std::size_t length);

// ---- run control ----------------------------------------------------------------

// Ends the run with `value` (only used when a program runs as the main program).
[[noreturn]] void stop_run(int32_t value);
// Runs the named entry as the main program of a run: its exit stops the run.
[[noreturn]] void run_as_main(std::string_view name);
// True while the current run's main program is the running entry.
bool running_as_main();

// ---- guard of the exported entries -------------------------------------------------

// Runs `body`; a PlatformError or any other C++ exception is reported on
// standard error and kPlatformError is returned instead. Every exported
// function runs inside it, so nothing is thrown across the library boundary.
template <class F>
int32_t guarded(std::string_view entry, F&& body) noexcept;
void report_platform_error(std::string_view entry, const char* what) noexcept;
// The line of a platform error that fails one step only, not the request (a
// name a program needs once its posting is committed): written like any
// platform error's, but not counted by platform_errors(), since the request
// goes on to its answer.
void report_step_given_up(const char* what) noexcept;

// How many platform errors the guards have reported on this thread so far. A
// program's own entry turns its platform error into kPlatformError, a value a
// suite routine may return as well: a caller that must know whether the
// program it called failed compares this count before and after the call.
std::uint64_t platform_errors() noexcept;

// ---- one request at a time ------------------------------------------------------------

// Runs `body` under the process-wide lock of the exported operations: the
// programs' storage and the suite's common area exist once per process, so a
// second caller waits until the first one's operation has returned. A call
// made on a thread that already holds the lock (an operation called from
// inside an operation) would wait for ever: it is refused with kPlatformError
// and one line on standard error, and the running operation goes on. `body`
// must not throw: it is a guarded() call.
template <class F>
int32_t serialised(std::string_view entry, F&& body) noexcept;

// ---- paths and host settings ------------------------------------------------------

// Maps a Windows file name the programs use ("c:\zivuder.pista") to a host path.
// Win32: unchanged. POSIX: "<drive root>/<lower-case letter>/<rest>", with "\"
// turned into "/"; a name without a drive ("trace.txt") is used as it stands.
// A name whose drive is not a letter (" :\vorn\...", a drive letter the suite
// left blank) names no file on either platform: "" is answered, which no open
// or existence test finds.
std::string host_path(std::string_view windows_name);

// The drive root (POSIX): the setting ZIVUDER_DRIVE_ROOT of the host
// environment, else "/var/lib/zivuder/drives". Tests point it elsewhere.
const std::string& drive_root();
void set_drive_root(std::string root);

// Directory searched for module libraries (POSIX): ZIVUDER_MODULE_DIR, else
// the directory that holds this library.
const std::string& module_directory();
void set_module_directory(std::string directory);

// ---- test hooks ------------------------------------------------------------------------

// Only the test variant of the library (zivuder-testing, which the tests,
// benchmarks and fuzz targets link) has these switches; the shipped library
// is built without them, so no host that loads it can reach them.
#if defined(ZIVUDER_TESTING)
namespace testing {
// Fixes the clock: current_date/current_time answer these until cleared.
void set_clock(std::string_view yyyymmdd, std::string_view hhmmsscc);
void clear_clock();
// Makes a name unresolvable (as if no module exported it) until cleared.
void hide_name(std::string_view name);
// The same from the name's nth call on (1-based), counting the calls made by
// name (call() and call_optional()) from now on; names are matched without
// regard to case. Cleared with the hidden names.
void hide_name_from_call(std::string_view name, std::size_t nth);
void clear_hidden_names();
// Drops every instance, the resolution cache and the loaded-library table,
// and what forget_at_reset() registered.
void reset();
// Puts the program table back to the library's own programs.
void clear_stand_ins();
// How many times load_library() has searched the file system so far.
std::size_t library_searches();
// While on, the storage block an instance leaves is filled with 0xA5 before
// the next instance is built in it: a program member without an initial value
// then shows, instead of the last instance's value passing unseen.
void scribble_kept_storage(bool on);
// How many times check_file_exist() has tested a name so far.
std::size_t existence_checks();
// The program instances built so far, and the bytes of storage they were
// built in.
struct BuiltStorage {
    std::size_t programs = 0;
    std::size_t bytes = 0;
};
BuiltStorage built_storage();
// Registers what reset() forgets besides the runtime's own state: a
// process-wide memory of one of the library's pieces.
void forget_at_reset(void (*forget)());
}  // namespace testing
#endif

// ---- implementation of guarded() and serialised() --------------------------------------------

namespace detail {
// Takes the operations' lock for the calling thread; false (and nothing held)
// when this thread holds it already.
bool enter_operation() noexcept;
void leave_operation() noexcept;
void report_reentry(std::string_view entry) noexcept;
}  // namespace detail

template <class F>
int32_t serialised(std::string_view entry, F&& body) noexcept {
    if (!detail::enter_operation()) {
        detail::report_reentry(entry);
        return kPlatformError;
    }
    struct Leave {
        ~Leave() { detail::leave_operation(); }
    } leave;
    return body();
}

template <class F>
int32_t guarded(std::string_view entry, F&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        report_platform_error(entry, e.what());
    } catch (...) {
        report_platform_error(entry, "unknown exception");
    }
    return kPlatformError;
}

}  // namespace zivuder::rt
