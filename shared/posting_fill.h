// The payment family's fills of the posting input and the olavr02 record, and
// the answer amounts taken from what the posting applied. Bytes the tables do
// not name are passed as the program's storage holds them.
#pragma once

#include <cstdint>

#include "shared/layout/field.h"
#include "shared/layout/payment_request.h"
#include "shared/layout/posting_input.h"

namespace zivuder {

// The loan number display of a loan record: "GG-GGGG GGGG/GGGGGG".
void build_loan_number_display(const Bytes& loan, const Bytes& display);

// What the fills take from the records the check chain read.
struct PostingSources {
    Bytes operation_code;
    Bytes check;
    Bytes client;
    Bytes loan;
    Bytes loan_number;  // the loan number display
};

// The first fill (what olavr02 sees): every byte "0" first, then the table.
// A reversal shows olavr02 the posting amount once only, and "V" at 484.
void fill_posting_input_first(const Bytes& input, const PostingSources& from, int64_t posting_amount, bool reversal);
// The second fill (what OCRER111 sees): bytes 74-485 again, 0-73 as they stand.
void fill_posting_input_second(const Bytes& input, const PostingSources& from, int64_t posting_amount);
void fill_olavr02_record(const Bytes& record, const PostingSources& from, int64_t posting_amount);

// The ten texts passed after the olavr02 record; (3), (4), (7) and (8) are never set.
struct Olavr02Texts {
    Record<2> document_type;
    Record<18> document;
    Record<40> text_3, text_4, name, text_6;
    Record<35> text_7;
    Record<2> text_8, zeros;
    Record<5> text_10;
    void fill(const Bytes& client);
    template <class F>
    auto with(F&& f) {
        return f(document_type.data(), document.data(), text_3.data(), text_4.data(), name.data(), text_6.data(),
                 text_7.data(), text_8.data(), zeros.data(), text_10.data());
    }
};

// The six answer amounts from the applied amounts: absolute values of single
// amounts and of sums formed with their signs.
void answer_applied_amounts(const Bytes& input, char* area, const AnswerAmountFields& fields);

}  // namespace zivuder
