// Consultar, from Zivuder-Consultar-KZV's own source.
#include "tools/reference/program_source.h"
// clang-format off
#include "programa/Zivuder-Consultar-KZV.cpp"
// clang-format on

#include "shared/trace.h"
#include "tools/reference/payment_family.h"

namespace zivuder::reference {

namespace {

// The amounts of a row: the digits of the suite's amounts, as absolute values.
std::string outstanding(std::string_view what) { return std::string(what) + ", as an absolute value"; }

// A row's place in the area and its initial values.
std::string rows_where(std::size_t row_size, std::string_view request_code) {
    // Rows are numbered from 1, hence the (n - 1): row 1 starts at first_row itself and row 3 two
    // row sizes further on. Both layouts are described through this function and share first_row,
    // each with its own size. The argument request_code is a phrase that completes "for ...", not
    // a bare code; the loan rows pass "any other request code". "Five" is written out while the
    // offsets come from constants, so a change to inquiry::rows needs this text changed as well. A
    // filled row has digits in its credit number and an unfilled one spaces, which tells them
    // apart.
    return "Five rows of " + std::to_string(row_size) + " characters from offset " +
           std::to_string(inquiry::first_row) + " (row n at " + std::to_string(inquiry::first_row) + " + (n - 1) x " +
           std::to_string(row_size) + "), for " + std::string(request_code) +
           ". Once the client is found every row is set to its initial values (the credit number spaces, the "
           "numbers zeros); a row no loan or installment fills keeps them.";
}

}  // namespace

// Builds the description of the operation as one value; nothing here runs it. Fields take their
// offsets and lengths from the layout constants and so follow a change of layout, but figures
// inside the prose, such as "first 46 characters" or "at most five rows", are typed by hand and
// must be kept in step. The designated initializers have to stay in the order in which Operation
// declares its members. A result code appears once under .codes with a short meaning, but may
// appear several times under .causes, once per situation: kNotFound has three causes there and
// kCreditRefused two.
Operation consultar() {
    namespace ir = installment_row;
    namespace lr = loan_row;
    // Held as a std::string so that the literals below can be joined to it with +, and used
    // wherever the code is named, so the request table, the row texts and the heading of the first
    // part cannot disagree. This code decides the shape of the rows. The computation mode is a
    // separate choice, made by the literals "000002" and "000003" in the request table: those two
    // ask for mode "08" and other codes for "12". Someone who adds a request code has to settle
    // both questions, the row layout and the mode.
    const std::string one = quoted(inquiry::one_installment_request);
    // Shared by two answer fields that start at the same offset and differ in length, because they
    // are two readings of the same bytes; the request code says which one holds. Take a client
    // with two loans, having three and two pending installments. Searched by client code, the
    // one-installment code gives two rows, each with a loan's first pending installment, and any
    // other code gives two rows with sums over three and over two. Searched by the first loan's
    // credit number, the one-installment code gives three rows and any other code one. "(below)"
    // points to the tables under .parts.
    const std::string rows_cover =
        "five rows (below): one-installment rows for request code " + one + ", one-loan rows for any other";
    // Rows and result code have to be read together. A failure at a client's third loan gives
    // kCreditRefused, yet the two rows answered before it stay filled. A credit with nothing
    // pending is still kOk in a search by credit number, while a client without a suitable loan
    // gets kNoLoan. A sixth loan is not read, so it can neither fail the call nor show in the
    // answer. Counts keep their last three digits: 1024 installments appear as "024". With a
    // second count of 1030 the difference is -6 and is answered as "006", its sign lost.
    return {
        .name = "Consultar",
        .program = "Zivuder-Consultar-KZV",
        .summary =
            "What a client owes on the loans. Finds the client by client code, identity document or credit "
            "number, has the suite compute each chosen loan's installments and answers at most five rows "
            "of outstanding amounts. The answer is the request's first 46 characters, with its message type "
            "and result code, and the answer part; nothing beyond the first 46 characters of the request "
            "is read.",
        .result_code = inquiry::result_code,
        .request =
            {
                {inquiry::request_code, "request code", Form::text,
                 one + ": a row per loan's first pending installment, or in a search by credit number a row per "
                       "pending installment (one-installment rows); any other value: a row per loan, its pending "
                       "installments summed (one-loan rows). \"000002\" and \"000003\" also have the suite "
                       "compute the installments as for an early cancellation (mode \"08\" instead of \"12\")"},
                {inquiry::message_type, "message type", Form::text, "journaled as received"},
                {inquiry::search_mode, "search mode", Form::text,
                 "\"01\" by client code, \"02\" by identity document, \"03\" by credit number"},
                {inquiry::search_key, "search key", Form::text,
                 "mode \"02\": the identity document, compared whole with the client's 18-character document "
                 "followed by two spaces; mode \"03\": its last 12 characters, each as a digit, are the credit "
                 "number"},
                {inquiry::client_code, "client code", Form::digits, "mode \"01\": the client's code"},
                {inquiry::entity_code, "entity code", Form::text, "must be " + quoted(inquiry::entity) + "; journaled"},
            },
        .answer =
            {
                {inquiry::message_type, "message type", Form::text,
                 "\"0101\", or \"0202\" for a request of message type \"0002\""},
                {inquiry::result_code, "result code", Form::digits, "see Result codes"},
                {inquiry::answer_part, "answer part", Form::text,
                 "spaces, and once the client is found the fields and rows below"},
                {inquiry::client_identification, "client identification", Form::digits,
                 "twelve zeros and the client's 8-digit code"},
                {inquiry::client_name, "client name", Form::text, "the client's name"},
                {inquiry::header_filler, "-", Form::text, "spaces"},
                {Field{inquiry::first_row, inquiry::rows * ir::size}, "one-installment rows", Form::text, rows_cover},
                {Field{inquiry::first_row, inquiry::rows * lr::size}, "one-loan rows", Form::text, rows_cover},
            },
        .parts =
            {
                {"One-installment row",
                 rows_where(ir::size, "request code " + one),
                 {
                     {ir::credit_number, "credit number", Form::digits, "eight zeros and the 12-digit credit number"},
                     {ir::installment_number, "installment number", Form::digits,
                      "the installment's place in the suite's installment table, its last four digits"},
                     {ir::installment_date, "installment date", Form::date, "the installment's date"},
                     {ir::currency_code, "currency", Form::text,
                      "\"PEN\" for a loan in currency \"000\", else the suite's code for the loan's currency "
                      "(FCONA15)"},
                     {ir::outstanding_total, "outstanding", Form::amount, outstanding("the installment's total")},
                     {ir::component(0), "component 0", Form::amount, outstanding("charged less paid")},
                     {ir::component(1), "component 1", Form::amount, outstanding("charged less paid")},
                     {ir::component(2), "component 2", Form::amount, outstanding("charged less paid")},
                     {ir::component(3), "component 3", Form::amount, outstanding("charged less paid")},
                     {ir::other_components, "other components", Form::amount,
                      outstanding("component 8 charged, and components 4 to 14 but 8 charged less paid")},
                     {ir::zeros_125, "-", Form::digits, "zeros"},
                     {ir::filler, "-", Form::text, "spaces"},
                 }},
                {"One-loan row",
                 rows_where(lr::size, "any other request code"),
                 {
                     {lr::credit_number, "credit number", Form::digits, "eight zeros and the 12-digit credit number"},
                     {lr::currency_code, "currency", Form::text, "as in the one-installment row"},
                     {lr::loan_amount, "loan amount", Form::amount, outstanding("the loan's amount")},
                     {lr::component(0), "component 0", Form::amount,
                      outstanding("charged less paid, summed over the pending installments")},
                     {lr::component(1), "component 1", Form::amount, outstanding("summed likewise")},
                     {lr::component(2), "component 2", Form::amount, outstanding("summed likewise")},
                     {lr::component(3), "component 3", Form::amount, outstanding("summed likewise")},
                     {lr::other_components, "other components", Form::amount,
                      outstanding("as in the one-installment row, summed")},
                     {lr::outstanding_total, "outstanding", Form::amount,
                      outstanding("the pending installments' totals summed")},
                     {lr::first_installment_total, "first installment", Form::amount,
                      outstanding("the first pending installment's total")},
                     {lr::loan_148, "loan bytes 148-155", Form::text, "copied from the suite's loan record"},
                     {lr::loan_44, "installment count", Form::digits,
                      "the last three digits of the loan's installment count (loan bytes 43-46)"},
                     {lr::loan_145, "second count", Form::digits,
                      "the last three digits of the loan's count at bytes 144-147"},
                     {lr::derived_figure, "installments to fall due", Form::digits,
                      "the installment count less the second count, as an absolute value, its last three "
                      "digits"},
                     {lr::first_installment_total_copy, "first installment, again", Form::amount,
                      "the same as the first installment"},
                     {lr::filler, "-", Form::text, "spaces"},
                 }},
            },
        .causes =
            {
                {kOk,
                 "by client code or document: at least one loan was answered and no later one failed; by "
                 "credit number: the credit's installments were answered, also when none is pending"},
                {kNotFound, "the search mode is not \"01\", \"02\" or \"03\""},
                {kNotFound, "by client code: the client is not registered (OCLIA01)"},
                {kNotFound, "by document: no client of the company has that identity document"},
                {kNoLoan,
                 "by client code or document: no loan of the client is of loan group \"00\", executes by "
                 "the suite's process date and has its credit product registered"},
                {kReadError,
                 "the client cannot be read; by document, the scan of the clients fails or does not "
                 "move on; by credit number, the reference or the loan cannot be read"},
                {kCreditRefused,
                 "by credit number: the credit number, its client or its loan is not registered, "
                 "the loan executes after the suite's process date, or its credit product cannot "
                 "be read or is not registered"},
                {kCreditRefused,
                 "by client code or document: the scan of the client's loans fails or does not "
                 "move on, or a credit product or a loan's reference cannot be read; the rows of "
                 "the loans answered before stay"},
                {kWrongEntity, "the entity code is not " + quoted(inquiry::entity)},
            },
        .codes =
            {
                {kOk, "answered"},
                {kNotFound, "search mode, client or document not found"},
                {kNoLoan, "no loan to answer"},
                {kReadError, "a read failed"},
                {kCreditRefused, "credit or loan refused"},
                {kWrongEntity, "entity code not \"0018\""},
            },
        .effects =
            {
                "Posts nothing and opens no suite transaction.",
                "Has the suite compute the installment table of each loan it answers (OCRER596, OCRER597), with "
                "the loan's computation date as the process date when that lies ahead of it; answers at most five "
                "loans, and reads none after the fifth. A table count beyond its " +
                    std::to_string(installment_table::entries) + " entries reads the " +
                    std::to_string(installment_table::entries) + " it holds.",
                "Journals (OPERA84) the request, once the search mode and the entity code pass, and always the "
                "answer, each with the search mode's title (\"Consulta Pago Codigo Cliente\", \"Consulta Pago DNI "
                "Cliente\", \"Consulta Pago Numero Credito\"); writes no integration record.",
                "While the marker file " + quoted(kShellMarker) +
                    " exists: the request's first 46 characters, followed by spaces, to \"c:\\Zivuder-Entrada.Txt\" "
                    "and the answer to \"c:\\Zivuder-Salida.Txt\", one 8000-character record each.",
            },
    };
}

}  // namespace zivuder::reference
