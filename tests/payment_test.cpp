// Zivuder-Registrar-Pago-KZV: the payment of an installment, end to end
// against the stand-in suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "shared/layout/posting_input.h"
#include "tests/operations.h"
#include "tests/payment_fixture.h"

namespace zivuder::testing {
namespace {

using Routines = std::vector<std::string>;
// A list of these tells how a payment's transaction went: begin and end closes it normally, begin
// and abort drops what was posted, and begin, end, abort is an end that failed and was rolled
// back. Begin and end alone does not prove a posting, because some failures found before the
// posting also end the transaction.
const std::string kBegin = "01419", kEnd = "00020", kAbort = "00021";

// The checks and reads of a request that passes them all, in order.
const Routines kChainRoutines = {"sconr136", "Opera85", "OPERA84", "OCREA378", "OCLIA01", "OCREA38",
                                 "OCREA03",  "OPERA01", "Opera86", "SCONA05",  "TRANSAC"};
// What follows the begin for a loan of kind "01" as seeded. OCREA38 appears four times: a read, a
// close after olavr02, a second read, and a read after OCRER111 has posted. Only the reads carry
// access code "00005", which is how the faults further down count them.
const Routines kProcessingRoutines = {"OITFA03", "OCREA38", "olavr02",  "OCREA38", "OCREA03",
                                      "FCONA15", "OCREA38", "OCRER111", "OCREA38", "OCREA64"};

// ---- a complete payment ------------------------------------------------------------------

TEST_F(PaymentTest, PaysTheInstallmentAndAnswersTheAppliedAmounts) {
    // This marker switches on the payment's two trace files, and it must exist before the call.
    create_file("c:\\zivuder.pista-Logi");
    // The program answers in the caller's area, so the request has to be copied before the call
    // overwrites it.
    const std::string sent = area_;
    pay();

    EXPECT_EQ(result_code(), "0000");
    EXPECT_EQ(field(request::message_type), "0202");
    // The answer field is twenty characters wide, so the eight-digit client code stands behind
    // twelve zeros.
    EXPECT_EQ(field(request::answer_client_code), "000000000000" + std::string(kClientCode));
    EXPECT_EQ(field(request::client_name), pad("PEREZ GOMEZ JUAN", 35));
    EXPECT_EQ(field(request::answer_spaces), std::string(35, ' '));
    // The posted 1,500.00 applied at 372 by the stand-in's rule.
    EXPECT_EQ(field(kPaymentAnswerAmounts.total), amount15(150000));
    // The whole amount lands at 372, so the other parts of the answer must be zero and the total
    // must equal this one.
    EXPECT_EQ(field(kPaymentAnswerAmounts.amount_372), amount15(150000));
    EXPECT_EQ(field(kPaymentAnswerAmounts.amount_380), amount15(0));
    EXPECT_EQ(field(kPaymentAnswerAmounts.others), amount15(0));
    EXPECT_EQ(field(request::payment_reference), kReference);
    EXPECT_EQ(field(request::answer_part), std::string(7612, ' '));
    // Bytes 323 to 387 still hold what was sent, because 323 + 65 = 388 is where the blanked
    // answer part begins.
    EXPECT_EQ(area_.substr(323, 65), sent.substr(323, 65));  // between the amounts and the answer part

    // The last two calls are the transaction's end and the answer's journal record, in that order,
    // so the record is written when the outcome is known.
    EXPECT_EQ(routines(), concat({kChainRoutines, kProcessingRoutines, {"TRANSAC", "OPERA84"}}));
    EXPECT_EQ(transactions(), (Routines{kBegin, kEnd}));
    EXPECT_FALSE(suite().store().in_transaction());
    EXPECT_EQ(movements().size(), 1u);
    EXPECT_TRUE(error_logs().empty());

    const auto records = journal();
    // Stops the test here when a record is lacking, since the lines below index both.
    ASSERT_EQ(records.size(), 2u);
    // The byte at 28 tells the request record, "E", from the answer record, "S". Choosing by it
    // keeps the test independent of the order in which the store returns them.
    const std::string& in = records[0][28] == 'E' ? records[0] : records[1];
    const std::string& out = records[0][28] == 'E' ? records[1] : records[0];
    // Six digits of operation number, eight of client and sixteen of loan, all zero: the request
    // is journaled before the reference, the client and the loan are read.
    EXPECT_EQ(in.substr(32, 30), "000000" + std::string(24, '0'));
    EXPECT_EQ(in.substr(79, 13),
              "0200"
              "000000000");
    EXPECT_EQ(in.substr(92, 50), pad("Registra Pago Cuota", 50));
    EXPECT_EQ(in.substr(142), sent.substr(0, 388) + std::string(7612, ' '));  // journaled after the blanking
    EXPECT_EQ(out.substr(0, 12), std::string(kCompany) + "0000" + "0018");
    // The same thirty characters in the answer record are filled in, starting with the number the
    // posting returned.
    EXPECT_EQ(out.substr(32, 30), "000001" + std::string(kClientCode) + std::string(kLoanNumber));
    EXPECT_EQ(out.substr(79, 13),
              "0200"
              "077000001");
    // The answer record ends with the area exactly as the caller gets it, so nothing may change
    // the area after the record is written.
    EXPECT_EQ(out.substr(142), area_);

    // The input trace shows the request as it came, dots included, while the journal's copy above
    // already has its last 7612 bytes blanked.
    EXPECT_EQ(read_file("c:\\Zivuder-Entrada-Pago-Cuota.Txt"), sent + kLineEnd);
    EXPECT_EQ(read_file("c:\\Zivuder-Salida-Pago-Cuota.Txt"), area_ + kLineEnd);
}

// Goes in through the exported entry with nothing but the area, where the other tests call the
// program by name and cancel it themselves.
TEST_F(PaymentTest, PaysThroughTheShellsRegistrarPago) {
    RegistrarPago(area_.data());
    EXPECT_EQ(result_code(), "0000");
    EXPECT_EQ(field(kPaymentAnswerAmounts.total), amount15(150000));
    EXPECT_EQ(journal().size(), 2u);
    EXPECT_FALSE(rt::has_instance(kPaymentProgram));  // cancelled by the shell
}

// Payments back to back in one hundredth (the test clock stands still): each
// journal and integration record goes in at its first insert, under the next
// sequence of its key.
TEST_F(PaymentTest, PaymentsInOneHundredthInsertEachRecordOnce) {
    // Turns on the second copy of each journal record, so three payments write six journal and six
    // integration records.
    suite().settings().integration_switch = "1";
    const std::string sent = area_;
    for (int n = 0; n < 3; ++n) {
        // Each round needs the request again, because the previous payment left its answer in the
        // area.
        area_ = sent;
        RegistrarPago(area_.data());
        ASSERT_EQ(result_code(), "0000");
    }
    // The letter and the three-digit sequence from the journal key. With the clock standing still
    // the sequence is all that separates the payments, and it counts separately for requests and
    // answers.
    std::vector<std::string> heads;
    for (const auto& r : journal()) heads.push_back(r.substr(28, 4));
    EXPECT_EQ(heads, (std::vector<std::string>{"E000", "E001", "E002", "S000", "S001", "S002"}));
    // Six inserts for six records: one that was refused as a duplicate and tried again would show
    // up as a seventh call.
    EXPECT_EQ(calls_of("OPERA84"), std::vector<std::string>(6, "00002"));
    // Here requests and answers share one sequence, so it runs from 0 to 5 instead of starting
    // twice.
    std::vector<std::string> sequences;
    for (const auto& r : suite().store().all(suite::files::integration)) sequences.push_back(r.substr(46, 5));
    EXPECT_EQ(sequences, (std::vector<std::string>{"00000", "00001", "00002", "00003", "00004", "00005"}));
    // Counts just the calls with the insert's access code, since _BTRV may be called with others.
    // The comparison yields 0 or 1, which is added.
    std::size_t inserts = 0;
    for (const std::string& access : calls_of("_BTRV")) inserts += access == "00002";
    EXPECT_EQ(inserts, 6u);
}

TEST_F(PaymentTest, WritesNoTraceWithoutItsMarker) {
    create_marker();  // the shell's marker does not switch the payment's traces
    pay();
    EXPECT_EQ(result_code(), "0000");
    EXPECT_FALSE(file_exists("c:\\Zivuder-Entrada-Pago-Cuota.Txt"));
    EXPECT_FALSE(file_exists("c:\\Zivuder-Salida-Pago-Cuota.Txt"));
    EXPECT_FALSE(file_exists("c:\\Zivuder-Input.Txt"));
}

TEST_F(PaymentTest, BuildsThePostingInputAndTheOlavr02RecordByteForByte) {
    pay();
    ASSERT_EQ(result_code(), "0000");

    // Starting from zero characters means that a position not set below is expected to be "0".
    std::string first(486, '0');
    // Overwrites as many characters as the value has and so never changes the length. The value
    // must fit between its offset and the end of the string.
    const auto at = [](std::string& s, std::size_t o, std::string_view v) { s.replace(o, v.size(), v); };
    // The pieces take 5 + 3 + 1 + 2 + 12 + 3 + 3 = 29 characters, which is where the next field
    // starts.
    at(first, 0,
       "09913"
       "001"
       "0"
       "01"
       "000000000000"
       "018"
       "018");
    at(first, 29, pad("CAJA CANAL KZV", 25));
    at(first, 54,
       "00"
       "0001");
    at(first, 60, std::string(kClientCode) + std::string(kLoanNumber));
    // Seventeen packed amounts of eight bytes each, from 84 up to 220. They are set to packed zero
    // first, because a packed zero is not the same bytes as eight "0" characters; the two amounts
    // that count are laid over them.
    for (std::size_t o = 84; o < 220; o += 8) at(first, o, packed(0));
    at(first, 84, packed(kPostingAmount));
    at(first, 108, packed(kPostingAmount));
    at(first, 220,
       "7"
       "0000000000000000"
       "000" +
           std::string(65, ' ') + "00000000000");
    // Twenty-one more packed amounts, from 316 up to 484. The answer fields named after 372, 380,
    // 388 and 396 take their names from offsets in this stretch.
    for (std::size_t o = 316; o < 484; o += 8) at(first, o, packed(0));
    at(first, 372, packed(kPostingAmount));
    at(first, 404, packed(kPostingAmount));
    at(first, 484, "XB");
    EXPECT_EQ(suite().values()["olavr02.posting_input"], first);

    // The posting routine gets the same image with three amounts set back to packed zero and a "V"
    // at 484. The amount at 84 stays, and so does the "B" at 485, because only one character is
    // replaced.
    std::string second = first;
    at(second, 108, packed(0));
    at(second, 372, packed(0));
    at(second, 404, packed(0));
    at(second, 484, "V");
    EXPECT_EQ(suite().values()["OCRER111.posting_input"], second);

    // This record starts from spaces, not zeros, so each run of zeros has to be laid in
    // explicitly.
    std::string r(2312, ' ');
    at(r, 0, kCompany);
    at(r, 64, std::string(33, '0'));
    at(r, 122,
       "018"
       "001"
       " "
       "00");
    // Fifteen digits of amount and thirty zeros end at 354, where the repeated blocks begin.
    at(r, 309, amount15(150000) + std::string(30, '0'));
    // Three blocks of 598 bytes, starting at 354, 952 and 1550. The zeros at 345 within a block
    // are expected in the second and third only.
    for (std::size_t b = 0; b < 3; ++b) {
        const std::size_t o = 354 + 598 * b;
        at(r, o + 207, "0000");
        at(r, o + 291, std::string(16, '0'));
        at(r, o + 317, std::string(8, '0'));
        if (b > 0) at(r, o + 345, std::string(7, '0'));
    }
    // The client's address and city go into the third block, at 1550. They take 120 characters and
    // so end before that block's first zeros at 207.
    at(r, 354 + 2 * 598, pad("AV LOS OLIVOS 123", 80) + pad("LIMA", 40));
    at(r, 2248, std::string(kCompany) + std::string(kClientCode) + "00" + std::string(kLoanNumber));
    EXPECT_EQ(suite().values()["olavr02.record"], r);

    // One string of fixed-width parts: document type, document, blanks, name, district, blanks and
    // two closing codes. The first two come from the client's first document.
    EXPECT_EQ(suite().values()["olavr02.texts"], "01" + pad("40112233", 18) + std::string(80, ' ') +
                                                     pad("PEREZ GOMEZ JUAN", 40) + pad("SAN ISIDRO", 40) +
                                                     std::string(37, ' ') +
                                                     "00"
                                                     "00150");
    // The first four characters, where the company would stand, are blank; the loan's currency
    // code follows.
    EXPECT_EQ(suite().values()["olavr02.currency"].substr(0, 7), "    001");
}

TEST_F(PaymentTest, PassesTheSecondDocumentWhenTheFirstIsBlank) {
    std::string found;
    suite().store().get_equal(suite::files::clients, 0, std::string(kCompany) + std::string(kClientCode), found);
    // Blanks the type inside the copy that was just read; the update below then writes the whole
    // record back. The first document's number stays, so the blank type alone must make the
    // program choose the second document.
    Bytes(found.data(), found.size()).spaces(client::first_document_type);
    suite().store().update(suite::files::clients, found);
    pay();
    EXPECT_EQ(suite().values()["olavr02.texts"].substr(0, 20), "06" + pad("20100100100", 18));
}

// ---- the check chain ---------------------------------------------------------------------------

struct ChainCase {
    // Second half of the test's name, after the program's, so it has to be unique in the table and
    // free of spaces.
    const char* name;
    // Runs after the request is built for the program under test. Run before it, a change to the
    // area would be lost, because use() writes a new request.
    std::function<void(PaymentTest&)> arrange;
    const char* result;
    const char* log_text;  // "" when no error log is written
    Routines routines;     // call log up to the answer journal
    // Empty for a refusal in the checks, which come before the transaction. Only the case whose
    // begin fails fills it in, because the failed begin is itself a call.
    Routines transactions = {};
};

// The payment and the early cancellation refuse alike, but for the error log,
// which only the payment writes.
class CheckChainTest : public PaymentTest,
                       public ::testing::WithParamInterface<std::tuple<const FamilyProgram*, ChainCase>> {};

// Runs each case for both programs and checks the refusal from several sides: the caller's result
// code, the error log, the exact calls made and the transaction. The list of calls matters most,
// because it shows that nothing after the failing step was tried.
TEST_P(CheckChainTest, RefusesAtItsStep) {
    const auto& [program, c] = GetParam();
    use(*program);
    c.arrange(*this);
    const std::string sent = area_;
    pay();
    EXPECT_EQ(result_code(), c.result);
    EXPECT_EQ(error_log_text(), program->error_log ? c.log_text : "");
    // A refused request still gets its answer journaled, so one OPERA84 follows the case's own
    // list.
    EXPECT_EQ(routines(), concat({c.routines, {"OPERA84"}}));
    EXPECT_EQ(transactions(), c.transactions);
    EXPECT_TRUE(movements().empty());
    EXPECT_FALSE(called("OCRER111"));
    EXPECT_EQ(field(request::message_type), "0202");
    // The answer part comes back blank for a refusal too, at the place that belongs to the program
    // under test.
    EXPECT_EQ(field(program->answer_part), std::string(program->answer_part.length, ' '));
}

// Joins the two names with an underscore, for example "Cancellation_LoanLocked". Without it the
// tests would be listed by number, and adding a case in the middle would renumber those after it.
template <class Case>
std::string family_case_name(const ::testing::TestParamInfo<std::tuple<const FamilyProgram*, Case>>& info) {
    return std::string(std::get<0>(info.param)->name) + "_" + std::get<1>(info.param).name;
}

// Copies the chain up to and including the named routine and then adds the extra calls, such as a
// retry. chain_to("OCREA38") gives six names, sconr136 to OCREA38. The comparison respects case,
// and a name that is not in the chain yields the whole chain.
Routines chain_to(std::string_view last, Routines extra = {}) {
    Routines r;
    for (const auto& name : kChainRoutines) {
        r.push_back(name);
        if (name == last) break;
    }
    return concat({r, extra});
}

// Gives back a function that sets the fault when the case runs. It captures by value, because the
// parameters of this helper are gone by then. Opera85 and Opera86 need times = 2, since after a
// first not-found they are read a second time.
const auto not_found = [](const char* routine, int nth = 1, int times = 1) {
    return [=](PaymentTest& t) { t.fault(routine, "0000004", std::nullopt, nth, times); };
};
// The same with a status that is a real error and not a missing record. Such a read is not
// repeated, so one fault is enough.
const auto read_error = [](const char* routine, int nth = 1) {
    return [=](PaymentTest& t) { t.fault(routine, "0000002", std::nullopt, nth); };
};

// Combines each case with both programs. In most pairs the not-found case and the error case of
// one routine differ in log text, so they check that the program tells the two statuses apart.
// ClientNotFound also has its own result, "0001", and leaves no error log, while the two SCONA05
// cases answer "0003".
INSTANTIATE_TEST_SUITE_P(
    Family, CheckChainTest,
    ::testing::Combine(
        ::testing::Values(&kPayment, &kCancellation),
        ::testing::Values(
            ChainCase{"Opera85NotFound", not_found("Opera85", 1, 2), "0005", "", {"sconr136", "Opera85", "Opera85"}},
            ChainCase{"Opera85Error", read_error("Opera85"), "0005", "", {"sconr136", "Opera85"}},
            ChainCase{"Opera85RetryError",
                      [](PaymentTest& t) {
                          // Status 3 counts as not found here, as status 4 does, so it leads to
                          // the second read, and that read then meets the error.
                          t.fault("Opera85", "0000003");
                          t.fault("Opera85", "0000002", std::nullopt, 2);
                      },
                      "0005",
                      "",
                      {"sconr136", "Opera85", "Opera85"}},
            ChainCase{"ReferenceNotFound", not_found("OCREA378"), "0005", "Referencia no esta registrada",
                      chain_to("OCREA378")},
            ChainCase{"ReferenceError", read_error("OCREA378"), "0005", "Error al leer tabla Ocrea378",
                      chain_to("OCREA378")},
            ChainCase{"ClientNotFound", not_found("OCLIA01"), "0001", "", chain_to("OCLIA01")},
            ChainCase{"ClientError", read_error("OCLIA01"), "0005", "Error al leer tabla Oclia01", chain_to("OCLIA01")},
            ChainCase{"LoanNotFound", not_found("OCREA38"), "0005", "Numero de prestamo de la referencia no registrado",
                      chain_to("OCREA38")},
            ChainCase{"LoanError", read_error("OCREA38"), "0005", "Error al leer Ocrea38", chain_to("OCREA38")},
            // A locked loan is a read error of the check chain like any other.
            ChainCase{"LoanLocked", [](PaymentTest& t) { t.fault("OCREA38", "0000084"); }, "0005",
                      "Error al leer Ocrea38", chain_to("OCREA38")},
            ChainCase{"ExecutionDateLater",
                      [](PaymentTest& t) { t.change_loan([](auto& l) { l.text(loan::execution_date, "20240316"); }); },
                      "0005", "Fecha ejecucion del prestamo mayor a fecha actual", chain_to("OCREA38")},
            ChainCase{"ProductNotFound", not_found("OCREA03"), "0005", "Producto de credito del prestamo no registrado",
                      chain_to("OCREA03")},
            ChainCase{"ProductError", read_error("OCREA03"), "0005", "Error al leer Ocrea03", chain_to("OCREA03")},
            ChainCase{"OperationCodeNotFound", not_found("OPERA01"), "0005", "Codigo de operacion no esta registrado",
                      chain_to("OPERA01")},
            ChainCase{"OperationCodeError", read_error("OPERA01"), "0005", "Error al leer Opera01",
                      chain_to("OPERA01")},
            ChainCase{"Opera86NotFound", not_found("Opera86", 1, 2), "0005", "", chain_to("Opera86", {"Opera86"})},
            ChainCase{"Opera86Error", read_error("Opera86"), "0005", "", chain_to("Opera86")},
            ChainCase{"CheckNotFound", not_found("SCONA05"), "0003", "", chain_to("SCONA05", {"Sconr53"})},
            ChainCase{"CheckError", read_error("SCONA05"), "0003", "", chain_to("SCONA05")},
            ChainCase{"BeginFails",
                      [](PaymentTest& t) { t.fault("TRANSAC", "0000037", kBegin); },
                      "0005",
                      "Error al iniciar transaccion",
                      chain_to("TRANSAC"),
                      {kBegin}})),
    family_case_name<ChainCase>);

// The caller sees just the "0003"; the number of the message appears only in the note of the
// Sconr53 call, so the test takes it from the call log.
TEST_F(PaymentTest, RaisesTheCheckMessageThroughSconr53) {
    fault("SCONA05", "0000004");
    pay();
    ASSERT_EQ(result_code(), "0003");
    const auto& log = suite().log();
    const auto it = std::find_if(log.begin(), log.end(), [](const auto& e) { return e.routine == "Sconr53"; });
    // Stops the test when the call is lacking, because the next line reads through the iterator.
    ASSERT_NE(it, log.end());
    EXPECT_EQ(it->note, "000009394");
}

// Opera85 is read before the request is journaled, so a refusal there leaves a single record.
TEST_F(PaymentTest, RefusedAtTheChannelLeavesOnlyTheAnswerJournal) {
    fault("Opera85", "0000004", std::nullopt, 1, 2);
    pay();
    const auto records = journal();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0][28], 'S');
    // The 51 bytes from 32 to 82 are spaces, where a request that got further would have zeros or
    // real keys. The operation identifier at 83 is present nonetheless, as nine digits with a
    // leading zero.
    EXPECT_EQ(records[0].substr(32, 51), std::string(51, ' '));  // no request record set them
    EXPECT_EQ(records[0].substr(83, 9), "077000001");
}

