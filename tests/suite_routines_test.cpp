// The stand-in suite's routines through their C entry points, as the programs
// call them: the records and key areas they pass, the status they get back,
// the common-area fields, the store's files and the call log.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shared/layout/common_area.h"
#include "shared/layout/inquiry_area.h"
#include "shared/layout/numbers.h"
#include "shared/layout/posting_input.h"
#include "shared/layout/suite_records.h"
#include "suite/builder.h"
#include "suite/files.h"
#include "suite/routines.h"
#include "suite/suite.h"

namespace zivuder::suite {
namespace {

// The suite status block as a program holds it.
struct Sb {
    char access[5];
    char status[7];
    // The object holds nothing but char arrays, so one memset fills it. No field has a terminator,
    // so each must be read with its fixed width, as st() does.
    char key[4];
    char sign[3];
    Sb() { std::memset(this, ' ', sizeof *this); }
    // Fills the three input fields and leaves status as the last call answered it, which is why
    // the scan loops below can prepare the next call before the old status is tested. The copies
    // take exactly 5, 4 and 3 bytes whatever the views hold, so each argument must be at least
    // that long.
    void set(std::string_view a, std::string_view k = "0000", std::string_view s = "00r") {
        std::memcpy(access, a.data(), 5);
        std::memcpy(key, k.data(), 4);
        std::memcpy(sign, s.data(), 3);
    }
    std::string st() const { return std::string(status, 7); }
};

// Key areas of the given lengths, spaces unless a test fills one.
struct KeyAreas {
    // One string per length, in the order the routine takes its key areas: index 0 is the first
    // area. The lengths matter because a routine gets a bare pointer and no size.
    explicit KeyAreas(std::vector<std::size_t> lengths) {
        for (std::size_t n : lengths) areas.emplace_back(n, ' ');
    }
    // The pointer is looked up afresh for each call, so a test may assign a whole new string to an
    // area between calls. A pointer kept across such an assignment could dangle.
    void* operator[](std::size_t i) { return areas[i].data(); }
    std::vector<std::string> areas;
};

// A fault that names an access code applies to calls with that code. Without one, the fault is
// tied to the routine alone, as the tests do for routines that take no access code, such as
// sconr53 and OCRER111.
Fault fault(std::string routine, std::optional<std::string> access = std::nullopt) {
    Fault f;
    f.routine = std::move(routine);
    f.access = std::move(access);
    return f;
}

// A program's record buffer.
std::string buffer(std::size_t size) { return std::string(size, ' '); }

// The parameter is the name of the store backend, so each test body runs once for each backend and
// must expect the same statuses and order from both. The common area, status block and key areas
// are members: they carry over from call to call within a test and start anew in the next test.
class SuiteRoutines : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from this function alone, so the store is not replaced on a skip. A
        // derived SetUp has to ask IsSkipped() before it goes on.
        if (GetParam() == "sqlite" && !sqlite_available()) GTEST_SKIP() << "built without SQLite";
        Suite& s = Suite::get();
        // The suite is one shared object, so each test gets a new, empty store. The SQLite one
        // lives in memory and leaves no file behind.
        s.use_store(GetParam() == "sqlite" ? open_sqlite_store(":memory:") : open_memory_store());
        // Settings live in the suite and not in the fixture. Without this, the values one test
        // writes, such as company 0007, would reach the next.
        s.settings() = Settings{};
        s.reset_test_state();
        // Logging is switched on after the reset, so tests can address log entries by index from
        // 0.
        s.keep_log(true);
    }
    // Runs even when SetUp skipped the test. It clears the faults and log left in the shared
    // suite, so a fault that was not used up cannot reach another test.
    void TearDown() override {
        Suite::get().reset_test_state();
        Suite::get().keep_log(false);
    }

    // Writes the record through SuiteRecord and not through an entry point, so the call log gets
    // no entry: the log test adds a client first and still counts three entries.
    static void add_client(std::string_view company, std::string_view code, std::string_view document,
                           std::string_view name = "CLIENTE") {
        SuiteRecord(files::clients)
            .text(client::company_code, company)
            .text(client::client_code, code)
            .text(client::name, name)
            .text(client::identity_document, document)
            .add();
    }
    // The group is fixed at "00", which sits between client and loan number in the 30-byte loan
    // key. Client 000100000001 with loan 0100010001000001 is therefore read back as 000100000001
    // 00 0100010001000001, without the gaps.
    static void add_loan(std::string_view client_key, std::string_view number, std::string_view currency = "001") {
        SuiteRecord(files::loans)
            .text(loan::client_key, client_key)
            .text(loan::group, "00")
            .text(loan::loan_number, number)
            .text(loan::currency_code, currency)
            .add();
    }

