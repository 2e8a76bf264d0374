// The simulator's commands on top of the battle model, the profile and the bots.
#include "SimCommands.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>

#include "PackageJson.h"
#include "SimBot.h"
#include "SimJson.h"
#include "SimProfile.h"
#include "SimRunner.h"
#include "battle/Battle.h"
#include "battle/BattleReplayer.h"
#include "engine/base/RandomHelper.h"
#include "player/Player.h"
#include "player/PlayerAttributeTable.h"

namespace {

// More than the largest package its tables can hold (about 660 KB, nearly all monster states), so
// a device or a huge file is refused instead of read without end.
constexpr size_t MAX_PACKAGE_BYTES = size_t{1} << 20;

// Turns parsed options into battles, wave lists or package bytes and prints the outcome. The
// commands that build battles first open a temporary SimProfile and seed both random generators,
// since a battle draws from them as soon as it is constructed. SimRunner then plays the battle and
// fills a PlayResult, which the write and print helpers turn into JSON or a table. JSON is
// gathered in memory and printed at the very end, so a command that fails halfway leaves standard
// output empty.
int fail(const std::string& message) {
    std::fprintf(stderr, "pyravel-sim: %s\n", message.c_str());
    return 1;
}

// The file's bytes up to MAX_PACKAGE_BYTES; false with a message for anything else.
bool readPackageFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    // The error code overload does not throw. A path that does not exist counts as no directory
    // here and is reported by the read below.
    std::error_code kind;
    if (std::filesystem::is_directory(path, kind)) {
        error = path + " is a directory";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    // One byte more than the limit is requested, so that a file that is too large can be told from
    // one that just fits: 1048576 bytes pass, 1048577 are refused.
    bytes.assign(MAX_PACKAGE_BYTES + 1, 0);
    if (in) in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer sets both the fail and the end-of-file bit, which is the
    // normal case. Failure without end of file means that the file could not be opened or read.
    if (!in && !in.eof()) {
        error = "cannot read " + path;
        return false;
    }
    // Cuts the zero filling off, leaving the bytes really read. An empty file gives an empty
    // vector and still returns true, so judging it is left to the decoder.
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes.size() > MAX_PACKAGE_BYTES) {
        error = path + " is larger than any update package";
        return false;
    }
    return true;
}

// Both generators the battle draws from, so that one number reproduces a whole battle.
void seedGenerators(long seed) {
    srand48(seed);
    // The cast keeps the low 32 bits. Seeds from the command line fit, but balance adds the level
    // to its seed and can pass the end: 4294967295 + 1 becomes 0 here.
    engine::RandomHelper::seed(static_cast<uint32_t>(seed));
}

// Without --srand48 the clock supplies the seed, so two such runs normally differ. Call it before
// the Battle is constructed, or the seed comes too late for the waves.
void seedFromOptions(const SimOptions& options) {
    seedGenerators(options.hasSrand48 ? options.srand48Seed : static_cast<long>(time(nullptr)));
}

// Writes one complete object, so it can be called directly inside an open array. The decimal
// values go through SimJson::number, which keeps them short and writes null for one that is not
// finite.
void writeMonster(SimJson& json, const Monster* monster) {
    auto& w = json.writer();
    w.StartObject();
    json.key("id");
    json.integer(monster->getId());
    json.key("kind");
    json.string(monster->getName());
    json.key("rank");
    json.integer(monster->getRank());
    json.key("pathway");
    json.integer(monster->getPathway());
    json.key("speed");
    json.number(monster->getSpeed());
    json.key("position");
    json.number(monster->getPosition());
    json.key("attackOffset");
    json.number(monster->getAttackOffset());
    json.key("baseHealth");
    json.integer(monster->getBaseHealth());
    json.key("damage");
    json.integer(monster->getDamage());
    w.EndObject();
}

// The level is taken from the first monster and stands for the whole wave. A wave without monsters
// gets level 0 and an empty array.
void writeWave(SimJson& json, int index, const std::vector<Monster*>& monsters) {
    auto& w = json.writer();
    w.StartObject();
    json.key("index");
    json.integer(index);
    json.key("level");
    json.integer(monsters.empty() ? 0 : monsters.front()->getLevel());
    json.key("monsters");
    w.StartArray();
    for (const Monster* monster : monsters) {
        writeMonster(json, monster);
    }
    w.EndArray();
    w.EndObject();
}

