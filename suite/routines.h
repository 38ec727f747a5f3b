// The suite's exported routines, as the programs call them by name. Declared
// here for code that calls them directly (tests); the programs never include it.
#pragma once

#include <cstdint>

#include "suite/suite_api.h"

extern "C" {

// Record routines: common area, access code, record, key areas, status, key
// number, signed field.
SUITE_API int32_t OCLIA01(void* common, void* access, void* client, void* k1, void* k2, void* k3, void* k4, void* k5,
                          void* k6, void* k7, void* k8, void* k9, void* k10, void* k11, void* k12, void* status,
                          void* key_number, void* signed_field);
SUITE_API int32_t OCLIA12(void* common, void* access, void* supplement, void* k1, void* status, void* key_number,
                          void* signed_field);
SUITE_API int32_t OCREA38(void* common, void* access, void* loan, void* k1, void* k2, void* k3, void* k4, void* k5,
                          void* k6, void* k7, void* k8, void* k9, void* k10, void* k11, void* k12, void* k13, void* k14,
                          void* k15, void* k16, void* k17, void* k18, void* status, void* key_number,
                          void* signed_field);
SUITE_API int32_t OCREA378(void* common, void* access, void* reference, void* k1, void* status, void* key_number,
                           void* signed_field);
SUITE_API int32_t OCREA01(void* common, void* access, void* item_type, void* k1, void* status, void* key_number,
                          void* signed_field);
SUITE_API int32_t OCREA03(void* common, void* access, void* product, void* k1, void* k2, void* k3, void* status,
                          void* key_number, void* signed_field);
SUITE_API int32_t OCREA42(void* common, void* access, void* item, void* k1, void* k2, void* status, void* key_number,
                          void* signed_field);
SUITE_API int32_t OCREA58(void* common, void* access, void* movement, void* k1, void* k2, void* k3, void* k4, void* k5,
                          void* k6, void* k7, void* k8, void* status, void* key_number, void* signed_field);
SUITE_API int32_t OCREA64(void* common, void* access, void* record, void* status, void* key_number, void* signed_field);
SUITE_API int32_t OPERA01(void* common, void* access, void* operation, void* k1, void* k2, void* status,
                          void* key_number, void* signed_field);
SUITE_API int32_t OPERA84(void* common, void* access, void* journal, void* k1, void* k2, void* status, void* key_number,
                          void* signed_field);
SUITE_API int32_t Opera85(void* common, void* access, void* parameter, void* k1, void* status, void* key_number,
                          void* signed_field);
SUITE_API int32_t Opera86(void* common, void* access, void* parameter, void* k1, void* status, void* key_number,
                          void* signed_field);
SUITE_API int32_t SCONA05(void* common, void* access, void* check, void* k1, void* status, void* key_number,
                          void* signed_field);
SUITE_API int32_t FCONA15(void* common, void* access, void* currency, void* k1, void* status, void* key_number,
                          void* signed_field);
SUITE_API int32_t OITFA03(void* common, void* access, void* tax_parameter, void* status, void* key_number,
                          void* signed_field);

// Transactions: common area, access code, status, key number, signed field.
SUITE_API int32_t TRANSAC(void* common, void* access, void* status, void* key_number, void* signed_field);

// Posting and computation routines: common area first, no status block; they
// answer through the suite error flag and text.
SUITE_API int32_t OCRER111(void* common, void* posting_input, void* operation_code);
SUITE_API int32_t olavr02(void* common, void* posting_input, void* operation_code, void* currency, void* record,
                          void* t1, void* t2, void* t3, void* t4, void* t5, void* t6, void* t7, void* t8, void* t9,
                          void* t10);
SUITE_API int32_t OCRER596(void* common, void* mode, void* client, void* credit_product, void* loan, void* table);
SUITE_API int32_t OCRER597(void* common, void* mode, void* client, void* credit_product, void* loan, void* table);

// The disbursement routines: availability, posting, the reversal's computation
// and posting.
SUITE_API int32_t Ocrer881(void* common, void* client, void* loan, void* available, void* second);
SUITE_API int32_t OCRER112(void* common, void* posting_input, void* operation_code, void* client);
SUITE_API int32_t OCRER714(void* common, void* posting_input, void* operation_code, void* client, void* credit_product,
                           void* loan, void* currency, void* two_digits);
SUITE_API int32_t OCRER715(void* common, void* posting_input, void* operation_code, void* client, void* credit_product,
                           void* loan, void* currency);

// Session start, messages, the record manager failure report.
SUITE_API int32_t sconr136(void* common, void* session_result);
SUITE_API int32_t Sconr53(void* common);
SUITE_API int32_t sconr53(void* common);
SUITE_API int32_t SCONR31(void* common, void* identification, void* operation, void* status);

// The record manager's entry: operation, status, position block, data buffer,
// data length, key buffer, key number, two pass-through blocks.
SUITE_API int32_t _BTRV(void* operation, void* status, void* position_block, void* data_buffer, void* data_length,
                        void* key_buffer, void* key_number, void* block_2061, void* block_2059);

}  // extern "C"
