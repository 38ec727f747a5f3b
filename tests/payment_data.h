// The data of a payment ready to go: the suite's store holding one client,
// loan, reference, product, the family's operation codes ("09913", "09912",
// "09911"), channel parameters, check, currency and tax parameters, and a
// request that pays 1,500.00 on the reference, for each program of the payment
// family. The tests (payment_fixture.h) and the benchmarks share it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "shared/layout/numbers.h"
#include "shared/layout/payment_request.h"
#include "shared/layout/suite_records.h"
#include "suite/builder.h"
#include "suite/files.h"
#include "suite/suite.h"
#include "tests/bytes.h"

namespace zivuder::testing {

// Builds the starting state and the request of each run from one set of constants, so the stored
// records and the request bytes agree with each other. set_up_suite() fills the suite singleton's
// messages and settings and then calls seed(), which adds the records. request() makes the
// caller's area separately and does not touch the suite. The record builders are separate
// functions because a test calls them again, changes one field and writes the result over the
// seeded record. Changing a key constant therefore moves the stored record, the request and the
// expected results together, except where a test spells out the digits.
inline constexpr std::string_view kPaymentProgram = "Zivuder-Registrar-Pago-KZV";
inline constexpr std::string_view kCancellationProgram = "Zivuder-Registrar-Cancel-KZV";
inline constexpr std::string_view kPaymentReversalProgram = "Zivuder-Extornar-Pago-KZV";
inline constexpr std::string_view kCancellationReversalProgram = "Zivuder-Extornar-Cancel-KZV";

// A program of the payment family as the tests drive it: where it reads and
// answers, and what it leaves behind.
struct FamilyProgram {
    // Becomes the first half of a parameterized test's name, as in "Payment_ClientNotFound", so it
    // must hold only letters and digits and differ between programs.
    const char* name;
    std::string_view program;
    // Decides what the shared failure tests expect in the log directory: with true the case's
    // text, with false no file at all, for the same refusal and result code.
    bool error_log;
    // Where request() writes kReference. The payment and the cancellation keep it at different
    // places of the same area, so the request has to be built for the program that will read it.
    Field reference;
    // The stretch of the area that a test expects to come back as spaces, even from a refused
    // request.
    Field answer_part;
    AnswerAmountFields answer_amounts;
    std::string_view description;
    // Both trace paths are left empty for the two reversals.
    std::string_view input_trace;
    std::string_view output_trace;
};
inline constexpr FamilyProgram kPayment = {"Payment",
                                           kPaymentProgram,
                                           true,
                                           request::payment_reference,
                                           request::answer_part,
                                           kPaymentAnswerAmounts,
                                           "Registra Pago Cuota",
                                           "c:\\Zivuder-Entrada-Pago-Cuota.Txt",
                                           "c:\\Zivuder-Salida-Pago-Cuota.Txt"};
inline constexpr FamilyProgram kCancellation = {"Cancellation",
                                                kCancellationProgram,
                                                false,
                                                request::cancellation_payment_reference,
                                                request::cancellation_answer_part,
                                                kCancellationAnswerAmounts,
                                                "Registra Pre Pago Cancelaciones",
                                                "c:\\Zivuder-Entrada-Cancel.Txt",
                                                "c:\\Zivuder-Salida-Cancel.Txt"};
inline constexpr FamilyProgram kPaymentReversal = {"PaymentReversal",
                                                   kPaymentReversalProgram,
                                                   false,
                                                   request::payment_reference,
                                                   request::answer_part,
                                                   kPaymentAnswerAmounts,
                                                   "Extorno Pago Cuota",
                                                   {},
                                                   {}};
inline constexpr FamilyProgram kCancellationReversal = {"CancellationReversal",
                                                        kCancellationReversalProgram,
                                                        false,
                                                        request::cancellation_payment_reference,
                                                        request::cancellation_answer_part,
                                                        kCancellationAnswerAmounts,
                                                        "Extorno Pre Pago Cancelaciones",
                                                        {},
                                                        {}};
// The keys below have fixed widths and are joined without separators. The loan's store key is
// "0001" + "00000007" + "00" + "0100010002000003", thirty characters, so a shorter or longer value
// would shift each part after it.
inline constexpr std::string_view kCompany = "0001";
inline constexpr std::string_view kClientCode = "00000007";
inline constexpr std::string_view kLoanNumber = "0100010002000003";
inline constexpr std::string_view kReference = "REF-0000000000123456";  // key: last twelve characters
// Year, month and day in that order, so comparing as text also compares by date. Tests use
// "20240316" as the first day after it.
inline constexpr std::string_view kProcessDate = "20240315";
// The drive letter has to agree with log_drive in set_up_suite(), since the fixture creates this
// directory and looks for the error logs in it.
inline constexpr std::string_view kLogDirectory = "c:\\vorn\\sistemas\\log";

// Message numbers and the texts the suite gives for them. The posting tests expect these exact
// texts in the error log, and the number "000009394" is looked for in the note of the Sconr53
// call, so a change here needs the same change there.
inline const std::pair<std::string, std::string> kMessages[] = {
    {"000006975", "PRESTAMO NO REGISTRADO"},
    {"000008969", "PRESTAMO BLOQUEADO"},
    {"000009267", "MONEDA NO REGISTRADA"},
    {"000008320", "FECHA DE PROCESO ANTERIOR (225)"},
    {"000008321", "FECHA DE PROCESO ANTERIOR (209)"},
    {"000000792", "PRESTAMO NO ENCONTRADO"},
    {"000009359", "MOVIMIENTOS MAYORES AL PAGO"},
    {"000009360", "MOVIMIENTOS MENORES AL PAGO"},
    {"000009394", "CAJA NO HABILITADA"},
};

// The suite's data of a payment and its request, for the tests and the
// benchmarks alike.
struct PaymentData {
    // In hundredths, and equal to the sum of the two amounts in request(): 120000 + 30000 =
    // 150000. Changing one of the three without the others breaks the expected postings.
    static constexpr int64_t kPostingAmount = 150000;

