// vorn::Storage: fresh install, digest rules, reserved keys, the corrupted state and raw access.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "vorn/storage/StorageTestSupport.h"

namespace {

using engine::Variant;
using engine::VariantMap;
using storagetest::digestOfText;
using storagetest::PACKAGE;
using vorn::Storage;

// Each test opens the store with init, changes it through the static calls of Storage, then reads
// the file directly and compares its entries and digest with values worked out by digestOfText. A
// further init on the same file stands for the next program start, since it loads the entries
// again and judges their digest anew. Storage keeps its state for the whole process, so a test
// calls init before relying on it and takes away any guard or log handler it has set. The tests of
// the digest alone and of the calls before init do without the fixture.
class StorageTest : public storagetest::StorageFixture {};

// Passed to read as the default. The tests that compare with it store no -1, so a result of -1
// means that the key was not found or the read was refused.
const Variant MISSING(-1);

TEST_F(StorageTest, FreshInstallIsValidAndTheFirstWriteCreatesTheFile) {
    Storage::init(PACKAGE);
    EXPECT_FALSE(Storage::isCorrupted());
    EXPECT_EQ(Storage::read("num_coins", MISSING).asInt(), -1);
    // Neither init nor a read may create the file; only the first change does.
    EXPECT_FALSE(std::filesystem::exists(storePath()));

    Storage::write("num_coins", Variant(10));
    const VariantMap entries = fileEntries();
    // The value and its digest under "__hash". The digest text is the key directly followed by the
    // value, "num_coins10", with no separator and without the digest entry itself.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at("num_coins").asInt(), 10);
    EXPECT_EQ(entries.at("__hash").asString(), digestOfText("num_coins10"));
    EXPECT_EQ(filesInDirectory(), std::vector<std::string>{PACKAGE + ".gamedata"});

    // This init has to take the value from the file, so it also shows that a digest written by the
    // store is accepted when read back.
    Storage::init(PACKAGE);
    EXPECT_FALSE(Storage::isCorrupted());
    EXPECT_EQ(Storage::read("num_coins", MISSING).asInt(), 10);
}

// Replacing a file by renaming a new one over it would turn a link into a plain file and leave the
// real store behind unchanged. The links must therefore be followed to the end before anything is
// replaced.
TEST_F(StorageTest, StoreReachedThroughALinkIsReadAndWrittenThroughToItsTarget) {
    // The store kept in another folder (another disk), linked into the data folder relatively and
    // through a second link, as a player moving it might.
    const std::filesystem::path elsewhere = _folder.path() / "other-disk";
    std::filesystem::create_directories(elsewhere / "saves");
    Storage::init(PACKAGE);
    Storage::write("num_coins", Variant(10));
    std::filesystem::rename(storePath(), elsewhere / "saves" / "real.gamedata");
    // A relative target counts from the folder of the link that holds it: this one from
    // other-disk, the next one from the data folder. Resolving both against the same folder would
    // miss the store.
    std::filesystem::create_symlink("saves/real.gamedata", elsewhere / "current.gamedata");
    std::filesystem::create_symlink("other-disk/current.gamedata", storePath());

    Storage::init(PACKAGE);
    EXPECT_FALSE(Storage::isCorrupted());
    EXPECT_EQ(Storage::read("num_coins", MISSING).asInt(), 10);
    EXPECT_TRUE(Storage::write("num_coins", Variant(11)));

    EXPECT_TRUE(std::filesystem::is_symlink(storePath()));
    EXPECT_EQ(std::filesystem::read_symlink(storePath()), "other-disk/current.gamedata");
    EXPECT_TRUE(std::filesystem::is_symlink(elsewhere / "current.gamedata"));
    EXPECT_EQ(fileEntries().at("num_coins").asInt(), 11);
    // No temporary file may stay beside the link, nor beside the real file, which is checked
    // below.
    EXPECT_EQ(filesInDirectory(), (std::vector<std::string>{PACKAGE + ".gamedata", "other-disk"}));
    std::vector<std::string> saves;
    for (const auto& entry : std::filesystem::directory_iterator(elsewhere / "saves"))
        saves.push_back(entry.path().filename().string());
    EXPECT_EQ(saves, std::vector<std::string>{"real.gamedata"});
    Storage::init(PACKAGE);
    EXPECT_FALSE(Storage::isCorrupted());
    EXPECT_EQ(Storage::read("num_coins", MISSING).asInt(), 11);
}

TEST_F(StorageTest, AWriteTheGuardRefusesLeavesTheFileAsItWas) {
    Storage::init(PACKAGE);
    ASSERT_TRUE(Storage::write("num_coins", Variant(10)));
    const std::string before = fileText();
    // The guard captures both variables by reference, so setting mayWrite later changes its answer
    // without installing it again.
    bool mayWrite = false;
    int asked = 0;
    Storage::setWriteGuard([&] {
        ++asked;
        return mayWrite;
    });
    EXPECT_FALSE(Storage::write("num_coins", Variant(11)));
    EXPECT_FALSE(Storage::clear("num_coins"));
    EXPECT_FALSE(Storage::writeRaw("<plist version=\"1.0\"><dict/></plist>"));
    EXPECT_EQ(fileText(), before);
    // One question for each refused change: write, clear and writeRaw each ask the guard exactly
    // once.
    EXPECT_EQ(asked, 3);
    mayWrite = true;
    EXPECT_TRUE(Storage::write("num_coins", Variant(12)));
    // The guard refers to locals of this test and the fixture's TearDown does not remove it, so it
    // has to go before the test returns.
    Storage::setWriteGuard(nullptr);
    EXPECT_EQ(fileEntries().at("num_coins").asInt(), 12);
}

TEST_F(StorageTest, DigestTakesKeysInOrderAndBooleansAsDigits) {
    Storage::init(PACKAGE);
    Storage::write("k", Variant(true));
    EXPECT_EQ(fileEntries().at("__hash").asString(), digestOfText("k1"));

    Storage::write("s", Variant(std::string("abc")));
    Storage::write("n", Variant(10));
    Storage::write("b", Variant(false));
    Storage::write("B", Variant(-3));
    // Keys are sorted by byte value, so capital B (66) comes before small b (98), whatever the
    // order of writing. The parts are B-3, b0, k1, n10 and sabc, with false as 0 and true as 1.
    EXPECT_EQ(fileEntries().at("__hash").asString(), digestOfText("B-3b0k1n10sabc"));
}

TEST(StoreDigest, IgnoresTheOrderOfEntries) {
    // Different insertion orders and bucket counts iterate differently; the digest must not care.
    VariantMap forwards;
    VariantMap backwards;
    backwards.reserve(512);
    // Grows to "a0b1c2" and so on up to "z25", the text both maps must be hashed as.
    std::string text;
    for (char c = 'a'; c <= 'z'; ++c) {
        forwards[std::string(1, c)] = Variant(c - 'a');
        text += std::string(1, c) + std::to_string(c - 'a');
    }
    for (char c = 'z'; c >= 'a'; --c) {
        backwards[std::string(1, c)] = Variant(c - 'a');
    }
    // The digest entry is left out of its own computation. Otherwise a loaded store, which
    // contains its digest, could never match the value computed before the digest was added.
    backwards["__hash"] = Variant(std::string("stale"));
    const uint32_t seed = vorn::StoreDigest::seedFor(PACKAGE);
    EXPECT_EQ(vorn::StoreDigest::compute(forwards, seed), digestOfText(text));
    EXPECT_EQ(vorn::StoreDigest::compute(backwards, seed), digestOfText(text));
}

TEST_F(StorageTest, ShortFirstDigestHasNoSecondPartAndStaysValid) {
    // About one value in sixteen hashes below 0x10000000; find one.
    int coins = 0;
    // Hex is printed without leading zeros: 0x0abcdef1 gives "abcdef1", seven digits, and then no
    // second hash is appended. A first part of eight digits always gets one, so a whole digest
    // shorter than eight characters is the short case.
    while (digestOfText("num_coins" + std::to_string(coins)).size() >= 8) {
        ++coins;
    }
    Storage::init(PACKAGE);
    Storage::write("num_coins", Variant(coins));
    EXPECT_LT(fileEntries().at("__hash").asString().size(), 8u);

    Storage::init(PACKAGE);
    EXPECT_FALSE(Storage::isCorrupted());
    EXPECT_EQ(Storage::read("num_coins", MISSING).asInt(), coins);
}

// Each edit changes the entries but leaves the digest stale, missing or empty. A store with
// entries and no usable digest counts as corrupted, not as new.
TEST_F(StorageTest, EditedOrUnsignedFileMakesTheStoreCorrupted) {
    struct Edit {
        const char* name;
        void (*apply)(VariantMap&);
    };
    const std::vector<Edit> edits = {
        {"value edited", [](VariantMap& m) { m["num_coins"] = Variant(99999); }},
        {"entry added", [](VariantMap& m) { m["num_gems"] = Variant(5); }},
        {"entry removed", [](VariantMap& m) { m.erase("max_level"); }},
        {"digest deleted", [](VariantMap& m) { m.erase("__hash"); }},
        {"digest emptied", [](VariantMap& m) { m["__hash"] = Variant(std::string()); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // Without this, init would load the file edited in the previous round, and the two writes
        // that prepare this round would be refused.
        std::filesystem::remove(storePath());
        Storage::init(PACKAGE);
        Storage::write("num_coins", Variant(10));
        Storage::write("max_level", Variant(3));
        VariantMap entries = fileEntries();
        edit.apply(entries);
        writeFileEntries(entries);
        const std::string edited = fileText();

        Storage::init(PACKAGE);
        EXPECT_TRUE(Storage::isCorrupted());
        // Nothing from a corrupted store is handed out, not even entries the edit left alone.
        // Writes and single clears change neither memory nor file, so the edited file is kept
        // exactly as found.
        EXPECT_EQ(Storage::read("num_coins", MISSING).asInt(), -1);
        Storage::write("num_coins", Variant(11));
        Storage::clear("max_level");
        EXPECT_EQ(Storage::read("num_coins", MISSING).asInt(), -1);
        EXPECT_EQ(fileText(), edited);
        EXPECT_TRUE(Storage::isCorrupted());
    }
}

// With no entries there is nothing to sign, so a missing digest is accepted here, unlike in a file
// that still has entries.
TEST_F(StorageTest, EmptyDictionaryAndEmptyFileAreValidNewStores) {
    const std::vector<std::string> files = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict/>\n</plist>\n",
        "",
    };
    for (const std::string& text : files) {
        writeFileText(text);
        Storage::init(PACKAGE);
        EXPECT_FALSE(Storage::isCorrupted()) << text;
        EXPECT_TRUE(Storage::write("num_gems", Variant(2)));
        EXPECT_EQ(fileEntries().at("num_gems").asInt(), 2);
    }
}

// Stricter than init: a text without entries opens as a valid new store but does not count as a
// signed one.
TEST_F(StorageTest, SignedStoreTextNeedsEntriesAndAMatchingDigest) {
    Storage::init(PACKAGE);
    Storage::write("num_coins", Variant(10));
    const std::string good = fileText();
    std::string edited = good;
    // The searched text is 12 characters long: 9 for the tag, 2 for the number and 1 for the next
    // bracket. Only the value changes, so the digest still belongs to 10.
    edited.replace(edited.find("<integer>10<"), 12, "<integer>99<");
    const struct {
        const char* name;
        std::string text;
        bool signedStore;
    } cases[] = {
        {"written by the game", good, true},
        {"value edited", edited, false},
        {"truncated", good.substr(0, good.size() / 2), false},
        {"empty dictionary", engine::PropertyList::serialize(VariantMap{}), false},
        {"empty", "", false},
        {"not a property list", "{\"num_coins\": 10}", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Storage::isSignedStoreText(c.text), c.signedStore) << c.name;
    }
}

TEST_F(StorageTest, ReservedKeysAreRefusedAndKeysWithInnerUnderscoresStored) {
    Storage::init(PACKAGE);
    Storage::write("num_coins", Variant(1));
    const std::string before = fileText();
    std::vector<std::string> lines;
    engine::setLogHandler([&lines](const std::string& line) { lines.push_back(line); });
    for (const char* key : {"__hash", "__", "__other"}) {
        lines.clear();
        Storage::write(key, Variant(5));
        Storage::clear(key);
        EXPECT_EQ(Storage::read(key, MISSING).asInt(), -1) << key;
        // One line each from write, clear and read, and nothing else logged in between.
        EXPECT_EQ(lines, std::vector<std::string>(3, "Key nicht erlaubt!")) << key;
    }
    // The handler writes into a local vector, so it must be removed before the test ends.
    engine::setLogHandler(nullptr);
    EXPECT_EQ(fileText(), before);

    // Only two leading underscores make a key reserved. The empty key is an ordinary one for write
    // and read, while clear takes it to mean the whole store.
    for (const char* key : {"a__b", "_x", ""}) {
        Storage::write(key, Variant(7));
        EXPECT_EQ(Storage::read(key, MISSING).asInt(), 7) << key;
        EXPECT_EQ(fileEntries().at(key).asInt(), 7) << key;
    }
}

TEST_F(StorageTest, ClearingAllOfACorruptedStoreLeavesOnlyTheDigestOfNothing) {
    Storage::init(PACKAGE);
    Storage::write("num_coins", Variant(10));
    VariantMap entries = fileEntries();
    entries["num_coins"] = Variant(11);
    writeFileEntries(entries);
    Storage::init(PACKAGE);
    ASSERT_TRUE(Storage::isCorrupted());

    // Clearing everything is the one change accepted here while the store is corrupted; clearing a
    // single key is not. It signs the now empty store, which ends the corrupted state without
    // another init.
    Storage::clear("");
    EXPECT_FALSE(Storage::isCorrupted());
    EXPECT_EQ(Storage::read("num_coins", MISSING).asInt(), -1);
    const VariantMap cleared = fileEntries();
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared.at("__hash").asString(), digestOfText(""));

    Storage::write("num_coins", Variant(3));
    Storage::init(PACKAGE);
    EXPECT_FALSE(Storage::isCorrupted());
    EXPECT_EQ(Storage::read("num_coins", MISSING).asInt(), 3);
}

TEST_F(StorageTest, RawReplacementIsReadableButWritesStayRefusedUntilTheNextStart) {
    // A repaired store from the savegame service, signed like one the game wrote.
    Storage::init(PACKAGE);
    Storage::write("num_coins", Variant(500));
    const std::string repaired = Storage::readRaw();
    EXPECT_EQ(repaired, fileText());

    // Puts other contents in place first, so that the 500 read later can only come from the raw
    // text.
    Storage::clear("");
    Storage::write("num_coins", Variant(1));
    VariantMap entries = fileEntries();
    entries["num_coins"] = Variant(2);
    writeFileEntries(entries);
    Storage::init(PACKAGE);
    ASSERT_TRUE(Storage::isCorrupted());

    Storage::writeRaw(repaired);
    EXPECT_EQ(fileText(), repaired);
    // writeRaw replaces the file alone; the entries in memory stay as they were until reinit loads
    // them.
    EXPECT_EQ(Storage::read("num_coins", MISSING).asInt(), -1);
    Storage::reinit();
    EXPECT_EQ(Storage::read("num_coins", MISSING).asInt(), 500);
    // reinit makes the entries readable but keeps the corrupted mark, even though the digest now
    // matches. Only init judges the store afresh and allows writes again.
    EXPECT_TRUE(Storage::isCorrupted());
    Storage::write("num_coins", Variant(501));
    EXPECT_EQ(fileText(), repaired);

    Storage::init(PACKAGE);
    EXPECT_FALSE(Storage::isCorrupted());
    EXPECT_EQ(Storage::read("num_coins", MISSING).asInt(), 500);
}

// A copy, not a reference: a temporary default would die before the caller used it.
static_assert(!std::is_reference_v<decltype(Storage::read("", Variant()))>);

TEST(StorageBeforeInit, RefusesEveryOperationWithALogLine) {
    // A fresh process, since every other test opens the store.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports its own checks through the exit code, and the pattern requires the log
    // line three times, once each for read, write and clear. The conditions are chained, so a
    // wrong answer from one call also keeps the later ones from running and logging.
    EXPECT_EXIT(
        {
            const Variant fallback(4);
            const bool refused = Storage::read("num_coins", fallback).asInt() == 4 &&
                                 !Storage::write("num_coins", Variant(1)) && !Storage::clear("");
            std::exit(refused && !Storage::isCorrupted() ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "Storage nicht initialisiert!\n(.*\n)?Storage nicht initialisiert!\n(.*\n)?Storage nicht "
        "initialisiert!");
}

}  // namespace