    // Passes all twelve key areas in order, since the entry point takes each as its own argument.
    // Inputs and the answer travel through sb, so a caller sets sb first and reads sb.st() after;
    // the returned int32_t is not what the tests check.
    int32_t oclia01(std::string& client_rec, KeyAreas& k) {
        return OCLIA01(common.data(), sb.access, client_rec.data(), k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7],
                       k[8], k[9], k[10], k[11], sb.status, sb.key, sb.sign);
    }
    int32_t ocrea38(std::string& loan_rec, KeyAreas& k) {
        return OCREA38(common.data(), sb.access, loan_rec.data(), k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8],
                       k[9], k[10], k[11], k[12], k[13], k[14], k[15], k[16], k[17], sb.status, sb.key, sb.sign);
    }
    int32_t opera84(std::string& journal_rec, KeyAreas& k) {
        return OPERA84(common.data(), sb.access, journal_rec.data(), k[0], k[1], sb.status, sb.key, sb.sign);
    }
    // Moves the access code alone and leaves key and sign as the previous call had them. The log
    // assertions in the transaction test depend on this.
    std::string transac(std::string_view access) {
        std::memcpy(sb.access, access.data(), 5);
        TRANSAC(common.data(), sb.access, sb.status, sb.key, sb.sign);
        return sb.st();
    }

    CommonArea common;
    Sb sb;
    // Twelve lengths for the twelve areas of OCLIA01. The ninth, 22 bytes, holds the key 19 value:
    // 4 of company, 8 of document and 10 spaces. The position of an area is thus not its key
    // number.
    KeyAreas client_keys{{15, 30, 92, 52, 52, 132, 22, 22, 22, 22, 11, 49}};
    // Eighteen lengths for OCREA38. The ninth, 38 bytes, serves key 13: a 12-byte client key
    // followed by 26 more bytes.
    KeyAreas loan_keys{{33, 30, 30, 41, 33, 33, 47, 38, 38, 15, 19, 22, 30, 38, 36, 38, 40, 22}};
    // The first area is 45 bytes, the full key 1 of the journal: company 4, client and loan 24,
    // date 8, identifier 9.
    KeyAreas journal_keys{{45, 38}};
};

// ---- OCLIA01 -------------------------------------------------------------------

TEST_P(SuiteRoutines, Oclia01GetEqualByCompanyAndClientCode) {
    add_client("0001", "00000001", "40000001", "PEREZ JUAN");
    add_client("0001", "00000002", "40000002", "ROJAS ANA");

    std::string rec = buffer(client::size);
    // Bytes is a view, so put writes into rec itself. The key 000100000002 is company 0001 and
    // client 00000002, and for key 0 the routine takes it from the record, not from a key area.
    Bytes(rec.data(), rec.size()).put(client::key, "000100000002");
    sb.set("00005");
    oclia01(rec, client_keys);
    EXPECT_EQ(sb.st(), "0000000");
    EXPECT_EQ(Bytes(rec.data(), rec.size()).str(client::name).substr(0, 9), "ROJAS ANA");

    // The status block is not set again: access 00005 and key 0000 are still in place from the
    // first call. Client 00000009 was not added, so the exact read answers 4, key not found.
    Bytes(rec.data(), rec.size()).put(client::key, "000100000009");
    oclia01(rec, client_keys);
    EXPECT_EQ(sb.st(), "0000004");
}

TEST_P(SuiteRoutines, Oclia01Key19ScansByCompanyAndDocumentFromTheNinthKeyArea) {
    add_client("0001", "00000001", "40000001");
    add_client("0001", "00000002", "40000003");
    add_client("0001", "00000003", "40000002");
    add_client("0002", "00000004", "40000001");

    // The start value is company 0001, document 40000002. Entries are ordered by company and then
    // document, so document 40000001 of company 0001 lies before the start and is passed over.
    client_keys.areas[8].replace(0, 22, "0001" + std::string("40000002") + std::string(10, ' '));
    client_keys.areas[0].replace(0, 4, "9999");  // other key areas play no part
    std::string rec = buffer(client::size);
    std::string seen;
    sb.set("00009", "0019");
    // Access 00009 positions at the first key equal to or greater than the start; the body then
    // switches to 00006 for the next one. The condition sees the status of the call just made,
    // because set() does not touch it.
    for (oclia01(rec, client_keys); sb.st() == "0000000"; oclia01(rec, client_keys)) {
        seen += rec.substr(4, 8) + " ";
        sb.set("00006", "0019");
    }
    // Documents 40000002 and 40000003 give clients 3 and 2, although client 2 was added first. The
    // scan then runs on into company 0002, so a program that wants one company must check the
    // record it gets.
    EXPECT_EQ(seen, "00000003 00000002 00000004 ");
    EXPECT_EQ(sb.st(), "0000009");

    // Company 0003 lies above both stored companies, so the first positioning call already answers
    // 9, end of file, rather than 4.
    client_keys.areas[8].replace(0, 4, "0003");
    sb.set("00009", "0019");
    oclia01(rec, client_keys);
    EXPECT_EQ(sb.st(), "0000009");
}

// ---- OCREA38 -------------------------------------------------------------------

TEST_P(SuiteRoutines, Ocrea38Key13ScansTheClientsLoansFromTheNinthKeyArea) {
    add_loan("000100000001", "0100020001000002");
    add_loan("000100000002", "0100010001000009");
    add_loan("000100000001", "0100010001000001");

    // Zeros after the client key sort at or before the rest of the client's entries, so the scan
    // starts at the first loan of client 00000001. The string is 12 + 26 = 38 bytes, the length of
    // the area it replaces.
    loan_keys.areas[8] = "000100000001" + std::string(26, '0');
    std::string rec = buffer(loan::size);
    std::string seen;
    sb.set("00009", "0013");
    for (ocrea38(rec, loan_keys); sb.st() == "0000000"; ocrea38(rec, loan_keys)) {
        // Bytes 4 to 11 are the client code and bytes 14 to 29 the loan number; the two bytes
        // between them are the group.
        seen += rec.substr(4, 8) + "/" + rec.substr(14, 16) + " ";
        sb.set("00006", "0013");
    }
    // Client 1's loans come in number order, not in the order they were added, and client 2's loan
    // follows. The routine does not stop at the end of a client.
    EXPECT_EQ(seen, "00000001/0100010001000001 00000001/0100020001000002 00000002/0100010001000009 ");
    EXPECT_EQ(sb.st(), "0000009");
}