TEST_F(PaymentTest, RefusedBeforeTheClientJournalsZerosForClientAndLoan) {
    fault("OCREA378", "0000004");
    pay();
    const auto records = journal();
    ASSERT_EQ(records.size(), 2u);
    // Characters 38 to 61 are the client and the loan, 8 + 16 digits. Neither is known when the
    // reference is not found, and both records show zeros instead of spaces.
    for (const auto& r : records) EXPECT_EQ(r.substr(38, 24), std::string(24, '0'));
}

TEST_F(PaymentTest, ClientNotFoundKeepsTheRequestBytesOfTheClientAnswer) {
    fault("OCLIA01", "0000003");
    const std::string sent = area_;
    pay();
    EXPECT_EQ(result_code(), "0001");
    // These ninety bytes would otherwise carry the client's part of the answer. They still hold
    // the request's bytes, so nothing is written there until a client has been read.
    EXPECT_EQ(area_.substr(24, 90), sent.substr(24, 90));
    EXPECT_TRUE(error_logs().empty());
}

// No record exists for office "0303", so the first read finds nothing and the second takes the
// record of office "0000". The two Opera85 calls show that the fallback was used.
TEST_F(PaymentTest, AcceptsTheChannelParametersOfOfficeZero) {
    area().put(request::office_code, "0303");
    channel_parameter(suite::files::channel_parameters_85, "0000").add();
    pay();
    EXPECT_EQ(result_code(), "0000");
    EXPECT_EQ(calls_of("Opera85").size(), 2u);
}

