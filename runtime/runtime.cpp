// What both platforms share: the program table, the instances, name
// resolution and its cache, the call thunks, the loaded-library table, files,
// clock and host settings. Every OS call goes through platform.h.
#include "runtime/runtime.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/platform.h"

namespace zivuder::rt {
namespace {

// ---- names ----

char upper_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper_char(c);
    return out;
}

// The key under which a program's instance and a hidden name are kept.
std::string canonical(std::string_view name) { return upper(export_name(name)); }

std::string_view trim_right(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

// A map keyed by names as the programs give them, with the names found kept
// in front by where the caller's name lay: the programs call the same
// routines, and test the same marker files, by the same names on every
// request, mostly from names fixed in their code, so each of those keeps a
// place in front, and finding it again costs a compare of its few bytes
// instead of a hash and a walk of its bucket. A name is always taken by what
// it says: a caller's buffer that names something else by now is looked up
// again. A value stays where it is until clear() or erase_if().
template <class V>
class NameMap {
public:
    V* find(std::string_view name) {
        const std::size_t home = place(name.data());
        for (std::size_t probe = 0; probe < kProbes; ++probe) {
            const Front& front = front_[(home + probe) % kFront];
            if (front.value == nullptr) break;
            if (front.at == name.data() && front.says(name)) return front.value;
        }
        const auto it = map_.find(name);
        if (it == map_.end()) return nullptr;
        if (name.size() <= kLongestKept) keep(home, Front(name, &it->second));
        return &it->second;
    }
    // The value under `name`, made from `value` when there is none.
    V& emplace(std::string_view name, V value) {
        return map_.try_emplace(std::string(name), std::move(value)).first->second;
    }
    std::size_t size() const { return map_.size(); }
    void clear() {
        map_.clear();
        front_ = {};
    }
    template <class Predicate>
    void erase_if(Predicate predicate) {
        std::erase_if(map_, predicate);
        front_ = {};
    }

private:
    static constexpr std::size_t kLongestKept = 32;
    // A name kept in front, with its bytes, so that telling it again takes
    // no other memory than its place.
    struct Front {
        Front() = default;
        Front(std::string_view name, V* found) : at(name.data()), value(found), length(name.size()) {
            std::memcpy(bytes.data(), name.data(), name.size());
        }
        bool says(std::string_view name) const {
            if (name.size() != length) return false;
            for (std::size_t i = 0; i < length; ++i) {
                if (bytes[i] != name[i]) return false;
            }
            return true;
        }
        const char* at = nullptr;  // where the caller's name lay
        V* value = nullptr;
        std::size_t length = 0;
        std::array<char, kLongestKept> bytes{};
    };
    static constexpr std::size_t kFront = 128;
    static constexpr std::size_t kProbes = 4;
    static std::size_t place(const char* at) {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(at));
        return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ULL) >> 57);
    }
    // In the first free place from home on, or over the one kept for the same
    // place of the caller's, or else over home.
    void keep(std::size_t home, const Front& kept) {
        for (std::size_t probe = 0; probe < kProbes; ++probe) {
            Front& front = front_[(home + probe) % kFront];
            if (front.value == nullptr || front.at == kept.at) {
                front = kept;
                return;
            }
        }
        front_[home] = kept;
    }
    StringMap<V> map_;
    std::array<Front, kFront> front_{};
};

// ---- the call thunks: one function-pointer type per parameter count ----

using Thunk = int32_t (*)(void* entry, void* const* p);

template <std::size_t>
using Pointer = void*;

template <std::size_t... I>
int32_t invoke(void* entry, void* const* p, std::index_sequence<I...>) {
    using Entry = int32_t (*)(Pointer<I>...);
    return reinterpret_cast<Entry>(entry)(p[I]...);
}

template <std::size_t N>
int32_t thunk(void* entry, void* const* p) {
    return invoke(entry, p, std::make_index_sequence<N>{});
}

template <std::size_t... N>
constexpr std::array<Thunk, sizeof...(N)> make_thunks(std::index_sequence<N...>) {
    return {&thunk<N>...};
}

constexpr auto kThunks = make_thunks(std::make_index_sequence<kMaxCallParameters + 1>{});

// ---- state ----

using OnCancel = void (*)(const char*);

