// parseHostAddress: a machine's address as a player types it, "HOST" or "HOST:PORT".
#include "host/common/HostAddress.h"

#include <cctype>
#include <charconv>

bool parseHostAddress(const std::string& text, int defaultPort, std::string& host, int& port) {
    std::string name = text;
    int number = defaultPort;
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        name = text.substr(0, colon);
        const std::string digits = text.substr(colon + 1);
        const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (failure != std::errc() || end != digits.data() + digits.size() || number < 1 || number > 65535)
            return false;
    }
    // Host names and IPv4 addresses only; anything else is a typing mistake.
    if (name.empty() || name.size() > 253) return false;
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    }
    host = name;
    port = number;
    return true;
}
