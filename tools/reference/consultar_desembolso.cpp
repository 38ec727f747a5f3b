// ConsultarDesembolso, from Zivuder-Consul-Desembolso-KZV's own source.
#include "tools/reference/program_source.h"
// clang-format off
#include "programa/Zivuder-Consul-Desembolso-KZV.cpp"
// clang-format on

#include "tools/reference/disbursement_family.h"

namespace zivuder::reference {

// Describes the availability inquiry as one Operation value: what it reads, what it answers, its
// result codes and its side effects. The texts shared with the disbursement family come from
// helper functions, and joined() puts them together with the rows that belong to this operation
// alone. The causes are assembled first and then placed in the returned value beside the shorter
// table of codes.
Operation consultar_desembolso() {
    namespace da = disbursement;
    // The inner join puts success and the entity check ahead of the shared lookup causes, and the
    // outer one adds the zero availability last. That last case is not an empty answer: the client
    // and a zero amount are still filled in under a code other than code::ok.
    const std::vector<Cause> causes =
        joined(joined({{code::ok, "the availability was answered with the client"},
                       {kWrongEntity, "the entity code is not " + quoted(kEntity)}},
                      lookup_causes()),
               {{code::nothing_available,
                 "the suite computes no availability (Ocrer881 answers zero): the client and the zero "
                 "availability are answered, the documents and entries are not"}});
    // The answer fields worded "once the availability is above zero" are not initialised under
    // code::nothing_available, so a reader must check the result code before using the entries.
    return {
        .name = "ConsultarDesembolso",
        .program = std::string_view(kProgramName),
        .summary =
            "How much of a loan can be disbursed, and to whom. Finds the loan and its client by the credit "
            "number, has the suite compute the availability and answers it with the client's name, class, "
            "currency and identity document.",
        .result_code = da::return_code,
        .request = disbursement_request("must be " + quoted(kEntity) + "; journaled"),
        .answer = joined(
            {
                {da::message_type, "message type", Form::text, quoted(kAnswerMessageType)},
                {da::return_code, "result code", Form::digits, "see Result codes"},
                {da::answer_96, "-", Form::digits, "eleven zeros, once the availability is above zero"},
                {Field{da::first_entry, da::entries * da::entry_size}, "answer entries", Form::text,
                 "the first two entries whole and the third through its field at 155 initialised, once the "
                 "availability is above zero"},
            },
            disbursement_client_answer("\"1\" for a loan in currency \"000\", \"2\" for \"001\"; else as received",
                                       "the availability the suite computes (Ocrer881)")),
        .parts = {answer_entries()},
        .causes = causes,
        .codes =
            {
                {code::ok, "answered"},
                {code::client_not_found, "client not found"},
                {code::read_error, "a read failed"},
                {code::loan_not_found, "credit or loan not found"},
                {kWrongEntity, "entity code not \"0018\""},
                {code::executed_later, "loan executes later"},
                {code::nothing_available, "nothing available"},
            },
        .effects =
            {
                "Posts nothing and opens no suite transaction.",
                "Journals (OPERA84, description " + quoted(kDescription) +
                    ") the request, once the entity code passes, and always the answer; writes no integration "
                    "record.",
                working_copy_effect(),
                shell_traces(),
            },
    };
}

}  // namespace zivuder::reference
