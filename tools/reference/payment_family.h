// The reference of the payment family (the payment, the early cancellation and
// their two reversals): one request layout, one check chain and one posting,
// told apart by each program's PostingVariant and PostingRules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared/posting_program.h"
#include "tools/reference/reference.h"

namespace zivuder::reference {

// The fields every program of the family reads and answers at the same place.
// `request_code` says what the program makes of the request code.
std::vector<FieldDoc> shared_request_fields(const PostingVariant& variant, std::string request_code);
std::vector<FieldDoc> shared_answer_fields(const PostingVariant& variant);

// The fields whose place is the program's own: the payment reference, the
// answer amounts and the blanked answer part. `whose` follows their names
// where a page shows two programs' places.
std::vector<FieldDoc> placed_request_fields(const PostingVariant& variant, std::string_view whose = {});
std::vector<FieldDoc> placed_answer_fields(const PostingVariant& variant, std::string_view whose = {});

// Every way to each result code: the check chain, the transaction and the
// posting, with the codes of the program's rules.
std::vector<Cause> payment_causes(const PostingVariant& variant);

// The result codes of the payment and the cancellation, by their rules.
std::vector<CodeSummary> registration_codes(const PostingRules& rules);

// What the program posts, journals and writes to disk.
std::vector<std::string> payment_effects(const PostingVariant& variant);

}  // namespace zivuder::reference
