// SavegameServiceSettings: defaults, environment overrides and their checks.
#include "app/SavegameServiceSettings.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "engine/base/Log.h"

namespace {

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// One part of a parsed address; "" when the address has none.
std::string urlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    // libcurl allocates the part's text, so it is copied into a string and handed back with
    // curl_free.
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return "";
    std::string value = text;
    curl_free(text);
    return value;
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
            // Only the variable's name is logged, so a login inside a refused address does not end
            // up in the log.
            engine::log("SavegameServiceSettings: %s is not an https address without a login, ignored",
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
    // A '?' or '#' would turn the path that urlFor appends into part of a query or fragment. The
    // cast is needed because iscntrl is undefined for negative values.
    const bool controlOrBlank = std::any_of(address.begin(), address.end(), [](char c) {
        return std::iscntrl(static_cast<unsigned char>(c)) || c == ' ' || c == '?' || c == '#';
    });
    if (controlOrBlank || address.empty() || address.back() != '/') return false;
    // Parsed as the HTTP client will parse it: text before an '@' is user information, not the
    // host, and would be sent as a login.
    UrlHandle url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return false;
    if (!urlPart(url.get(), CURLUPART_USER).empty() || !urlPart(url.get(), CURLUPART_PASSWORD).empty() ||
        !urlPart(url.get(), CURLUPART_OPTIONS).empty()) {
        return false;
    }
    const std::string scheme = urlPart(url.get(), CURLUPART_SCHEME);
    const std::string host = urlPart(url.get(), CURLUPART_HOST);
    if (scheme == "https") return !host.empty();
    // The host is compared as a whole, so "localhost.example" does not pass for this machine.
    return scheme == "http" && (host == "127.0.0.1" || host == "localhost");
}

bool SavegameServiceSettings::isAcceptableGameId(const std::string& id) {
    // Eighteen digits at most, so the number always fits a signed 64-bit integer. Leading zeros
    // pass.
    return !id.empty() && id.size() <= 18 &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string SavegameServiceSettings::urlFor(const std::string& path) const {
    return baseAddress + path;
}