    // The settings, suite messages and records of the fixture's payment.
    static void set_up_suite() {
        // The suite is one shared object, so the messages of an earlier run are cleared before the
        // table is copied in. The store is not emptied here: seed() adds its records to whatever
        // is there, so the caller has to start from a store without them.
        suite::Suite& s = suite::Suite::get();
        s.messages().clear();
        s.settings().company_code = std::string(kCompany);
        s.settings().process_date = std::string(kProcessDate);
        s.settings().log_drive.assign(1, 'c');
        for (const auto& [number, text] : kMessages) s.messages()[number] = text;
        seed();
    }

    // Adds one record for each read of a payment that succeeds. Taking one away, or changing its
    // key, turns the matching step into a not-found refusal.
    static void seed() {
        suite::SuiteRecord(suite::files::clients)
            .text(client::company_code, kCompany)
            .text(client::client_code, kClientCode)
            .text(client::name, "PEREZ GOMEZ JUAN")
            .text(client::text_51, "AV LOS OLIVOS 123")
            .text(client::text_171, "LIMA")
            .text(client::text_211, "SAN ISIDRO")
            .text(client::first_document_type, "01")
            .text(client::identity_document, "40112233")
            .text(client::second_document_type, "06")
            .text(client::second_document, "20100100100")
            .text(client::text_460, "00150")
            .add();
        loan_record().add();
        suite::SuiteRecord(suite::files::references)
            .text(reference::company_code, kCompany)
            .text(reference::client_code, kClientCode)
            .text(reference::loan_number, kLoanNumber)
            .text(reference::credit_number, kReference.substr(8))
            .add();
        suite::SuiteRecord(suite::files::credit_products)
            .text(credit_product::company_code, kCompany)
            .text(credit_product::loan_group_1, "01")
            .text(credit_product::loan_group_2, "0001")
            .add();
        // Three operation codes with different kinds: "09913" of kind "01", "09912" of kind "08"
        // and "09911" of kind "13". For the last one the later text() call replaces the "001" that
        // the builder put in field_34 with "004".
        operation_code_record("01").add();
        operation_code_record("08", "09912").add();
        operation_code_record("13", "09911").text(operation_code::field_34, "004").add();
        // The last key parts match the request: "0101" is its office code and "0202" its second
        // channel key. A request with another office finds no record here unless the test adds
        // one.
        channel_parameter(suite::files::channel_parameters_85, "0101").add();
        channel_parameter(suite::files::channel_parameters_86, "0202").add();
        suite::SuiteRecord(suite::files::checks)
            .text(check::company_code, kCompany)
            .text(check::field_4, "018")
            .text(check::field_7, "CAJA CANAL KZV")
            .text(check::field_72, "018")
            .add();
        suite::SuiteRecord(suite::files::currencies)
            .text(currency::company_code, kCompany)
            .text(currency::currency_code, "001")
            .add();
        // With "N" the movement check takes the extra amount off the posting amount before
        // comparing; with "S" it compares the full amount.
        tax_parameter("N").add();
    }

