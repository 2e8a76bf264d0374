// SavegameServiceSettings: defaults, environment overrides and their checks.
#include "app/SavegameServiceSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/base/Log.h"

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

SavegameServiceSettings SavegameServiceSettings::fromEnvironment() {
    SavegameServiceSettings settings;
    if (const char* address = std::getenv(BASE_ADDRESS_VARIABLE)) {
        std::string value = address;
        if (!value.empty() && value.back() != '/') value += '/';
        if (isAcceptableBaseAddress(value)) {
            settings.baseAddress = value;
        } else {
            engine::log("SavegameServiceSettings: %s is not an https address, ignored",
                        BASE_ADDRESS_VARIABLE);
        }
    }
    if (const char* id = std::getenv(GAME_ID_VARIABLE)) {
        if (isAcceptableGameId(id)) {
            settings.gameId = id;
        } else {
            engine::log("SavegameServiceSettings: %s is not a number, ignored", GAME_ID_VARIABLE);
        }
    }
    return settings;
}

bool SavegameServiceSettings::isAcceptableBaseAddress(const std::string& address) {
    const bool controlOrBlank = std::any_of(address.begin(), address.end(), [](char c) {
        return std::iscntrl(static_cast<unsigned char>(c)) || c == ' ' || c == '?' || c == '#';
    });
    if (controlOrBlank || address.empty() || address.back() != '/') return false;
    // A host must follow the scheme.
    if (startsWith(address, "https://")) return address.find('/', 8) > 8;
    return startsWith(address, "http://127.0.0.1:") || startsWith(address, "http://127.0.0.1/") ||
           startsWith(address, "http://localhost:") || startsWith(address, "http://localhost/");
}

bool SavegameServiceSettings::isAcceptableGameId(const std::string& id) {
    return !id.empty() && id.size() <= 18 &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string SavegameServiceSettings::urlFor(const std::string& path) const {
    return baseAddress + path;
}
