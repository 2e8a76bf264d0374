// TutorialSteps: start conditions, chains and layouts of the tutorial steps.
#include "tutorial/TutorialSteps.h"

#include <algorithm>

#include "battle/Battle.h"
#include "battle/Element.h"
#include "battle/Tower.h"
#include "player/Player.h"
#include "vorn/ScreenUnits.h"
#include "vorn/storage/Storage.h"

namespace {

int attributeLevel(const std::string& name) {
    return Player::getInstance()->getAttribute(name)->getLevel();
}

}  // namespace

// The battle steps and the cooldown lesson follow their conditions alone: a lost first battle is
// replayed with its guide, and the lesson ends only when the cooldown is bought. The later shop
// tips would otherwise come back on every visit at their level, so each is shown once: the stored
// progress (the furthest step ever reached) lies beyond a tip the player has seen. Those tips come
// in the order of the levels that start them and after every earlier step, so the progress never
// passes a tip that is still to come.
int TutorialSteps::getStartStep(TutorialHost::Kind kind) {
    const int step = _getStepByCondition(kind);
    if (step >= FIRST_SHOP_TIP && step < FINISHED && Player::getInstance()->getTutorialProgress() > step) {
        return FINISHED;
    }
    return step;
}

int TutorialSteps::_getStepByCondition(TutorialHost::Kind kind) {
    const int level = Player::getInstance()->getMaxLevel();
    if (kind == TutorialHost::Kind::BATTLE) {
        if (level == 1) return 0;
        if (level == 2) return 6;
        return FINISHED;
    }
    if (kind != TutorialHost::Kind::SHOP) return FINISHED;
    if (level == 2 && attributeLevel("elements_cooldown") == 1) return 4;
    if (level == 3 && vorn::Storage::read("shop_page", engine::Variant()).isNull()) return 8;
    if (level == 5) return 9;
    if (level == 6 && _tilesUntouched()) return 10;
    if (level == 8 && _towersUntouched()) return 11;
    if (level == 18) return 12;
    return FINISHED;
}

bool TutorialSteps::_tilesUntouched() {
    for (int i = 0; i < Battle::NUM_ELEMENTS; ++i) {
        if (attributeLevel("element_" + Element::indexToName(i) + "_tiles_damage") > 1) return false;
    }
    return true;
}

bool TutorialSteps::_towersUntouched() {
    for (int i = 0; i < Battle::NUM_TOWERS; ++i) {
        const std::string prefix = "tower_" + Tower::indexToName(i);
        if (attributeLevel(prefix + "_cooldown") >= 2 || attributeLevel(prefix + "_splash_chance") >= 2 ||
            attributeLevel(prefix + "_damage") > 1 || attributeLevel(prefix + "_crit_chance") > 1) {
            return false;
        }
    }
    return true;
}

TutorialSteps::Layout TutorialSteps::getLayout(int step, float screenHeight, float foxHeight,
                                               float textHeight, float pathwayBottom) {
    const auto uiUnit = static_cast<float>(UI_U);
    Layout layout;
    layout.bubbleY = screenHeight / 2.0f;
    layout.foxY = 0.45f * foxHeight;
    switch (step) {
        case 0:
            layout.mirrored = false;
            break;
        case 1:
            layout.bubbleY = pathwayBottom - (textHeight / 2.0f + 2.5f * uiUnit);
            layout.foxY = pathwayBottom - (foxHeight / 2.0f + uiUnit);
            layout.arrowFraction = 0.2f;
            layout.mirrored = false;
            layout.hasButton = false;
            break;
        case 2:
        case 3:
            layout.bubbleY = screenHeight / 3.0f;
            layout.foxY = 0.35f * foxHeight;
            layout.arrowFraction = 0.5f;
            layout.mirrored = false;
            break;
        case 4:
        case 5:
            layout.bubbleY = screenHeight / 4.0f;
            layout.foxY = 0.2f * foxHeight;
            layout.arrowFraction = 0.5f;
            layout.hasButton = false;
            break;
        case 7:
            layout.bubbleY = 0.75f * screenHeight;
            layout.arrowFraction = 0.0f;
            layout.hasButton = false;
            break;
        case 9:
        case 10:
            layout.picture = "shop_ui/item_damage";
            break;
        case 12:
            layout.picture = "shop_ui/item_pierce_chance";
            break;
        default:
            break;
    }
    return layout;
}

const char* TutorialSteps::getButtonTextKey(int step) {
    return step == 0 || step == 2 ? "menu_continue" : "menu_ok";
}
