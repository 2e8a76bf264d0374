// pyravel-sim: command line of the headless battle simulator.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SimCommands.h"
#include "SimMatch.h"
#include "engine/base/Log.h"

namespace {

// Reads the command line into one SimOptions and hands it to the chosen command. Options are
// parsed and range-checked first, then the command word is looked up, so a bad value is reported
// even if the command would not use it. Mistakes in the command line give exit status 2, while a
// command that fails by itself returns 1.
const char* const USAGE =
    "usage: pyravel-sim COMMAND [OPTIONS]\n"
    "\n"
    "commands:\n"
    "  waves --level L [--srand48 N] [--multiplayer --seed S [--steps K]]\n"
    "      the monster waves of a battle as built, as JSON\n"
    "  play --level L --bot NAME [--store FILE | --attributes JSON] [--srand48 N] [--step DT] [--checksums]\n"
    "      one battle played by a bot (idle, active), as JSON\n"
    "  balance [--from L] [--to L] [--bot NAME] [--srand48 N] [--json]\n"
    "      play over levels with a fresh profile and with one that buys upgrades from its earnings\n"
    "  package decode FILE | package encode\n"
    "      an update package as JSON, or JSON from standard input as package bytes on standard output\n"
    "  match --seed S [--loss P] [--duplicate P] [--reorder N] [--bot NAME]\n"
    "      two bots against each other over a lossy loopback link, as JSON; the same seed plays the\n"
    "      same match\n"
    "  replay FILE\n"
    "      a recorded battle played again: its result and final state checksum, as JSON\n"
    "\n"
    "options:\n"
    "  --level L          battle level (default 1)\n"
    "  --bot NAME         idle or active (default active)\n"
    "  --store FILE       profile from a copy of this store file (the file itself is never changed)\n"
    "  --attributes JSON  profile from attribute levels, e.g. {\"element_ice_damage\": 5}\n"
    "  --srand48 N        seed of the shared generator (and of the general one) before the battle is built\n"
    "  --multiplayer      waves of a two-player battle\n"
    "  --seed S           shared seed of a two-player battle\n"
    "  --steps K          generation steps of a two-player battle (default 1)\n"
    "  --step DT          fixed tick step in seconds (default 1/60)\n"
    "  --checksums        add the battle's state checksum after every tick\n"
    "  --record FILE      play: write the battle's replay to FILE\n"
    "  --from L, --to L   level range of balance (default 1 to 30)\n"
    "  --json             balance as JSON instead of a text table\n"
    "  --loss P           match: chance that a message is dropped (default 0)\n"
    "  --duplicate P      match: chance that a message arrives twice (default 0)\n"
    "  --reorder N        match: a message may be overtaken by up to N later ones (default 0)\n"
    "  --help             this text\n";

// The values start above every character code, so they cannot be confused with the '?' that
// getopt_long returns for an option it does not accept.
enum Option {
    LEVEL = 1000,
    BOT,
    STORE,
    ATTRIBUTES,
    SRAND48,
    MULTIPLAYER,
    SEED,
    STEPS,
    STEP,
    CHECKSUMS,
    RECORD,
    FROM,
    TO,
    JSON,
    LOSS,
    DUPLICATE,
    REORDER,
    HELP
};

// With a null third field getopt_long returns the fourth one, which the switch in main handles.
// The row of zeros ends the table and must stay last. A new option needs an enum value, a row
// here, a case and a line in the usage text.
const option LONG_OPTIONS[] = {
    {"level", required_argument, nullptr, LEVEL},
    {"bot", required_argument, nullptr, BOT},
    {"store", required_argument, nullptr, STORE},
    {"attributes", required_argument, nullptr, ATTRIBUTES},
    {"srand48", required_argument, nullptr, SRAND48},
    {"multiplayer", no_argument, nullptr, MULTIPLAYER},
    {"seed", required_argument, nullptr, SEED},
    {"steps", required_argument, nullptr, STEPS},
    {"step", required_argument, nullptr, STEP},
    {"checksums", no_argument, nullptr, CHECKSUMS},
    {"record", required_argument, nullptr, RECORD},
    {"from", required_argument, nullptr, FROM},
    {"to", required_argument, nullptr, TO},
    {"json", no_argument, nullptr, JSON},
    {"loss", required_argument, nullptr, LOSS},
    {"duplicate", required_argument, nullptr, DUPLICATE},
    {"reorder", required_argument, nullptr, REORDER},
    {"help", no_argument, nullptr, HELP},
    {nullptr, 0, nullptr, 0},
};

// Accepts a whole decimal number between low and high, both included. Empty text, trailing
// characters as in 12x and numbers too large for long are refused, and value is then left as it
// was.
bool parseLong(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

// Returns the exit status, so that a case can report the mistake and leave main in a single
// statement.
int badValue(const char* name, const char* text) {
    std::fprintf(stderr, "pyravel-sim: invalid value for --%s: %s\n", name, text);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The model's log lines (missing store file on a fresh profile) would only clutter the output.
    engine::setLogHandler([](const std::string&) {});
    SimOptions options;
    // Separate flags record that an option was present, whatever its text was; an empty argument
    // still counts for the check after the loop.
    bool storeGiven = false;
    bool attributesGiven = false;
    // Turns off getopt's own messages; the default case prints one in this program's style
    // instead.
    opterr = 0;
    int code = 0;
    // The empty short option string leaves only long options. GNU getopt_long moves other words
    // behind the options, which is why the command may stand before them.
    while ((code = getopt_long(argc, argv, "", LONG_OPTIONS, nullptr)) != -1) {
        long value = 0;
        switch (code) {
            case LEVEL:
                // The upper limit also makes the cast to int below lossless, as in the other cases
                // that use parseLong for an int.
                if (!parseLong(optarg, 1, 10000, value)) return badValue("level", optarg);
                options.level = static_cast<int>(value);
                break;
            case BOT:
                options.bot = optarg;
                break;
            case STORE:
                options.storeFile = optarg;
                storeGiven = true;
                break;
            case ATTRIBUTES:
                options.attributesJson = optarg;
                attributesGiven = true;
                break;
            case SRAND48:
                // The range is that of an unsigned 32-bit number, because the general generator
                // takes its seed in that form.
                if (!parseLong(optarg, 0, 0xFFFFFFFFL, value)) return badValue("srand48", optarg);
                options.hasSrand48 = true;
                options.srand48Seed = value;
                break;
            case MULTIPLAYER:
                options.multiplayer = true;
                break;
            case SEED:
                // Ends at 2147483647, the largest value that the int field can hold.
                if (!parseLong(optarg, 0, 0x7FFFFFFFL, value)) return badValue("seed", optarg);
                options.hasSeed = true;
                options.seed = static_cast<int>(value);
                break;
            case STEPS:
                if (!parseLong(optarg, 1, 1000, value)) return badValue("steps", optarg);
                options.steps = static_cast<int>(value);
                break;
            case STEP: {
                char* end = nullptr;
                const float step = std::strtof(optarg, &end);
                // Written as !(step > 0) so that NaN is refused as well, and the upper limit shuts
                // out infinity. A fraction does not work: for 1/60 the parser stops at the slash,
                // so 0.0166667 has to be given.
                if (end == optarg || *end != '\0' || !(step > 0.0f) || step > 1.0f)
                    return badValue("step", optarg);
                options.step = step;
                break;
            }
            case CHECKSUMS:
                options.checksums = true;
                break;
            case RECORD:
                options.recordFile = optarg;
                break;
            case FROM:
                if (!parseLong(optarg, 1, 10000, value)) return badValue("from", optarg);
                options.from = static_cast<int>(value);
                break;
            case TO:
                if (!parseLong(optarg, 1, 10000, value)) return badValue("to", optarg);
                options.to = static_cast<int>(value);
                break;
            case JSON:
                options.json = true;
                break;
            case LOSS:
            case DUPLICATE: {
                char* end = nullptr;
                const double chance = std::strtod(optarg, &end);
                // Both limits are allowed: 0 never and 1 always. NaN fails the two comparisons and
                // is refused too.
                if (end == optarg || *end != '\0' || !(chance >= 0.0 && chance <= 1.0))
                    return badValue(code == LOSS ? "loss" : "duplicate", optarg);
                (code == LOSS ? options.loss : options.duplicate) = chance;
                break;
            }
            case REORDER:
                if (!parseLong(optarg, 0, 100, value)) return badValue("reorder", optarg);
                options.reorder = static_cast<int>(value);
                break;
            case HELP:
                // Help ends the program at once and successfully, without looking at later
                // options. It goes to standard output, whereas the usage text after a mistake goes
                // to standard error.
                std::fputs(USAGE, stdout);
                return 0;
            default:
                std::fprintf(stderr, "pyravel-sim: unknown option %s\n%s", argv[optind - 1], USAGE);
                return 2;
        }
    }
    // Both options choose the starting profile, so giving the two together is refused, for every
    // command.
    if (storeGiven && attributesGiven) {
        std::fprintf(stderr, "pyravel-sim: --store and --attributes exclude each other\n");
        return 2;
    }
    // Only options were given and no command word is left.
    if (optind >= argc) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    const std::string command = argv[optind];
    for (int i = optind + 1; i < argc; ++i) {
        // Words after the command are only collected here; whether they are allowed depends on the
        // command.
        options.arguments.emplace_back(argv[i]);
    }
    // This command and replay take words of their own and check their number themselves, so they
    // must be handled before the test that refuses leftover words.
    if (command == "package") {
        return SimCommands::package(options);
    }
    if (command == "replay") {
        return SimCommands::replay(options);
    }
    // From here on no command takes further words. A stray one, such as a value typed without its
    // option name, stops the run instead of being ignored.
    if (!options.arguments.empty()) {
        std::fprintf(stderr, "pyravel-sim: unexpected argument %s\n", options.arguments.front().c_str());
        return 2;
    }
    if (command == "waves") {
        return SimCommands::waves(options);
    }
    if (command == "play") {
        return SimCommands::play(options);
    }
    if (command == "balance") {
        return SimCommands::balance(options);
    }
    if (command == "match") {
        return SimMatch::run(options);
    }
    // Reached only when no command name matched and no extra words were given.
    std::fprintf(stderr, "pyravel-sim: unknown command %s\n%s", command.c_str(), USAGE);
    return 2;
}