TEST_P(SuiteRoutines, Ocrea38UpdatesTheLoanLastReadAndCloseForgetsIt) {
    add_loan("000100000001", "0100010001000001");
    std::string rec = buffer(loan::size);
    // This view points into rec's buffer, so rec must not be assigned or resized while r is in
    // use.
    const Bytes r(rec.data(), rec.size());
    // Thirty bytes: company 0001, client 00000001, group 00, loan 0100010001000001.
    r.put(loan::key, "000100000001000100010001000001");
    sb.set("00005", "0000", "000");
    ocrea38(rec, loan_keys);
    ASSERT_EQ(sb.st(), "0000000");
    EXPECT_EQ(r.str(loan::currency_code), "001");

    // An update rewrites the record that the read positioned on. The read must therefore come
    // first, and the other fields of rec must still hold what it returned.
    r.put(loan::execution_date, "20261201");
    sb.set("00003", "0000", "000");
    ocrea38(rec, loan_keys);
    EXPECT_EQ(sb.st(), "0000000");
    // One record with the new date shows that the update replaced the loan and did not add a
    // second.
    const auto all = Suite::get().store().all(files::loans);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].substr(loan::execution_date.offset, 8), "20261201");

    std::memcpy(sb.access, "00001", 5);  // the close moves the access code only
    ocrea38(rec, loan_keys);
    EXPECT_EQ(sb.st(), "0000000");
    // The same update that worked before now answers 8, because the close dropped the current
    // position. A program has to read the loan again before it can update it.
    sb.set("00003", "0000", "000");
    ocrea38(rec, loan_keys);
    EXPECT_EQ(sb.st(), "0000008");
}

// ---- OCREA378 ------------------------------------------------------------------

TEST_P(SuiteRoutines, Ocrea378ReadsByCreditNumberFromItsKeyAreaOrByLoanFromTheRecord) {
    SuiteRecord(files::references)
        .text(reference::client_key, "000100000001")
        .text(reference::loan_number, "0100010001000001")
        .text(reference::credit_number, "000000000101")
        .add();
    std::string rec = buffer(reference::size);
    // Key 1 is company 0001 followed by the 12-digit credit number 000000000101, 16 bytes in all.
    std::string key = "0001000000000101";
    sb.set("00005", "0001");
    OCREA378(common.data(), sb.access, rec.data(), key.data(), sb.status, sb.key, sb.sign);
    EXPECT_EQ(sb.st(), "0000000");
    EXPECT_EQ(rec.substr(0, 28), "0001000000010100010001000001");

    rec = buffer(reference::size);
    // Key 0 is the first 28 bytes of the record: company 4, client 8, loan number 16. Unlike the
    // OCREA38 key, it has no group between client and loan.
    rec.replace(0, 28, "0001000000010100010001000001");
    key = "0001000000000999";  // ignored for key 0
    sb.set("00005", "0000");
    OCREA378(common.data(), sb.access, rec.data(), key.data(), sb.status, sb.key, sb.sign);
    EXPECT_EQ(sb.st(), "0000000");
    EXPECT_EQ(rec.substr(28, 12), "000000000101");

    // rec still holds the record just found, so a routine that looked there would succeed. The 4
    // shows that key 1 is taken from the key area, where credit 999 does not exist.
    key = "0001000000000999";
    sb.set("00005", "0001");
    OCREA378(common.data(), sb.access, rec.data(), key.data(), sb.status, sb.key, sb.sign);
    EXPECT_EQ(sb.st(), "0000004");
}

// ---- the single-record reads ---------------------------------------------------

