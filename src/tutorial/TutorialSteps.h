// TutorialSteps: which tutorial step a profile starts with, and how each step is laid out.
#pragma once

#include <string>

#include "tutorial/TutorialHost.h"

// The step table in one place, free of nodes, so the rules for who sees which step can be read
// (and checked) apart from the animations that show it.
class TutorialSteps {
public:
    // No step applies: the tutorial is not created.
    static constexpr int FINISHED = 13;
    // The first of the shop's tips that the player sees once (steps 8 to 12).
    static constexpr int FIRST_SHOP_TIP = 8;

    // Where a step puts the bubble and the fox and what it shows besides the text.
    struct Layout {
        // Bubble centre y and fox centre y, design pixels.
        float bubbleY = 0.0f;
        float foxY = 0.0f;
        // Height of the arrow's anchor on the bubble's side, 0 bottom ... 1 top.
        float arrowFraction = 0.3f;
        // The fox stands left of the bubble.
        bool mirrored = true;
        bool hasButton = true;
        // Frame name of the picture under the text, empty for none.
        std::string picture;
    };

    TutorialSteps() = delete;

    // The step whose start condition holds for a host of that kind and the player's profile; a
    // shop tip (steps 8 to 12) that the stored tutorial progress has passed is not offered again.
    static int getStartStep(TutorialHost::Kind kind);
    // The layout of a step on a screen of height screenHeight; foxHeight is the fox's height,
    // textHeight the step text's, pathwayBottom the lower edge of pathway 1 (used by step 1 only).
    static Layout getLayout(int step, float screenHeight, float foxHeight, float textHeight,
                            float pathwayBottom);
    // Locale key of the button label.
    static const char* getButtonTextKey(int step);

private:
    static int _getStepByCondition(TutorialHost::Kind kind);
    static bool _towersUntouched();
    static bool _tilesUntouched();
};
