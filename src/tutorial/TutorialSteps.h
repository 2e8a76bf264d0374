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

    // The step whose start condition holds for a host of that kind and the player's profile. A
    // step whose chain the player has already finished (the stored tutorial progress lies beyond
    // its last step) is not offered again.
    static int getStartStep(TutorialHost::Kind kind);
    // The last step of the chain a step belongs to (steps 1-3 follow 0, 5 follows 4, 7 follows 6).
    static int getLastStepOfChain(int step);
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
