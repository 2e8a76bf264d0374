// isWebAddress: the plain http and https addresses a host may hand to a browser.
#include "host/common/WebAddress.h"

#include <algorithm>
#include <cctype>

namespace {

bool _startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    // The length is checked first because std::equal reads as many characters from the text as the
    // prefix has.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // The cast matters: tolower is undefined for negative values, which a plain char
               // may hold for bytes above 0x7F.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

bool isWebAddress(const std::string& address) {
    size_t hostStart = 0;
    if (_startsWithIgnoringCase(address, "https://")) {
        hostStart = 8;
    } else if (_startsWithIgnoringCase(address, "http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    if (hostStart >= address.size() || address[hostStart] == '/') return false;
    return std::none_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Covers the space, tabs, line breaks and DEL anywhere in the address. Bytes from 0x80 up
        // pass, so UTF-8 text is accepted.
        return byte <= 0x20 || byte == 0x7F;
    });
}
