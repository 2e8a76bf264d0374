// MenuLinkAddresses: the web pages behind the title screen's legal links.
#pragma once

#include <string>

// The addresses are configuration, kept apart from the scene: the host fills them in (the desktop
// game with the texts it ships, or the addresses its link settings name) and opens them in the
// player's browser. Empty, a link opens nothing.
struct MenuLinkAddresses {
    std::string generalTerms;
    std::string legal;
    std::string privacy;

    // The address of the link "general_terms", "legal" or "privacy"; empty for any other name.
    std::string forLink(const std::string& linkName) const {
        if (linkName == "general_terms") return generalTerms;
        if (linkName == "legal") return legal;
        if (linkName == "privacy") return privacy;
        return {};
    }
};
