// The base demo data: company "0001" with three clients, their loans of group
// "00", the loans' references and products, the operation codes of the payment
// family, the channel parameters and check of entity "0018", and a currency.
//
// The process date is the seeder's caller's: a reversal looks for the
// operation to undo among the journal entries of the process date, and the
// journal is dated by the machine's clock, so the demo gives it today's.
#include "suite/demo.h"

#include <map>
#include <string>

#include "shared/layout/suite_records.h"
#include "suite/builder.h"
#include "suite/files.h"

namespace zivuder::suite {

namespace {

std::map<std::string, DemoSeeder>& seeders() {
    static std::map<std::string, DemoSeeder> all;
    return all;
}

struct DemoClient {
    const char* code;
    const char* name;
    const char* document;
};
struct DemoLoan {
    const char* client;
    const char* number;  // 16 digits: groups of 2, 4, 4 and 6
    const char* currency;
    int64_t amount;  // in cents
    const char* execution_date;
    const char* credit_number;
};

constexpr DemoClient demo_clients[] = {
    {"00000001", "PEREZ GOMEZ JUAN", "40112233"},
    {"00000002", "QUISPE MAMANI ROSA", "41223344"},
    {"00000003", "TORRES DIAZ CARLOS", "42334455"},
};
constexpr DemoLoan demo_loans[] = {
    {"00000001", "0100010001000001", "001", 500000, "20260115", "000000000101"},
    {"00000001", "0100020001000002", "000", 1200000, "20260310", "000000000102"},
    {"00000002", "0100010001000003", "001", 350000, "20251120", "000000000201"},
    {"00000003", "0100020001000004", "001", 800000, "20260601", "000000000301"},
};
constexpr const char* demo_products[] = {
    "01"
    "0001",
    "01"
    "0002"};

// The payment family's operation codes and their kinds:
// - "09913", kind "01": the installment payment, and also the early cancellation
//   of request code "000002", which posts like a payment of everything still owed;
// - "09912", kind "08": the early cancellation of request code "000003"; kind
//   "08" is the cancellation's own (the inquiry computes a cancellation's
//   amount in mode "08"), under which the posting programs gather the loan's
//   extra amount, check that the suite's movements account for the whole
//   amount, and accept a loan the suite no longer finds after the posting;
// - "09911", kind "13" with "004" in bytes 34-36: the reversal, as both
//   reversal programs require it.
struct DemoOperation {
    const char* code;
    const char* field_34;
    const char* kind;
};
constexpr DemoOperation demo_operations[] = {
    {"09913", "001", "01"},
    {"09912", "001", "08"},
    {"09911", "004", "13"},
};

constexpr std::string_view entity = "0018";
constexpr std::string_view office = "0000";
constexpr std::string_view channel_user = "00000018";  // bytes 21-23 name the check record: "018"

void seed_base(Suite& suite, std::string_view process_date) {
    // The stand-in's default settings (company "0001", log drive "c", the
    // integration switch off), dated the day the demo asks for.
    Settings& s = suite.settings();
    s = Settings{};
    s.process_date = process_date;
    s.second_date = process_date;
    suite.save_settings();
    const std::string company = s.company_code;

    for (const DemoClient& c : demo_clients)
        SuiteRecord(files::clients)
            .text(client::company_code, company)
            .text(client::client_code, c.code)
            .text(client::name, c.name)
            .text(client::first_document_type, "01")
            .text(client::identity_document, c.document)
            .add();

    for (const DemoLoan& l : demo_loans) {
        SuiteRecord(files::loans)
            .text(loan::company_code, company)
            .text(loan::client_code, l.client)
            .text(loan::group, "00")
            .text(loan::loan_number, l.number)
            .text(loan::currency_code, l.currency)
            .fill(loan::item_key_part, '0')
            .text(loan::field_43, "0001")
            .packed(loan::loan_amount, l.amount)
            .text(loan::execution_date, l.execution_date)
            .text(loan::field_144, "0002")
            .text(loan::computation_date, l.execution_date)
            .text(loan::date_225, l.execution_date)
            .add();
        SuiteRecord(files::references)
            .text(reference::company_code, company)
            .text(reference::client_code, l.client)
            .text(reference::loan_number, l.number)
            .text(reference::credit_number, l.credit_number)
            .add();
    }

    for (const char* p : demo_products)
        SuiteRecord(files::credit_products).text(credit_product::company_code, company).text(Field{4, 6}, p).add();

    for (const DemoOperation& o : demo_operations)
        SuiteRecord(files::operation_codes)
            .text(operation_code::company_code, company)
            .text(operation_code::code, o.code)
            .text(operation_code::field_34, o.field_34)
            .text(operation_code::kind, o.kind)
            .text(operation_code::byte_66, "0")
            .text(operation_code::byte_67, "0")
            .add();

    for (const std::string_view file : {files::channel_parameters_85, files::channel_parameters_86})
        SuiteRecord(file)
            .text(channel_parameter::company_code, company)
            .text(channel_parameter::entity_code, entity)
            .text(channel_parameter::zeros, "0000")
            .text(channel_parameter::last_key_part, office)
            .text(channel_parameter::user_code, channel_user)
            .add();

    const std::string check_part(channel_user.substr(5, 3));
    SuiteRecord(files::checks)
        .text(check::company_code, company)
        .text(check::field_4, check_part)
        .text(check::field_7, "CAJA CANAL KZV")
        .text(check::field_72, check_part)
        .add();

    SuiteRecord(files::currencies)
        .text(currency::company_code, company)
        .text(currency::currency_code, "001")
        .text(currency::text, "SOLES")
        .text(currency::answered_code, "PEN")
        .add();
}

}  // namespace

DemoRegistration::DemoRegistration(const char* name, DemoSeeder seed) { seeders()[name] = seed; }

void seed_demo(Suite& suite, std::string_view process_date) {
    // The base data sets the settings; the others build on them.
    seed_base(suite, process_date);
    for (const auto& [name, seed] : seeders()) seed(suite);
}

void seed_demo(Suite& suite) { seed_demo(suite, Settings{}.process_date); }

}  // namespace zivuder::suite
