// The shell: the seven exported operations and the module entry. Each
// operation preloads the suite's modules, takes a blanked copy of the request,
// traces it, hands the request to its transaction program by name, cancels the
// program and passes its return value back.
#include "zivuder.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "runtime/runtime.h"
#include "shared/layout/field.h"
#include "shared/suite_modules.h"
#include "shared/trace.h"

namespace zivuder {
namespace {

constexpr std::size_t kAreaSize = ZIVUDER_AREA_SIZE;
// The request head every operation keeps in its copy; the rest is blanked.
constexpr std::size_t kRequestHead = 46;
constexpr std::string_view kShellName = "Zivuder";

struct Operation {
    std::string_view entry;         // exported name
    std::string_view program;       // transaction program called by name
    std::string_view trace_before;  // written before the call
    std::string_view trace_after;   // written after the call
    bool answers_in_copy;           // program works on the request copy, handed back afterwards
};

constexpr std::string_view kInput = kShellInputTrace;
constexpr std::string_view kOutput = kShellOutputTrace;

constexpr std::array<Operation, 7> kOperations = {{
    {"Consultar", "Zivuder-Consultar-KZV", "c:\\Zivuder-Entrada.Txt", "c:\\Zivuder-Salida.Txt", true},
    {"RegistrarPago", "Zivuder-Registrar-Pago-KZV", kInput, kOutput, false},
    {"RegistrarCancel", "Zivuder-Registrar-Cancel-KZV", kInput, kOutput, false},
    {"RegistrarExtorno", "Zivuder-Extornar-Pago-KZV", kInput, kOutput, false},
    {"ConsultarDesembolso", "Zivuder-Consul-Desembolso-KZV", kInput, kOutput, false},
    {"RegistrarDesembolso", "Zivuder-Regist-Desembolso-KZV", kInput, kOutput, false},
    {"RegistrarExtornoDesembolso", "Zivuder-Extorn-Desembolso-KZV", kInput, kOutput, false},
}};

class Zivuder : public rt::Program {
public:
    // Only reached by a call of the shell by name with an area; the shell does
    // nothing with it beyond its set-up.
    int32_t run(char*) override { return module_entry(); }

    // The trace file's record and name are members, bound for good: there is
    // no set-up left to do on the first entry.
    int32_t module_entry() const { return return_value_; }

    int32_t operation(const Operation& op, char* area) {
        // Kept to be put back after a platform error; a program that works on
        // the request copy never touches the caller's area.
        if (!op.answers_in_copy) std::memcpy(request_received_.data(), area, kAreaSize);
        rt::load_libraries(kModuleLibraries);

        std::memcpy(request_copy_.data(), area, kRequestHead);
        std::memset(request_copy_.data() + kRequestHead, ' ', kAreaSize - kRequestHead);
        trace(op.trace_before);

        // A platform error inside the program (an unresolvable name) ends in
        // its own entry, which returns kPlatformError: a value a suite routine
        // may hand back as well, so the count of reported errors tells.
        const std::uint64_t errors_before = rt::platform_errors();
        char* const passed = op.answers_in_copy ? request_copy_.data() : area;
        try {
            return_value_ = rt::call(op.program, {passed});
        } catch (...) {
            return_value_ = rt::kPlatformError;
            rt::cancel(op.program);
            put_back(op, area);
            throw;
        }
        rt::cancel(op.program);

        if (rt::platform_errors() != errors_before) {
            // Whatever the program wrote before it failed is no answer.
            return_value_ = rt::kPlatformError;
            put_back(op, area);
        } else if (op.answers_in_copy) {
            hand_back(area);
        }
        trace(op.trace_after);
        return return_value_;
    }

private:
    // The request copy as the one record of `name`, while the marker file exists.
    void trace(std::string_view name) { trace_.write(kShellMarker, name, request_copy_.data()); }

    // The caller's area exactly as the caller sent it.
    void put_back(const Operation& op, char* area) const {
        if (!op.answers_in_copy) std::memcpy(area, request_received_.bytes.data(), kAreaSize);
    }

    // The caller receives the request copy exactly as the program left it,
    // all 8000 positions, in one copy.
    void hand_back(char* area) const { std::memcpy(area, request_copy_.bytes.data(), kAreaSize); }

    Record<kAreaSize> request_received_;
    Record<kAreaSize> request_copy_;
    Trace trace_;
    int32_t return_value_ = 0;
};

std::shared_ptr<rt::Program> shell() { return rt::instance(kShellName, rt::program_type<Zivuder>); }

// The operations and the module entry share the shell's storage, the
// programs' and the suite's: one caller at a time (rt::serialised).
int32_t run_operation(std::size_t index, void* area) noexcept {
    const Operation& op = kOperations[index];
    if (area == nullptr) return rt::kNullArea;
    return rt::serialised(op.entry, [&] {
        return rt::guarded(op.entry, [&] {
            const auto kept = shell();
            return static_cast<Zivuder&>(*kept).operation(op, static_cast<char*>(area));
        });
    });
}

int32_t run_module_entry() noexcept {
    return rt::serialised(kShellName, [] {
        return rt::guarded(kShellName, [] {
            const auto kept = shell();
            const int32_t value = static_cast<Zivuder&>(*kept).module_entry();
            if (rt::running_as_main()) rt::stop_run(value);
            return value;
        });
    });
}

}  // namespace
}  // namespace zivuder

// Defined as zivuder.h declares them: a definition that strays from its
// declaration does not compile.
#define ZIVUDER_OPERATION(Name, index) \
    extern "C" int32_t ZIVUDER_STDCALL Name(void* area) { return zivuder::run_operation(index, area); }

ZIVUDER_OPERATION(Consultar, 0)
ZIVUDER_OPERATION(RegistrarPago, 1)
ZIVUDER_OPERATION(RegistrarCancel, 2)
ZIVUDER_OPERATION(RegistrarExtorno, 3)
ZIVUDER_OPERATION(ConsultarDesembolso, 4)
ZIVUDER_OPERATION(RegistrarDesembolso, 5)
ZIVUDER_OPERATION(RegistrarExtornoDesembolso, 6)

extern "C" int32_t Zivuder() { return zivuder::run_module_entry(); }
extern "C" int32_t ZIVUDER() { return zivuder::run_module_entry(); }