// Writes only the members, not the braces: the caller opens and closes the object. That lets play
// add its checksums and balance its upgrade count beside them.
void writePlayResult(SimJson& json, const PlayResult& result) {
    auto& w = json.writer();
    json.key("result");
    json.string(result.won ? "won" : "lost");
    json.key("time");
    json.number(result.time);
    json.key("kills");
    json.integer(result.kills);
    json.key("coins");
    json.integer(result.coins);
    json.key("gems");
    json.integer(result.gems);
    json.key("elementHealth");
    w.StartArray();
    for (int health : result.elementHealth) {
        json.integer(health);
    }
    w.EndArray();
}

// Buys the cheapest affordable upgrade again and again; returns how many were bought.
int buyUpgrades() {
    Player* player = Player::getInstance();
    int bought = 0;
    while (true) {
        // Every round scans all attributes again, because the last purchase changed a balance and
        // possibly a price. With 100 coins and prices of 60 and 50, the 50 is bought first, and
        // the remaining 50 no longer pay for the 60.
        const std::string* cheapest = nullptr;
        int cheapestPrice = std::numeric_limits<int>::max();
        for (const std::string& name : PlayerAttributeTable::getNames()) {
            const PlayerAttribute* attribute = player->getAttribute(name);
            if (!attribute->isUpgradable()) {
                continue;
            }
            const int price = attribute->getUpgradePrice();
            const int balance =
                attribute->getCosts().paidInCoins ? player->getNumCoins() : player->getNumGems();
            // A negative price is never bought. Coin and gem prices are compared as plain numbers,
            // so 30 coins win over 40 gems, and on a tie the earlier name in the table stays
            // chosen.
            if (price >= 0 && price <= balance && price < cheapestPrice) {
                cheapest = &name;
                cheapestPrice = price;
            }
        }
        if (cheapest == nullptr) {
            return bought;
        }
        // The price is paid before the level goes up, while the attribute still has the costs that
        // the scan looked at.
        if (player->getAttribute(*cheapest)->getCosts().paidInCoins) {
            player->setNumCoins(player->getNumCoins() - cheapestPrice);
        } else {
            player->setNumGems(player->getNumGems() - cheapestPrice);
        }
        player->upgradeAttribute(*cheapest);
        ++bought;
    }
}

// One level played twice with the same seed, so that the two results differ by the profile and not
// by luck. The upgrades are those bought after this level's battle; they first count in the next
// row.
struct BalanceRow {
    int level = 0;
    PlayResult fresh;
    PlayResult upgrading;
    int upgrades = 0;
};

// The column widths of the heading and of the rows must be changed together. Gems are shown only
// for the upgrading profile.
void printBalanceText(const std::vector<BalanceRow>& rows) {
    std::printf("%5s | %-6s %6s %5s %5s | %-6s %6s %5s %5s %4s %8s\n", "level", "fresh", "time", "kills",
                "coins", "upgr.", "time", "kills", "coins", "gems", "upgrades");
    for (const BalanceRow& row : rows) {
        std::printf("%5d | %-6s %6.1f %5d %5d | %-6s %6.1f %5d %5d %4d %8d\n", row.level,
                    row.fresh.won ? "won" : "lost", static_cast<double>(row.fresh.time), row.fresh.kills,
                    row.fresh.coins, row.upgrading.won ? "won" : "lost",
                    static_cast<double>(row.upgrading.time), row.upgrading.kills, row.upgrading.coins,
                    row.upgrading.gems, row.upgrades);
    }
}