TEST_P(SuiteRoutines, SingleRecordReadsTakeTheirKeyFromTheRecordsLeadingBytes) {
    using Call = std::function<void(void* common, char* rec, Sb& sb)>;
    // Static storage lets the lambdas below use k without capturing it. One array can stand for
    // several key areas at once because its contents do not matter to these routines.
    static std::array<char, 200> k;  // key areas, never read by these routines
    k.fill(' ');
    struct Case {
        const char* routine;
        std::string_view file;
        std::size_t key_length;
        Call call;
    };
    const Case cases[] = {
        {"OCLIA12", files::client_supplements, 9,
         [](void* c, char* r, Sb& s) { OCLIA12(c, s.access, r, k.data(), s.status, s.key, s.sign); }},
        {"OCREA01", files::item_types, 8,
         [](void* c, char* r, Sb& s) { OCREA01(c, s.access, r, k.data(), s.status, s.key, s.sign); }},
        {"SCONA05", files::checks, 7,
         [](void* c, char* r, Sb& s) { SCONA05(c, s.access, r, k.data(), s.status, s.key, s.sign); }},
        {"FCONA15", files::currencies, 7,
         [](void* c, char* r, Sb& s) { FCONA15(c, s.access, r, k.data(), s.status, s.key, s.sign); }},
        {"Opera85", files::channel_parameters_85, 16,
         [](void* c, char* r, Sb& s) { Opera85(c, s.access, r, k.data(), s.status, s.key, s.sign); }},
        {"Opera86", files::channel_parameters_86, 16,
         [](void* c, char* r, Sb& s) { Opera86(c, s.access, r, k.data(), s.status, s.key, s.sign); }},
        {"OCREA03", files::credit_products, 10,
         [](void* c, char* r, Sb& s) {
             OCREA03(c, s.access, r, k.data(), k.data(), k.data(), s.status, s.key, s.sign);
         }},
        {"OPERA01", files::operation_codes, 9,
         [](void* c, char* r, Sb& s) { OPERA01(c, s.access, r, k.data(), k.data(), s.status, s.key, s.sign); }},
        {"OITFA03", files::tax_parameters, 4,
         [](void* c, char* r, Sb& s) { OITFA03(c, s.access, r, s.status, s.key, s.sign); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        const std::size_t size = Suite::get().store().def(c.file).record_length;
        // The key starts with company 0001 and is filled up with sevens: length 9 gives 000177777.
        // The shortest length, 4, leaves just 0001. A key length below 4 would wrap around in the
        // subtraction.
        const std::string key = std::string("0001") + std::string(c.key_length - 4, '7');
        SuiteRecord stored(c.file);
        // Opera85 and Opera86 keep separate files: the same key goes into both.
        stored.text(Field{0, c.key_length}, key).text(Field{size - 4, 4}, "TAIL").add();

        std::string rec = buffer(size);
        rec.replace(0, c.key_length, key);
        sb.set("00005");
        c.call(common.data(), rec.data(), sb);
        // The buffer held nothing but the key, so equality with the stored bytes shows that the
        // whole record came back. The TAIL mark in its last four bytes catches a copy that stops
        // short.
        EXPECT_EQ(sb.st(), "0000000");
        EXPECT_EQ(rec, stored.bytes());

        rec = buffer(size);
        // The access code is still 00005 from the first call. No record has an all-zero key here,
        // so the status must change from 0 to 4.
        rec.replace(0, c.key_length, std::string(c.key_length, '0'));
        c.call(common.data(), rec.data(), sb);
        EXPECT_EQ(sb.st(), "0000004");
    }
}

TEST_P(SuiteRoutines, Ocrea42AndOcrea58ScanAlongTheirRecordKeys) {
    // The keys are added out of order, B02 before B01, so the expected sequence can only come from
    // key order. Each is 33 bytes: client key 12, then 18, then the last three that the test reads
    // back.
    for (const char* item : {"0001000000010100010000000000A0B02", "0001000000010100010000000000A0B01",
                             "0001000000020100010000000000A0B01"})
        SuiteRecord(files::loan_items).text(Field{0, 33}, item).packed(loan_item::amount, 150).add();
    std::string rec = buffer(loan_item::size);
    // The start key is built in the record: zeros in all 33 bytes, then the client key over the
    // first 12. Spaces in the remainder would also sort low, but zeros match the digits of the
    // stored keys.
    rec.replace(0, 33, std::string(33, '0'));
    rec.replace(0, 12, "000100000001");
    KeyAreas k{{33, 33}};
    std::string seen;
    sb.set("00009");
    for (OCREA42(common.data(), sb.access, rec.data(), k[0], k[1], sb.status, sb.key, sb.sign); sb.st() == "0000000";
         OCREA42(common.data(), sb.access, rec.data(), k[0], k[1], sb.status, sb.key, sb.sign)) {
        seen += rec.substr(4, 8) + rec.substr(30, 3) + " ";
        // The amount is stored as packed decimal, so it is decoded before comparing and not read
        // as text.
        EXPECT_EQ(read_packed15(rec.data() + loan_item::amount.offset), 150);
        sb.set("00006");
    }
    EXPECT_EQ(seen, "00000001B01 00000001B02 00000002B01 ");

    SuiteRecord(files::movements)
        .text(movement::key,
              "000100000001010001000100000120261226"
              "00000000001")
        .add();
    rec = buffer(movement::size);
    // The start key is zeros with the first 36 bytes set: client key 12, loan number 16, date 8.
    // The stored movement has the same 36 bytes and then 00000000001, so it is the first key not
    // below the start.
    rec.replace(0, 83, std::string(83, '0'));
    rec.replace(0, 36, "000100000001010001000100000120261226");
    KeyAreas m{{56, 56, 83, 38, 88, 42, 83, 56}};
    sb.set("00009", "0000", "000");
    OCREA58(common.data(), sb.access, rec.data(), m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], sb.status, sb.key,
            sb.sign);
    EXPECT_EQ(sb.st(), "0000000");
    // The 11 digits after the date occupy bytes 36 to 46; bytes 41 to 46 are the last six of them,
    // 000001.
    EXPECT_EQ(rec.substr(41, 6), "000001");
    // The one stored movement has been read, so the next one answers 9.
    sb.set("00006", "0000", "000");
    OCREA58(common.data(), sb.access, rec.data(), m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], sb.status, sb.key,
            sb.sign);
    EXPECT_EQ(sb.st(), "0000009");
}

TEST_P(SuiteRoutines, Ocrea64CloseAnswersSuccessAndDoesNothingElse) {
    std::string rec = buffer(346);
    // Key number 9999 is accepted here because a close does not look at it, and the record buffer
    // must come back as it was.
    sb.set("00001", "9999", "000");
    OCREA64(common.data(), sb.access, rec.data(), sb.status, sb.key, sb.sign);
    EXPECT_EQ(sb.st(), "0000000");
    EXPECT_EQ(rec, buffer(346));
}

// ---- OPERA84 -------------------------------------------------------------------

std::string journal_record(std::string_view client_and_loan, std::string_view date, std::string_view time,
                           char direction, std::string_view identifier) {
    // The record is built at its full 8142 bytes because the entry point receives a pointer
    // without a length. Bytes not set below stay spaces.
    std::string j(8142, ' ');
    const Bytes r(j.data(), j.size());
    r.put(Field{0, 4}, "0001");
    r.put(Field{4, 4}, "0000");
    r.put(Field{8, 4}, "0018");
    r.put(Field{12, 8}, date);
    r.put(Field{20, 8}, time);
    r.put(Field{28, 1}, std::string(1, direction));
    // Bytes 0 to 31, from the company to these three digits, form the header key that must be
    // unique. Changing 000 to 001 is enough to make a new key, as the duplicate test does.
    r.put(Field{29, 3}, "000");
    // Client 8 digits and loan 16 digits. With the company, the date and the identifier at byte 83
    // they make up key 1, whose parts are not next to each other in the record.
    r.put(Field{38, 24}, client_and_loan);
    r.put(Field{83, 9}, identifier);
    return j;
}