// The limit case of the execution date: "20240315" passes on that same day, while the check
// chain's case with "20240316" is refused.
TEST_F(PaymentTest, AcceptsAnExecutionDateEqualToTheProcessDate) {
    change_loan([](auto& l) { l.text(loan::execution_date, kProcessDate); });
    pay();
    EXPECT_EQ(result_code(), "0000");
}

TEST_F(PaymentTest, ForwardsAnEarlyCancellationUntouched) {
    // Static, because a function of a local class cannot use the ordinary variables of the
    // function around it.
    static int32_t calls = 0;
    struct StandIn {
        static int32_t entry(void* area) {
            ++calls;
            Bytes a(static_cast<char*>(area), request::size);
            a.put(request::result_code, "0042");
            a.put(request::message_type, "0202");
            // Writes far inside the area, at 5000, to show that the caller gets back the whole
            // area and not just the fields at its start.
            a.put({5000, 6}, "CANCEL");
            // An unusual value, so that the 17 expected from pay() can only have come through from
            // here.
            return 17;
        }
    };
    rt::register_program("Zivuder-Registrar-Cancel-KZV", reinterpret_cast<void*>(&StandIn::entry));
    // The forwarding writes the shell's trace files, so it takes the shell's marker and not the
    // payment's own.
    create_marker();
    for (const std::string_view code : {"000002", "000003"}) {
        SCOPED_TRACE(std::string(code));
        calls = 0;
        area_ = request();
        area().put(request::request_code, code);
        std::string expected = area_;
        const std::string sent = area_;
        StandIn::entry(expected.data());
        calls = 0;
        suite().clear_log();

        EXPECT_EQ(pay(), 17);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(area_, expected);
        // The payment calls no suite routine and writes no journal when it forwards; those are
        // left to the program it calls.
        EXPECT_TRUE(routines().empty());
        EXPECT_TRUE(journal().empty());
        EXPECT_EQ(read_file("c:\\Zivuder-Input.Txt"), sent + kLineEnd);
        EXPECT_EQ(read_file("c:\\Zivuder-Output.Txt"), expected + kLineEnd);
    }
    EXPECT_TRUE(error_logs().empty());
}