// Holds the same rows as the table, but with full results for both profiles, including gems and
// element health. The upgrade count goes inside the upgrading object.
void printBalanceJson(const std::vector<BalanceRow>& rows) {
    SimJson json;
    auto& w = json.writer();
    w.StartObject();
    json.key("levels");
    w.StartArray();
    for (const BalanceRow& row : rows) {
        w.StartObject();
        json.key("level");
        json.integer(row.level);
        json.key("fresh");
        w.StartObject();
        writePlayResult(json, row.fresh);
        w.EndObject();
        json.key("upgrading");
        w.StartObject();
        writePlayResult(json, row.upgrading);
        json.key("upgrades");
        json.integer(row.upgrades);
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    std::fputs(json.text().c_str(), stdout);
}

}  // namespace

int SimCommands::waves(const SimOptions& options) {
    SimProfile profile;
    std::string error;
    if (!profile.open(options.storeFile, options.attributesJson, error)) {
        return fail(error);
    }
    SimJson json;
    auto& w = json.writer();
    w.StartObject();
    json.key("waves");
    w.StartArray();
    if (!options.multiplayer) {
        seedFromOptions(options);
        // Construction alone creates the waves of a single-player battle, so it is neither started
        // nor ticked. The seed has to be set before this line.
        const Battle battle(options.level, false);
        for (const auto& [index, monsters] : battle.getWaves()) {
            writeWave(json, index, monsters);
        }
    } else {
        // A two-player battle takes its waves from the shared seed, so there is no fallback to the
        // clock.
        if (!options.hasSeed) {
            return fail("waves --multiplayer needs --seed S");
        }
        // Both static settings must be in place before the constructor runs. The initiated flag is
        // taken back right after it, so that it does not reach a battle built later in this
        // process.
        Battle::setMultiplayerRandomSeed(options.seed);
        Battle::setMultiplayerInitiated(true);
        // The mirror never finishes on its own, so its clock can run every generation step.
        Battle battle(options.level, true);
        Battle::setMultiplayerInitiated(false);
        // Index of the last wave written; -1 lets wave 0 through. Each call walks all waves again
        // and skips those already printed, which relies on getWaves going up by index.
        int written = -1;
        auto writeNewWaves = [&]() {
            for (const auto& [index, monsters] : battle.getWaves()) {
                if (index > written) {
                    writeWave(json, index, monsters);
                    written = index;
                }
            }
        };
        // Prints the waves that exist from construction before the clock adds more.
        writeNewWaves();
        battle.start();
        battle.readEventFlag();
        // Wave indexes start at 0, hence the -1: with K steps of W waves each, the loop runs until
        // wave K * W - 1 exists. For K = 2 that is the last wave of the second step.
        const int lastWave = Battle::NUM_WAVES_PER_LEVEL_MULTIPLAYER * options.steps - 1;
        while (battle.getLastGeneratedWave() < lastWave) {
            battle.tick(options.step);
            battle.readEventFlag();
            writeNewWaves();
        }
    }
    w.EndArray();
    w.EndObject();
    std::fputs(json.text().c_str(), stdout);
    return 0;
}

int SimCommands::play(const SimOptions& options) {
    // The bot comes first, so a misspelt name fails before a temporary profile is set up.
    const std::unique_ptr<SimBot> bot = SimBot::create(options.bot);
    if (!bot) {
        return fail("unknown bot " + options.bot + " (idle, active)");
    }
    SimProfile profile;
    std::string error;
    if (!profile.open(options.storeFile, options.attributesJson, error)) {
        return fail(error);
    }
    PlayResult result;
    if (!options.recordFile.empty()) {
        // The seed is picked once and kept, because the recording needs the very number the battle
        // starts from. It is handed over in the same two forms that seedGenerators uses.
        const long seed = options.hasSrand48 ? options.srand48Seed : static_cast<long>(time(nullptr));
        BattleReplay replay =
            BattleReplayer::beginRecording(options.level, seed, static_cast<uint32_t>(seed));
        if (!SimRunner::play(options.level, *bot, options.step, options.checksums, result, &replay)) {
            return fail("the battle did not end");
        }
        std::ofstream out(options.recordFile, std::ios::binary | std::ios::trunc);
        // Written only after the battle has ended, so a battle that hits the time limit leaves the
        // file untouched. The flush brings out errors, such as a full disk, that would otherwise
        // stay hidden in the stream's buffer.
        if (!(out << replay.serialize()) || !out.flush()) {
            return fail("cannot write " + options.recordFile);
        }
    } else {
        seedFromOptions(options);
        if (!SimRunner::play(options.level, *bot, options.step, options.checksums, result)) {
            return fail("the battle did not end");
        }
    }
    SimJson json;
    auto& w = json.writer();
    w.StartObject();
    writePlayResult(json, result);
    if (options.checksums) {
        json.key("checksums");
        w.StartArray();
        for (uint64_t checksum : result.checksums) {
            // 16 hexadecimal digits and the closing zero. The checksum is a string because many
            // JSON readers keep numbers as doubles, which are exact only up to 2^53; 255 becomes
            // 00000000000000ff.
            char text[17];
            std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(checksum));
            json.string(text);
        }
        w.EndArray();
    }
    w.EndObject();
    std::fputs(json.text().c_str(), stdout);
    return 0;
}

