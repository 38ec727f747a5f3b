// The suite's posting routine OCRER111 as the posting programs call it: what a
// posting does to the loan's installments and what it answers, a reversal that
// undoes it, and what the suite refuses. Also end to end through the inquiry
// and the payment programs: a payment shows in the next inquiry.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shared/layout/common_area.h"
#include "shared/layout/inquiry_area.h"
#include "shared/layout/numbers.h"
#include "shared/layout/posting_input.h"
#include "shared/layout/suite_records.h"
#include "suite/builder.h"
#include "suite/files.h"
#include "suite/installments.h"
#include "suite/postings.h"
#include "suite/routines.h"
#include "tests/payment_fixture.h"
#include "tests/suite_fixture.h"

namespace zivuder::testing {
namespace {

namespace installments = suite::installments;
namespace postings = suite::postings;

// These three are also what loan_key joins into the first 30 bytes of an installment record.
// kOtherLoan differs only in its last digit, so it is a second loan of the same company and
// client.
constexpr std::string_view kCompany = "0001";
constexpr std::string_view kClient = "00000001";
constexpr std::string_view kLoan = "0100010001000001";
constexpr std::string_view kOtherLoan = "0100010001000002";

// Answer fields are compared as text, so an expected amount has to be written out to the field's
// 15 digits.
std::string amount15(uint64_t v) { return display(v, 15); }

// The pieces come to 4 + 8 + 2 + 16 = 30 characters. stored() compares exactly that many bytes, so
// a change in the length of any piece must be matched there.
std::string loan_key(std::string_view number = kLoan) {
    return std::string(kCompany) + std::string(kClient) + "00" + std::string(number);
}

// The maps go from component number to amount in cents, so a test names just the components it
// cares about. The numbers must be below installments::components, as nothing here checks them.
installments::Entry entry(char state, std::map<int, int64_t> charged, std::map<int, int64_t> paid = {}) {
    installments::Entry e;
    e.state = state;
    for (auto [k, v] : charged) e.charged[static_cast<std::size_t>(k)] = v;
    for (auto [k, v] : paid) e.paid[static_cast<std::size_t>(k)] = v;
    return e;
}

// What a stored installment shows: its state and its paid amounts by component.
struct Stored {
    char state;
    std::map<int, int64_t> paid;  // the components paid at all
    bool operator==(const Stored&) const = default;
};
// gtest finds this by argument-dependent lookup when a comparison fails, so it has to stay in the
// namespace of Stored. Without it a mismatch would print raw bytes.
std::ostream& operator<<(std::ostream& os, const Stored& s) {
    os << "state " << s.state << " paid";
    for (auto [k, v] : s.paid) os << " " << k << ":" << v;
    return os;
}

// Every test starts on the fresh store that SuiteTest opens, which is why operation numbers can be
// expected from 000001 on. Tests add installments, post through OCRER111 and then compare both the
// answered input area and the stored records.
class PostingRoutine : public SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        // Set once for the whole test, since post() resets just the error flag and text. It comes
        // back as the date in movement_lines().
        common_.put(common::process_date, "20261226");
    }

    // Entry numbers restart at 1 on each call, so call this once per loan and store; a second call
    // for the same loan would repeat its keys.
    static void add_entries(const std::vector<installments::Entry>& entries, std::string_view number = kLoan) {
        unsigned n = 0;
        // A failed ASSERT returns from this helper alone; the test that called it goes on.
        for (const auto& e : entries)
            ASSERT_EQ(the_suite().store().insert(installments::file, installments::record(loan_key(number), ++n, e)),
                      0);
    }
    // Lists the loan's installments in the order the store returns them, which the expected
    // vectors rely on to match the order given to add_entries.
    static std::vector<Stored> stored(std::string_view number = kLoan) {
        std::vector<Stored> out;
        for (const std::string& r : records(installments::file)) {
            if (r.compare(0, 30, loan_key(number)) != 0) continue;
            Stored s{r[installments::state.offset], {}};
            // Zero amounts are left out, so an expected {} means that nothing is paid on any
            // component.
            for (std::size_t k = 0; k < installments::components; ++k)
                if (const int64_t v = read_signed_display(std::string_view(r).substr(installments::paid(k).offset, 15)))
                    s.paid[static_cast<int>(k)] = v;
            out.push_back(s);
        }
        return out;
    }

