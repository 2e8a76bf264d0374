// MenuLinkAddresses: the web pages behind the title screen's legal links.
#pragma once

#include <string>

// The addresses are configuration, kept apart from the scene so that a build for another store or
// publisher changes them in one place. The desktop game opens them in the player's browser.
struct MenuLinkAddresses {
    std::string generalTerms = "https://www.vorn-games.example/pyravel/terms";
    std::string legal = "https://www.vorn-games.example/legal-notice";
    std::string privacy = "https://www.vorn-games.example/pyravel/privacy";

    // The address of the link "general_terms", "legal" or "privacy"; empty for any other name.
    std::string forLink(const std::string& linkName) const {
        if (linkName == "general_terms") return generalTerms;
        if (linkName == "legal") return legal;
        if (linkName == "privacy") return privacy;
        return {};
    }
};