TEST_P(SuiteRoutines, Opera84InsertAnswersDuplicateForTheSameHeaderKey) {
    std::string j = journal_record("000000010100010001000001", "20261226", "10203040", 'E', "000000000");
    sb.set("00002", "0000", "000");
    opera84(j, journal_keys);
    EXPECT_EQ(sb.st(), "0000000");
    // The same bytes again: the insert answers 5, duplicate key. The refused attempt leaves
    // nothing behind, as the final count of two records confirms.
    opera84(j, journal_keys);
    EXPECT_EQ(sb.st(), "0000005");
    j.replace(29, 3, "001");
    opera84(j, journal_keys);
    EXPECT_EQ(sb.st(), "0000000");
    EXPECT_EQ(Suite::get().store().all(files::journal).size(), 2u);
}

TEST_P(SuiteRoutines, Opera84Key1ScanGoesByCompanyClientLoanDateAndIdentifier) {
    const std::string loan_a = "000000010100010001000001";
    const std::string loan_b = "000000010100010001000002";
    std::vector<std::string> rows = {
        journal_record(loan_a, "20261226", "10000001", 'S', "012345678"),
        journal_record(loan_b, "20261226", "10000002", 'S', "000000001"),
        journal_record(loan_a, "20261225", "10000003", 'S', "000000009"),
        journal_record(loan_a, "20261226", "10000004", 'E', "000000000"),
    };
    sb.set("00002", "0000", "000");
    for (auto& j : rows) {
        opera84(j, journal_keys);
        ASSERT_EQ(sb.st(), "0000000");
    }
    // The start is 4 + 24 + 8 + 9 = 45 bytes, with the lowest identifier of loan_a on the 26th.
    // The record of the 25th has a lower date and is not reached.
    journal_keys.areas[0] = "0001" + loan_a + "20261226" + "000000000";
    std::string found = buffer(8142);
    std::string seen;
    sb.set("00009", "0001", "000");
    for (opera84(found, journal_keys); sb.st() == "0000000"; opera84(found, journal_keys)) {
        seen += found.substr(20, 8) + " ";
        sb.set("00006", "0001", "000");
    }
    // On the 26th, loan_a has identifiers 000000000 and 012345678, hence times 10000004 and
    // 10000001. Then comes loan_b, whose identifier 000000001 is lower but whose loan number is
    // higher: the loan weighs more than the identifier.
    EXPECT_EQ(seen, "10000004 10000001 10000002 ");
    EXPECT_EQ(sb.st(), "0000009");

    journal_keys.areas[0] = "0002" + std::string(41, '0');
    sb.set("00009", "0001", "000");
    opera84(found, journal_keys);
    EXPECT_EQ(sb.st(), "0000009");
}

TEST_P(SuiteRoutines, Opera84Key1TiesComeInInsertionOrder) {
    // Two answer records with the same key 1 (the same operation identifier of
    // the loan and date): the one inserted first comes first, though its time
    // is later; a record of the same loan and date with a greater identifier
    // follows them.
    const std::string loan = "000000010100010001000001";
    std::vector<std::string> rows = {
        journal_record(loan, "20261226", "10000009", 'S', "077000001"),
        journal_record(loan, "20261226", "10000001", 'S', "077000001"),
        journal_record(loan, "20261226", "10000005", 'S', "077000002"),
    };
    sb.set("00002", "0000", "000");
    for (auto& j : rows) {
        opera84(j, journal_keys);
        ASSERT_EQ(sb.st(), "0000000");
    }
    std::string found = buffer(8142);
    // Returns the record's 8-byte time on success and the 7-byte status otherwise; the lengths
    // differ, so the two cannot be confused. Successive calls share the position in the store, so
    // their order matters.
    const auto read = [&](std::string_view access) {
        sb.set(access, "0001", "000");
        opera84(found, journal_keys);
        return sb.st() == "0000000" ? found.substr(20, 8) : sb.st();
    };
    journal_keys.areas[0] = "0001" + loan + "20261226" + "077000001";
    EXPECT_EQ(read("00009"), "10000009");
    EXPECT_EQ(read("00006"), "10000001");
    EXPECT_EQ(read("00006"), "10000005");
    EXPECT_EQ(read("00006"), "0000009");
    EXPECT_EQ(read("00006"), "0000009");  // still at the end
    // A start at the second identifier passes over both ties.
    journal_keys.areas[0] = "0001" + loan + "20261226" + "077000002";
    EXPECT_EQ(read("00009"), "10000005");
}

// ---- TRANSAC -------------------------------------------------------------------

TEST_P(SuiteRoutines, TransacBeginsEndsAndAbortsTheStoresTransaction) {
    std::string j = journal_record("000000010100010001000001", "20261226", "10000001", 'E', "000000000");
    const auto insert = [&] {
        sb.set("00002", "0000", "000");
        opera84(j, journal_keys);
        ASSERT_EQ(sb.st(), "0000000");
    };
    EXPECT_EQ(transac("01419"), "0000000");
    // The refused begin leaves the open transaction alone: the insert that follows is still undone
    // by the abort.
    EXPECT_EQ(transac("01419"), "0000037");  // one is already open
    insert();
    EXPECT_EQ(transac("00021"), "0000000");
    EXPECT_TRUE(Suite::get().store().all(files::journal).empty());

    EXPECT_EQ(transac("01419"), "0000000");
    // The same record goes in again without a duplicate status, because the abort removed the
    // first copy. This time 00020 ends the transaction and the record stays.
    insert();
    EXPECT_EQ(transac("00020"), "0000000");
    EXPECT_EQ(Suite::get().store().all(files::journal).size(), 1u);
    // Both ending and aborting answer 39 when no transaction is open.
    EXPECT_EQ(transac("00020"), "0000039");
    EXPECT_EQ(transac("00021"), "0000039");
    // The access-only call passes the key number and signed field the previous call left.
    EXPECT_EQ(Suite::get().log().back().key_number, "0000");
    EXPECT_EQ(Suite::get().log().back().signed_field, "000");
}

