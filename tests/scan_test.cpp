// The guard every scan of the programs runs under.
#include <gtest/gtest.h>

#include <string>

#include "shared/scan.h"

namespace zivuder {
namespace {

// Records of 6 bytes: a 4-byte key and 2 bytes more.
bool advances(ScanGuard& scan, std::string record) { return scan.advances(Bytes(record.data(), record.size())); }

TEST(ScanGuard, TakesRecordsInKeyOrderAndTiesThatDiffer) {
    ScanGuard scan{Field{0, 4}};
    EXPECT_TRUE(advances(scan, "AAAA01"));
    EXPECT_TRUE(advances(scan, "AAAA02"));  // an equal key, another record
    EXPECT_TRUE(advances(scan, "AAAB01"));
    EXPECT_FALSE(advances(scan, "AAAA03"));  // the key goes back
}

TEST(ScanGuard, RefusesTheSameRecordAgain) {
    ScanGuard scan{Field{0, 4}};
    EXPECT_TRUE(advances(scan, "AAAA01"));
    EXPECT_FALSE(advances(scan, "AAAA01"));
}

// Records of 8 bytes along a 2-byte path: their own key is bytes 0-3, the
// rest of the record what the suite may have changed meanwhile.
TEST(ScanGuard, ByTheRecordsOwnKeyTellsTheSameRecordAgainWhateverElseChanged) {
    ScanGuard scan{{Field{0, 2}}, RecordKey{Field{0, 4}}};
    EXPECT_TRUE(advances(scan, "AA01xxxx"));
    EXPECT_TRUE(advances(scan, "AA02xxxx"));   // the same path key, another record
    EXPECT_FALSE(advances(scan, "AA02yyyy"));  // the same record, other bytes: the suite did not move on
    ScanGuard next{{Field{0, 2}}, RecordKey{Field{0, 4}}};
    EXPECT_TRUE(advances(next, "AA01xxxx"));
    EXPECT_TRUE(advances(next, "AB01xxxx"));
    EXPECT_FALSE(advances(next, "AA09xxxx"));  // the path key goes back
}

TEST(ScanGuard, KeysCompareAsUnsignedBytes) {
    ScanGuard scan{Field{0, 4}};
    EXPECT_TRUE(advances(scan, "AAAA01"));
    EXPECT_TRUE(advances(scan, std::string("AAA\xE9", 4) + "01"));
}

TEST(ScanGuard, StopsAfterItsBoundOfReads) {
    ScanGuard scan{Field{0, 4}, Field{4, 2}};
    std::string record = "000000";
    for (std::size_t n = 0; n < ScanGuard::kMaxReads; ++n) {
        const std::string key = std::to_string(1'000'000 + n).substr(1);  // ascending, six digits
        ASSERT_TRUE(advances(scan, key)) << n;
    }
    EXPECT_FALSE(advances(scan, "999999"));
}

}  // namespace
}  // namespace zivuder