struct Module {
    std::string path;
    platform::Module handle = nullptr;
    OnCancel on_cancel = nullptr;
    bool indexed = false;
    std::map<std::string, std::string> by_upper;  // upper-case name -> exported name
};

// A program's place in the runtime: its instance while it has one, and a
// block its storage can be built in, kept from one instance to the next.
struct Slot {
    std::shared_ptr<Program> instance;
    void* spare = nullptr;
    std::size_t spare_size = 0;
    std::size_t spare_align = 0;
};

// Where a name resolved to. module is null for the program table; for the
// global scope it is the global pseudo-module.
struct Resolved {
    void* entry = nullptr;
    std::string symbol;
    Module* module = nullptr;
};

struct State {
    std::map<std::string, void*, std::less<>> table;                  // export name -> entry
    std::map<std::string, void*, std::less<>> own;                    // the library's own programs
    std::map<std::string, std::unique_ptr<Slot>, std::less<>> slots;  // canonical name; never erased
    NameMap<Slot*> slot_of_name;                                      // name as called
    std::vector<std::unique_ptr<Module>> modules;                     // load order
    NameMap<bool> libraries;  // file name as asked -> loaded (false: known missing)
    NameMap<Resolved> cache;  // name as called
    Module global;            // the host's global scope (handle unused)
    // Raised whenever the loaded-library table changes; the lists loaded
    // whole at the generation they were loaded at.
    std::uint64_t library_generation = 0;
    std::vector<std::pair<std::span<const std::string_view>, std::uint64_t>> loaded_lists;
    // Host paths of the names tested for existence (the marker files): the
    // test is then the one system call.
    NameMap<std::string> existence_paths;
    std::optional<std::string> drive_root;
    std::optional<std::string> module_directory;
    int depth = 0;       // nesting of call()
    int main_depth = 0;  // depth of the main program's entry, 0 when none
#if defined(ZIVUDER_TESTING)
    // What the test hooks set and count.
    std::set<std::string, std::less<>> hidden;  // canonical names
    // Canonical name -> calls left before it is hidden (hide_name_from_call).
    std::map<std::string, std::size_t, std::less<>> hidden_from;
    std::size_t library_searches = 0;
    std::atomic<std::size_t> existence_checks{0};
    testing::BuiltStorage built;
    bool scribble_kept_storage = false;
    std::vector<void (*)()> forget_at_reset;
    std::optional<std::pair<std::string, std::string>> clock;
#endif
};

// Never destroyed: a program's storage may still call by name as it goes
// (a transaction it leaves open is aborted), which must not happen at exit,
// after the suite's modules are gone.
State& state() {
    static State* s = new State;
    return *s;
}

void invalidate() {
    State& s = state();
    s.cache.clear();
    s.global.indexed = false;
    s.global.by_upper.clear();
}

void build_index(Module& m) {
    if (m.indexed) return;
    auto add = [&m](std::string_view name) { m.by_upper.emplace(upper(name), std::string(name)); };
    if (&m == &state().global) {
        platform::for_each_global_export(add);
    } else {
        platform::for_each_export(m.handle, add);
    }
    m.indexed = true;
}

void* lookup(Module& m, const char* name) {
    return &m == &state().global ? platform::find_global_symbol(name) : platform::find_symbol(m.handle, name);
}

// The program table, each module in load order, the global scope: first by
// exact name, then without regard to case.
std::optional<Resolved> search(std::string_view name) {
    State& s = state();
    const std::string key = export_name(name);
    const std::string key_upper = upper(key);
#if defined(ZIVUDER_TESTING)
    if (s.hidden.count(key_upper) != 0) return std::nullopt;
#endif

    std::vector<Module*> scopes;
    for (auto& m : s.modules) scopes.push_back(m.get());
    scopes.push_back(&s.global);

    if (auto it = s.table.find(key); it != s.table.end()) return Resolved{it->second, it->first, nullptr};
    for (Module* m : scopes) {
        if (void* p = lookup(*m, key.c_str())) return Resolved{p, key, m};
    }
    for (auto& [name_in_table, entry] : s.table) {
        if (upper(name_in_table) == key_upper) return Resolved{entry, name_in_table, nullptr};
    }
    for (Module* m : scopes) {
        build_index(*m);
        if (auto it = m->by_upper.find(key_upper); it != m->by_upper.end()) {
            if (void* p = lookup(*m, it->second.c_str())) return Resolved{p, it->second, m};
        }
    }
    return std::nullopt;
}

