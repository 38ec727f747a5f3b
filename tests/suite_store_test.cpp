// The store's contract, run against both backends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "suite/store.h"

namespace zivuder::suite {
namespace {

// A 10-byte record: bytes 0-3 a unique code, bytes 4-5 a group (non-unique
// path 1, with bytes 0-3 after it), bytes 6-9 data.
const FileDef items{"items", 10, {{{Field{0, 4}}, true}, {{Field{4, 2}}, false}}};

// Pads the joined parts with spaces to the 10 bytes that items declares, or cuts them there: a
// three-letter data part gains one space, while "again" after a code and group keeps only "agai".
std::string rec(std::string_view code, std::string_view group, std::string_view data) {
    std::string r = std::string(code) + std::string(group) + std::string(data);
    r.resize(10, ' ');
    return r;
}

// Each test runs once per backend on a freshly filled store, so no test sees another's writes or
// position.
class StoreContract : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "sqlite") {
            // The skip returns from SetUp with store still null; gtest then doesn't run the test
            // body, so nothing dereferences it.
            if (!sqlite_available()) GTEST_SKIP() << "built without SQLite";
            store = open_sqlite_store(":memory:");
        } else {
            store = open_memory_store();
        }
        store->define(items);
        // The insertion order differs from the code order on purpose of the tie checks: in group
        // B1, 0003 goes in before 0002, so path 1 must give 0003 first, where sorting ties by code
        // would give 0002.
        for (const auto& r :
             {rec("0003", "B1", "ccc"), rec("0001", "A1", "aaa"), rec("0005", "A1", "eee"), rec("0002", "B1", "bbb")})
            ASSERT_EQ(store->insert("items", r), btr::success);
    }
    // Codes of a scan along a path: start with get greater or equal, then get next to the end.
    std::string scan(int key_number, std::string_view from) {
        // Any status but success ends the loop, so an error shows up only as a shorter list. The
        // scan also moves the store's position in items.
        std::string out, r;
        for (int s = store->get_greater_or_equal("items", key_number, from, r); s == btr::success;
             s = store->get_next("items", r))
            out += r.substr(0, 4) + " ";
        return out;
    }
    std::unique_ptr<Store> store;
};

TEST_P(StoreContract, GetEqualFindsTheRecordOrAnswersNotFound) {
    std::string r = "untouched";
    EXPECT_EQ(store->get_equal("items", 0, "0002", r), btr::success);
    EXPECT_EQ(r, rec("0002", "B1", "bbb"));
    EXPECT_EQ(store->get_equal("items", 0, "0004", r), btr::not_found);
    EXPECT_EQ(r, rec("0002", "B1", "bbb"));  // a failed read leaves the buffer
    // Non-unique path: the first inserted of the ties.
    EXPECT_EQ(store->get_equal("items", 1, "A1", r), btr::success);
    // 0001 and 0005 share A1, and 0001 was inserted first.
    EXPECT_EQ(r.substr(0, 4), "0001");
}

TEST_P(StoreContract, GetGreaterOrEqualThenNextWalksThePathOfTheLastGet) {
    EXPECT_EQ(scan(0, "0000"), "0001 0002 0003 0005 ");
    EXPECT_EQ(scan(0, "0004"), "0005 ");
    // Path 1 orders by group, ties in insertion order.
    EXPECT_EQ(scan(1, "A0"), "0001 0005 0003 0002 ");
    EXPECT_EQ(scan(1, "B1"), "0003 0002 ");
}

TEST_P(StoreContract, EndOfFileAndNoPosition) {
    std::string r;
    EXPECT_EQ(store->get_greater_or_equal("items", 0, "0006", r), btr::end_of_file);
    // SetUp only inserts and the read above found nothing, so there is no record to go on from.
    EXPECT_EQ(store->get_next("items", r), btr::invalid_positioning);
    ASSERT_EQ(store->get_equal("items", 0, "0005", r), btr::success);
    EXPECT_EQ(store->get_next("items", r), btr::end_of_file);
    // Reaching the end keeps the position on 0005, so asking again gives the same answer rather
    // than invalid_positioning.
    EXPECT_EQ(store->get_next("items", r), btr::end_of_file);
    // The file has paths 0 and 1, which makes 2 the first number out of range.
    EXPECT_EQ(store->get_equal("items", 2, "0005", r), btr::invalid_key_number);
    EXPECT_EQ(store->get_equal("nothing", 0, "0005", r), btr::invalid_key);
}