    // Returns the record without storing it, so that seed() can add it and change_loan() can alter
    // it and update the stored one. The three dates lie before the process date and so pass the
    // date checks. The "0002" in field_144 keeps OCREA42 out of a payment of kind "01"; a lower
    // text would bring that scan in.
    static suite::SuiteRecord loan_record() {
        suite::SuiteRecord r(suite::files::loans);
        r.text(loan::company_code, kCompany)
            .text(loan::client_code, kClientCode)
            .text(loan::group, "00")
            .text(loan::loan_number, kLoanNumber)
            .text(loan::currency_code, "001")
            .fill(loan::item_key_part, '0')
            .text(loan::execution_date, "20240101")
            .text(loan::field_144, "0002")
            .text(loan::computation_date, "20240101")
            .text(loan::date_225, "20240101");
        return r;
    }
    // The "7" and the "X" are there to be recognized: the posting input is expected to carry them
    // at 220 and 484. The default code is the one the payment reads.
    static suite::SuiteRecord operation_code_record(std::string_view kind, std::string_view code = "09913") {
        suite::SuiteRecord r(suite::files::operation_codes);
        r.text(operation_code::company_code, kCompany)
            .text(operation_code::code, code)
            .text(operation_code::field_34, "001")
            .text(operation_code::kind, kind)
            .text(operation_code::byte_66, "7")
            .text(operation_code::byte_67, "X");
        return r;
    }
    // One layout serves both parameter files; the caller picks the file and the last part of the
    // key. The entity "0018" has to equal the entity code of the request.
    static suite::SuiteRecord channel_parameter(std::string_view file, std::string_view last_key_part) {
        suite::SuiteRecord r(file);
        r.text(channel_parameter::company_code, kCompany)
            .text(channel_parameter::entity_code, "0018")
            .text(channel_parameter::zeros, "0000")
            .text(channel_parameter::last_key_part, last_key_part)
            .text(channel_parameter::user_code, "00000018");
        return r;
    }
    static suite::SuiteRecord tax_parameter(std::string_view flag) {
        suite::SuiteRecord r(suite::files::tax_parameters);
        r.text(tax_parameter::company_code, kCompany).text(tax_parameter::tax_flag, flag);
        return r;
    }
    // The request: 1,200.00 + 300.00 on the reference, office "0101", key "0202".
    static std::string request(const FamilyProgram& program = kPayment) {
        // The dots fill each byte that no field sets, so a test can tell a byte left as sent from
        // one the program blanked or wrote.
        std::string a(request::size, '.');
        // A view over the string's own bytes: each put() below changes the string in place, so the
        // string must keep its size and storage while the view is in use.
        const Bytes r(a.data(), a.size());
        r.put(request::request_code, "000001");
        r.put(request::message_type, "0200");
        r.put(request::result_code, "9999");
        r.put(request::entity_code, "0018");
        r.put(request::first_amount, "000000000120000");
        r.put(request::second_channel_key, "0202");
        r.put(request::office_code, "0101");
        r.put(request::operation_identifier, "77000001");
        r.put(request::second_amount, "000000000030000");
        r.put(program.reference, kReference);
        return a;
    }
};

}  // namespace zivuder::testing