const Resolved* resolve(std::string_view name) {
    State& s = state();
    if (Resolved* known = s.cache.find(name)) return known;
    auto found = search(name);
    if (!found) return nullptr;
    return &s.cache.emplace(name, std::move(*found));
}

OnCancel on_cancel_of(Module& m) {
    if (!m.on_cancel) {
        if (void* p = lookup(m, "zivuder_on_cancel")) m.on_cancel = reinterpret_cast<OnCancel>(p);
    }
    return m.on_cancel;
}

struct Depth {
    Depth() { ++state().depth; }
    ~Depth() { --state().depth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
};

int32_t invoke_resolved(const Resolved& r, std::span<void* const> parameters) {
    const Depth depth;
    return kThunks[parameters.size()](r.entry, parameters.data());
}

void check_count(std::string_view name, std::span<void* const> parameters) {
    if (parameters.size() > kMaxCallParameters) {
        throw PlatformError("too many parameters in the call of " + std::string(name));
    }
}

// A name hidden from its nth call on becomes hidden at that call.
void count_hidden_from([[maybe_unused]] std::string_view name) {
#if defined(ZIVUDER_TESTING)
    State& s = state();
    if (s.hidden_from.empty()) return;
    const auto it = s.hidden_from.find(canonical(name));
    if (it == s.hidden_from.end()) return;
    if (--it->second > 0) return;
    s.hidden.insert(it->first);
    s.hidden_from.erase(it);
    invalidate();
#endif
}

// The operations' lock. Never destroyed: an operation may still run on
// another thread while the process exits.
std::mutex& operation_lock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}
thread_local bool holds_operation_lock = false;
thread_local std::uint64_t reported_platform_errors = 0;

void put_digits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

}  // namespace

// ---- programs ----

std::string export_name(std::string_view program_name) {
    if (program_name.find('-') == std::string_view::npos) return std::string(program_name);
    std::string out = upper(program_name);
    for (char& c : out) {
        if (c == '-') c = '0';
    }
    return out;
}

void register_program(std::string_view name, void* entry) {
    State& s = state();
    s.table.insert_or_assign(export_name(name), entry);
    invalidate();
}

void unregister_program(std::string_view name) {
    State& s = state();
    const std::string key = export_name(name);
    if (auto own = s.own.find(key); own != s.own.end()) {
        s.table.insert_or_assign(key, own->second);
    } else {
        s.table.erase(key);
    }
    invalidate();
}

detail::OwnProgram::OwnProgram(std::string_view name, void* entry) {
    state().own.insert_or_assign(export_name(name), entry);
    register_program(name, entry);
}