TEST_P(StoreContract, InsertRefusesADuplicateUniqueKeyOnly) {
    EXPECT_EQ(store->insert("items", rec("0002", "Z9", "new")), btr::duplicate_key);
    EXPECT_EQ(store->insert("items", rec("0004", "A1", "ddd")), btr::success);  // group A1 repeats
    EXPECT_EQ(store->insert("items", "short"), btr::data_length);
    // 0004 comes after 0005 because it joined A1 last. The refused 0002 with group Z9 must leave
    // no entry on path 1 either, or a second 0002 would end this list.
    EXPECT_EQ(scan(1, "A1"), "0001 0005 0004 0003 0002 ");
}

TEST_P(StoreContract, UpdateReplacesTheRecordLastRead) {
    std::string r;
    // Inserting sets no position, so after SetUp there is no last-read record to replace.
    EXPECT_EQ(store->update("items", rec("0001", "A1", "xxx")), btr::invalid_positioning);
    ASSERT_EQ(store->get_equal("items", 0, "0003", r), btr::success);
    // Code 0001 belongs to another record. The refusal must keep the position on 0003, since the
    // next update relies on it without a new read.
    EXPECT_EQ(store->update("items", rec("0001", "B1", "xxx")), btr::duplicate_key);
    EXPECT_EQ(store->update("items", rec("0003", "A2", "new")), btr::success);
    EXPECT_EQ(store->get_equal("items", 0, "0003", r), btr::success);
    EXPECT_EQ(r, rec("0003", "A2", "new"));
    // The start key may be shorter than the field: "A" sorts before "A1". Record 0003 now stands
    // in A2, between the A1 pair and 0002 in B1.
    EXPECT_EQ(scan(1, "A"), "0001 0005 0003 0002 ");
    // The position follows the updated record along its path.
    ASSERT_EQ(store->get_equal("items", 1, "A1", r), btr::success);
    ASSERT_EQ(store->update("items", rec("0001", "C1", "aaa")), btr::success);
    // 0001 moved from A1 to C1, the last group, so nothing follows it. A position left at the old
    // place would give 0005 instead.
    EXPECT_EQ(store->get_next("items", r), btr::end_of_file);
}

TEST_P(StoreContract, CloseForgetsThePosition) {
    std::string r;
    ASSERT_EQ(store->get_equal("items", 0, "0001", r), btr::success);
    store->close("items");
    EXPECT_EQ(store->get_next("items", r), btr::invalid_positioning);
    // r still holds the full record 0001, so the lost position is the reason for the refusal, not
    // the length.
    EXPECT_EQ(store->update("items", r), btr::invalid_positioning);
}

TEST_P(StoreContract, AbortUndoesEveryWriteSinceBegin) {
    std::string r;
    ASSERT_EQ(store->begin(), btr::success);
    EXPECT_TRUE(store->in_transaction());
    // Transactions don't nest, and the refused begin leaves the first one open for the abort
    // below.
    EXPECT_EQ(store->begin(), btr::transaction_active);
    ASSERT_EQ(store->insert("items", rec("0009", "A1", "new")), btr::success);
    ASSERT_EQ(store->get_equal("items", 0, "0001", r), btr::success);
    ASSERT_EQ(store->update("items", rec("0001", "A1", "chg")), btr::success);
    ASSERT_EQ(store->get_equal("items", 0, "0002", r), btr::success);
    ASSERT_EQ(store->update("items", rec("0002", "A0", "chg")), btr::success);  // moves along path 1
    EXPECT_EQ(store->abort(), btr::success);
    EXPECT_FALSE(store->in_transaction());
    // 0002 was read before the abort, yet the position is gone afterwards.
    EXPECT_EQ(store->get_next("items", r), btr::invalid_positioning);
    EXPECT_EQ(store->get_equal("items", 0, "0009", r), btr::not_found);
    EXPECT_EQ(store->get_equal("items", 0, "0001", r), btr::success);
    EXPECT_EQ(r, rec("0001", "A1", "aaa"));
    // 0002 returns to B1 behind 0003, its old place among the ties, and its entry under A0
    // disappears.
    EXPECT_EQ(scan(1, "A0"), "0001 0005 0003 0002 ");
    EXPECT_EQ(store->get_equal("items", 1, "A0", r), btr::not_found);
    EXPECT_EQ(store->abort(), btr::transaction_error);
    EXPECT_EQ(store->end(), btr::transaction_error);
}

TEST_P(StoreContract, EndKeepsTheWrites) {
    std::string r;
    ASSERT_EQ(store->begin(), btr::success);
    ASSERT_EQ(store->insert("items", rec("0009", "A1", "new")), btr::success);
    EXPECT_EQ(store->end(), btr::success);
    EXPECT_EQ(store->get_equal("items", 0, "0009", r), btr::success);
    // Four records from SetUp and the one inserted here.
    EXPECT_EQ(store->all("items").size(), 5u);
}

