// Feeds arbitrary bytes to the update package reader and checks that what it accepts round-trips.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/BattleMultiplayerUpdatePackage.h"
#include "engine/base/Log.h"

namespace {

using Package = BattleMultiplayerUpdatePackage;

// Field by field, floats by their bits (a NaN position must survive the trip as well).
bool sameTables(const Package& a, const Package& b) {
    if (a.getTowerShots() != b.getTowerShots() || a.getElementShots() != b.getElementShots() ||
        a.getElementHealth() != b.getElementHealth() || a.getMonsterStates() != b.getMonsterStates() ||
        a.getEffectUses().size() != b.getEffectUses().size()) {
        return false;
    }
    for (const auto& [effect, use] : a.getEffectUses()) {
        const auto other = b.getEffectUses().find(effect);
        if (other == b.getEffectUses().end() || other->second.pathway != use.pathway ||
            std::bit_cast<uint32_t>(other->second.position) != std::bit_cast<uint32_t>(use.position)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Rejected packages log a line each; millions of them would only slow the fuzzer down.
    static const bool quiet = (engine::setLogHandler([](const std::string&) {}), true);
    (void)quiet;
    // An exact-size copy, so any read past the end trips the address sanitizer.
    const std::vector<uint8_t> input(data, data + size);
    Package package;
    if (!package.deserialize(input)) {
        if (!package.isEmpty()) {
            std::abort();
        }
        return 0;
    }
    const std::vector<uint8_t> bytes = package.serialize();
    if (bytes.size() != package.getSerializedSize() || bytes.size() > size) {
        std::abort();
    }
    Package again;
    if (!again.deserialize(bytes) || !sameTables(again, package)) {
        std::abort();
    }
    return 0;
}