// The same forwarding without the marker: the call goes through and neither trace file appears.
TEST_F(PaymentTest, ForwardsWithoutTracesWhenTheMarkerIsAbsent) {
    struct StandIn {
        static int32_t entry(void*) { return 0; }
    };
    rt::register_program("Zivuder-Registrar-Cancel-KZV", reinterpret_cast<void*>(&StandIn::entry));
    area().put(request::request_code, "000003");
    pay();
    EXPECT_FALSE(file_exists("c:\\Zivuder-Input.Txt"));
    EXPECT_FALSE(file_exists("c:\\Zivuder-Output.Txt"));
}

// ---- the posting's failures --------------------------------------------------------------------

struct PostingCase {
    // Used in the test's name like that of a ChainCase, with the same need to be unique.
    const char* name;
    // These faults are aimed at steps after the begin, so each one has to let the whole check
    // chain pass first.
    std::function<void(PaymentTest&)> arrange;
    // The failures after the begin answer "0005", except an error at the first read of the loan
    // within the transaction, which answers "0003".
    const char* result;
    const char* log_text;
    Routines transactions;  // after the begin
    const char* last;       // the last routine before the transaction is closed
};

class PostingFailureTest : public PaymentTest,
                           public ::testing::WithParamInterface<std::tuple<const FamilyProgram*, PostingCase>> {};

// Checks a failure between the begin and the close of the transaction by the step it stopped at
// and by how the transaction was closed. The close differs between cases, so each one states its
// own.
TEST_P(PostingFailureTest, FailsAtItsStep) {
    const auto& [program, c] = GetParam();
    use(*program);
    c.arrange(*this);
    pay();
    EXPECT_EQ(result_code(), c.result);
    EXPECT_EQ(error_log_text(), program->error_log ? c.log_text : "");
    EXPECT_EQ(transactions(), concat({{kBegin}, c.transactions}));
    const Routines names = routines();
    // Without three entries the subtraction below would wrap around, because the size is unsigned,
    // and the index would lie outside the list.
    ASSERT_GE(names.size(), 3u);
    // The log ends with the failing step, the transaction's close and the answer journal. For
    // TaxParameterError these are OITFA03, TRANSAC and OPERA84, so the third from the end names
    // the step.
    EXPECT_EQ(names[names.size() - 3], c.last);
    EXPECT_FALSE(suite().store().in_transaction());
}

// Counts only OCREA38 calls with access code "00005", so the close after olavr02 does not disturb
// the number. Read 1 belongs to the check chain, 2 and 3 come before the posting, and 4 comes
// after it. An added or removed read of the loan would move each of these faults to another step.
const auto loan_read = [](int nth, const char* status, std::optional<std::string> text = {}) {
    return [=](PaymentTest& t) { t.fault("OCREA38", status, "00005", nth, 1, text); };
};
// The check chain already reads OCREA03 once, so its fault has to wait for the second call, while
// a routine first used after the begin fails at once. The name is compared as a std::string,
// because comparing two character pointers would compare addresses.
const auto second_read = [](const char* routine, const char* status, std::optional<std::string> text = {}) {
    return [=](PaymentTest& t) {
        t.fault(routine, status, std::nullopt, routine == std::string("OCREA03") ? 2 : 1, 1, text);
    };
};
// The two ways a failed payment closes its transaction. In the table below the normal end occurs
// only for failures found before OCRER111 has been called; from that call on, each failure aborts.
const Routines kEnded = {kEnd}, kAborted = {kAbort};