// ---- sconr136 ------------------------------------------------------------------

TEST_P(SuiteRoutines, Sconr136FillsTheCommonAreaFromTheSettings) {
    Settings& s = Suite::get().settings();
    s.company_code = "0007";
    s.process_date = "20261130";
    s.second_date = "20261129";
    s.log_drive = "d";
    s.integration_switch = "1";
    s.integration_system_switches = "  S";
    s.second_integration_switch = "SI GRABA INTEGRA5";
    s.first_integration_number = "123";
    s.integration_file_path = "c:\\vorn\\integra.btr";
    Suite::get().save_settings();
    // The session's settings are wiped between save and load. Without this step the assertions
    // below would pass even if the store kept nothing.
    s = Settings{};
    ASSERT_TRUE(Suite::get().load_settings());  // what the store keeps is what the session answers

    // Leftovers from an earlier error are planted first, so the check can tell a field that was
    // cleared from one that was never written.
    common.put(common::suite_error_flag, "1");
    common.put(common::suite_error_text, "OLD");
    char result[2] = {'0', '0'};
    sconr136(common.data(), result);
    // Text is padded with spaces to the field's width and numbers are filled with zeros on the
    // left: "123" becomes 00000123. The two binary fields are built with an explicit length, since
    // a plain literal would end at its first zero byte. The data length is stored high byte first:
    // 13 * 256 + 243 = 3571.
    const struct {
        Field field;
        std::string expected;
    } fields[] = {
        {common::transaction_state_flag, "0"},
        {common::company_code, "0007"},
        {common::process_date, "20261130"},
        {common::second_date, "20261129"},
        {common::log_drive_letter, "d"},
        {common::local_currency_code, "PEN"},
        {common::local_currency_text, "SOLES" + std::string(15, ' ')},
        {common::integration_switch, "1"},
        {common::integration_system_switches, "  S" + std::string(47, ' ')},
        {common::second_integration_switch, "SI GRABA INTEGRA5" + std::string(63, ' ')},
        {common::integration_prefix, "INTEGRACION-VORN01"},
        {common::first_integration_number, "00000123"},
        {common::second_integration_number, "00000002"},
        {common::integration_key_buffer, "c:\\vorn\\integra.btr" + std::string(25, ' ')},
        {common::integration_key_number, std::string("\0\0", 2)},
        {common::integration_data_length, std::string("\x0d\xf3", 2)},  // 3571
        {common::suite_error_flag, "0"},
        {common::suite_error_text, std::string(200, ' ')},
        {common::suite_message_number, "000000000"},
    };
    for (const auto& f : fields) EXPECT_EQ(common.text(f.field), f.expected) << "offset " << f.field.offset;

    // The state flag follows the store and not the settings: with a transaction open, the same
    // call puts "2" where it put "0" before.
    EXPECT_EQ(transac("01419"), "0000000");
    sconr136(common.data(), result);
    EXPECT_EQ(common.text(common::transaction_state_flag), "2");
}

// ---- messages ------------------------------------------------------------------

TEST_P(SuiteRoutines, MessageRoutinesPutTheTextOfTheNumberedMessage) {
    // One number is registered. The third case uses another, and the routine then makes up a text
    // from the number, MENSAJE 000000123.
    Suite::get().messages()["000009394"] = "Cheque no registrado";
    const struct {
        int32_t (*routine)(void*);
        const char* number;
        std::string text;
    } cases[] = {
        {sconr53, "000009394", "Cheque no registrado"},
        {Sconr53, "000009394", "Cheque no registrado"},
        {sconr53, "000000123", "MENSAJE 000000123"},
    };
    for (const auto& c : cases) {
        // The flag is put back to "0" for each case, since a "1" left by the case before would
        // hide a routine that does not set it.
        common.put(common::suite_error_flag, "0");
        common.put(common::suite_message_number, c.number);
        c.routine(common.data());
        EXPECT_EQ(common.text(common::suite_error_flag), "1");
        EXPECT_EQ(common.text(common::suite_error_text), c.text + std::string(200 - c.text.size(), ' '));
    }
    // The two spellings are separate entry points and the log keeps the name that was called, in
    // call order.
    EXPECT_EQ(Suite::get().routines(), (std::vector<std::string>{"sconr53", "Sconr53", "sconr53"}));
    EXPECT_EQ(Suite::get().log()[2].note, "000000123");
}

// ---- _BTRV ---------------------------------------------------------------------

class RecordManager : public SuiteRoutines {
protected:
    void SetUp() override {
        SuiteRoutines::SetUp();
        // GTEST_SKIP in the base SetUp does not leave this function. Without the check, the calls
        // below would run against a suite that was not prepared.
        if (IsSkipped()) return;
        char result[2] = {'0', '0'};
        // Fills in the path, key number and data length that btrv() passes on, so it must come
        // before any btrv() call. It also takes log entry 0, which shifts the indexes used in the
        // tests.
        sconr136(common.data(), result);
        record.replace(0, 18, "INTEGRACION-VORN01");
        record.replace(18, 10, "ZIVUDER   ");
        record.replace(46, 5, "00000");
    }
    // Packs the operation into two bytes, calls the record manager with the fixture's record and
    // reads the two-byte status back. The position block must be the same one from open to close.
    // The key buffer holds the path for an open, while the inserts pass the record there.
    int btrv(uint16_t operation, char* position_block, char* key_buffer) {
        // The status starts at 0x7f7f, so a call that does not write it cannot pass for success,
        // which is 0.
        char op[2], st[2] = {'\x7f', '\x7f'};
        write_binary2(op, operation);
        _BTRV(op, st, position_block, record.data(), common.view().at(common::integration_data_length), key_buffer,
              common.view().at(common::integration_key_number), common.view().at(common::integration_file_block_2061),
              common.view().at(common::integration_file_block_2059));
        return read_binary2(st);
    }
    char* block() { return common.view().at(common::integration_position_block); }
    char* path() { return common.view().at(common::integration_key_buffer); }
    std::string record = std::string(3571, ' ');
};

