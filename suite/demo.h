// The demo suite database is made by seeders that suite sources register, each
// adding the data its routines serve. zivuder-seed runs the base data (the
// settings, clients, loans...) and then the others in name order, into a fresh
// store.
//
//   namespace {
//   void seed_installments(Suite& suite) { SuiteRecord(files::installments)...add(); }
//   const DemoRegistration installments{"installments", seed_installments};
//   }
#pragma once

#include <string_view>

#include "suite/suite.h"

namespace zivuder::suite {

using DemoSeeder = void (*)(Suite& suite);

struct SUITE_API DemoRegistration {
    DemoRegistration(const char* name, DemoSeeder seed);
};

// Runs every registered seeder against the suite's current store, the suite's
// process date being `process_date` (YYYYMMDD), or without one the built-in
// date of Settings. A seeder throws when its data cannot be stored.
SUITE_API void seed_demo(Suite& suite, std::string_view process_date);
SUITE_API void seed_demo(Suite& suite);

}  // namespace zivuder::suite
