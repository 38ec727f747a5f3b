/* A channel application in C99, built against include/zivuder.h and linked
 * to the library itself: a name or convention of the header that the library
 * does not export fails its link or its calls. Exits 0 when every call
 * answers as the header says. */
#include "zivuder.h"

#include <stdio.h>
#include <string.h>

static int failures = 0;

static void expect(int holds, const char *what) {
    if (!holds) {
        fprintf(stderr, "c-caller: %s\n", what);
        ++failures;
    }
}

typedef int32_t(ZIVUDER_STDCALL *Operation)(void *area);

int main(void) {
    static char area[ZIVUDER_AREA_SIZE];
    const Operation operations[] = {Consultar,           RegistrarPago,       RegistrarCancel,           RegistrarExtorno,
                                    ConsultarDesembolso, RegistrarDesembolso, RegistrarExtornoDesembolso};
    size_t i;
    int32_t value;

    for (i = 0; i < sizeof operations / sizeof operations[0]; ++i)
        expect(operations[i](NULL) == ZIVUDER_NULL_AREA, "an operation answered a null area other than ZIVUDER_NULL_AREA");

    /* An inquiry that names no search mode is refused with "0001" at offset
     * 36; the module entry then returns the inquiry's value. */
    memset(area, ' ', sizeof area);
    memcpy(area, "0000010100", 10);
    value = Consultar(area);
    expect(value != ZIVUDER_PLATFORM_ERROR, "Consultar answered ZIVUDER_PLATFORM_ERROR");
    expect(memcmp(area + 36, "0001", 4) == 0, "Consultar did not answer result code 0001");
    expect(memcmp(area + 6, "0101", 4) == 0, "Consultar did not answer message type 0101");
    expect(Zivuder() == value, "Zivuder did not return the last operation's value");
    expect(ZIVUDER() == value, "ZIVUDER did not return the last operation's value");

    return failures == 0 ? 0 : 1;
}