// The literals are split because a hex escape takes in every hex digit that follows, so the digits
// of 001 would join it. The explicit length 4 keeps a zero byte from ending the string.
TEST_P(StoreContract, KeysCompareAsUnsignedBytes) {
    // Bytes above 0x7f sort after every text byte, and a zero byte before it.
    ASSERT_EQ(store->insert("items", rec(std::string("\xff"
                                                     "001",
                                                     4),
                                         "B1", "hi")),
              btr::success);
    ASSERT_EQ(store->insert("items", rec(std::string("\x00"
                                                     "001",
                                                     4),
                                         "B1", "lo")),
              btr::success);
    ASSERT_EQ(store->insert("items", rec(std::string("\x80"
                                                     "001",
                                                     4),
                                         "B1", "mid")),
              btr::success);
    std::string order, r;
    // Four zero bytes sort below the lowest key, a zero byte followed by 001, so the walk starts
    // at the very first record.
    for (int s = store->get_greater_or_equal("items", 0, std::string(4, '\0'), r); s == btr::success;
         s = store->get_next("items", r))
        order += r.substr(6, 3) + " ";
    // "lo" and "hi" are padded to three bytes, hence their double spaces. Comparing as signed
    // chars would put the 0x80 and 0xff keys before the text ones.
    EXPECT_EQ(order, "lo  aaa bbb ccc eee mid hi  ");
    EXPECT_EQ(store->get_equal("items", 0,
                               std::string("\x80"
                                           "001",
                                           4),
                               r),
              btr::success);
    EXPECT_EQ(r.substr(6, 3), "mid");
}

TEST_P(StoreContract, ManyKeysStayFoundThroughAnAbortThatTakesSomeAway) {
    // Enough keys for the indexes to grow several times; the aborted ones are
    // spread among the kept ones, so taking them out moves the others about.
    const auto code = [](int i) { return std::to_string(1000 + i); };
    // Even numbers give codes 1010 to 1398, 195 records that can't clash with those from SetUp;
    // the odd ones inserted below fall between them.
    for (int i = 10; i < 400; i += 2) ASSERT_EQ(store->insert("items", rec(code(i), "C1", "kpt")), btr::success);
    ASSERT_EQ(store->begin(), btr::success);
    for (int i = 11; i < 400; i += 2) ASSERT_EQ(store->insert("items", rec(code(i), "C1", "new")), btr::success);
    std::string r;
    ASSERT_EQ(store->get_equal("items", 0, code(10), r), btr::success);
    ASSERT_EQ(store->update("items", rec(code(10), "A0", "chg")), btr::success);  // leaves group C1
    EXPECT_EQ(store->get_equal("items", 1, "C1", r), btr::success);
    // 1010 has left the group, and 1012 was inserted before 1011, so the tie order picks 1012
    // although 1011 is the lower code.
    EXPECT_EQ(r.substr(0, 4), code(12));  // the first left in C1
    ASSERT_EQ(store->abort(), btr::success);

    for (int i = 10; i < 400; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store->get_equal("items", 0, code(i), r), i % 2 ? btr::not_found : btr::success);
    }
    EXPECT_EQ(store->get_equal("items", 1, "C1", r), btr::success);
    EXPECT_EQ(r, rec(code(10), "C1", "kpt"));  // back first among its ties
    // The abort must free code 1011 for use again, while 1012, inserted before begin, stays taken.
    EXPECT_EQ(store->insert("items", rec(code(11), "C1", "again")), btr::success);
    EXPECT_EQ(store->insert("items", rec(code(12), "C1", "dup")), btr::duplicate_key);
}

// The lambda makes the backend name the suffix of each test name, so a failure tells which store
// broke the contract.
INSTANTIATE_TEST_SUITE_P(Backends, StoreContract, ::testing::Values("memory", "sqlite"),
                         [](const auto& info) { return info.param; });

TEST(SqliteStore, KeepsTheRecordsInItsFile) {
    if (!sqlite_available()) GTEST_SKIP() << "built without SQLite";
    const auto path = std::filesystem::temp_directory_path() / "zivuder_suite_store_test.db";
    // A file left by a run that stopped early would already hold 0001, and the insert would fail
    // as a duplicate.
    std::filesystem::remove(path);
    {
        // The inner scope destroys the first store before the second opens, so the record read
        // later can only come from the file.
        auto store = open_sqlite_store(path.string());
        store->define(items);
        ASSERT_EQ(store->insert("items", rec("0001", "A1", "aaa")), btr::success);
    }
    auto store = open_sqlite_store(path.string());
    // Defining items again on an existing file must keep its records.
    store->define(items);
    std::string r;
    EXPECT_EQ(store->get_equal("items", 0, "0001", r), btr::success);
    EXPECT_EQ(r, rec("0001", "A1", "aaa"));
    // The store is released first, because some platforms refuse to delete a file that is still
    // open.
    store.reset();
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace zivuder::suite
