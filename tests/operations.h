// The library's exported entries, as a channel application calls them.
#pragma once

#include <cstdint>

#include "runtime/runtime.h"

extern "C" {
int32_t ZIVUDER_STDCALL Consultar(void* area);
int32_t ZIVUDER_STDCALL RegistrarPago(void* area);
int32_t ZIVUDER_STDCALL RegistrarCancel(void* area);
int32_t ZIVUDER_STDCALL RegistrarExtorno(void* area);
int32_t ZIVUDER_STDCALL ConsultarDesembolso(void* area);
int32_t ZIVUDER_STDCALL RegistrarDesembolso(void* area);
int32_t ZIVUDER_STDCALL RegistrarExtornoDesembolso(void* area);
// These two take no area and are declared without ZIVUDER_STDCALL, so they use the default calling
// convention. Their names differ only in case.
int32_t Zivuder();
int32_t ZIVUDER();
}
