// Small bitmap-font atlases made by the tests themselves, so label tests do not need the pipeline.
#pragma once

#include <map>
#include <string>

// Renders the characters with DejaVu Sans Bold into one PNG with its frame list (in the test's
// temporary folder) and loads it into the sprite-frame cache: frames "<font>/<resolution>/<code>"
// (white glyph in a box of the given height) and "<font>/<resolution>/_<code>" (the glyph grown by
// a few pixels, the outline image). Boxes are as wide as the glyph plus a margin unless
// fixedWidths names a width for a code. Returns false (with a test failure message) when it fails.
bool makeTestFont(const std::string& fontName, const std::string& resolution, int height,
                  const std::string& characters, const std::map<int, int>& fixedWidths = {});

// Solid white frames of the given sizes under the given names, in one atlas (for images the game
// names, such as "ui/coin").
bool makeSolidFrames(const std::string& atlasName, const std::map<std::string, std::pair<int, int>>& frames);