int SimCommands::balance(const SimOptions& options) {
    const std::unique_ptr<SimBot> bot = SimBot::create(options.bot);
    if (!bot) {
        return fail("unknown bot " + options.bot + " (idle, active)");
    }
    // The order of the two can only be checked here, once both are known: --from 40 alone fails,
    // as --to stays at 30.
    if (options.from < 1 || options.to < options.from) {
        return fail("--from and --to need 1 <= from <= to");
    }
    SimProfile profile;
    std::string error;
    // The profile starts empty; --store and --attributes are not used by this command.
    if (!profile.open("", "", error)) {
        return fail(error);
    }
    // Unlike the other commands, the default is a fixed seed and not the clock, so that two runs
    // of balance can be compared.
    const long baseSeed = options.hasSrand48 ? options.srand48Seed : 1;
    // All rows exist before the first battle, because two separate passes fill them: fresh in the
    // first, upgrading in the second.
    std::vector<BalanceRow> rows;
    for (int level = options.from; level <= options.to; ++level) {
        rows.push_back({});
        rows.back().level = level;
    }
    // Fresh profile: every level from a new install.
    for (BalanceRow& row : rows) {
        profile.reset();
        // Each level gets its own seed, and the second pass uses the same one: with the default
        // base of 1, level 3 is played with seed 4 both times.
        seedGenerators(baseSeed + row.level);
        if (!SimRunner::play(row.level, *bot, options.step, false, row.fresh)) {
            return fail("the battle did not end");
        }
    }
    // One profile that plays the levels in order and spends what it earns after every battle.
    profile.reset();
    for (BalanceRow& row : rows) {
        seedGenerators(baseSeed + row.level);
        if (!SimRunner::play(row.level, *bot, options.step, false, row.upgrading)) {
            return fail("the battle did not end");
        }
        // Spending comes after the battle, so the first row still plays without upgrades and later
        // rows profit from everything bought before them.
        row.upgrades = buyUpgrades();
    }
    if (options.json) {
        printBalanceJson(rows);
    } else {
        printBalanceText(rows);
    }
    return 0;
}

// Works on bytes alone and needs neither a profile nor a seed. Decode takes a file name and prints
// JSON; encode takes no further argument and reads JSON from standard input. Other argument lists
// end in the usage message.
int SimCommands::package(const SimOptions& options) {
    const std::vector<std::string>& args = options.arguments;
    if (args.size() == 2 && args[0] == "decode") {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!readPackageFile(args[1], bytes, error)) {
            return fail(error);
        }
        BattleMultiplayerUpdatePackage package;
        if (!package.deserialize(bytes)) {
            return fail("truncated update package: " + args[1]);
        }
        std::fputs(PackageJson::toJson(package).c_str(), stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "encode") {
        // Stream buffer iterators take every character up to the end of input, white space
        // included.
        const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        BattleMultiplayerUpdatePackage package;
        std::string error;
        if (!PackageJson::fromJson(text, package, error)) {
            return fail("package encode: " + error);
        }
        const std::vector<uint8_t> bytes = package.serialize();
        // Raw bytes without a line feed, so that the output can be stored and decoded again as it
        // is.
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return 0;
    }
    return fail("usage: package decode FILE | package encode");
}
