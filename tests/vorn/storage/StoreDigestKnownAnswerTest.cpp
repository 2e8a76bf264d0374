// The store digest's known answers: players' stores were signed with these, so they must never change.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "vorn/storage/StorageTestSupport.h"

namespace {

using engine::Variant;
using engine::VariantMap;
using storagetest::PACKAGE;
using vorn::StoreDigest;

// The digest code is checked against fixed literals, whereas digestOfText takes its seed from the
// code under test and so would follow a change of seed unnoticed. The table feeds small maps
// straight to compute, a separate test pins the seed, and the last one opens a stored file through
// Storage, which covers loading and checking together.
struct DigestCase {
    const char* name;
    VariantMap entries;
    const char* digest;
};

// GoogleTest finds this overload by the argument's type and prints the case name in place of the
// raw bytes of the struct.
void PrintTo(const DigestCase& c, std::ostream* out) {
    *out << c.name;
}

class StoreDigestKnownAnswerTest : public testing::TestWithParam<DigestCase> {};

TEST_P(StoreDigestKnownAnswerTest, SignsASmallStoreAsReleasedGamesDid) {
    const DigestCase& c = GetParam();
    EXPECT_EQ(StoreDigest::compute(c.entries, StoreDigest::seedFor(PACKAGE)), c.digest);
}

// The digests vary in length because neither part keeps leading zeros: Coins is 7f101e41 plus
// c1872e68, TypesInKeyOrder is a790c22e plus the seven digits b4c34af, and ShortFirstPart has no
// second part. The names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Stores, StoreDigestKnownAnswerTest,
    testing::Values(DigestCase{"Nothing", {}, "6864a79"},
                    DigestCase{"Coins", {{"num_coins", Variant(10)}}, "7f101e41c1872e68"},
                    DigestCase{"TypesInKeyOrder",
                               {{"s", Variant(std::string("abc"))},
                                {"k", Variant(true)},
                                {"n", Variant(10)},
                                {"b", Variant(false)},
                                {"B", Variant(-3)}},
                               "a790c22eb4c34af"},
                    DigestCase{"ShortFirstPart", {{"num_coins", Variant(9)}}, "700864f"},
                    DigestCase{"FloatInItsShortestForm", {{"volume", Variant(0.1f)}}, "21d95a37249d65fb"},
                    DigestCase{"NullLeftOutAndUtf8Bytes",
                               {{"gone", Variant()}, {"name", Variant(std::string("Zo\xc3\xab"))}},
                               "16111a773ee4821a"}),
    [](const testing::TestParamInfo<DigestCase>& info) { return info.param.name; });

TEST(StoreDigestKnownAnswer, TheGamesSeed) {
    EXPECT_EQ(StoreDigest::seedFor(PACKAGE), 0x195876ebu);
}

class SignedStoreFileTest : public storagetest::StorageFixture {};

TEST_F(SignedStoreFileTest, AStoreSignedByAnEarlierReleaseStillOpens) {
    // The copy must carry the name init looks for, and it needs a folder without a store, since
    // copy_file fails when the target exists.
    std::filesystem::copy_file(PYRAVEL_SOURCE_DIR "/tests/vorn/data/signed-store.gamedata", storePath());
    vorn::Storage::init(PACKAGE);
    // Going on would be pointless otherwise, as a corrupted store answers every read below with
    // its default.
    ASSERT_FALSE(vorn::Storage::isCorrupted());
    EXPECT_EQ(vorn::Storage::read("num_coins", Variant(-1)).asInt(), 1250);
    EXPECT_EQ(vorn::Storage::read("max_level", Variant(-1)).asInt(), 12);
    EXPECT_TRUE(vorn::Storage::read("music_mute", Variant(false)).asBool());
    EXPECT_EQ(vorn::Storage::read("tracker_user_id", Variant()).asString(), "427285844");
}

}  // namespace
