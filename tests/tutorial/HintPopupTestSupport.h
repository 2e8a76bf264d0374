// HintPopupTestSupport: the screen, texts, art and sound record that the hint popup's tests share.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "support/BuiltAtlases.h"
#include "support/GameScreen.h"
#include "support/RecordingAudioEngine.h"
#include "util/Globals.h"

namespace hint_popup_test {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
constexpr float STEP = 1.0f / 60.0f;
// The popup's height on this screen: min(15 UI_U, 0.65 H).
constexpr float POPUP_HEIGHT = 480.0f;
inline const BuiltAtlases ATLASES{"general_1", "fonts_1",  "fonts_2",  "battle_1",
                                  "battle_2",  "battle_3", "battle_4", "battle_5"};
inline const std::vector<std::string> KINDS = {"leggie", "pinkie", "bomb",     "splash",       "spike",
                                               "atom",   "water",  "sukkubus", "atomsplitter", "firebird"};

// Every frame the popup names, with stand-ins for builds without the art: four frames per
// animation, so at 20 frames a second every monster animation lasts 0.2 s.
inline std::vector<std::string> standInFrames() {
    // Single frames keep their plain names; animation names get _0 to _3 appended below. That
    // makes 6 + (3 + 10 * 3) * 4 = 138 names.
    std::vector<std::string> names = {"ui/popup",       "ui/button",           "elements/ice_shot",
                                      "elements/venom", "monsters/spike_shot", "monsters/sukkubus_effect_0"};
    std::vector<std::string> animations = {"elements/ice_idle", "elements/ice_attack", "elements/ice_die"};
    for (const std::string& kind : KINDS) {
        for (const char* action : {"_walk", "_attack", "_die"})
            animations.push_back("monsters/" + kind + action);
    }
    for (const std::string& animation : animations) {
        for (int i = 0; i < 4; ++i) names.push_back(animation + "_" + std::to_string(i));
    }
    return names;
}

inline void loadFrames() {
    if (ATLASES.areBuilt()) {
        ATLASES.load();
        return;
    }
    for (const std::string& name : standInFrames()) {
        addStandInFrame(name, name == "ui/popup" ? 420 : 60, name == "ui/popup" ? 340 : 60);
    }
}

inline void unloadFrames() {
    // Clears both sets without asking which one loadFrames chose.
    ATLASES.unload();
    for (const std::string& name : standInFrames())
        engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName(name);
}

inline void setUpScreen() {
    setUpGameScreen(WIDTH, HEIGHT);
    // Replaces the whole table. Only pinkie, spike and bomb have an ability text here.
    LOCALE = {{"menu_ok", "OK"},
              {"hint_new_monster", "New monster!"},
              {"hint_new_monster_ability", "Special ability:"},
              {"hint_new_monster_ability_pinkie", "Small, but very fast!"},
              {"hint_new_monster_ability_spike", "Shoots spikes from afar."},
              {"hint_new_monster_ability_bomb", "Explodes at your element\nand destroys it!"}};
}

inline void resetScreen() {
    clearGameScreenGlobals();
    LOCALE.clear();
}

inline void step(int frames = 1) {
    // Passes a fixed time step instead of the real clock, so a test sees the same frames on any
    // machine.
    for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(STEP);
}
inline int framesFor(float seconds) {
    // Rounds to the nearest frame, so 0.2 s gives 12 even if the float quotient falls just short
    // of it.
    return static_cast<int>(std::lround(seconds / STEP));
}

// The sounds started so far, as "name" or "name loop", in order.
inline std::vector<std::string> playedSounds(const RecordingAudioEngine& audio) {
    std::vector<std::string> sounds;
    const std::string prefix = "playEffect sfx/";
    for (const std::string& call : audio.calls) {
        // rfind from position 0 matches only at the start, so calls other than playEffect on sfx/
        // are skipped.
        if (call.rfind(prefix, 0) != 0) continue;
        std::string sound = call.substr(prefix.size());
        const size_t extension = sound.find(".ogg");
        // Cuts out just the four characters of ".ogg": "hit.ogg loop" becomes "hit loop". The name
        // must contain them, as erase throws when find returned npos.
        sounds.push_back(sound.erase(extension, 4));
    }
    return sounds;
}

}  // namespace hint_popup_test
