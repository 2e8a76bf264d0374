// Known-answer byte layouts of the battle update package, round trips and rejection of short data.
#include <gtest/gtest.h>

#include <vector>

#include "battle/BattleMultiplayerUpdatePackage.h"
#include "engine/base/Log.h"

namespace {

using Package = BattleMultiplayerUpdatePackage;
using Bytes = std::vector<uint8_t>;

// An empty section is just a two-byte record count of zero, so emptySections(3) gives six zero
// bytes.
Bytes emptySections(int count) {
    return Bytes(static_cast<size_t>(count) * 2, 0);
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Fills all five tables and mixes in edge values: 65535 is the highest key that two bytes hold, -3
// needs a signed health, and an element health of 0 must stay a record rather than count as
// absent.
Package fullPackage() {
    Package package;
    package.setTowerShot(0, 17);
    package.setTowerShot(1, 300);
    package.setElementShot(2, {5, 3});
    package.setEffectUse(1, {2, 0.5f});
    package.setEffectUse(2, {0, 0.25f});
    package.setElementHealth(0, 40);
    package.setElementHealth(3, 0);
    package.setMonsterState(7, {12, Package::NO_ELEMENT_SHOT, 0, 1});
    package.setMonsterState(65535, {-3, 15, 1, 0});
    return package;
}

}  // namespace

// The name ends up in the generated test's name, so GoogleTest needs it unique and without spaces
// or punctuation.
struct PackageBytesCase {
    const char* name;
    Package package;
    Bytes bytes;
};

class PackageBytesTest : public testing::TestWithParam<PackageBytesCase> {};

TEST_P(PackageBytesTest, SerializesToTheKnownBytesAndReadsThemBack) {
    const PackageBytesCase& c = GetParam();
    // Fixed bytes are compared because a round trip alone would still pass if writer and reader
    // shared the same wrong layout.
    EXPECT_EQ(c.package.serialize(), c.bytes);
    EXPECT_EQ(c.package.getSerializedSize(), c.bytes.size());
    Package read;
    ASSERT_TRUE(read.deserialize(c.bytes));
    EXPECT_EQ(read, c.package);
}

namespace {

// 300 does not fit one byte: it is 0x012C, written low byte first as 2C 01 after the one-byte key.
Package withTowerShot() {
    Package package;
    package.setTowerShot(1, 300);
    return package;
}

Package withElementShot() {
    Package package;
    package.setElementShot(3, {15, 2});
    return package;
}

// The record takes nine bytes: key, first value, three reserved zeros, then 0.5f, whose bits
// 0x3F000000 go low byte first as 00 00 00 3F.
Package withFrost() {
    Package package;
    package.setEffectUse(1, {2, 0.5f});
    return package;
}

Package withElementHealth() {
    Package package;
    package.setElementHealth(2, 35);
    package.setElementHealth(2, 40);
    return package;
}

Package withMonsterState() {
    Package package;
    package.setMonsterState(7, {12, Package::NO_ELEMENT_SHOT, 0, 1});
    return package;
}

}  // namespace

// Sections carry no tag, only their place in a fixed order, so each case with data fills one and
// pads the others with zero counts.
INSTANTIATE_TEST_SUITE_P(
    KnownAnswers, PackageBytesTest,
    testing::Values(
        PackageBytesCase{"Empty", Package(), emptySections(5)},
        PackageBytesCase{"TowerShot", withTowerShot(),
                         concat({{0x01, 0x00, 0x01, 0x2C, 0x01}, emptySections(4)})},
        PackageBytesCase{"ElementShot", withElementShot(),
                         concat({emptySections(1), {0x01, 0x00, 0x03, 0x0F, 0x02}, emptySections(3)})},
        PackageBytesCase{"Frost", withFrost(),
                         concat({emptySections(2),
                                 {0x01, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F},
                                 emptySections(2)})},
        // The later write under one key replaces the earlier one.
        PackageBytesCase{
            "ElementHealthLatestOnly", withElementHealth(),
            concat({emptySections(3), {0x01, 0x00, 0x02, 0x28, 0x00, 0x00, 0x00}, emptySections(1)})},
        PackageBytesCase{"MonsterState", withMonsterState(),
                         concat({emptySections(4),
                                 {0x01, 0x00, 0x07, 0x00, 0x0C, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x01, 0x00}})}),
    [](const testing::TestParamInfo<PackageBytesCase>& info) { return info.param.name; });

TEST(BattleMultiplayerUpdatePackage, RoundTripsEveryTable) {
    const Package package = fullPackage();
    const Bytes bytes = package.serialize();
    // Five two-byte counts, then record size times record count for each table in section order:
    // 10 + 6 + 3 + 18 + 10 + 20 = 67 bytes.
    EXPECT_EQ(bytes.size(), 10u + 3 * 2 + 3 * 1 + 9 * 2 + 5 * 2 + 10 * 2);
    Package read;
    ASSERT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(read, package);
    EXPECT_EQ(read.getMonsterStates().at(65535).health, -3);
    EXPECT_FLOAT_EQ(read.getEffectUses().at(2).position, 0.25f);
}

TEST(BattleMultiplayerUpdatePackage, RejectsEveryTruncationAsAWhole) {
    int logged = 0;
    engine::setLogHandler([&logged](const std::string&) { ++logged; });
    const Bytes bytes = fullPackage().serialize();
    // Length 0 is a truncation too: even an empty package needs its ten bytes of counts.
    for (size_t length = 0; length < bytes.size(); ++length) {
        // A copy of exactly this length, so reading past it is caught by the sanitizers.
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        Package read;
        // The shot set beforehand gives the isEmpty() check its force: a failed read has to drop
        // old content as well as records read before the cut.
        read.setTowerShot(0, 1);
        EXPECT_FALSE(read.deserialize(cut)) << "length " << length;
        EXPECT_TRUE(read.isEmpty()) << "length " << length;
    }
    // The handler refers to the local logged, so it must be removed before the test returns.
    engine::setLogHandler(nullptr);
    EXPECT_EQ(logged, static_cast<int>(bytes.size()));  // one line per rejected package
}

TEST(BattleMultiplayerUpdatePackage, RejectsDataStoppingInsideSectionFour) {
    Package package;
    package.setElementHealth(1, 90);
    package.setElementHealth(2, 80);
    // The full package has 20 bytes. Cut to 15, it still holds one whole health record, which must
    // not survive the failed read.
    Bytes bytes = package.serialize();
    bytes.resize(6 + 2 + 5 + 2);  // three sections, the count of section 4 and one and a half records
    Package read;
    engine::setLogHandler([](const std::string&) {});
    EXPECT_FALSE(read.deserialize(bytes));
    engine::setLogHandler(nullptr);
    EXPECT_TRUE(read.isEmpty());
}

TEST(BattleMultiplayerUpdatePackage, IgnoresReservedBytesAndTrailingData) {
    Bytes bytes = withFrost().serialize();
    // After two empty sections the effect count lies at bytes 4 and 5, the key at 6 and the first
    // value at 7, so bytes 8 to 10 are reserved and the float starts at 11.
    bytes[2 + 2 + 2 + 2] = 0xAA;  // first reserved byte of the effect record
    bytes[2 + 2 + 2 + 4] = 0xBB;
    bytes.push_back(0x99);
    bytes.push_back(0x98);
    Package read;
    ASSERT_TRUE(read.deserialize(bytes));
    EXPECT_EQ(read, withFrost());
}

TEST(BattleMultiplayerUpdatePackage, RepeatedKeysOnTheWireKeepTheLastRecord) {
    // The count says two, but both records have key 1, with values 5 and 6, so one entry remains.
    const Bytes bytes = concat({{0x02, 0x00, 0x01, 0x05, 0x00, 0x01, 0x06, 0x00}, emptySections(4)});
    Package read;
    ASSERT_TRUE(read.deserialize(bytes));
    ASSERT_EQ(read.getTowerShots().size(), 1u);
    EXPECT_EQ(read.getTowerShots().at(1), 6);
}

TEST(BattleMultiplayerUpdatePackage, ClearEmptiesAllTables) {
    Package package = fullPackage();
    EXPECT_FALSE(package.isEmpty());
    package.clear();
    EXPECT_TRUE(package.isEmpty());
    EXPECT_EQ(package.serialize(), emptySections(5));
}
