// Replays: recording a battle's ticks and inputs, the file form and its damage, and exact playback.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "BattleTestSupport.h"
#include "battle/BattleChecksum.h"
#include "battle/BattleReplay.h"
#include "battle/BattleReplayer.h"
#include "support/TemporaryDirectory.h"

namespace {

// Plays a level the way a player and the scene might: shots, each spell, a refill, a pause, two frame
// lengths, a kind met, and draws from the shared generator outside the battle (the HUD's particles).
struct RecordedBattle {
    BattleReplay replay;
    uint64_t checksum = 0;
    // Compared next to the checksum, and required to be above zero in the playback test, so that a
    // battle in which nothing happened cannot pass.
    int kills = 0;
};

// The recording begins before the battle is built, and the battle gets it before the start, so
// that nothing the battle does goes unrecorded. The run ends after 2400 frames or when the battle
// finishes, whichever comes first.
RecordedBattle playAndRecord(int level) {
    RecordedBattle recorded;
    recorded.replay = BattleReplayer::beginRecording(level, 4242, 99);
    Battle battle(level, false);
    // The battle keeps writing through this pointer while it runs. The recording is declared
    // before the battle and so outlives it.
    battle.setRecording(&recorded.replay);
    battle.start();
    for (int frame = 0; frame < 2400 && !battle.hasFinished(); ++frame) {
        // 37 leaves a remainder of 1 when divided by the four elements, so the shots go round:
        // frame 0 shoots on pathway 0, 37 on 1, 74 on 2, 111 on 3 and 148 on 0 again. Refusals are
        // ignored here.
        if (frame % 37 == 0) battle.apply(BattleInput::Shoot{frame % Battle::NUM_ELEMENTS});
        if (frame == 300) cast(battle, "frost", 1, 0.7f);
        if (frame == 600) cast(battle, "tornado", 2, 0.9f);
        if (frame == 900) cast(battle, "healing", 0, 0.1f);
        // By now three spells have lowered the mana. The refill also needs a gem, which is why
        // tests that rely on it store some first; otherwise it is refused and the run goes on.
        if (frame == 1000) battle.apply(BattleInput::RefillMana{});
        // Draws from the generator that the battle also uses, and so shifts the battle's later
        // numbers. Playback can match only if the recording notes these draws.
        if (frame % 50 == 7) lrand48();
        if (frame == 120) battle.meetKind("pinkie");
        if (frame == 1200) {
            battle.notePause(true);
            battle.notePause(false);
        }
        // The change of frame length at frame 1500 makes the recording hold a second run of steps.
        battle.tick(frame < 1500 ? DT : 1.0f / 30.0f);
        battle.readEventFlag();
    }
    recorded.checksum = BattleChecksum::compute(battle);
    recorded.kills = battle.getNumDestroyedMonsters();
    recorded.replay.outcome = BattleReplayer::outcomeOf(battle);
    return recorded;
}

}  // namespace

class BattleReplayTest : public BattleTest {};