namespace {

Slot& slot(std::string_view name) {
    State& s = state();
    if (Slot** known = s.slot_of_name.find(name)) return **known;
    std::unique_ptr<Slot>& owned = s.slots[canonical(name)];
    if (!owned) owned = std::make_unique<Slot>();
    s.slot_of_name.emplace(name, owned.get());
    return *owned;
}

// A block for a program of `type`: the slot's spare one when it fits.
struct Block {
    void* bytes;
    std::size_t size, align;
};
Block take_block(Slot& slot, const ProgramType& type) {
    const std::size_t align = std::max<std::size_t>(type.align, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    if (slot.spare != nullptr) {
        const Block spare{slot.spare, slot.spare_size, slot.spare_align};
        slot.spare = nullptr;
        if (spare.size >= type.size && spare.align >= align) return spare;
        ::operator delete(spare.bytes, std::align_val_t(spare.align));
    }
    return Block{::operator new(type.size, std::align_val_t(align)), type.size, align};
}
void give_back(Slot& slot, const Block& block) {
    if (slot.spare != nullptr) return ::operator delete(block.bytes, std::align_val_t(block.align));
#if defined(ZIVUDER_TESTING)
    if (state().scribble_kept_storage) std::memset(block.bytes, 0xA5, block.size);
#endif
    slot.spare = block.bytes;
    slot.spare_size = block.size;
    slot.spare_align = block.align;
}

// Ends an instance when its last holder lets go: its storage goes, its block
// stays for the next one.
struct Unbuild {
    Slot* slot;
    Block block;
    void operator()(Program* program) const {
        program->~Program();
        give_back(*slot, block);
    }
};

}  // namespace

std::shared_ptr<Program> instance(std::string_view name, const ProgramType& type) {
    Slot& place = slot(name);
    if (place.instance) return place.instance;
    const Block block = take_block(place, type);
    Program* program = nullptr;
    try {
        program = type.construct(block.bytes);
    } catch (...) {
        give_back(place, block);
        throw;
    }
    place.instance = std::shared_ptr<Program>(program, Unbuild{&place, block});
#if defined(ZIVUDER_TESTING)
    ++state().built.programs;
    state().built.bytes += type.size;
#endif
    return place.instance;
}

int32_t enter_program(std::string_view name, const ProgramType& type, void* area) {
    if (area == nullptr) return kNullArea;
    return guarded(name, [&] {
        const std::shared_ptr<Program> program = instance(name, type);
        return program->run(static_cast<char*>(area));
    });
}

bool has_instance(std::string_view name) { return slot(name).instance != nullptr; }

// ---- call and cancel ----

int32_t call(std::string_view name, std::span<void* const> parameters) {
    check_count(name, parameters);
    count_hidden_from(name);
    const Resolved* r = resolve(name);
    if (r == nullptr) throw PlatformError("cannot resolve the name " + std::string(name));
    return invoke_resolved(*r, parameters);
}

std::optional<int32_t> call_optional(std::string_view name, std::span<void* const> parameters) {
    check_count(name, parameters);
    count_hidden_from(name);
    const Resolved* r = resolve(name);
    if (r == nullptr) return std::nullopt;
    return invoke_resolved(*r, parameters);
}

void cancel(std::string_view name) {
    // The storage goes once it is out of the table, at the end: as it goes it
    // may call (and cancel) by name itself.
    const std::shared_ptr<Program> cancelled = std::move(slot(name).instance);
    const Resolved* r = resolve(name);
    if (r == nullptr || r->module == nullptr) return;
    if (OnCancel notify = on_cancel_of(*r->module)) notify(r->symbol.c_str());
}

// ---- module libraries ----

void load_library(std::string_view file_name) {
    State& s = state();
    if (s.libraries.find(file_name) != nullptr) return;
#if defined(ZIVUDER_TESTING)
    ++s.library_searches;
#endif
    bool loaded = false;
    for (const std::string& path : platform::module_candidates(file_name, module_directory())) {
        platform::Module handle = platform::load_module(path);
        if (handle == nullptr) continue;
        loaded = true;
        bool known = false;
        for (const auto& m : s.modules) known = known || m->handle == handle;
        if (!known) {
            auto m = std::make_unique<Module>();
            m->path = path;
            m->handle = handle;
            s.modules.push_back(std::move(m));
            invalidate();
        }
        break;
    }
    s.libraries.emplace(file_name, loaded);
    ++s.library_generation;
}

void load_libraries(std::span<const std::string_view> file_names) {
    State& s = state();
    const auto same = [&](const auto& list) {
        return list.first.data() == file_names.data() && list.first.size() == file_names.size();
    };
    const auto known = std::find_if(s.loaded_lists.begin(), s.loaded_lists.end(), same);
    if (known != s.loaded_lists.end() && known->second == s.library_generation) return;
    for (std::string_view file_name : file_names) load_library(file_name);
    if (known != s.loaded_lists.end()) {
        known->second = s.library_generation;
        return;
    }
    constexpr std::size_t kKeptLists = 8;  // the callers' lists are fixed arrays: a few
    if (s.loaded_lists.size() == kKeptLists) s.loaded_lists.erase(s.loaded_lists.begin());
    s.loaded_lists.emplace_back(file_names, s.library_generation);
}

// ---- files ----

namespace {
const std::string& existence_path(std::string_view name) {
    auto& paths = state().existence_paths;
    if (const std::string* known = paths.find(name)) return *known;
    constexpr std::size_t kKeptPaths = 16;  // the programs test a few fixed names
    if (paths.size() == kKeptPaths) paths.clear();
    return paths.emplace(name, host_path(name));
}
}  // namespace

int16_t check_file_exist(const char* name42, char* details16) {
#if defined(ZIVUDER_TESTING)
    state().existence_checks.fetch_add(1, std::memory_order_relaxed);
#endif
    const std::string& path = existence_path(trim_right(std::string_view(name42, 42)));
    std::uint64_t size = 0;
    if (!platform::file_exists(path, &size)) return 35;
    if (details16 != nullptr) {
        std::memset(details16, 0, 16);
        for (int i = 7; i >= 0; --i) {
            details16[i] = static_cast<char>(size & 0xFF);
            size >>= 8;
        }
    }
    return 0;
}

LineFile::~LineFile() {
    if (handle_ != nullptr) platform::close(handle_, written_);
}

namespace {
void set_status(char* status, const char* value) {
    status[0] = value[0];
    status[1] = value[1];
}
}  // namespace

void LineFile::open_output(std::string_view name) {
    if (handle_ != nullptr) close();
    handle_ = platform::open_output(host_path(trim_right(name)));
    written_ = 0;
    set_status(status_, handle_ != nullptr ? "00" : "30");
}

void LineFile::write(const char* record, std::size_t length) {
    if (handle_ == nullptr) return set_status(status_, "48");
    const std::string_view end = platform::line_end();
    const bool ok = platform::write_record(handle_, record, length, end);
    if (ok) written_ += length + end.size();
    set_status(status_, ok ? "00" : "30");
}

void LineFile::close() {
    if (handle_ == nullptr) return set_status(status_, "48");
    const bool ok = platform::close(handle_, written_);
    handle_ = nullptr;
    set_status(status_, ok ? "00" : "30");
}

// ---- date, time, text ----

void current_date(char* yyyymmdd) {
#if defined(ZIVUDER_TESTING)
    if (const auto& c = state().clock) return static_cast<void>(std::memcpy(yyyymmdd, c->first.data(), 8));
#endif
    const platform::LocalTime t = platform::local_time();
    put_digits(yyyymmdd, t.year, 4);
    put_digits(yyyymmdd + 4, t.month, 2);
    put_digits(yyyymmdd + 6, t.day, 2);
}

void current_time(char* hhmmsscc) {
#if defined(ZIVUDER_TESTING)
    if (const auto& c = state().clock) return static_cast<void>(std::memcpy(hhmmsscc, c->second.data(), 8));
#endif
    const platform::LocalTime t = platform::local_time();
    put_digits(hhmmsscc, t.hour, 2);
    put_digits(hhmmsscc + 2, t.minute, 2);
    put_digits(hhmmsscc + 4, t.second, 2);
    put_digits(hhmmsscc + 6, t.hundredths, 2);
}

bool next_hundredth(char* yyyymmdd, char* hhmmsscc) {
#if defined(ZIVUDER_TESTING)
    if (state().clock) return false;
#endif
    const std::string given = std::string(yyyymmdd, 8) + std::string(hhmmsscc, 8);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(25);
    char date[8], time[8];
    do {
        current_date(date);
        current_time(time);
        if (std::memcmp(date, given.data(), 8) != 0 || std::memcmp(time, given.data() + 8, 8) != 0) {
            std::memcpy(yyyymmdd, date, 8);
            std::memcpy(hhmmsscc, time, 8);
            return true;
        }
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < give_up);
    return false;
}

void to_upper(char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) text[i] = upper_char(text[i]);
}

