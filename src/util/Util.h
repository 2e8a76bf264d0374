// Util: the game's shared static helpers (table files, random partitions, URL and text helpers).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Node;
}

// A static service class with no instances: small helpers that several subsystems share. The
// scene-related helpers are declared here as well and defined with the scene code (src/scenes/common).
class Util {
public:
    // One row of a table file: column name to cell text.
    using CSVRow = std::map<std::string, std::string>;

    Util() = delete;

    // Reads a semicolon-separated table file (first line: column names) through the file utilities
    // and appends one row per further line to rows; a missing file adds nothing.
    static void importCSV(const std::string& filename, std::vector<CSVRow>& rows);
    // The same for table text already in memory.
    static void parseCSV(std::string text, std::vector<CSVRow>& rows);

    // Splits total into count summands within [minimum, maximum], in random order. Draws exactly
    // 2 * count - 1 values from lrand48, which both peers of a two-player battle rely on.
    static std::vector<int> splitIntIntoRandomSummands(int total, int count, int minimum, int maximum);

    // Percent-encodes every byte except letters, digits and ! ' ( ) * ~ (lower-case hex digits).
    static std::string urlEncode(const std::string& text);

    // length upper-case letters and digits, about half of each.
    static std::string createRandomAlphanumericString(int length);

    // Upper-cases a-z and ä, ö, ü in UTF-8 text; everything else (ß too) stays.
    static std::string stringToUpperCase(const std::string& text);

    // Name of the target scene's background while a transition shows it over the old scene.
    static constexpr const char* SCENE_TRANSITION_BACKGROUND_NAME = "sceneTransitionBackground";

    // The one way between the full-screen scenes: drops every touch and keyboard listener, calls
    // preparation, fades the registered scene's background in over the running scene, loads the
    // scene's atlases one per frame behind a progress bar and then replaces the scene. An unknown
    // scene name, or a call while another transition runs, is logged and changes nothing.
    static void replaceSceneWithTransition(const std::function<void()>& preparation,
                                           const std::string& sceneName);
    // True while the running scene shows a transition background.
    static bool isReplacingScene();
    // Locks (or unlocks) every vorn::Button in the subtree, the node itself included, under the id.
    static void setLockOnAllDescendantButtons(engine::Node* node, bool lock, int id);
};
