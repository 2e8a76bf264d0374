// DisguisedInt: masking with per-process keys and the check word.
#include "player/DisguisedInt.h"

#include <random>

namespace {

struct Keys {
    uint32_t mask;
    uint32_t check;
};

// Drawn once per process, so that the masked form differs from run to run.
const Keys& keys() {
    static const Keys instance = [] {
        std::random_device device;
        return Keys{static_cast<uint32_t>(device()), static_cast<uint32_t>(device())};
    }();
    return instance;
}

// A bijective mix, so that every masked word has exactly one matching check word.
uint32_t mix(uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

}  // namespace

void DisguisedInt::set(int value) {
    _masked = static_cast<uint32_t>(value) ^ keys().mask;
    _check = _checkOf(_masked);
}

std::optional<int> DisguisedInt::get() const {
    if (_checkOf(_masked) != _check) return std::nullopt;
    return static_cast<int>(_masked ^ keys().mask);
}

uint32_t DisguisedInt::_checkOf(uint32_t masked) {
    return mix(masked ^ keys().check);
}