    // A payment leaves the reversed number at "000000", which names no operation. Reversals pass
    // kind "13" and the number of the operation to undo.
    static std::string input(std::string_view kind, int64_t amount, std::string_view reversed = "000000",
                             std::string_view number = kLoan) {
        return posting_input_for(kind, amount, reversed, kCompany, kClient, number);
    }

    // Calls OCRER111 as a program does; the input comes back as the suite left it.
    std::string post(std::string in) {
        // Flag and text are cleared first so that a refusal in one call cannot be read as the
        // result of the next. The input is taken by value: the caller's own copy stays as it was
        // and can be compared with the one returned.
        common_.put(common::suite_error_flag, "0");
        common_.put(common::suite_error_text, "");
        std::string operation(operation_code::size, ' ');
        OCRER111(common_.data(), in.data(), operation.data());
        return in;
    }
    std::string flag() const { return std::string(common_.text(common::suite_error_flag)); }
    std::string text() const {
        std::string t(common_.text(common::suite_error_text));
        // For an all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // string is erased and "" comes back.
        return t.erase(t.find_last_not_of(' ') + 1);
    }
    static std::string number(const std::string& in) { return in.substr(11, 6); }
    // The 21 applied amounts by posting-input offset, the non-zero ones.
    static std::map<std::size_t, int64_t> applied(const std::string& in) {
        // Keys are byte offsets in the input, 8 bytes per packed amount from 316 on. Components 0,
        // 1, 3 and 4 show at 372, 380, 396 and 404, while 14 and 15 come before them at 316 and
        // 324.
        std::map<std::size_t, int64_t> out;
        for (std::size_t k = 0; k < posting_input::applied_count; ++k)
            if (const int64_t v = read_packed15(in.data() + posting_input::applied(k).offset))
                out[posting_input::applied(k).offset] = v;
        return out;
    }
    // Movements as (operation number, date, amounts at 117 + 8k that are not zero).
    static std::vector<std::string> movement_lines() {
        // A posting of 1000 reads "000001 20261226 0:1000", where the 0 before the colon is the
        // index of the amount and not a component of the loan.
        std::vector<std::string> out;
        for (const std::string& m : records(suite::files::movements)) {
            std::string line = m.substr(41, 6) + " " + m.substr(28, 8);
            for (std::size_t k = 0; k < movement::amount_count; ++k)
                if (const int64_t v = read_packed15(m.data() + movement::amount(k).offset))
                    line.append(" ").append(std::to_string(k)).append(":").append(std::to_string(v));
            out.push_back(line);
        }
        return out;
    }
    // Every file a posting writes, to show that a refusal writes none.
    static std::vector<std::string> everything() {
        // The operation number counter is in the list too, so a refusal that merely used up a
        // number would show. The file name in front tells apart equal records of different files.
        std::vector<std::string> all;
        // The explicit string_view conversions give the braced list a single element type, without
        // which the loop would not compile.
        for (std::string_view f : {installments::file, postings::file, postings::installment::file,
                                   std::string_view(suite::files::movements), std::string_view("operation_numbers")})
            for (const std::string& r : records(f)) all.push_back(std::string(f) + ":" + r);
        return all;
    }

    CommonArea common_;
};

// ---- a posting -------------------------------------------------------------------

TEST_F(PostingRoutine, PaysThePendingInstallmentsInOrderComponentByComponent) {
    // Of the 1000 posted, the second entry takes 892 and the third gets the last 108. The money is
    // gone before the entry with state '0' is reached.
    add_entries({
        entry('2', {{0, 900}}),  // settled: passed over
        entry('1', {{0, 1000}, {1, 200}, {3, 50}, {4, 30}, {14, 5}, {15, 7}}, {{0, 400}}),
        entry(' ', {{0, 1000}, {1, 100}}),  // a space is pending too
        entry('0', {{0, 1000}}),
    });
    const std::string in = post(input("01", 1000));

    EXPECT_EQ(flag(), "0");
    EXPECT_EQ(text(), "");
    EXPECT_EQ(number(in), "000001");
    // Entry 2 takes 600 + 200 + 50 + 30 + 5 + 7 and is settled; entry 3's component 0 the 108 left.
    EXPECT_EQ(applied(in),
              (std::map<std::size_t, int64_t>{{372, 600 + 108}, {380, 200}, {396, 50}, {404, 30}, {316, 5}, {324, 7}}));
    // The first entry keeps its 900 unpaid because state '2' alone is enough to pass it over. The
    // third is paid in part and keeps its space; it is not turned into '1'.
    EXPECT_EQ(stored(), (std::vector<Stored>{
                            {'2', {}},
                            {'2', {{0, 1000}, {1, 200}, {3, 50}, {4, 30}, {14, 5}, {15, 7}}},
                            {' ', {{0, 108}}},
                            {'0', {}},
                        }));
    // The movement carries the sum of the applied amounts, 708 + 200 + 50 + 30 + 5 + 7 = 1000, in
    // its amount 0.
    EXPECT_EQ(movement_lines(), (std::vector<std::string>{"000001 20261226 0:1000"}));
}