TEST_P(RecordManager, OpensInsertsAndClosesTheIntegrationFile) {
    EXPECT_EQ(btrv(2, block(), record.data()), 3);  // not open yet
    EXPECT_EQ(btrv(0, block(), path()), 0);
    EXPECT_EQ(btrv(2, block(), record.data()), 0);
    // The same record answers 5. Changing bytes 46 to 50 from 00000 to 00001 makes it acceptable,
    // so those digits are part of the unique key.
    EXPECT_EQ(btrv(2, block(), record.data()), 5);
    record.replace(46, 5, "00001");
    EXPECT_EQ(btrv(2, block(), record.data()), 0);
    EXPECT_EQ(btrv(1, block(), path()), 0);
    EXPECT_EQ(btrv(2, block(), record.data()), 3);

    const auto stored = Suite::get().store().all(files::integration);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1], record);
    // The binary operation and key number are logged as digits of fixed width, 00000 and 0000, in
    // the same form as the text codes of the other routines.
    const CallEntry& open = Suite::get().log()[2];  // after sconr136 and the first insert
    EXPECT_EQ(open.routine, "_BTRV");
    EXPECT_EQ(open.access, "00000");
    EXPECT_EQ(open.key_number, "0000");
    EXPECT_EQ(open.status, "0000000");
    // Entry 3 is the insert that succeeded and entry 4 the duplicate.
    EXPECT_EQ(Suite::get().log()[4].status, "0000005");
}

TEST_P(RecordManager, OpenOfAnotherPathAnswersFileNotFound) {
    std::string other = "c:\\vorn\\otro.btr" + std::string(28, ' ');
    EXPECT_EQ(btrv(0, block(), other.data()), 12);
    // A failed open leaves the file closed, so an insert answers 3 just as it does with no open at
    // all.
    EXPECT_EQ(btrv(2, block(), record.data()), 3);
    // The path is compared without regard to case, and the trailing spaces fill it to the 44 bytes
    // of the key buffer.
    std::string upper = "C:\\VORN\\INTEGRA.BTR" + std::string(25, ' ');
    EXPECT_EQ(btrv(0, block(), upper.data()), 0);
}

TEST_P(RecordManager, AFaultCanMakeTheFirstInsertAnswerNotOpen) {
    Fault f = fault("_BTRV", "00002");
    // One use, tied to operation 2. The open before it is operation 0 and does not use the fault
    // up.
    f.times = 1;
    f.status = "3";
    Suite::get().add_fault(f);
    ASSERT_EQ(btrv(0, block(), path()), 0);
    EXPECT_EQ(btrv(2, block(), record.data()), 3);
    EXPECT_TRUE(Suite::get().store().all(files::integration).empty());
    // The fault answered in place of the insert and left the file open, so the retry works without
    // another open.
    EXPECT_EQ(btrv(2, block(), record.data()), 0);
}

TEST_P(SuiteRoutines, Sconr31LogsItsReport) {
    char op[2], st[2];
    write_binary2(op, 2);
    // Here the status is an input: the routine reports an operation and its result that the caller
    // already has. Both binary values appear in the note as five digits, 00002 and 00005.
    write_binary2(st, 5);
    char id[] = "INTEGRA1";
    SCONR31(common.data(), id, op, st);
    ASSERT_EQ(Suite::get().log().size(), 1u);
    EXPECT_EQ(Suite::get().log()[0].routine, "SCONR31");
    EXPECT_EQ(Suite::get().log()[0].note, "INTEGRA1 00002 00005");
}

// ---- faults and the call log ---------------------------------------------------

TEST_P(SuiteRoutines, FaultOnTheNthCallForAnAccessCodeAnswersItsStatusAndDoesNoWork) {
    // Journal inserts collide on their second and third attempt.
    Fault f = fault("OPERA84", "00002");
    // Counting starts at 1 and covers OPERA84 calls with access 00002: the first goes through, the
    // second and third answer the fault, and the fourth goes through again.
    f.nth = 2;
    f.times = 2;
    f.status = "0000005";
    Suite::get().add_fault(f);
    std::string statuses;
    for (int i = 0; i < 4; ++i) {
        // The time ends in i, so the four header keys differ and any 5 must come from the fault,
        // not from a real duplicate. Attempts 0 and 3 are the two records stored at the end.
        std::string j =
            journal_record("000000010100010001000001", "20261226", "1000000" + std::to_string(i), 'E', "000000000");
        sb.set("00002", "0000", "000");
        opera84(j, journal_keys);
        statuses += sb.st() + " ";
        // A scan of the journal is another access code: not counted.
        sb.set("00009", "0001", "000");
        opera84(j, journal_keys);
    }
    EXPECT_EQ(statuses, "0000000 0000005 0000005 0000000 ");
    EXPECT_EQ(Suite::get().store().all(files::journal).size(), 2u);
}

