// The graphics folder and the locale table, fixed once at launch and read everywhere. The screen
// units live with the toolkit, which sets them (vorn/ScreenUnits.h).
#pragma once

#include <map>
#include <string>

// Graphics folder, "hd" or "sd".
extern std::string GFX_QUALITY;
// Localised text by key; written only during launch, so host threads may read it without locks.
extern std::map<std::string, std::string> LOCALE;