// The log text shows where a message came from. Where sconr53 is the last routine, the text is one
// from kMessages; a text given with the fault is passed on as it is. The two locked reads differ
// in this way: at the first re-read a lock becomes "PRESTAMO BLOQUEADO" with an abort, at the
// second the fault's own text is kept and the transaction ends.
INSTANTIATE_TEST_SUITE_P(
    Family, PostingFailureTest,
    ::testing::Combine(
        ::testing::Values(&kPayment, &kCancellation),
        ::testing::Values(
            PostingCase{"TaxParameterError", [](PaymentTest& t) { t.fault("OITFA03", "0000002"); }, "0005",
                        "Error al leer Oitfa03", kEnded, "OITFA03"},
            PostingCase{"FirstReReadNotFound", loan_read(2, "0000004"), "0005", "PRESTAMO NO REGISTRADO", kAborted,
                        "sconr53"},
            PostingCase{"FirstReReadLocked", loan_read(2, "0000084"), "0005", "PRESTAMO BLOQUEADO", kAborted,
                        "sconr53"},
            PostingCase{"FirstReReadError", loan_read(2, "0000002"), "0003", "Error al leer Ocrea38", kEnded,
                        "OCREA38"},
            PostingCase{"ProductNotFound", second_read("OCREA03", "0000004"), "0005", "PRESTAMO NO REGISTRADO",
                        kAborted, "sconr53"},
            PostingCase{"ProductError", second_read("OCREA03", "0000002", "FALLA OCREA03"), "0005", "FALLA OCREA03",
                        kEnded, "OCREA03"},
            PostingCase{"CurrencyNotFound", second_read("FCONA15", "0000004"), "0005", "MONEDA NO REGISTRADA", kAborted,
                        "sconr53"},
            PostingCase{"CurrencyError", second_read("FCONA15", "0000002", "FALLA FCONA15"), "0005", "FALLA FCONA15",
                        kEnded, "FCONA15"},
            PostingCase{"SecondReReadNotFound", loan_read(3, "0000004"), "0005", "PRESTAMO NO REGISTRADO", kAborted,
                        "sconr53"},
            PostingCase{"SecondReReadLocked", loan_read(3, "0000084", "REGISTRO BLOQUEADO"), "0005",
                        "REGISTRO BLOQUEADO", kEnded, "OCREA38"},
            PostingCase{"ProcessDateBeforeDate225",
                        [](PaymentTest& t) { t.change_loan([](auto& l) { l.text(loan::date_225, "20240316"); }); },
                        "0005", "FECHA DE PROCESO ANTERIOR (225)", kAborted, "sconr53"},
            PostingCase{
                "ProcessDateBeforeDate209",
                [](PaymentTest& t) { t.change_loan([](auto& l) { l.text(loan::computation_date, "20240316"); }); },
                "0005", "FECHA DE PROCESO ANTERIOR (209)", kAborted, "sconr53"},
            PostingCase{"PostingRefused", [](PaymentTest& t) { t.plain_fault("OCRER111", '1', "SALDO INSUFICIENTE"); },
                        "0005", "SALDO INSUFICIENTE", kAborted, "OCRER111"},
            // The suite says done but returns no operation number: nothing a reversal could name was posted.
            PostingCase{"PostingWithoutAnOperationNumber", [](PaymentTest& t) { t.plain_fault("OCRER111", '0', ""); },
                        "0005", "", kAborted, "OCRER111"},
            // The suite's flag says nothing wrong, its text does: the posting is rolled back all the same.
            PostingCase{"PostingTextWithoutFlag", [](PaymentTest& t) { t.plain_fault("OCRER111", '0', "AVISO SUITE"); },
                        "0005", "AVISO SUITE", kAborted, "OCRER111"},
            PostingCase{"LoanGoneAfterPosting", loan_read(4, "0000004"), "0005", "PRESTAMO NO ENCONTRADO", kAborted,
                        "sconr53"},
            PostingCase{"LoanErrorAfterPosting", loan_read(4, "0000002", "FALLA LECTURA"), "0005", "FALLA LECTURA",
                        kAborted, "OCREA38"})),
    family_case_name<PostingCase>);

TEST_F(PaymentTest, AFailureFoundAfterThePostingRollsThePostingBack) {
    // The fourth read comes after OCRER111, so a movement has already been written when this error
    // occurs and only the abort can take it away.
    fault("OCREA38", "0000002", "00005", 4);  // the suite's flag stays "0"
    pay();
    EXPECT_EQ(result_code(), "0005");
    EXPECT_EQ(transactions(), (Routines{kBegin, kAbort}));
    EXPECT_TRUE(movements().empty());
    // The amounts of the posting stay in the answer beside the failure.
    EXPECT_EQ(field(kPaymentAnswerAmounts.total), amount15(150000));
}

// The end itself fails here. An abort follows it, the posting is gone, and the caller gets the
// same result and the same text as when the begin fails.
TEST_F(PaymentTest, AFailedEndIsAnsweredAsAFailedBegin) {
    fault("TRANSAC", "0000039", kEnd);
    pay();
    EXPECT_EQ(result_code(), "0005");
    EXPECT_EQ(error_log_text(), "Error al iniciar transaccion");
    EXPECT_EQ(transactions(), (Routines{kBegin, kEnd, kAbort}));
    EXPECT_FALSE(suite().store().in_transaction());
    EXPECT_TRUE(movements().empty());
    const auto records = journal();
    ASSERT_EQ(records.size(), 2u);  // written after the abort
    for (const auto& r : records) {
        if (r[28] == 'S') {
            // The area starts at 142 in a journal record and its result code 14 bytes further on.
            // The answer record must show the failure, not the success that stood before the end
            // was tried.
            EXPECT_EQ(r.substr(142 + 14, 4), "0005");
        }
    }
}

// A complete posting whose transaction the suite's error flag turns into an
// abort (here the loan file's close sets it) did not happen: the answer and the
// answer record say so, and the record names no operation a reversal could find.
TEST_F(PaymentTest, APostingAbortedAfterItsStepsIsNeverAnsweredSuccess) {
    plain_fault("OCREA64", '1', "CIERRE FALLIDO");
    pay();
    EXPECT_EQ(result_code(), "0005");
    EXPECT_EQ(transactions(), (Routines{kBegin, kAbort}));
    EXPECT_TRUE(movements().empty());
    EXPECT_EQ(error_log_text(), "Error al iniciar transaccion");
    const auto records = journal();
    ASSERT_EQ(records.size(), 2u);
    const std::string& answer = records[0][28] == 'S' ? records[0] : records[1];
    // Zeros in place of the operation number, although OCRER111 had completed: the abort took back
    // the posting that the number belonged to.
    EXPECT_EQ(answer.substr(32, 6), "000000");
    EXPECT_EQ(answer.substr(142 + 14, 4), "0005");

    // The operation number went with the posting: the next payment gets it.
    suite().clear_faults();
    area_ = request();
    pay();
    ASSERT_EQ(result_code(), "0000");
    // The journal now holds the records of both payments. The answer of the first one carries
    // "0005" and is passed over, so the check looks at the second payment's answer only.
    for (const auto& r : journal()) {
        if (r[28] == 'S' && r.substr(142 + 14, 4) == "0000") {
            EXPECT_EQ(r.substr(32, 6), "000001");
        }
    }
}

