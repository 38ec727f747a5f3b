// The stand-in suite, timed. Every routine a benchmarked operation calls is
// reached through a timing entry registered under its name in the runtime's
// program table: the time spent inside the suite adds up in suite_time(), and
// each call's kind is noted in calls(), which the floors replay. A routine a
// new operation calls is one more row of kRoutines (timed_suite.cpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>
#include <vector>

namespace zivuder::bench {

using Clock = std::chrono::steady_clock;

// What one suite call costs at the least: a read is one hash lookup and a
// copy of its record, a store (an insert or update) one record built and
// stored once, anything else the call alone.
enum class CallKind { read, store, other };
struct SuiteCall {
    std::string_view routine;
    CallKind kind;
    std::size_t size;  // the record read or stored
};

// Registers the timing entries (once per process; again after a
// clear_stand_ins()).
void time_the_suite();

// Time spent inside the suite's routines since the last clear.
Clock::duration suite_time();
// The suite calls made since the last clear, in order.
const std::vector<SuiteCall>& suite_calls();
void clear_suite_record();

// What a timing entry costs besides the routine it times: the part of it that
// a measurement counts as the caller's, per call. Measured once per process.
Clock::duration timing_overhead();

double microseconds(Clock::duration d);

}  // namespace zivuder::bench