TEST_F(PostingRoutine, WhatNoInstallmentTakesIsAppliedAt372) {
    struct Case {
        const char* name;
        std::vector<installments::Entry> entries;
        int64_t amount;
        std::map<std::size_t, int64_t> applied;
        std::vector<Stored> after;
    };
    // With 500 posted against 320 owed, the 180 left over joins component 0's 300 at 372, giving
    // 480, yet the installment itself records only 300 paid. In the last case component 0 is
    // overpaid by 50; that counts as 0 owed, not as credit, so all 20 goes to component 1.
    const Case cases[] = {
        {"no installment entries", {}, 5000, {{372, 5000}}, {}},
        {"more than is owed",
         {entry('1', {{0, 300}, {1, 20}})},
         500,
         {{372, 480}, {380, 20}},
         {{'2', {{0, 300}, {1, 20}}}}},
        {"nothing owed but still pending", {entry('1', {{0, 300}}, {{0, 300}})}, 50, {{372, 50}}, {{'2', {{0, 300}}}}},
        {"a zero amount", {entry('1', {{0, 300}})}, 0, {}, {{'1', {}}}},
        {"a paid amount above its charge counts as nothing owed",
         {entry('1', {{0, 300}, {1, 20}}, {{0, 350}})},
         20,
         {{380, 20}},
         {{'2', {{0, 350}, {1, 20}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own store, because add_entries would otherwise insert entry number 1
        // of the same loan again.
        the_suite().use_store(suite::open_memory_store());
        add_entries(c.entries);
        const std::string in = post(input("01", c.amount));
        EXPECT_EQ(flag(), "0");
        EXPECT_EQ(applied(in), c.applied);
        EXPECT_EQ(stored(), c.after);
    }
}

TEST_F(PostingRoutine, PresetAppliedAmountsAreAnsweredAndTheInstallmentsPaidAllTheSame) {
    add_entries({entry('1', {{0, 300}})});
    // The values fill the applied amounts in order from offset 316, so the eighth, 7, lands at 316
    // + 7 * 8 = 372. The movement follows these presets, -1000 + 7 = -993, while the installment
    // is still paid from the posted 300.
    the_suite().values()["OCRER111.applied"] = "-1000 0 0 0 0 0 0 7";
    const std::string in = post(input("01", 300));
    EXPECT_EQ(applied(in), (std::map<std::size_t, int64_t>{{316, -1000}, {372, 7}}));
    EXPECT_EQ(stored(), (std::vector<Stored>{{'2', {{0, 300}}}}));
    EXPECT_EQ(movement_lines(), (std::vector<std::string>{"000001 20261226 0:-993"}));
}

TEST_F(PostingRoutine, AnAbortTakesAwayThePostingAndItsRecord) {
    add_entries({entry('1', {{0, 300}})});
    const auto before = everything();
    // The posting runs inside the caller's transaction, so the abort below also takes back the
    // operation number it had drawn, which everything() would otherwise show.
    ASSERT_EQ(the_suite().store().begin(), 0);
    const std::string in = post(input("01", 300));
    ASSERT_EQ(flag(), "0");
    ASSERT_EQ(the_suite().store().abort(), 0);
    EXPECT_EQ(everything(), before);
    // The suite no longer knows the operation: nothing to reverse.
    post(input("13", 0, number(in)));
    EXPECT_EQ(flag(), "1");
}

TEST_F(PostingRoutine, AFailureUnderneathAnswersTheFlagAndLeavesTheInputAsItCame) {
    // The suite already keeps an operation 000001 (as after its counter went round).
    std::string kept(postings::size, '0');
    // A posting record begins with the company code and the operation number, 4 + 6 bytes. Taking
    // 000001 beforehand makes the first posting collide on its key, and the 5 in the expected text
    // is the insert's duplicate-key status.
    kept.replace(0, 10, std::string(kCompany) + "000001");
    ASSERT_EQ(the_suite().store().insert(postings::file, kept), 0);
    const std::string in = input("01", 300);
    EXPECT_EQ(post(in), in);
    EXPECT_EQ(flag(), "1");
    EXPECT_EQ(text(), "posting record insert status 5");
}

// ---- a reversal ------------------------------------------------------------------

TEST_F(PostingRoutine, AReversalUndoesTheOperationAndAnswersWhatItTookBack) {
    // The second installment starts with 200 already paid, which belongs to neither operation and
    // so must survive both reversals.
    add_entries({entry('1', {{0, 1000}, {1, 100}}), entry('1', {{0, 1000}, {1, 100}}, {{0, 200}})});
    const auto installments_before = records(installments::file);
    const std::string payment = post(input("01", 600));  // 000001: on the first installment's component 0
    // 000002: everything still owed, 400 + 100 on the first and 800 + 100 on the second.
    const std::string cancellation = post(input("08", 1400));
    ASSERT_EQ(applied(cancellation), (std::map<std::size_t, int64_t>{{372, 1200}, {380, 200}}));
    ASSERT_EQ(stored(), (std::vector<Stored>{{'2', {{0, 1000}, {1, 100}}}, {'2', {{0, 1000}, {1, 100}}}}));

    // The amount passed is 0: what to take back comes from the record kept of the named operation,
    // not from this input.
    const std::string undo_cancellation = post(input("13", 0, number(cancellation)));
    EXPECT_EQ(flag(), "0");
    EXPECT_EQ(text(), "");
    EXPECT_EQ(number(undo_cancellation), "000003");
    EXPECT_EQ(undo_cancellation.substr(17, 6), "000002");
    EXPECT_EQ(applied(undo_cancellation), (std::map<std::size_t, int64_t>{{372, -1200}, {380, -200}}));
    // Neither installment is paid in full any more: both pending again.
    EXPECT_EQ(stored(), (std::vector<Stored>{{'1', {{0, 600}}}, {'1', {{0, 200}}}}));

    const std::string undo_payment = post(input("13", 0, number(payment)));
    EXPECT_EQ(flag(), "0");
    EXPECT_EQ(number(undo_payment), "000004");
    EXPECT_EQ(applied(undo_payment), (std::map<std::size_t, int64_t>{{372, -600}}));
    EXPECT_EQ(records(installments::file), installments_before);  // back where it was, byte for byte

    // A reversal adds a movement with the opposite sign and leaves the original in place, so the
    // four amounts sum to zero.
    EXPECT_EQ(movement_lines(), (std::vector<std::string>{
                                    "000001 20261226 0:600",
                                    "000002 20261226 0:1400",
                                    "000003 20261226 0:-1400",
                                    "000004 20261226 0:-600",
                                }));
}

TEST_F(PostingRoutine, ReversalsTakenInTheOtherOrderComeBackToTheStartToo) {
    add_entries({entry('1', {{0, 1000}, {1, 100}}), entry('1', {{0, 1000}, {1, 100}}, {{0, 200}})});
    const auto installments_before = records(installments::file);
    const std::string payment = post(input("01", 600));
    const std::string cancellation = post(input("08", 1400));

    // The payment first: the first installment, settled by the cancellation,
    // is short of the payment's 600 again and pending.
    post(input("13", 0, number(payment)));
    EXPECT_EQ(flag(), "0");
    // The 600 comes off the first installment, where the payment had put it, leaving 1000 - 600 =
    // 400. The second stays settled, which shows that the reversal goes by what each installment
    // received and not by which was paid last.
    EXPECT_EQ(stored(), (std::vector<Stored>{{'1', {{0, 400}, {1, 100}}}, {'2', {{0, 1000}, {1, 100}}}}));
    post(input("13", 0, number(cancellation)));
    EXPECT_EQ(flag(), "0");
    EXPECT_EQ(records(installments::file), installments_before);
}

TEST_F(PostingRoutine, RefusesWhatItCannotReverseAndWritesNothing) {
    add_entries({entry('1', {{0, 1000}})});
    add_entries({entry('1', {{0, 1000}})}, kOtherLoan);
    post(input("01", 100));          // 000001, reversed by
    post(input("13", 0, "000001"));  // 000002
    post(input("01", 100));          // 000003, still standing
    // This covers the last of the three postings only, since each post() clears the flag.
    ASSERT_EQ(flag(), "0");

    struct Case {
        const char* name;
        std::string input;
        const char* text;
    };
    // The case of the other loan names 000003 because it is neither reversed nor a reversal, which
    // leaves the loan as the sole reason to refuse it.
    const Case cases[] = {
        {"no operation named", input("13", 0, "000000"), "Extorno sin numero de operacion a extornar"},
        {"an operation the suite does not know", input("13", 0, "000099"), "Operacion 000099 no registrada"},
        {"an operation of another loan", input("13", 0, "000003", kOtherLoan), "Operacion 000003 es de otro prestamo"},
        {"an operation already reversed", input("13", 0, "000001"), "Operacion 000001 ya extornada"},
        {"a reversal", input("13", 0, "000002"), "Operacion 000002 es un extorno"},
    };
    const auto before = everything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(post(c.input), c.input);  // not even an operation number
        EXPECT_EQ(flag(), "1");
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(everything(), before);
    }
}

// ---- end to end ------------------------------------------------------------------

// The payment fixture's loan with two pending installments, inquired about
// before and after its payment of 1,500.00 through the programs themselves.
class PaymentShowsInTheInquiry : public PaymentTest {
protected:
    // The key has the layout of loan_key but uses the payment fixture's client and loan. Amounts
    // are in cents, so 100000 is 1,000.00.
    void SetUp() override {
        PaymentTest::SetUp();
        const std::string key = std::string(kCompany) + std::string(kClientCode) + "00" + std::string(kLoanNumber);
        unsigned n = 0;
        for (const auto& e : {entry('1', {{0, 100000}, {1, 8000}, {4, 2000}}), entry('1', {{0, 100000}, {1, 8000}})})
            ASSERT_EQ(suite().store().insert(installments::file, installments::record(key, ++n, e)), 0);
    }
    // The one-loan row of the client's loan: (component 0, 1, others, total) outstanding.
    std::vector<uint64_t> inquire() {
        std::string a =
            "000004"
            "0002"
            "01"
            "000000000000" +
            std::string(kClientCode) +
            "0000"
            "0000"
            "00"
            "0018";
        // The answer is written over the request in the same area, so the area must have the full
        // inquiry size before the call.
        a.resize(inquiry::size, ' ');
        rt::call("Zivuder-Consultar-KZV", {a.data()});
        rt::cancel("Zivuder-Consultar-KZV");
        // This has to be an EXPECT, as gtest's ASSERT macros do not compile in a function that
        // returns a value.
        EXPECT_EQ(a.substr(inquiry::result_code.offset, 4), "0000");
        const std::string row = a.substr(inquiry::first_row, loan_row::size);
        const auto at = [&](Field f) { return read_display(std::string_view(row).substr(f.offset, f.length)); };
        return {at(loan_row::component(0)), at(loan_row::component(1)), at(loan_row::other_components),
                at(loan_row::outstanding_total)};
    }
};

TEST_F(PaymentShowsInTheInquiry, LessIsOwedAfterThePaymentAndTheAnswerSaysWhere) {
    // Both installments add up here: 2 * 100000, 2 * 8000 and the single 2000 of component 4,
    // which the row shows among the other components.
    EXPECT_EQ(inquire(), (std::vector<uint64_t>{200000, 16000, 2000, 218000}));
    pay();
    ASSERT_EQ(result_code(), "0000");
    // 1,500.00 on the first installment's 1,000.00 + 80.00 + 20.00, the rest
    // on the second's component 0.
    EXPECT_EQ(field(kPaymentAnswerAmounts.amount_372), amount15(100000 + 40000));
    EXPECT_EQ(field(kPaymentAnswerAmounts.amount_380), amount15(8000));
    EXPECT_EQ(field(kPaymentAnswerAmounts.others), amount15(2000));
    EXPECT_EQ(field(kPaymentAnswerAmounts.total), amount15(150000));
    // Component 0 falls by 140000 to 60000, component 1 by 8000 to 8000 and the others by 2000 to
    // 0, so the total is 218000 - 150000 = 68000.
    EXPECT_EQ(inquire(), (std::vector<uint64_t>{60000, 8000, 0, 68000}));
}

}  // namespace
}  // namespace zivuder::testing
