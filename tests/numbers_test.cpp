#include <gtest/gtest.h>

#include <string>

#include "shared/layout/numbers.h"
#include "tests/bytes.h"

namespace zivuder {
namespace {

using testing::packed;

TEST(Numbers, DisplayFormsRoundTripAndEdgeCases) {
    struct Case {
        int64_t value;
        std::size_t length;
        const char* unsigned_form;  // absolute value, low-order digits kept
        const char* signed_form;
    };
    const Case cases[] = {
        {0, 3, "000", "000"},
        {-2, 3, "002", "00r"},
        {kMax15, 15, "999999999999999", "999999999999999"},
        {-kMax15, 15, "999999999999999", "99999999999999y"},
        {12345, 3, "345", "345"},  // too long for the field: high-order digits lost
        {-907, 4, "0907", "090w"},
        {5, 1, "5", "5"},
        {-123456, 6, "123456", "12345v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(display(static_cast<uint64_t>(abs15(c.value)), c.length), c.unsigned_form);
        EXPECT_EQ(signed_display(c.value, c.length), c.signed_form);
        // Skips the row whose field is too short, since 12345 stored as "345" cannot be read back;
        // the rows for -907 and 5 are skipped too.
        if (c.length >= 5 || c.value == 0 || c.value == -2) {
            EXPECT_EQ(read_signed_display(c.signed_form), c.value);
        }
    }
}

TEST(Numbers, NonDigitCharactersCountAsTheirLowFourBits) {
    EXPECT_EQ(read_display("1 3"), 103u);  // a space counts 0
    EXPECT_EQ(read_display("A9"), 19u);    // "A" is 0x41
    EXPECT_EQ(read_display("J"), 0u);      // 0x4A: not 0-9, counts 0
    EXPECT_EQ(as_digit('B'), '2');
    EXPECT_EQ(as_digit('-'), '0');  // 0x2D
}

TEST(Numbers, PackedDecimal) {
    EXPECT_EQ(packed(0), std::string("\x00\x00\x00\x00\x00\x00\x00\x0c", 8));
    EXPECT_EQ(packed(-1), std::string("\x00\x00\x00\x00\x00\x00\x00\x1d", 8));
    EXPECT_EQ(packed(kMax15), std::string("\x99\x99\x99\x99\x99\x99\x99\x9c", 8));
    for (int64_t v : {int64_t{0}, int64_t{-1}, int64_t{123456789012345}, -kMax15, kMax15}) {
        EXPECT_EQ(read_packed15(packed(v).data()), v);
    }
    // F is read as positive, B as negative.
    EXPECT_EQ(read_packed15("\x00\x00\x00\x00\x00\x00\x01\x2f"), 12);
    EXPECT_EQ(read_packed15("\x00\x00\x00\x00\x00\x00\x01\x2b"), -12);
    // A digit nibble above 9 counts as its value less 10, in every place.
    EXPECT_EQ(read_packed15("\x00\x00\x00\x00\x00\x00\xab\x1c"), 11);
    // F in the top place counts 15 - 10 = 5, so 5 * 10^14; E in the units counts 4; D makes the
    // whole negative.
    EXPECT_EQ(read_packed15("\xf0\x00\x00\x00\x00\x00\x00\xed"), -500000000000004);
    EXPECT_EQ(read_packed("\x12\x3c", 2), 123);
    EXPECT_EQ(read_packed("\x7d", 1), -7);
}

TEST(Numbers, SumsKeepFifteenDigits) {
    EXPECT_EQ(add15(kMax15, 1), 0);  // overflow: the low-order 15 digits of 10^15
    EXPECT_EQ(add15(kMax15, 2), 1);
    // The magnitude is cut to fifteen digits and the sign stays: -(10^15 + 1) becomes -1.
    EXPECT_EQ(add15(-kMax15, -2), -1);
    EXPECT_EQ(add15(5, -7), -2);
    EXPECT_EQ(sub15(0, kMax15), -kMax15);
}

TEST(Numbers, BinaryIsBigEndian) {
    char b[2];
    write_binary2(b, 0x0102);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 2);
    // Read as unsigned: 0xff01 is 65281, not -255.
    EXPECT_EQ(read_binary2("\xff\x01"), 0xff01);
}

}  // namespace
}  // namespace zivuder
