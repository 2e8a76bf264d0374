// The game's screen units, graphics folder and locale table, fixed once at launch and read everywhere.
#pragma once

#include <map>
#include <string>

// Design area in pixels after the aspect ratio was clamped to 4:3 ... 16:9; 0 until vorn::init ran.
extern int SCREEN_WIDTH;
extern int SCREEN_HEIGHT;
// Layout unit: SCREEN_WIDTH / 100.
extern int U;
// User-interface unit: 3.25 U, capped at 0.3 of the screen density.
extern int UI_U;
// Graphics folder, "hd" or "sd".
extern std::string GFX_QUALITY;
// Localised text by key; written only during launch, so host threads may read it without locks.
extern std::map<std::string, std::string> LOCALE;
