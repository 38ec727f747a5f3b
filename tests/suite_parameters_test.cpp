// The parameter lists across a call by name: what each suite routine declares
// against the list the programs pass. A call by name cannot be checked by the
// compiler, so a routine that takes one key area more or less than its callers
// pass would read its status block from the wrong pointers; this table pins
// both sides to the same lists.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "shared/disbursement.h"
#include "shared/extra_amount.h"
#include "shared/journal.h"
#include "shared/key_areas.h"
#include "shared/layout/suite_records.h"
#include "shared/movement_check.h"
#include "shared/posting_fill.h"
#include "suite/files.h"
#include "suite/routines.h"
#include "suite/suite.h"

namespace zivuder {
namespace {

template <class F>
struct ParameterCount;
template <class R, class... A>
struct ParameterCount<R(A...)> {
    static constexpr std::size_t value = sizeof...(A);
};
template <auto& Routine>
constexpr std::size_t parameters_of = ParameterCount<std::remove_reference_t<decltype(Routine)>>::value;

template <std::size_t... N>
std::vector<std::size_t> lengths(const KeyAreas<N...>&) {
    return {N...};
}
template <std::size_t... N>
std::vector<std::size_t> records(const Record<N>&...) {
    return {N...};
}

// A record routine as the call helper lays out the call: common area, access
// code, record, the key areas, then status, key number and signed field.
constexpr std::size_t record_call(std::size_t key_areas) { return 3 + key_areas + 3; }

struct RecordRoutineCase {
    const char* routine;
    std::size_t declared;                // what the suite's entry takes
    std::vector<std::size_t> key_areas;  // the lengths the routine's list gives
    std::vector<std::size_t> passed;     // the key areas the programs pass
};

TEST(SuiteParameters, EveryRecordRoutineTakesTheKeyAreasTheProgramsPass) {
    const ExtraAmount extra;
    const MovementCheck movements;
    const RecordRoutineCase cases[] = {
        {"OCLIA01",
         parameters_of<OCLIA01>,
         {15, 30, 92, 52, 52, 132, 22, 22, 22, 22, 11, 49},
         lengths(ClientKeyAreas{})},
        {"OCREA38",
         parameters_of<OCREA38>,
         {33, 30, 30, 41, 33, 33, 47, 38, 38, 15, 19, 22, 30, 38, 36, 38, 40, 22},
         lengths(LoanKeyAreas{})},
        {"OCREA378", parameters_of<OCREA378>, {16}, {reference::key_area_size}},
        {"OCREA01", parameters_of<OCREA01>, {29}, lengths(extra.type_keys)},
        {"SCONA05", parameters_of<SCONA05>, {29}, {check::key_area_size}},
        {"FCONA15", parameters_of<FCONA15>, {24}, {currency::key_area_size}},
        {"Opera85", parameters_of<Opera85>, {16}, {channel_parameter::key_area_size}},
        {"Opera86", parameters_of<Opera86>, {16}, {channel_parameter::key_area_size}},
        {"OCREA03", parameters_of<OCREA03>, {29, 13, 10}, lengths(CreditProductKeyAreas{})},
        {"OPERA01", parameters_of<OPERA01>, {29, 29}, lengths(OperationCodeKeyAreas{})},
        {"OCREA42", parameters_of<OCREA42>, {33, 33}, lengths(extra.item_keys)},
        {"OCREA58", parameters_of<OCREA58>, {56, 56, 83, 38, 88, 42, 83, 56}, lengths(movements.keys)},
        {"OCREA64", parameters_of<OCREA64>, {}, {}},
        {"OPERA84",
         parameters_of<OPERA84>,
         {45, 38},
         {decltype(Journal::search_key)::size, decltype(Journal::second_key)::size}},
        {"OITFA03", parameters_of<OITFA03>, {}, {}},
    };
    for (const RecordRoutineCase& c : cases) {
        SCOPED_TRACE(c.routine);
        EXPECT_EQ(c.declared, record_call(c.key_areas.size()));
        EXPECT_EQ(c.passed, c.key_areas);
    }
    // The client supplement read of the disbursement programs: one key area of 34.
    EXPECT_EQ(parameters_of<OCLIA12>, record_call(1));
    EXPECT_EQ(decltype(DisbursementLookup::supplement_key)::size, 34u);
    // The transaction routine takes the status block only.
    EXPECT_EQ(parameters_of<TRANSAC>, 5u);
}

// A read copies a whole stored record into the caller's record: the suite's
// files keep records exactly as long as the routines' lists say.
TEST(SuiteParameters, EveryFileKeepsRecordsAsLongAsItsRoutinesRecord) {
    const struct {
        std::string_view file;
        std::size_t length;
    } cases[] = {
        {suite::files::clients, 894},
        {suite::files::client_supplements, 468},
        {suite::files::loans, 358},
        {suite::files::references, 62},
        {suite::files::credit_products, 2451},
        {suite::files::operation_codes, 121},
        {suite::files::channel_parameters_85, 44},
        {suite::files::channel_parameters_86, 44},
        {suite::files::checks, 504},
        {suite::files::currencies, 56},
        {suite::files::tax_parameters, 137},
        {suite::files::loan_items, 71},
        {suite::files::item_types, 770},
        {suite::files::movements, 267},
        {suite::files::journal, 8142},
        {suite::files::integration, 3571},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file));
        std::size_t length = 0;
        for (const suite::FileDef& def : suite::file_definitions())
            if (def.name == c.file) length = def.record_length;
        EXPECT_EQ(length, c.length);
    }
}

TEST(SuiteParameters, RoutinesWithoutAStatusBlockTakeTheCommonAreaAndTheirList) {
    Olavr02Texts texts;
    const std::size_t olavr02_texts = texts.with([](auto... t) { return sizeof...(t); });
    EXPECT_EQ(olavr02_texts, 10u);
    EXPECT_EQ(records(texts.document_type, texts.document, texts.text_3, texts.text_4, texts.name, texts.text_6,
                      texts.text_7, texts.text_8, texts.zeros, texts.text_10),
              (std::vector<std::size_t>{2, 18, 40, 40, 40, 40, 35, 2, 2, 5}));

    const struct {
        const char* routine;
        std::size_t declared;
        std::size_t listed;  // the common area and the routine's list
    } cases[] = {
        {"OCRER111", parameters_of<OCRER111>, 1 + 2},
        {"olavr02", parameters_of<::olavr02>, 1 + 4 + olavr02_texts},
        {"OCRER596", parameters_of<OCRER596>, 1 + 5},
        {"OCRER597", parameters_of<OCRER597>, 1 + 5},
        {"Ocrer881", parameters_of<Ocrer881>, 1 + 4},
        {"OCRER112", parameters_of<OCRER112>, 1 + 3},
        {"OCRER714", parameters_of<OCRER714>, 1 + 7},
        {"OCRER715", parameters_of<OCRER715>, 1 + 6},
        {"Sconr53", parameters_of<Sconr53>, 1},
        {"sconr53", parameters_of<sconr53>, 1},
        {"sconr136", parameters_of<sconr136>, 1 + 1},
        {"SCONR31", parameters_of<SCONR31>, 1 + 3},
        // The record manager's entry takes no common area: its nine parameters.
        {"_BTRV", parameters_of<_BTRV>, 9},
    };
    for (const auto& c : cases) EXPECT_EQ(c.declared, c.listed) << c.routine;
}

}  // namespace
}  // namespace zivuder