TEST_F(PaymentTest, AFailedEndLeavesNoOperationNumberInTheAnswerRecord) {
    fault("TRANSAC", "0000039", kEnd);
    pay();
    ASSERT_EQ(result_code(), "0005");
    // Covers both records: the request's never has a number, and the answer's must have lost it.
    // On a failure the letter at 28 is printed to tell which of the two was wrong.
    for (const auto& r : journal()) EXPECT_EQ(r.substr(32, 6), "000000") << r[28];
}

// Two amounts are posted as their sum; one that needs a sixteenth digit is
// refused before anything is posted.
TEST_F(PaymentTest, RefusesAPostingAmountBeyondFifteenDigits) {
    // The first two pairs add up to 1000000000000000, sixteen digits, once by a carry from the
    // last digit and once from two large halves. The third adds up to 999999999999999, the largest
    // amount that still fits, and is posted.
    const struct {
        const char* first;
        const char* second;
        const char* result;
    } cases[] = {
        {"999999999999999", "000000000000001", "0005"},
        {"500000000000000", "500000000000000", "0005"},
        {"999999999999998", "000000000000001", "0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " + " + c.second);
        // The call log is kept between rounds, so it is cleared to let called() and transactions()
        // speak of this round alone. Movements stay in the store, which is why they are counted
        // before and after.
        suite().clear_log();
        area_ = request();
        area().put(request::first_amount, c.first);
        area().put(request::second_amount, c.second);
        const std::size_t before = movements().size();
        pay();
        EXPECT_EQ(result_code(), c.result);
        const bool posted = std::string(c.result) == "0000";
        EXPECT_EQ(called("OCRER111"), posted);
        EXPECT_EQ(movements().size(), before + (posted ? 1 : 0));
        // The refused amounts are found inside the transaction, which is then ended and not
        // aborted: nothing was posted, so there is nothing to take back.
        EXPECT_EQ(transactions(), (Routines{kBegin, kEnd}));
    }
    // This refusal answers "0005" without writing an error log.
    EXPECT_TRUE(error_logs().empty());
}

// Both dates lie far after the process date and would stop an operation of kind "01"; with kind
// "13" they are not held against it.
TEST_F(PaymentTest, AKindThirteenOperationPassesBothDateChecks) {
    set_operation_kind("13");
    change_loan([](auto& l) {
        l.text(loan::date_225, "20991231");
        l.text(loan::computation_date, "20991231");
    });
    pay();
    EXPECT_EQ(result_code(), "0000");
}

// The limit case for both dates: only a date after the process date is refused, and one day more
// is covered by the posting failures.
TEST_F(PaymentTest, ADateEqualToTheProcessDatePasses) {
    change_loan([](auto& l) {
        l.text(loan::date_225, kProcessDate);
        l.text(loan::computation_date, kProcessDate);
    });
    pay();
    EXPECT_EQ(result_code(), "0000");
}

TEST_F(PaymentTest, ComparesLoanBytes144AsText) {
    // The bool tells whether OCREA42 is called, which happens for texts that sort before "0002".
    // Four spaces sort before any digit and so belong to that group, although they are not a
    // number.
    const std::pair<const char*, bool> cases[] = {
        {"0000", true}, {"0001", true}, {"    ", true}, {"0002", false}, {"0010", false}};
    for (const auto& [value, gathers] : cases) {
        SCOPED_TRACE(value);
        // The value is copied into a capture of its own, because a lambda cannot capture a
        // structured binding directly before C++20.
        change_loan([v = value](auto& l) { l.text(loan::field_144, v); });
        suite().clear_log();
        area_ = request();
        pay();
        EXPECT_EQ(result_code(), "0000");
        EXPECT_EQ(called("OCREA42"), gathers);
    }
}

// Three ways of having no tax parameters: the routine's name is hidden, or its read answers status
// 3 or status 4. The payment succeeds in each, whereas status 2 is a failure in the posting cases.
TEST_F(PaymentTest, GoesOnWithoutTaxParameters) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Undoes what the previous round arranged, so that each round meets one cause only.
        rt::testing::clear_hidden_names();
        suite().clear_faults();
        if (round == 0) rt::testing::hide_name("OITFA03");
        if (round == 1) fault("OITFA03", "0000003");
        if (round == 2) fault("OITFA03", "0000004");
        area_ = request();
        pay();
        EXPECT_EQ(result_code(), "0000");
    }
}

// Currency "000" leaves out the currency read completely, so the missing record of such a currency
// cannot stop the payment.
TEST_F(PaymentTest, PostsALoanOfCurrencyZeroWithoutACurrencyRead) {
    change_loan([](auto& l) { l.text(loan::currency_code, "000"); });
    pay();
    EXPECT_EQ(result_code(), "0000");
    EXPECT_FALSE(called("FCONA15"));
}

TEST_F(PaymentTest, AnswersAbsoluteValuesOfSignedAmountsAndSums) {
    // 316: -1000, 372: 151000, 380: -200, 388: 300, 396: -400, 404: 500.
    suite().values()["OCRER111.applied"] = "-1000 0 0 0 0 0 0 151000 -200 300 -400 500";
    pay();
    ASSERT_EQ(result_code(), "0000");
    // The signs count while adding and are dropped only from the result: -1000 + 151000 - 200 +
    // 300 - 400 + 500 = 150200. Adding the absolute values would give 153400.
    EXPECT_EQ(field(kPaymentAnswerAmounts.total), amount15(150200));
    EXPECT_EQ(field(kPaymentAnswerAmounts.amount_372), amount15(151000));
    EXPECT_EQ(field(kPaymentAnswerAmounts.amount_380), amount15(200));
    EXPECT_EQ(field(kPaymentAnswerAmounts.amount_388), amount15(300));
    EXPECT_EQ(field(kPaymentAnswerAmounts.amount_396), amount15(400));
    EXPECT_EQ(field(kPaymentAnswerAmounts.others), amount15(500));
}

// The caller's transaction is used as it is. The payment neither begins nor ends one, so the
// caller remains the one to close it.
TEST_F(PaymentTest, LeavesATransactionAlreadyOpenOpen) {
    suite().store().begin();
    pay();
    EXPECT_EQ(result_code(), "0000");
    EXPECT_TRUE(transactions().empty());
    EXPECT_TRUE(suite().store().in_transaction());
}

// With the switch on, the integration file gets a copy of the request record and one of the answer
// record.
TEST_F(PaymentTest, MirrorsBothJournalRecordsToTheIntegrationFile) {
    suite().settings().integration_switch = "1";
    pay();
    ASSERT_EQ(result_code(), "0000");
    const auto records = suite().store().all(suite::files::integration);
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(r.substr(18, 10), "ZIVUDER   ");
        EXPECT_EQ(r.substr(51, 10), "OPERA84   ");
        // The journal record starts at 61 of the integration record, and its description stands at
        // 92 within it.
        EXPECT_EQ(r.substr(61 + 92, 19), "Registra Pago Cuota");
    }
}

