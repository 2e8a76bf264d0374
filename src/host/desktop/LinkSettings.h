// LinkSettings: the addresses behind the title's links and the "rate" button, a setting in the data folder.
#pragma once

#include <string>

#include "scenes/menu/MenuLinkAddresses.h"

// The game ships its terms, legal notice, privacy text and a "thank you" page in its resources
// (texts/<name>.<language>.html) and opens them from there. A publisher or a player may point any of
// them elsewhere in links.plist in the data folder (keys "general_terms", "legal", "privacy",
// "store_page"); an address there that is not a web address is ignored, with a message.
struct LinkSettings {
    static constexpr const char* FILE_NAME = "links.plist";
    static constexpr const char* TEXTS_FOLDER = "texts";
    static constexpr const char* STORE_PAGE = "store_page";

    MenuLinkAddresses menu;
    std::string storePage;

    // settingsPath: the links.plist (it may be missing); resourceRoot: the game's files; language:
    // a two-letter code, English when the texts lack it.
    static LinkSettings load(const std::string& settingsPath, const std::string& resourceRoot,
                             const std::string& language);
    // The file address of a shipped text, "" when there is none.
    static std::string shippedText(const std::string& resourceRoot, const std::string& name,
                                   const std::string& language);
    // True for a file address naming a regular file among the shipped texts (nothing else on disk).
    static bool isShippedText(const std::string& address, const std::string& resourceRoot);
};