// ---- run control ----

void stop_run(int32_t value) {
    std::fflush(nullptr);
    platform::exit_process(value);
}

void run_as_main(std::string_view name) {
    State& s = state();
    s.main_depth = s.depth + 1;
    int32_t value = kPlatformError;
    try {
        value = call(name, {});
    } catch (const std::exception& e) {
        report_platform_error(name, e.what());
    }
    stop_run(value);
}

bool running_as_main() {
    const State& s = state();
    return s.main_depth != 0 && s.depth == s.main_depth;
}

void report_platform_error(std::string_view entry, const char* what) noexcept {
    ++reported_platform_errors;
    std::fprintf(stderr, "zivuder: %.*s: platform error: %s\n", static_cast<int>(entry.size()), entry.data(), what);
    std::fflush(stderr);
}

void report_step_given_up(const char* what) noexcept {
    std::fprintf(stderr, "zivuder: platform error: %s; the posting stands, the request goes on without this step\n",
                 what);
    std::fflush(stderr);
}

std::uint64_t platform_errors() noexcept { return reported_platform_errors; }

// ---- one request at a time ----

bool detail::enter_operation() noexcept {
    if (holds_operation_lock) return false;
    operation_lock().lock();
    holds_operation_lock = true;
    return true;
}

void detail::leave_operation() noexcept {
    holds_operation_lock = false;
    operation_lock().unlock();
}

