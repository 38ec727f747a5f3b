/* Zivuder: the operations a channel application calls, as Zivuder.dll
 * (32-bit Windows) and libzivuder.so (Linux) export them. C99 and C++.
 *
 * Each operation takes the address of the caller's request area of
 * ZIVUDER_AREA_SIZE bytes, space-padded text, and answers in the same area,
 * with a four-digit result code inside. The value returned is that of the
 * operation's transaction program: judge the outcome by the result code.
 * ZIVUDER_PLATFORM_ERROR and ZIVUDER_NULL_AREA say that the platform failed
 * and no result code was written.
 *
 * One operation runs at a time in a process: a second caller waits until
 * the first one's operation has returned.
 */
#ifndef ZIVUDER_H
#define ZIVUDER_H

#include <stdint.h>

/* The operations use the standard calling convention on 32-bit Windows. */
#if defined(_WIN32)
#define ZIVUDER_STDCALL __stdcall
#else
#define ZIVUDER_STDCALL
#endif

/* libzivuder.so exports these names and hides every other one; Zivuder.dll
 * takes its export table from its module-definition file. */
#if defined(__GNUC__) && !defined(_WIN32)
#define ZIVUDER_API __attribute__((visibility("default")))
#else
#define ZIVUDER_API
#endif

/* The size of the request area, in bytes. */
#define ZIVUDER_AREA_SIZE 8000

/* A program or routine name could not be resolved, or an operation was
 * called from inside an operation on the same thread. One line on standard
 * error says which; the caller's area holds the request as it was sent. A
 * suite routine may hand back -1 as an ordinary value too: then the area
 * holds the program's answer. */
#define ZIVUDER_PLATFORM_ERROR (-1)
/* The area pointer was null: nothing was read or written. */
#define ZIVUDER_NULL_AREA (-2)

#ifdef __cplusplus
extern "C" {
#endif

/* The operations; docs/operations/<name>.md gives each one's request and
 * answer fields and result codes. */
ZIVUDER_API int32_t ZIVUDER_STDCALL Consultar(void *area);           /* what a client owes on the loans */
ZIVUDER_API int32_t ZIVUDER_STDCALL RegistrarPago(void *area);       /* an installment payment */
ZIVUDER_API int32_t ZIVUDER_STDCALL RegistrarCancel(void *area);     /* an early cancellation */
ZIVUDER_API int32_t ZIVUDER_STDCALL RegistrarExtorno(void *area);    /* the reversal of either */
ZIVUDER_API int32_t ZIVUDER_STDCALL ConsultarDesembolso(void *area); /* what of a loan can be disbursed */
ZIVUDER_API int32_t ZIVUDER_STDCALL RegistrarDesembolso(void *area); /* a disbursement paid out */
ZIVUDER_API int32_t ZIVUDER_STDCALL RegistrarExtornoDesembolso(void *area); /* its reversal */

/* The module entry, under both names: runs nothing and returns the value of
 * the last operation. */
ZIVUDER_API int32_t Zivuder(void);
ZIVUDER_API int32_t ZIVUDER(void);

#ifdef __cplusplus
}
#endif

#endif /* ZIVUDER_H */
