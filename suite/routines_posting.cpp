// The posting routine OCRER111 and olavr02.
//
// OCRER111 posts simply and visibly, all inside the caller's transaction:
// - the operation number is the company's counter in the file
//   "operation_numbers" (company code 4, last number 6 digits) raised by one,
//   starting from 000001, and is answered in posting-input bytes 11-16;
// - the 21 applied amounts are those the test sets in values()["OCRER111.applied"]
//   (21 signed whole numbers, separated by spaces); without them the posted
//   amount (input bytes 84-91) is applied at 372 and the rest is zero;
// - it writes the loan's movements of the process date under the operation
//   number: one per entry of values()["OCRER111.movements"] (entries separated
//   by ";", each up to 16 signed numbers for the amounts at 117 + 8k); without
//   them one movement carrying the sum of the applied amounts at 117;
// - it answers the suite error flag "0" and a blank error text.
// A fault answers instead (flag, text) and nothing is written.
//
// It keeps the posting input as it received it in values()["OCRER111.posting_input"].
//
// olavr02 keeps what it was passed in values(): "olavr02.posting_input",
// "olavr02.operation_code", "olavr02.currency", "olavr02.record" and
// "olavr02.texts" (the ten texts one after the other, 224 characters).
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/common_area.h"
#include "shared/numbers.h"
#include "shared/posting_input.h"
#include "shared/suite_records.h"
#include "suite/files.h"
#include "suite/operation_numbers.h"
#include "suite/routines.h"
#include "suite/suite.h"

namespace zivuder::suite {
namespace {

constexpr Field kMovementSequence{36, 5};  // keeps several movements of one posting apart

std::vector<int64_t> numbers(const std::string& text) {
    std::vector<int64_t> out;
    std::istringstream in(text);
    int64_t v = 0;
    while (in >> v) out.push_back(v);
    return out;
}

void write_movements(Store& store, const Bytes& input, const Bytes& common, std::string_view operation_number,
                     int64_t applied_sum) {
    std::vector<std::vector<int64_t>> movements;
    const auto& values = Suite::get().values();
    if (const auto it = values.find("OCRER111.movements"); it != values.end()) {
        std::istringstream in(it->second);
        std::string entry;
        while (std::getline(in, entry, ';')) movements.push_back(numbers(entry));
    } else {
        movements.push_back({applied_sum});
    }
    for (std::size_t i = 0; i < movements.size(); ++i) {
        std::string record(movement::size, ' ');
        const Bytes m(record.data(), record.size());
        m.fill({0, 83}, '0');
        m.copy(movement::company_code, input, posting_input::company_code);
        m.copy(movement::client_code, input, posting_input::client_code);
        m.copy({12, 16}, input, {68, 16});  // the four loan number groups
        m.copy(movement::date, common, common::process_date);
        write_display(m, kMovementSequence, i + 1);
        m.put(movement::operation_number, operation_number);
        for (std::size_t k = 0; k < movement::amount_count; ++k)
            write_packed15(m, movement::amount(k), k < movements[i].size() ? movements[i][k] : 0);
        const int s = store.insert(files::movements, record);
        if (s != btr::success) throw std::runtime_error("movement insert status " + std::to_string(s));
    }
}

void post(PlainCall& call, char* input_bytes) {
    const Bytes common(call.common(), common::size);
    const Bytes input(input_bytes, posting_input::size);
    Store& store = Suite::get().store();
    Suite::get().values()["OCRER111.posting_input"] = std::string(input.text({0, posting_input::size}));

    const std::string number = next_operation_number(store, input.text(posting_input::company_code));
    input.put(posting_input::operation_number, number);

    std::vector<int64_t> applied(posting_input::applied_count, 0);
    const auto& values = Suite::get().values();
    if (const auto it = values.find("OCRER111.applied"); it != values.end()) {
        const std::vector<int64_t> given = numbers(it->second);
        for (std::size_t k = 0; k < applied.size() && k < given.size(); ++k) applied[k] = given[k];
    } else {
        applied[(372 - posting_input::first_applied) / 8] = read_packed15(input, posting_input::posting_amount);
    }
    int64_t sum = 0;
    for (std::size_t k = 0; k < applied.size(); ++k) {
        write_packed15(input, posting_input::applied(k), applied[k]);
        sum = add15(sum, applied[k]);
    }
    write_movements(store, input, common, number, sum);

    common.put(common::suite_error_flag, "0");
    common.spaces(common::suite_error_text);
    call.note("operation " + number);
}

}  // namespace
}  // namespace zivuder::suite

using namespace zivuder;
using namespace zivuder::suite;

extern "C" {

SUITE_API int32_t OCRER111(void* common, void* posting_input_record, void* /*operation_code*/) {
    return guarded("OCRER111", [&] {
        PlainCall call("OCRER111", common);
        call.serve([&] { post(call, static_cast<char*>(posting_input_record)); });
    });
}

SUITE_API int32_t olavr02(void* common, void* input, void* operation, void* currency_record, void* record, void* t1,
                          void* t2, void* t3, void* t4, void* t5, void* t6, void* t7, void* t8, void* t9, void* t10) {
    return guarded("olavr02", [&] {
        PlainCall call("olavr02", common);
        call.serve([&] {
            auto& v = Suite::get().values();
            const auto keep = [&](const char* name, void* p, std::size_t n) {
                v[name] = std::string(static_cast<const char*>(p), n);
            };
            keep("olavr02.posting_input", input, posting_input::size);
            keep("olavr02.operation_code", operation, operation_code::size);
            keep("olavr02.currency", currency_record, currency::size);
            keep("olavr02.record", record, olavr02::size);
            std::string texts;
            const std::pair<void*, std::size_t> ten[] = {{t1, 2},  {t2, 18}, {t3, 40}, {t4, 40}, {t5, 40},
                                                         {t6, 40}, {t7, 35}, {t8, 2},  {t9, 2},  {t10, 5}};
            for (const auto& [p, n] : ten) texts.append(static_cast<const char*>(p), n);
            v["olavr02.texts"] = texts;
        });
    });
}

}  // extern "C"
