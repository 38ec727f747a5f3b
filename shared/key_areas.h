// The key areas a record routine takes after its record. The keys travel in
// the records, so most areas are passed as the program's storage holds them;
// a scan fills one of them first.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>

#include "shared/layout/field.h"
#include "shared/suite_call.h"

namespace zivuder {

template <std::size_t... N>
struct KeyAreas {
    std::tuple<Record<N>...> areas;

    template <std::size_t I>
    Bytes area() {
        return std::get<I>(areas).view();
    }
    // Calls the record routine with `record` followed by the key areas, in order.
    int32_t call(SuiteCalls& calls, std::string_view routine, void* record) {
        return std::apply([&](auto&... a) { return calls.record(routine, {record, a.data()...}); }, areas);
    }
};

using ClientKeyAreas = KeyAreas<15, 30, 92, 52, 52, 132, 22, 22, 22, 22, 11, 49>;                       // OCLIA01
using LoanKeyAreas = KeyAreas<33, 30, 30, 41, 33, 33, 47, 38, 38, 15, 19, 22, 30, 38, 36, 38, 40, 22>;  // OCREA38
using CreditProductKeyAreas = KeyAreas<29, 13, 10>;                                                     // OCREA03
using OperationCodeKeyAreas = KeyAreas<29, 29>;                                                         // OPERA01
using MovementKeyAreas = KeyAreas<56, 56, 83, 38, 88, 42, 83, 56>;                                      // OCREA58

}  // namespace zivuder
