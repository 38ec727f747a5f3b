#include "bench/timed_suite.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "runtime/runtime.h"
#include "shared/layout/integration_record.h"
#include "shared/layout/journal_record.h"
#include "shared/layout/suite_records.h"

namespace zivuder::bench {
namespace {

// How a routine's parameters tell what a call does.
enum class Shape {
    record,  // a record routine: the access code second, the record third
    btrv,    // the record manager's entry: the operation first (binary), the record fourth
    plain,   // no status block: the call alone
};

// A row's index is its slot in targets and the template argument of its entry. The parameter count
// must match the real routine, because it picks the signature the call is made through.
struct Routine {
    const char* name;
    std::size_t parameters;
    Shape shape;
    std::size_t record_size;
};

constexpr Routine kRoutines[] = {
    {"sconr136", 2, Shape::plain, 0},
    {"Opera85", 7, Shape::record, channel_parameter::size},
    {"Opera86", 7, Shape::record, channel_parameter::size},
    {"OPERA84", 8, Shape::record, journal::size},
    {"OCREA378", 7, Shape::record, reference::size},
    {"OCLIA01", 18, Shape::record, client::size},
    {"OCREA38", 24, Shape::record, loan::size},
    {"OCREA03", 9, Shape::record, credit_product::size},
    {"OPERA01", 8, Shape::record, operation_code::size},
    {"SCONA05", 7, Shape::record, check::size},
    {"TRANSAC", 5, Shape::record, 0},
    {"OITFA03", 6, Shape::record, tax_parameter::size},
    {"olavr02", 15, Shape::plain, 0},
    {"FCONA15", 7, Shape::record, currency::size},
    {"OCRER111", 3, Shape::plain, 0},
    {"OCREA64", 6, Shape::record, 0},
    {"sconr53", 1, Shape::plain, 0},
    {"Sconr53", 1, Shape::plain, 0},
    {"OCREA42", 8, Shape::record, loan_item::size},
    {"OCREA01", 7, Shape::record, item_type::size},
    {"OCREA58", 14, Shape::record, movement::size},
    {"OCRER596", 6, Shape::plain, 0},
    {"OCRER597", 6, Shape::plain, 0},
    {"_BTRV", 9, Shape::btrv, integration::size},
    {"SCONR31", 4, Shape::plain, 0},
    {"OCLIA12", 7, Shape::record, client_supplement::size},
    {"Ocrer881", 5, Shape::plain, 0},
    {"OCRER112", 4, Shape::plain, 0},
    {"OCRER714", 8, Shape::plain, 0},
    {"OCRER715", 7, Shape::plain, 0},
};
constexpr std::size_t kRoutineCount = std::size(kRoutines);
// The widest row, OCREA38, sets this limit. For a row with more parameters timed_entry() would
// find no match and return null, so the two have to grow together.
constexpr std::size_t kMaxParameters = 24;

// The last slot times a routine that does nothing: the measurement of the
// timing entries' own cost.
std::array<void*, kRoutineCount + 1> targets{};
Clock::duration inside{};
std::vector<SuiteCall> calls;

extern "C" int32_t do_nothing() { return 0; }

// Reads the parameters after the routine has returned, so it relies on the access code or
// operation still being there.
CallKind kind_of(const Routine& r, void* const* p) {
    switch (r.shape) {
        case Shape::plain: return CallKind::other;
        case Shape::btrv: {
            const auto* op = static_cast<const unsigned char*>(p[0]);
            // The operation is two bytes, high byte first: 0x00 0x02 gives 0 << 8 | 2 = 2, a
            // store.
            return (op[0] << 8 | op[1]) == 2 ? CallKind::store : CallKind::other;
        }
        case Shape::record: {
            const std::string_view access(static_cast<const char*>(p[1]), 5);
            if (access == "00005" || access == "00009" || access == "00006") return CallKind::read;
            if (access == "00002" || access == "00003") return CallKind::store;
            return CallKind::other;
        }
    }
    return CallKind::other;
}

template <std::size_t Slot, class Sequence>
struct Timed;
template <std::size_t Slot, std::size_t... K>
struct Timed<Slot, std::index_sequence<K...>> {
    template <std::size_t>
    using P = void*;
    static int32_t entry(P<K>... p) {
        const auto start = Clock::now();
        const int32_t value = reinterpret_cast<int32_t (*)(P<K>...)>(targets[Slot])(p...);
        // The calibration slot has no row in kRoutines, so the branch must be dropped at compile
        // time. The closing nullptr keeps the array from being empty when a routine has no
        // parameters.
        if constexpr (Slot < kRoutineCount) {
            void* const parameters[] = {p..., nullptr};
            const Routine& r = kRoutines[Slot];
            calls.push_back({r.name, kind_of(r, parameters), r.record_size});
        }
        // Taken after the call is noted, so the bookkeeping counts as suite time and not as the
        // caller's.
        inside += Clock::now() - start;
        return value;
    }
};

template <std::size_t Slot>
void* timed_entry(std::size_t count) {
    void* entry = nullptr;
    // The parameter count is a run-time value and the entry's signature a compile-time one, so
    // each count from 0 to 24 is instantiated and the fold keeps the address of the one that
    // matches.
    const auto pick = [&]<std::size_t... N>(std::index_sequence<N...>) {
        ((count == N ? (entry = reinterpret_cast<void*>(&Timed<Slot, std::make_index_sequence<N>>::entry)) : nullptr),
         ...);
    };
    pick(std::make_index_sequence<kMaxParameters + 1>{});
    return entry;
}

template <std::size_t... S>
void register_timed(std::index_sequence<S...>) {
    ((targets[S] = dlsym(RTLD_DEFAULT, kRoutines[S].name),
      rt::register_program(kRoutines[S].name, timed_entry<S>(kRoutines[S].parameters))),
     ...);
}

}  // namespace

void time_the_suite() {
    // Room for 65,536 calls up front, so the list does not reallocate within a measurement until
    // it passes that; clear() keeps the room.
    calls.reserve(1 << 16);
    register_timed(std::make_index_sequence<kRoutineCount>{});
}

Clock::duration suite_time() { return inside; }
const std::vector<SuiteCall>& suite_calls() { return calls; }

void clear_suite_record() {
    inside = {};
    calls.clear();
}

// The timed call of a routine that does nothing, less the time inside it and
// less the plain call of the same routine: what a measurement charges the
// caller for each timed call. The median of a few rounds.
Clock::duration timing_overhead() {
    static const Clock::duration overhead = [] {
        targets[kRoutineCount] = reinterpret_cast<void*>(&do_nothing);
        using Entry = int32_t (*)();
        // Volatile pointers make the compiler load and call through them on each pass, so neither
        // loop can be inlined or removed.
        Entry volatile timed = reinterpret_cast<Entry>(timed_entry<kRoutineCount>(0));
        Entry volatile plain = &do_nothing;
        constexpr int kCalls = 100'000;
        std::array<Clock::duration, 5> rounds{};
        for (auto& round : rounds) {
            const Clock::duration before_inside = inside;
            auto start = Clock::now();
            for (int i = 0; i < kCalls; ++i) timed();
            // For example, 9 ms for the loop with 3 ms of it inside, against 1 ms for the plain
            // loop, leaves 5 ms over 100,000 calls: 50 ns a call.
            const Clock::duration with_timing = Clock::now() - start - (inside - before_inside);
            // Put back so that the calibration does not show up in suite_time().
            inside = before_inside;
            start = Clock::now();
            for (int i = 0; i < kCalls; ++i) plain();
            const Clock::duration without = Clock::now() - start;
            round = (with_timing - without) / kCalls;
        }
        std::sort(rounds.begin(), rounds.end());
        // The third of five sorted rounds. Noise can make the plain loop the slower one, hence the
        // floor of zero.
        return std::max(rounds[rounds.size() / 2], Clock::duration::zero());
    }();
    return overhead;
}

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

}  // namespace zivuder::bench