TEST_F(BattleReplayTest, RecordingHoldsTicksInputsProfileAndSeeds) {
    // Values are stored before the battle is recorded, because store() drops the player and the
    // next one reads the profile afresh.
    store("element_fire_damage", 4);
    store(Player::NUM_GEMS_KEY, 3);
    const RecordedBattle recorded = playAndRecord(3);
    const BattleReplay& replay = recorded.replay;
    EXPECT_EQ(replay.version, BattleReplay::BUILD_VERSION);
    EXPECT_EQ(replay.level, 3);
    EXPECT_EQ(replay.srand48Seed, 4242);
    EXPECT_EQ(replay.generalSeed, 99u);
    EXPECT_NE(std::find(replay.profile.begin(), replay.profile.end(),
                        std::pair<std::string, int>("element_fire_damage", 4)),
              replay.profile.end());
    EXPECT_NE(
        std::find(replay.profile.begin(), replay.profile.end(), std::pair<std::string, int>("num_gems", 3)),
        replay.profile.end());
    // Equal frames in a row are kept as one count and length: 1500 frames of DT, then the longer
    // ones.
    ASSERT_EQ(replay.steps.size(), 2u);
    EXPECT_EQ(replay.steps[0], (BattleReplay::Steps{1500, DT}));
    using Kind = BattleReplay::InputKind;
    // Gives the first input of a kind, which must occur in the recording. For shots and spells
    // that is the one at frame 0 and the frost at frame 300.
    const auto find = [&](Kind kind) {
        return *std::find_if(replay.inputs.begin(), replay.inputs.end(),
                             [kind](const BattleReplay::Input& input) { return input.kind == kind; });
    };
    EXPECT_EQ(find(Kind::EFFECT), (BattleReplay::Input{300, Kind::EFFECT, 1, 1, 0.7f, 0}));
    // An input's tick is the number of ticks completed before it, which here equals the frame in
    // which it was made.
    EXPECT_EQ(find(Kind::MANA_REFILL).tick, 1000u);
    EXPECT_EQ(find(Kind::PAUSE).tick, 1200u);
    EXPECT_EQ(find(Kind::SHOOT), (BattleReplay::Input{0, Kind::SHOOT, 0, 0, 0.0f, 0}));
    EXPECT_EQ(find(Kind::KIND_MET).tick, 120u);
    EXPECT_EQ(find(Kind::RAND48).tick, 7u) << "the draw before the eighth tick";
    const size_t noted =
        std::count_if(replay.inputs.begin(), replay.inputs.end(),
                      [](const BattleReplay::Input& input) { return input.kind == Kind::RAND48; });
    // The draws fall on frames 7, 57, 107 and so on up to 2357, which makes 48. The count also
    // shows that the battle lasted at least that long.
    EXPECT_EQ(noted, 48u) << "one note per outside draw, none for the battle's own";
}

TEST_F(BattleReplayTest, PlaybackReachesTheRecordedStateThroughTheFileForm) {
    for (int level : {2, 10}) {
        SCOPED_TRACE(level);
        // Set again in each round, since the step further down puts the gems to zero and the
        // refill at frame 1000 needs one.
        store(Player::NUM_GEMS_KEY, 2);
        const RecordedBattle recorded = playAndRecord(level);
        BattleReplay parsed;
        ASSERT_EQ(BattleReplay::parse(recorded.replay.serialize(), parsed), std::nullopt);
        // Compares frame lengths and positions exactly, so the text form must not round them; the
        // file writes floats in hexadecimal, such as 0x1.111112p-6 for a sixtieth of a second.
        EXPECT_EQ(parsed, recorded.replay);

        // A different profile in between: playback must put the recorded one back.
        store(Player::NUM_GEMS_KEY, 0);
        store("element_ice_damage", 9);
        // Has to come before play(), because the battle depends on the profile's levels and gems.
        BattleReplayer::applyProfile(parsed);
        const BattleReplayer::Outcome outcome = BattleReplayer::play(parsed);
        EXPECT_EQ(outcome.checksum, recorded.checksum);
        EXPECT_EQ(outcome.kills, recorded.kills);
        EXPECT_GT(outcome.kills, 0);
        // Stops the test here if the outcome is absent, since the next check reads through it.
        ASSERT_TRUE(parsed.outcome.has_value());
        EXPECT_EQ(outcome.checksum, parsed.outcome->checksum)
            << "the recorded outcome survives the file form";
    }
}