TEST_P(SuiteRoutines, FaultsAnswerAStatusAnErrorFlagOrAnErrorText) {
    add_loan("000100000001", "0100010001000001");
    // This fault replaces a status, the next sets flag and text, and the last gives a text alone.
    // What a fault does not give is not filled in for it.
    Fault locked = fault("OCREA38", "00005");
    locked.status = "0000084";
    Fault posting = fault("OCRER111");
    posting.error_flag = '1';
    posting.error_text = "Cuenta bloqueada";
    Fault message = fault("sconr53");
    message.error_text = "Texto de prueba";
    for (const Fault& f : {locked, posting, message}) Suite::get().add_fault(f);

    std::string rec = buffer(loan::size);
    rec.replace(0, 30, "000100000001000100010001000001");
    sb.set("00005");
    ocrea38(rec, loan_keys);
    EXPECT_EQ(sb.st(), "0000084");
    EXPECT_EQ(rec.substr(30, 3), "   ");  // nothing read

    common.put(common::suite_error_flag, "0");
    common.put(common::suite_message_number, "000009394");
    sconr53(common.data());
    // Without a fault, sconr53 sets this flag to "1". The faulted call skips that too, so a test
    // that needs both must give both.
    EXPECT_EQ(common.text(common::suite_error_flag), "0");  // only the text was faulted
    EXPECT_EQ(common.text(common::suite_error_text).substr(0, 16), "Texto de prueba ");

    std::string input(posting_input::size, '0'), operation = buffer(operation_code::size);
    common.put(common::suite_error_flag, "0");
    OCRER111(common.data(), input.data(), operation.data());
    EXPECT_EQ(common.text(common::suite_error_flag), "1");
    // The 16 letters are compared with one space after them, which shows that the text was padded
    // and has no terminator.
    EXPECT_EQ(common.text(common::suite_error_text).substr(0, 17), "Cuenta bloqueada ");
    EXPECT_EQ(input, std::string(posting_input::size, '0'));  // no operation number, nothing applied
    EXPECT_TRUE(Suite::get().store().all(files::movements).empty());
    EXPECT_EQ(Suite::get().log().back().note, "fault");
}

TEST_P(SuiteRoutines, AFaultedComputationLeavesTheTableAndSaysSoInTheLog) {
    Fault f = fault("OCRER596");
    f.error_flag = '1';
    f.times = 1;
    Suite::get().add_fault(f);
    char mode[2] = {'1', '2'};
    std::string client_rec = buffer(client::size), product = buffer(credit_product::size),
                loan_rec = buffer(loan::size);
    std::string table = buffer(installment_table::size);
    // The log note gives both dates run together after the mode, so these values appear there as
    // 2026122620261226.
    common.put(common::process_date, "20261226");
    common.put(common::second_date, "20261226");
    const auto compute = [&] {
        OCRER596(common.data(), mode, client_rec.data(), product.data(), loan_rec.data(), table.data());
    };
    compute();
    // The buffer was all spaces before the call and still is. The second call, with the fault used
    // up, writes the count 00000, so the two outcomes can be told apart.
    EXPECT_EQ(table, buffer(installment_table::size));
    EXPECT_EQ(common.text(common::suite_error_flag), "1");
    compute();
    EXPECT_EQ(table.substr(installment_table::entry_count.offset, 5), "00000");  // a loan with no entries
    const auto& log = Suite::get().log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].note, "fault");
    EXPECT_EQ(log[1].note, "mode 12 dates 2026122620261226");
}

TEST_P(SuiteRoutines, CallLogRecordsEveryCallWithItsParametersAndStatus) {
    add_client("0001", "00000001", "40000001");
    std::string rec = buffer(client::size);
    rec.replace(0, 12, "000100000001");
    sb.set("00005", "0000", "00r");
    oclia01(rec, client_keys);
    sb.set("00005", "0000", "00r");
    rec.replace(0, 12, "000100000002");
    oclia01(rec, client_keys);
    // A cancel is logged like a call, under the routine name "cancel", with the cancelled program
    // in the note and the other fields empty.
    zivuder_on_cancel("Sconr53");

    const auto& log = Suite::get().log();
    ASSERT_EQ(log.size(), 3u);
    const CallEntry expected[] = {
        {"OCLIA01", "00005", "0000", "00r", "0000000", ""},
        {"OCLIA01", "00005", "0000", "00r", "0000004", ""},
        {"cancel", "", "", "", "", "Sconr53"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].routine, expected[i].routine);
        EXPECT_EQ(log[i].access, expected[i].access);
        EXPECT_EQ(log[i].key_number, expected[i].key_number);
        EXPECT_EQ(log[i].signed_field, expected[i].signed_field);
        EXPECT_EQ(log[i].status, expected[i].status);
        EXPECT_EQ(log[i].note, expected[i].note);
    }
}

TEST_P(SuiteRoutines, AnAccessCodeARoutineDoesNotServeAnswersInvalidOperation) {
    std::string rec = buffer(client::size);
    // Two different refusals: access 00004 is not served and answers 1, while 00005 is served but
    // key number 0007 is not and answers 6.
    sb.set("00004");
    oclia01(rec, client_keys);
    EXPECT_EQ(sb.st(), "0000001");
    sb.set("00005", "0007");
    oclia01(rec, client_keys);
    EXPECT_EQ(sb.st(), "0000006");
}

// The parameter becomes the end of the test name, so it may hold letters, digits and underscores
// but no other characters.
const auto backend_name = [](const auto& info) { return info.param; };
INSTANTIATE_TEST_SUITE_P(Backends, SuiteRoutines, ::testing::Values("memory", "sqlite"), backend_name);
// The derived fixture is a test suite of its own and needs its own instantiation; the line above
// does not cover its tests.
INSTANTIATE_TEST_SUITE_P(Backends, RecordManager, ::testing::Values("memory", "sqlite"), backend_name);

}  // namespace
}  // namespace zivuder::suite