// Not counted among the platform errors: the operation already running is not
// the one that failed.
void detail::report_reentry(std::string_view entry) noexcept {
    std::fprintf(stderr, "zivuder: %.*s: platform error: called from inside an operation on the same thread\n",
                 static_cast<int>(entry.size()), entry.data());
    std::fflush(stderr);
}

// ---- paths and host settings ----

std::string host_path(std::string_view windows_name) {
    const bool has_drive = windows_name.size() >= 2 && windows_name[1] == ':';
    const bool lettered = has_drive && ((windows_name[0] >= 'a' && windows_name[0] <= 'z') ||
                                        (windows_name[0] >= 'A' && windows_name[0] <= 'Z'));
    // Windows cannot create such a name either; elsewhere it would land in
    // the working directory.
    if (has_drive && !lettered) return {};
    if (!platform::maps_drive_names() || !has_drive) return std::string(windows_name);
    std::string rest(windows_name.substr(2));
    for (char& c : rest) {
        if (c == '\\') c = '/';
    }
    std::size_t skip = 0;
    while (skip < rest.size() && rest[skip] == '/') ++skip;
    const char letter = static_cast<char>(upper_char(windows_name[0]) - 'A' + 'a');
    return drive_root() + "/" + letter + "/" + rest.substr(skip);
}

const std::string& drive_root() {
    auto& root = state().drive_root;
    if (!root) {
        std::string setting = platform::environment("ZIVUDER_DRIVE_ROOT");
        root = setting.empty() ? std::string("/var/lib/zivuder/drives") : setting;
    }
    return *root;
}

void set_drive_root(std::string root) {
    state().drive_root = std::move(root);
    state().existence_paths.clear();
}

const std::string& module_directory() {
    auto& directory = state().module_directory;
    if (!directory) {
        std::string setting = platform::environment("ZIVUDER_MODULE_DIR");
        directory = setting.empty() ? platform::library_directory() : setting;
    }
    return *directory;
}

void set_module_directory(std::string directory) {
    State& s = state();
    s.module_directory = std::move(directory);
    // Libraries missing from the old directory may be found in the new one.
    s.libraries.erase_if([](const auto& entry) { return !entry.second; });
    ++s.library_generation;
}

// ---- test hooks ----

#if defined(ZIVUDER_TESTING)
namespace testing {

void set_clock(std::string_view yyyymmdd, std::string_view hhmmsscc) {
    std::string date(yyyymmdd.substr(0, 8)), time(hhmmsscc.substr(0, 8));
    date.resize(8, '0');
    time.resize(8, '0');
    state().clock.emplace(std::move(date), std::move(time));
}

void clear_clock() { state().clock.reset(); }

void hide_name(std::string_view name) {
    state().hidden.insert(canonical(name));
    invalidate();
}

void hide_name_from_call(std::string_view name, std::size_t nth) {
    if (nth <= 1) return hide_name(name);
    state().hidden_from.insert_or_assign(canonical(name), nth);
    invalidate();
}

void clear_hidden_names() {
    state().hidden.clear();
    state().hidden_from.clear();
    invalidate();
}

void reset() {
    State& s = state();
    std::vector<std::shared_ptr<Program>> instances;
    for (auto& [name, place] : s.slots) instances.push_back(std::move(place->instance));
    instances.clear();  // while the modules their storage may still call are loaded
    s.modules.clear();
    s.libraries.clear();
    ++s.library_generation;
    invalidate();
    for (void (*forget)() : s.forget_at_reset) forget();
}

void clear_stand_ins() {
    State& s = state();
    s.table = s.own;
    invalidate();
}

std::size_t library_searches() { return state().library_searches; }

void scribble_kept_storage(bool on) { state().scribble_kept_storage = on; }

std::size_t existence_checks() { return state().existence_checks.load(std::memory_order_relaxed); }

BuiltStorage built_storage() { return state().built; }

void forget_at_reset(void (*forget)()) { state().forget_at_reset.push_back(forget); }

}  // namespace testing
#endif
}  // namespace zivuder::rt