TEST_F(BattleReplayTest, DamagedFilesAreRefusedWithTheReason) {
    // Recorded from a fresh profile, so the file holds the starting values that the rows replace,
    // such as no gems and ice damage 1.
    const std::string good = playAndRecord(1).replay.serialize();
    // Changes the first occurrence only. If the text is not found, replace() throws
    // std::out_of_range, so a row that no longer fits the file form fails instead of testing an
    // undamaged file.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Most rows damage one spot of a good file. Cutting four characters removes just "end" and its
    // newline, and new lines go in before that end line, because text after it is refused for
    // another reason.
    const struct {
        const char* what;
        std::string text;
        // Only a part of the message has to match, so the wording around it may change.
        const char* reason;
    } cases[] = {
        {"empty", "", "not a replay file"},
        {"other format", replaced("pyravel-replay 2", "pyravel-replay 3"), "not a replay file"},
        {"cut short", good.substr(0, good.size() / 2), ""},
        {"no end line", good.substr(0, good.size() - 4), "cut short"},
        {"text after the end", good + "shot 1 1\n", "after the end"},
        {"no version", replaced("version " + std::string(BattleReplay::BUILD_VERSION) + "\n", ""),
         "no version"},
        {"unknown profile key", replaced("profile num_gems", "profile max_level"), "not a valid replay line"},
        {"level zero", replaced("level 1\n", "level 0\n"), "not a valid replay line"},
        {"level beyond the highest",
         replaced("level 1\n", "level " + std::to_string(Player::HIGHEST_LEVEL + 1) + "\n"),
         "not a valid replay line"},
        {"kill count beyond any profile",
         replaced("profile achievements_atom -1", "profile achievements_atom 1000000000"),
         "not a valid replay line"},
        {"kill count below locked", replaced("profile achievements_atom -1", "profile achievements_atom -2"),
         "not a valid replay line"},
        {"gems below zero", replaced("profile num_gems 0", "profile num_gems -1"), "not a valid replay line"},
        {"attribute level zero", replaced("profile element_ice_damage 1", "profile element_ice_damage 0"),
         "not a valid replay line"},
        {"frame longer than the stall clamp", replaced(" 0x1.111112p-6", " 0x1p-1"),
         "not a valid replay line"},
        {"pathway out of range", replaced("\nfire 0 0\n", "\nfire 0 4\n"), "not a valid replay line"},
        {"element out of range", replaced("\nfire 0 0\n", "\nshot 0 4\n"), "not a valid replay line"},
        {"ticks going back", replaced("\nfire 0 0\n", "\nfire 99999 0\nfire 0 0\n"),
         "not a valid replay line"},
        {"input after the last tick", replaced("\nend\n", "\nrefill 5000000\nend\n"), "after the last tick"},
        {"not a number", replaced("srand48 ", "srand48 x"), "not a valid replay line"},
        {"generator state beyond 48 bits", replaced("\nend\n", "\nrand48 5 1000000000000\nend\n"),
         "not a valid replay line"},
        {"outcome of another kind", replaced("\nend\n", "\noutcome maybe 1 2 3 ff\nend\n"),
         "not a valid replay line"},
        {"unknown kind met", replaced("\nend\n", "\nmet 5 dragon\nend\n"), "not a valid replay line"},
        {"too large", std::string(BattleReplay::MAX_FILE_SIZE + 1, ' '), "larger than any replay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BattleReplay replay;
        const std::optional<std::string> error = BattleReplay::parse(c.text, replay);
        // Without an error there is nothing to read the reason from; the assertion ends the whole
        // test, so later rows do not run.
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find(c.reason), std::string::npos) << *error;
    }
}

TEST_F(BattleReplayTest, ReadingAFileRefusesDirectoriesPipesDevicesAndHugeFiles) {
    TemporaryDirectory directory;
    const std::string folder = directory.path().string();
    const std::string pipe = folder + "/pipe.replay";
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. The kind
    // of file must be found out first, or the test would hang.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string zeros = folder + "/zeros.replay";
    // Reading /dev/zero never reaches an end, so this must be refused without trying to read it
    // whole.
    std::filesystem::create_symlink("/dev/zero", zeros);
    const std::string huge = folder + "/huge.replay";
    std::ofstream{huge}.close();
    // The file has to exist before it can be resized. One byte over the limit is the smallest size
    // that must be refused.
    std::filesystem::resize_file(huge, BattleReplay::MAX_FILE_SIZE + 1);
    const struct {
        std::string path;
        const char* reason;
    } refused[] = {
        {folder, "not a regular file"}, {folder + "/missing", "no such file"},
        {pipe, "not a regular file"},   {zeros, "not a regular file"},
        {huge, "larger than"},
    };
    for (const auto& c : refused) {
        std::string text;
        const std::optional<std::string> error = BattleReplay::readFile(c.path, text);
        ASSERT_TRUE(error.has_value()) << c.path;
        EXPECT_NE(error->find(c.reason), std::string::npos) << c.path << ": " << *error;
    }
    const std::string small = folder + "/small.replay";
    // The unnamed stream is destroyed at the end of this statement, which writes and closes the
    // file before it is read. The header says 1 while recordings say 2: readFile() fetches the
    // text and leaves judging it to parse().
    std::ofstream(small) << "pyravel-replay 1\n";
    std::string text;
    EXPECT_EQ(BattleReplay::readFile(small, text), std::nullopt);
    EXPECT_EQ(text, "pyravel-replay 1\n");
}
