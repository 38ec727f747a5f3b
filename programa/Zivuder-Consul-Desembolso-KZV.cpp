// Zivuder-Consul-Desembolso-KZV: how much of a loan can be disbursed, and to
// whom. Finds the loan and its client by the credit number, has the suite
// compute the availability and answers it with the client's name, class,
// currency and document. Posts nothing; journals the request and the answer.
#include <string_view>

#include "runtime/runtime.h"
#include "shared/disbursement.h"
#include "shared/layout/common_area.h"
#include "shared/layout/disbursement_area.h"
#include "shared/session.h"

namespace zivuder {
namespace {

namespace code = disbursement_code;

constexpr std::string_view kProgramName = "Zivuder-Consul-Desembolso-KZV";
constexpr std::string_view kDescription = "Consulta Desembolso";
constexpr std::string_view kAnswerMessageType = "0101";
constexpr std::string_view kEntity = "0018";
constexpr std::string_view kWrongEntity = code::failed;

class ConsulDesembolso final : public DisbursementProgram {
private:
    void main_line() override {
        common_.put(common::session_user_code, "00000001");
        common_.put(common::calling_program_name, "Zivuder");
        // Another entity is refused before the session and the request record.
        if (!work().is(disbursement::entity_code, kEntity)) return set_result(kWrongEntity);
        session_start(common_, calls_, session_result_);
        common_.put(common::session_user_code, "90000000");
        write_request_journal(kDescription);

        // Reference, loan, execution date, client, client supplement.
        if (!find_loan_and_client(-2)) return;

        // The client part of the answer.
        answer_client_constants(work());
        answer_currency_indicator(work(), lookup_.loan.view());
        answer_client(work(), lookup_.client.view(), lookup_.supplement.view());

        // The availability, answered even when there is none.
        availability_.compute(calls_, lookup_.client.view(), lookup_.loan.view());
        work().copy(disbursement::amount, availability_.available.view(), availability_.available.whole);
        if (availability_.zero()) return set_result(code::nothing_available);

        answer_documents(work(), lookup_.client.view(), lookup_.supplement.view());

        // The answer entries: the first two whole, the third through its field
        // at 155; the first entry's fields at 131-151 are answered already.
        work().fill(disbursement::answer_96, '0');
        initialise_entry(work(), 0, {"  ", answer_entry::size, false, true});
        initialise_entry(work(), 1, {"  "});
        initialise_entry(work(), 2, {"  ", answer_entry::through_155});
        set_result(code::ok);
    }

    // Every path ends here: the message type, the answer record.
    void final_paragraph() override {
        work().put(disbursement::message_type, kAnswerMessageType);
        write_answer_journal(kDescription);
    }

    // ---- working storage -----------------------------------------------------------------

    Availability availability_;
};

}  // namespace
}  // namespace zivuder

ZIVUDER_PROGRAM(zivuder::ConsulDesembolso, zivuder::kProgramName, ZIVUDER0CONSUL0DESEMBOLSO0KZV);
