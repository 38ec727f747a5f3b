/*
 * Registers a counter file with one record per company and hands out operation numbers from it by
 * reading the company's record, raising its number and writing it back through the caller's store.
 */
#include "suite/operation_numbers.h"

#include <cstdint>
#include <stdexcept>

#include "shared/layout/field.h"
#include "shared/layout/numbers.h"
#include "suite/demo.h"
#include "suite/suite.h"

namespace zivuder::suite {
namespace {

// The file "operation_numbers": company code 4, last number 6 digits.
constexpr std::string_view kOperationNumbers = "operation_numbers";
constexpr std::size_t kCounterSize = 10;
constexpr Field kCounterCompany{0, 4};
constexpr Field kCounterNumber{4, 6};

// The company code alone is the unique key, path 0 in the lookup below, so a company can't have
// two counters.
const FileRegistration counter_file{
    FileDef{std::string(kOperationNumbers), kCounterSize, {KeyPath{{kCounterCompany}, true}}}};

// Demo: the counter of company "0001" starts at 000100, so demo operations are
// told apart from the tests' at a glance.
void seed_operation_numbers(Suite&) {
    std::string counter(kCounterSize, ' ');
    const Bytes c(counter.data(), counter.size());
    c.put(kCounterCompany, "0001");
    // The field holds the last number given, not the next: the first demo operation gets 000101.
    c.put(kCounterNumber, "000100");
    Suite::get().store().insert(kOperationNumbers, counter);
}
const DemoRegistration operation_numbers{"operation_numbers", seed_operation_numbers};

}  // namespace

std::string next_operation_number(Store& store, std::string_view company) {
    std::string counter;
    const bool known = store.get_equal(kOperationNumbers, 0, company, counter) == btr::success;
    uint64_t next = 1;
    if (known) next = read_display(Bytes(counter.data(), counter.size()), kCounterNumber) % 1'000'000 + 1;
    if (!known) counter.assign(kCounterSize, ' ');
    // Taken only after the assign above, which may move the string's buffer and change its length.
    Bytes c(counter.data(), counter.size());
    c.put(kCounterCompany, company);
    write_display(c, kCounterNumber, next);
    // The update relies on the lookup above having just read this record; a company's first call
    // inserts 000001 instead.
    const int s = known ? store.update(kOperationNumbers, counter) : store.insert(kOperationNumbers, counter);
    if (s != btr::success) throw std::runtime_error("operation number counter status " + std::to_string(s));
    return c.str(kCounterNumber);
}

}  // namespace zivuder::suite
