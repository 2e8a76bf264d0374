// The update package as JSON, for `pyravel-sim package decode` and `package encode`.
#pragma once

#include <string>

#include "battle/BattleMultiplayerUpdatePackage.h"

// Records come out sorted by key so that the same package always prints the same text.
class PackageJson {
public:
    static std::string toJson(const BattleMultiplayerUpdatePackage& package);
    // False with a message when the text is not a package description or a value is out of range.
    static bool fromJson(const std::string& text, BattleMultiplayerUpdatePackage& package,
                         std::string& error);
};
