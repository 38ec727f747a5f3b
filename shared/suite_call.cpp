/*
 * Builds the pointer list each kind of suite call expects and passes it to the runtime by routine
 * name. The list points into the caller's common area, status block and records, so what a routine
 * writes is there when the call returns. Each completed call replaces the return value kept for
 * the program.
 */
#include "shared/suite_call.h"

#include <array>

#include "runtime/runtime.h"

namespace zivuder {
namespace {

// Lays out common area, [access], params, [status block tail]. Only the
// first `count` entries are ever read: the rest is left as it is.
struct Parameters {
    std::array<void*, rt::kMaxCallParameters> list;
    std::size_t count = 0;
    void add(void* p) {
        // Stops before writing past the fixed array.
        if (count == list.size()) throw rt::PlatformError("too many call parameters");
        list[count++] = p;
    }
    std::span<void* const> span() const { return {list.data(), count}; }
};

// The order is the calling convention: two params give seven pointers, with access second and
// status, key number and signed field last.
Parameters record_parameters(CommonArea& common, StatusBlock& sb, std::initializer_list<void*> params) {
    Parameters p;
    p.add(common.data());
    p.add(sb.access);
    for (void* x : params) p.add(x);
    p.add(sb.status);
    p.add(sb.key_number);
    p.add(sb.signed_field);
    return p;
}

}  // namespace

int32_t SuiteCalls::record(std::string_view routine, std::initializer_list<void*> params) {
    const Parameters p = record_parameters(common_, sb_, params);
    return_value_ = rt::call(routine, p.span());
    return return_value_;
}

std::optional<int32_t> SuiteCalls::record_optional(std::string_view routine, std::initializer_list<void*> params) {
    const Parameters p = record_parameters(common_, sb_, params);
    auto value = rt::call_optional(routine, p.span());
    // An unresolved routine leaves the previous call's return value in place.
    if (value) return_value_ = *value;
    return value;
}

int32_t SuiteCalls::plain(std::string_view routine, std::initializer_list<void*> params) {
    Parameters p;
    p.add(common_.data());
    for (void* x : params) p.add(x);
    return_value_ = rt::call(routine, p.span());
    return return_value_;
}

void SuiteCalls::cancel(std::string_view routine) { rt::cancel(routine); }

int32_t SuiteCalls::direct(std::string_view name, std::initializer_list<void*> params) {
    return_value_ = rt::call(name, params);
    return return_value_;
}

}  // namespace zivuder
