// The reference of the disbursement family (the inquiry, the registration and
// the reversal): one request and answer layout, the loan and its client found
// by the credit number, the channel's checks, the answer entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared/disbursement.h"
#include "tools/reference/reference.h"

namespace zivuder::reference {

// The request fields the three read alike; `entity` says what the program
// makes of the entity code.
std::vector<FieldDoc> disbursement_request(std::string entity);

// The registration's and the reversal's own identifier and currency indicator.
std::vector<FieldDoc> posting_request_fields(std::string identifier);

// The client part of the answer, as the three write it once the client is
// found; `currency` and `amount` say what each answers in those two fields
// (nothing, when empty).
std::vector<FieldDoc> disbursement_client_answer(std::string currency, std::string amount);

// The answer entries' fields, from their table.
PartDoc answer_entries();

// The loan and its client by the credit number; the channel's parameters and
// check record; the operation code `code` of kind `kind`.
std::vector<Cause> lookup_causes();
std::vector<Cause> channel_causes();       // Opera85
std::vector<Cause> check_record_causes();  // SCONA05
std::vector<Cause> operation_code_causes(std::string_view code, std::string_view kind);

// Every program works on its own copy of the area and copies it back at the end.
std::string working_copy_effect();

}  // namespace zivuder::reference