TEST_F(PaymentTest, NamesTheErrorLogAfterTheTimeAndTheReference) {
    fault("OCREA378", "0000004");
    pay();
    const auto logs = error_logs();
    ASSERT_EQ(logs.size(), 1u);
    // The digits in the middle come from the test clock, which stands still, so the full name can
    // be compared.
    EXPECT_EQ(logs[0].first, "Vorn-Pago-KZV-10203040" + std::string(kReference));
    // Twenty characters of reference, ten spaces and 300 of text. error_log_text() relies on this
    // layout when it reads from 30.
    EXPECT_EQ(logs[0].second,
              std::string(kReference) + std::string(10, ' ') + pad("Referencia no esta registrada", 300) + kLineEnd);
}

// A reference is request data: in the log's file name it cannot leave the log
// directory; the record still holds it as received.
TEST_F(PaymentTest, KeepsTheErrorLogInItsDirectoryWhateverTheReference) {
    // Each separator, dot, colon and asterisk must turn into an underscore, one for one: the
    // eighteen characters sent give eighteen in the file name.
    const std::string reference = "..\\..\\x/y:z*000000";
    area().put(request::payment_reference, reference);
    pay();
    EXPECT_EQ(result_code(), "0005");
    const auto logs = error_logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].first,
              "Vorn-Pago-KZV-10203040"
              "______x_y_z_000000");
    // Inside the file the reference is unchanged, padded to its twenty characters; only the file
    // name is altered.
    EXPECT_EQ(logs[0].second.substr(0, 20), pad(reference, 20));
    EXPECT_EQ(error_log_text(), "Referencia no esta registrada");
}

TEST_F(PaymentTest, LogsTheSuiteTextFollowedBySpaces) {
    plain_fault("OCRER111", '1', "SALDO INSUFICIENTE");
    pay();
    const auto logs = error_logs();
    ASSERT_EQ(logs.size(), 1u);
    // The text is filled up to its 300 characters with spaces, so nothing else may stand behind a
    // short suite message.
    EXPECT_EQ(logs[0].second.substr(30), pad("SALDO INSUFICIENTE", 300) + kLineEnd);
}

// ---- kind "08": the extra amount and the movement check ------------------------------------------

class MovementTest : public PaymentTest {
public:
    // The base fixture has to come first, because it adds the operation code record that is then
    // updated.
    void SetUp() override {
        PaymentTest::SetUp();
        set_operation_kind("08");
    }
    // The one movement OCRER111 writes: amounts at 117 + 8k.
    void movement(std::vector<int64_t> amounts) {
        std::string text;
        for (int64_t a : amounts) text += std::to_string(a) + " ";
        suite().values()["OCRER111.movements"] = text;
    }
    // Adds a loan item. The six digits of loan_groups are matched with the start of the loan
    // number, so "010001" belongs to the loan being paid and "010009" does not. A type such as
    // "A001" is split into "A" and "001".
    void item(std::string_view loan_groups, std::string_view type, int64_t amount) {
        suite::SuiteRecord(suite::files::loan_items)
            .text(loan_item::company_code, kCompany)
            .text(loan_item::client_code, kClientCode)
            .text(loan_item::loan_groups, loan_groups)
            .fill(loan_item::item_key_part, '0')
            .text(loan_item::item_type_1, type.substr(0, 1))
            .text(Field{29, 1}, "0")
            .text(loan_item::item_type_2, type.substr(1))
            .packed(loan_item::amount, amount)
            .add();
    }
    // The type is split as in item(), so that the two records match. Items count towards the extra
    // amount only when their type exists and has the flag "1".
    void item_type(std::string_view type, std::string_view flag) {
        suite::SuiteRecord(suite::files::item_types)
            .text(item_type::company_code, kCompany)
            .text(item_type::type_1, type.substr(0, 1))
            .text(item_type::type_2, type.substr(1))
            .text(item_type::flag, flag)
            .add();
    }
};

TEST_F(MovementTest, ComparesTheMovementsWithThePostingAmount) {
    struct Case {
        const char* tax_flag;
        std::vector<int64_t> amounts;  // at 117, 125, ... 237
        const char* result;
        const char* message;
    };
    // Sixteen amounts eight bytes apart, so the last one, at index 15, stands at 117 + 120 = 237.
    // This is the extra amount that the flag treats differently.
    std::vector<int64_t> extra_2500(16, 0);
    extra_2500[15] = 2500;
    // Takes the list by value and returns a changed copy, so extra_2500 stays the same for each
    // case. The resize fills an empty list up to sixteen zeros before one is set.
    const auto with = [&](std::vector<int64_t> base, std::size_t k, int64_t v) {
        base.resize(16, 0);
        base[k] = v;
        return base;
    };
    // With "N" the movements have to come to 150000 - 2500 = 147500, with "S" to the full 150000.
    // More than that gives "MAYORES" and less gives "MENORES", so the same 147500 passes with one
    // flag and fails with the other.
    const Case cases[] = {
        {"N", with(extra_2500, 0, 147500), "0000", ""},                             // P - extra = sum
        {"N", with(extra_2500, 0, 150000), "0005", "MOVIMIENTOS MAYORES AL PAGO"},  // 9359
        {"N", with(extra_2500, 0, 140000), "0005", "MOVIMIENTOS MENORES AL PAGO"},  // 9360
        {"S", with(extra_2500, 0, 150000), "0000", ""},                             // P = sum
        {"S", with(extra_2500, 0, 147500), "0005", "MOVIMIENTOS MENORES AL PAGO"},
        {"S", with(extra_2500, 0, 160000), "0005", "MOVIMIENTOS MAYORES AL PAGO"},
        {"N", with(with({}, 0, 100000), 13, 50000), "0000", ""},  // 117 and 221 both count
        {"N", with(with({}, 0, 150000), 6, 99999), "0000", ""},   // 165 never counts
        {" ", with(extra_2500, 0, 147500), "0000", ""},           // a blank flag is not "S"
        {"N", {}, "0005", "MOVIMIENTOS MENORES AL PAGO"},         // no movement at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tax_flag) + " " + (c.amounts.empty() ? "none" : std::to_string(c.amounts[0])));
        set_tax_flag(c.tax_flag);
        movement(c.amounts);
        // Emptied for each case, because error_log_text() answers with a count as soon as it finds
        // more than one file.
        std::filesystem::remove_all(host(kLogDirectory));
        std::filesystem::create_directories(host(kLogDirectory));
        suite().clear_log();
        area_ = request();
        pay();
        EXPECT_EQ(result_code(), c.result);
        EXPECT_EQ(error_log_text(), c.message);
        // The comparison is made after the posting, so a difference has to abort the transaction
        // to take the movement back.
        EXPECT_EQ(transactions().back(), std::string(c.result) == "0000" ? kEnd : kAbort);
        // The answer amounts stay beside the failure.
        EXPECT_EQ(field(kPaymentAnswerAmounts.total), amount15(150000));
    }
}

TEST_F(MovementTest, ReadsPastMovementsOfOtherOperationsAndDates) {
    const auto other = [&](std::string_view date, std::string_view operation) {
        // The member function movement() does not hide the namespace movement here, because a name
        // before "::" is looked up only among namespaces and types.
        suite::SuiteRecord r(suite::files::movements);
        r.fill(Field{0, 83}, '0')
            .text(movement::company_code, kCompany)
            .text(movement::client_code, kClientCode)
            .text(movement::loan_number, kLoanNumber)
            .text(movement::date, date)
            .text(movement::operation_number, operation);
        // Puts a packed zero in each of the amounts before the first one is given its value; in
        // the other order the loop would wipe that value out.
        for (std::size_t k = 0; k < 16; ++k) r.packed(movement::amount(k), 0);
        r.packed(movement::amount(0), 5000).add();
    };
    // One record has the right day and another operation, the other the right operation number and
    // another day. Counting either would add 5000 and make the movements greater than the payment.
    other(kProcessDate, "999999");
    other("20240316", "000001");  // the operation number the posting will get, another day
    pay();
    EXPECT_EQ(result_code(), "0000");
}

