// Tutorial: the overlay with the fox, the speech bubble, the hands and the button that guides new players.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/Node.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "tutorial/HintPopup.h"
#include "tutorial/TutorialHost.h"

namespace engine {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Sprite;
}  // namespace engine

// New players learn the game in short steps: the battle and the shop put this on top of their
// content and ask it to show a step when the moment has come. A step ends by its button, the back
// key, a touch on a pathway or a watched condition; the tutorial then hides, moves on to the next
// step, records it in the profile and calls the scene back. The scene decides what happens
// between steps, so the tutorial knows nothing of the HUD it points at.
class Tutorial : public engine::Node {
public:
    // Tags of the bubble's children.
    static constexpr int BAKED_BUBBLE_TAG = 2;
    static constexpr int TEXT_TAG = 3;
    static constexpr int BUTTON_TAG = 4;
    // The bubble button's node name, which scripted runs tap.
    static constexpr const char* BUTTON_NAME = "tutorial_button";
    static constexpr int PICTURE_TAG = 5;
    static constexpr int FOX_TAG = 6;
    // The tutorial's own buttons hold this lock while they must not be pressed.
    static constexpr int OWN_LOCK = -1;
    // Priority of the step's touch and keyboard listeners.
    static constexpr int LISTENER_PRIORITY = 1;
    // Seconds before a new step reacts to its button, touch or watcher.
    static constexpr float REACTION_DELAY = 0.5f;
    static constexpr const char* WATCHER_KEY = "listenForFinish";
    // The pathway highlight's node name, which scripted runs tap.
    static constexpr const char* PATHWAY_NAME = "tutorial_pathway";

    // The hosting scene hands over what the tutorial may know of it (TutorialHost).
    static Tutorial* create(std::unique_ptr<TutorialHost> host);
    // The step to start with in this kind of scene for the player's profile; TutorialSteps::FINISHED
    // (13) when there is none.
    static int getTutorialStepForCurrentState(TutorialHost::Kind kind);

    // The new-monster hint popup, shown without a tutorial object (see HintPopup).
    static HintPopup* createAndDisplayHintPopup(Hint hint, const std::string& monsterName, int zOrder,
                                                std::function<void()> onClose) {
        return HintPopup::createAndDisplay(hint, monsterName, zOrder, std::move(onClose));
    }

    ~Tutorial() override;
    // Takes the step's listeners away with the tutorial, so none calls into a removed overlay.
    void onExit() override;

    int getStep() const { return _step; }
    // Shows the current step; callback runs once it has ended and the overlay has faded out.
    // point (design coordinates) is where the hand points in steps 4, 5 and 7.
    void step(std::function<void()> callback, const engine::Vec2& point);
    // For a scene that handles the back key itself: true when the key belongs to the tutorial (a
    // step with a button is shown, which the key then ends, or a step is fading out).
    bool handleBackKey();

    engine::Node* getBubbleHolder() const { return _bubbleHolder; }
    engine::Node* getBubble() const { return _bubble; }
    engine::Node* getFoxHolder() const { return _foxHolder; }
    // The baked bubble image currently shown.
    engine::Sprite* getBakedBubble() const;
    bool isClosing() const { return _closing; }

protected:
    Tutorial() = default;

private:
    // The ten pieces the bubble image is baked from, in drawing order.
    enum BubblePart {
        LOWER_LEFT,
        LOWER_EDGE,
        LOWER_RIGHT,
        LEFT_EDGE,
        FILL,
        RIGHT_EDGE,
        UPPER_LEFT,
        UPPER_EDGE,
        UPPER_RIGHT,
        ARROW,
        NUM_BUBBLE_PARTS
    };

    bool _init(std::unique_ptr<TutorialHost> host);
    void _createBubbleParts();
    void _close(std::function<void()> callback);
    void _resizeBubble(const engine::Size& size, bool mirrored, float arrowFraction);
    void _bakeBubble();
    engine::Node* _createButton(const std::function<void()>& callback);
    void _addPathwayHighlight(const std::function<void()>& callback);
    void _addBobbingHand(const engine::Vec2& point);
    void _addDraggingHand(const engine::Vec2& point);
    void _watch(const std::function<bool()>& condition, const std::function<void()>& callback);
    void _addBackKeyListener(const std::function<void()>& callback);
    void _removeListeners();
    void _appear(bool mirrored);

    // What the tutorial reads of the hosting scene (not owned).
    std::unique_ptr<TutorialHost> _host;
    int _step = 0;
    bool _closing = false;
    // What the back key ends the shown step with (steps with a button).
    std::function<void()> _backKeyCallback;
    engine::Node* _veil = nullptr;
    engine::Node* _bubbleHolder = nullptr;
    engine::Node* _bubble = nullptr;
    engine::Node* _foxHolder = nullptr;
    engine::Sprite* _fox = nullptr;
    std::array<engine::RefPtr<engine::Sprite>, NUM_BUBBLE_PARTS> _bubbleParts;
    engine::RefPtr<engine::EventListenerKeyboard> _keyboardListener;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
};