// Just the first of the five items adds to the amount: 150000 + 2500 = 152500, which the movement
// has to match. The scan starts with one "00009" and goes on with "00006" until it reads the item
// of "010009", so that is three further reads, and "020001" is never read.
TEST_F(MovementTest, GathersTheExtraAmountOfFlaggedItemsOfTheLoanOnly) {
    item_type("A001", "1");
    item_type("B002", "0");
    item("010001", "A001", 2500);    // counts
    item("010001", "B002", 9999);    // type not flagged
    item("010001", "C003", 7777);    // type missing
    item("010009", "A001", 100000);  // another loan: the gathering stops here
    item("020001", "A001", 100000);
    set_tax_flag("S");
    movement({152500});  // P + extra
    pay();
    EXPECT_EQ(result_code(), "0000");
    EXPECT_EQ(calls_of("OCREA42"), (Routines{"00009", "00006", "00006", "00006"}));
}

// An item type that cannot be read stops the adding; a movement of another
// loan ends the movement scan.
TEST_F(MovementTest, AReadErrorStopsTheGatheringAndAnotherLoanEndsTheScan) {
    item_type("A001", "1");
    item("010001", "A001", 2500);
    item("010001", "A002", 3000);
    // The fault is met when the second item's type is read, so its 3000 is not added and no third
    // read of the items follows. The payment still succeeds with what was gathered until then.
    fault("OCREA01", "0000002", std::nullopt, 2);  // the second item's type
    suite::SuiteRecord other(suite::files::movements);
    other.fill(movement::key, '0')
        .text(movement::company_code, kCompany)
        .text(movement::client_code, kClientCode)
        .text(movement::loan_number, "0100010002000004")  // the next loan
        .text(movement::date, kProcessDate)
        .text(movement::operation_number, "000001");
    for (std::size_t k = 0; k < movement::amount_count; ++k) other.packed(movement::amount(k), 0);
    other.packed(movement::amount(0), 999999).add();
    set_tax_flag("S");
    // Has to match 150000 + 2500. The 999999 of the next loan lies behind this loan's movement,
    // where the scan reads it and stops.
    movement({152500});  // P + the first item only; the other loan's movement never counts
    pay();
    EXPECT_EQ(result_code(), "0000");
    EXPECT_EQ(calls_of("OCREA42"), (Routines{"00009", "00006"}));
    EXPECT_EQ(calls_of("OCREA58"), (Routines{"00009", "00006"}));
}

// A suite that answers success on every get next without moving on: each
// scan takes its record once and stops as on a read error.
TEST_F(MovementTest, ScansStopWhenTheSuiteStandsStill) {
    item_type("A001", "1");
    item("010001", "A001", 2500);
    // Every get next reports success but moves nowhere, so a scan that trusted the status alone
    // would go on forever. The call lists below show one such read for each scan and no more.
    fault("OCREA42", "0000000", "00006", 1, kEveryCall);
    fault("OCREA58", "0000000", "00006", 1, kEveryCall);
    set_tax_flag("S");
    movement({152500});  // P + the extra amount, counted once
    pay();
    EXPECT_EQ(result_code(), "0000");
    EXPECT_EQ(calls_of("OCREA42"), (Routines{"00009", "00006"}));
    EXPECT_EQ(calls_of("OCREA58"), (Routines{"00009", "00006"}));
}

// The first read lands on an item of a later loan, because there is none for this one. The scan
// ends without looking up the item's type, and the posting amount stays at 150000.
TEST_F(MovementTest, AnItemOfAnotherLoanFirstEndsTheGatheringAtOnce) {
    item_type("A001", "1");
    item("010009", "A001", 100000);
    movement({150000});
    pay();
    EXPECT_EQ(result_code(), "0000");
    EXPECT_EQ(calls_of("OCREA42"), (Routines{"00009"}));
    EXPECT_FALSE(called("OCREA01"));
}

// Every call of a kind "08" payment with one loan item: access code, key
// number and signed field as the suite receives them. TRANSAC and the close
// after olavr02 pass what the call before them left.
TEST_F(MovementTest, PassesEachRoutineItsAccessKeyNumberAndSignedField) {
    // A flagged item with amount zero makes the scan and the type lookup take place without
    // changing the amount that the movement must match.
    item_type("A001", "1");
    item("010001", "A001", 0);
    movement({150000});
    pay();
    ASSERT_EQ(result_code(), "0000");
    // Puts each call on one line of four parts. Routines that take no access code leave the last
    // three empty, so their lines end in three spaces.
    std::vector<std::string> seen;
    for (const auto& e : suite().log())
        if (e.routine != "cancel")
            seen.push_back(e.routine + " " + e.access + " " + e.key_number + " " + e.signed_field);
    // Any difference in order counts here, not just in the values. The reference is read by key
    // number 0001, the loan once with access code "00001" to close it after olavr02, and the final
    // TRANSAC shows the 9999 left by the close of OCREA64.
    const std::vector<std::string> expected = {"sconr136   ",
                                               "Opera85 00005 0000 00r",
                                               "OPERA84 00002 0000 000",
                                               "OCREA378 00005 0001 00r",
                                               "OCLIA01 00005 0000 00r",
                                               "OCREA38 00005 0000 000",
                                               "OCREA03 00005 0000 00r",
                                               "OPERA01 00005 0000 00r",
                                               "Opera86 00005 0000 00r",
                                               "SCONA05 00005 0000 00r",
                                               "TRANSAC 01419 0000 00r",
                                               "OITFA03 00005 0000 00r",
                                               "OCREA38 00005 0000 00r",
                                               "olavr02   ",
                                               "OCREA38 00001 0000 00r",
                                               "OCREA03 00005 0000 00r",
                                               "FCONA15 00005 0000 00r",
                                               "OCREA38 00005 0000 000",
                                               "OCREA42 00009 0000 00r",
                                               "OCREA01 00005 0000 00r",
                                               "OCREA42 00006 0000 00r",
                                               "OCRER111   ",
                                               "OCREA38 00005 0000 000",
                                               "OCREA58 00009 0000 000",
                                               "OCREA58 00006 0000 000",
                                               "OCREA64 00001 9999 000",
                                               "TRANSAC 00020 9999 000",
                                               "OPERA84 00002 0000 000"};
    EXPECT_EQ(seen, expected);
}

// With kind "08" a loan that is not found after the posting is accepted, while the same fault with
// kind "01" gives "PRESTAMO NO ENCONTRADO" and an abort. An error other than not found is not
// covered here.
TEST_F(MovementTest, AcceptsALoanTheSuiteNoLongerFindsAfterThePosting) {
    movement({150000});
    fault("OCREA38", "0000004", "00005", 4);
    pay();
    EXPECT_EQ(result_code(), "0000");
}

}  // namespace
}  // namespace zivuder::testing
