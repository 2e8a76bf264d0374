// Tutorial: building the overlay, showing a step with its extras, the bubble bake and closing.
#include "tutorial/Tutorial.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <utility>

#include "engine/Actions.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/LayerColor.h"
#include "engine/RenderTexture.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"
#include "engine/base/Log.h"
#include "engine/base/Rect.h"
#include "platform/PlatformBridge.h"
#include "player/Player.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/SceneUtil.h"
#include "sound/SoundEngine.h"
#include "tutorial/TutorialSteps.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"
#include "vorn/TweenNode.h"

using namespace engine;

namespace {

const Color3B INK(26, 36, 59);
// Names the delayed job that installs the touch listener, so that _close can cancel it if the step
// ends first.
constexpr const char* TOUCH_LISTENER_KEY = "addTouchListener";

float uiUnit() {
    return static_cast<float>(UI_U);
}

Vec2 screenSize() {
    return {static_cast<float>(SCREEN_WIDTH), static_cast<float>(SCREEN_HEIGHT)};
}

// A sprite from the frame cache, or null with a log line naming the missing frame.
Sprite* frame(const std::string& name) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(name);
    if (sprite == nullptr) log("Tutorial: missing frame %s", name.c_str());
    return sprite;
}

vorn::Text* outlinedText(const std::string& text, float size, const Color3B& color, float letterSpacing) {
    vorn::Text* label = vorn::Text::create(text, "default", size, color, letterSpacing);
    if (label != nullptr) label->setOutline(1, INK, 255);
    return label;
}

// The hand's bob: down by a tenth of its height, back up, a short rest.
Action* bob(float handHeight) {
    // The move down and the move up cancel out, so the hand does not drift however often the 1.1 s
    // cycle repeats.
    const Vec2 down(0.0f, -0.1f * handHeight);
    return RepeatForever::create(Sequence::create(EaseSineInOut::create(MoveBy::create(0.7f, down)),
                                                  EaseSineInOut::create(MoveBy::create(0.3f, -down)),
                                                  DelayTime::create(0.1f)));
}

}  // namespace

// Takes ownership of the host and returns an autoreleased node, so the caller has to add it to a
// parent to keep it. Without a host, or when _init fails, the half-built object is deleted and the
// result is null.
Tutorial* Tutorial::create(std::unique_ptr<TutorialHost> host) {
    auto* tutorial = new (std::nothrow) Tutorial();
    if (tutorial && host && tutorial->_init(std::move(host))) {
        tutorial->autorelease();
        return tutorial;
    }
    delete tutorial;
    return nullptr;
}

// Gives the step a new tutorial of this kind would start with, without building the overlay.
int Tutorial::getTutorialStepForCurrentState(TutorialHost::Kind kind) {
    return TutorialSteps::getStartStep(kind);
}

Tutorial::~Tutorial() = default;

// The listeners are registered with a fixed priority and their callbacks hold this, so they are
// taken out by hand when the node leaves the stage.
void Tutorial::onExit() {
    Node::onExit();
    _removeListeners();
}

// Builds the parts that last for the tutorial's whole life: veil, bubble and fox, added in drawing
// order from back to front. The overlay stays hidden until step() fills the bubble and calls
// _appear.
bool Tutorial::_init(std::unique_ptr<TutorialHost> host) {
    if (!Node::init()) return false;
    _host = std::move(host);
    _step = TutorialSteps::getStartStep(_host->getKind());
    setCascadeOpacityEnabled(true);
    setVisible(false);

    const Vec2 screen = screenSize();
    auto* veil = LayerColor::create(Color4B(0, 0, 0, 128), screen.x, screen.y);
    // Black is the same colour with or without premultiplied alpha, so this blend only darkens
    // what lies behind, by about half at 128 of 255.
    veil->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    addChild(veil);
    _veil = veil;

    // Two nested nodes keep the motions apart. The holder is placed, scaled and faded by step(),
    // _appear and _close, while the inner bubble carries the swing and an offset that puts the
    // arrow on the holder's origin.
    _bubbleHolder = Node::create();
    _bubbleHolder->setCascadeOpacityEnabled(true);
    _bubble = Node::create();
    _bubble->setCascadeOpacityEnabled(true);
    _bubbleHolder->addChild(_bubble);
    addChild(_bubbleHolder);
    _createBubbleParts();

    _fox = frame("ui/tutorial_fox");
    if (_fox == nullptr || !_bubbleParts[LOWER_LEFT]) return false;
    _fox->setScale(0.65f * screen.y / _fox->getContentSize().height);
    _fox->setTag(FOX_TAG);
    _foxHolder = Node::create();
    _foxHolder->setCascadeOpacityEnabled(true);
    // The holder carries the fox's scaled size, so layout and animation can read it from there
    // without knowing the sprite's scale.
    _foxHolder->setContentSize(Size(_fox->getContentSize().width * _fox->getScale(), 0.65f * screen.y));
    _foxHolder->addChild(_fox);
    addChild(_foxHolder);

    ActionUtil::bindPopupSwingAnimation(_bubble, {}, 3.0f, 6.0f);
    return true;
}

// Loads the pieces of the bubble's frame. They are not added to the node tree: _resizeBubble
// positions them and _bakeBubble draws them into one picture.
void Tutorial::_createBubbleParts() {
    struct PartSource {
        const char* frame;
        Vec2 anchor;
        bool mirrored;
    };
    static constexpr const char* PREFIX = "ui_noscale/tutorial_bubble_";
    // The row order must match the BubblePart values, because the row number is the index into
    // _bubbleParts. Anchors face the bubble's middle, so border pieces lie outside the content
    // area: the lower left corner hangs from its own upper right point. Mirrored rows reuse the
    // left-hand art on the right.
    const std::array<PartSource, NUM_BUBBLE_PARTS> sources{{
        {"corner_bottom", {1.0f, 1.0f}, false},
        {"bottom", {0.5f, 1.0f}, false},
        {"corner_bottom", {0.0f, 1.0f}, true},
        {"side", {1.0f, 0.5f}, false},
        {"fill", {0.5f, 0.5f}, false},
        {"side", {0.0f, 0.5f}, true},
        {"corner_top", {1.0f, 0.0f}, false},
        {"top", {0.5f, 0.0f}, false},
        {"corner_top", {0.0f, 0.0f}, true},
        {"arrow", {0.0f, 0.0f}, false},
    }};
    for (size_t i = 0; i < sources.size(); ++i) {
        Sprite* part = frame(std::string(PREFIX) + sources[i].frame);
        if (part == nullptr) return;
        part->setAnchorPoint(sources[i].anchor);
        part->setFlippedX(sources[i].mirrored);
        _bubbleParts[i] = part;
    }
    // One shared scale makes the lower left corner one interface unit wide and keeps the line
    // thickness equal across pieces. With a unit of 40 and a corner frame 80 wide it is 0.5.
    // _resizeBubble later overrides the stretched axes.
    const float scale = uiUnit() / _bubbleParts[LOWER_LEFT]->getContentSize().width;
    for (auto& part : _bubbleParts) part->setScale(scale);
}

// Null until the first step has been laid out, and also when the render target could not be
// created.
Sprite* Tutorial::getBakedBubble() const {
    return dynamic_cast<Sprite*>(_bubble->getChildByTag(BAKED_BUBBLE_TAG));
}

// Shows the current step: text, the extras tied to its number, an optional button and picture,
// then layout and entrance. The callback goes to whatever can end the step, be it button, back
// key, touch or watcher, and each of them leads to _close, which advances _step before calling it.
// The point places the hand in steps 4, 5 and 7 and is not used otherwise.
void Tutorial::step(std::function<void()> callback, const Vec2& point) {
    const float unit = uiUnit();
    const Vec2 screen = screenSize();

    // _close keeps the bubble and what is inside it, so the previous step's text is removed here,
    // and its button and picture further down.
    _bubble->removeChildByTag(TEXT_TAG);
    vorn::Text* text = outlinedText(PlatformBridge::getLocaleString("tutorial_" + std::to_string(_step)),
                                    0.9f * unit, INK, -0.5f);
    text->setTag(TEXT_TAG);
    _bubble->addChild(text);
    const Size textSize = text->getContentSize();

    const float foxWidth = _foxHolder->getContentSize().width;
    const float foxHeight = _foxHolder->getContentSize().height;
    // Lower edge of the pathway: a centre at 400 and a height of 120 give 340.
    const float pathwayBottom = static_cast<float>(_host->getPathwayPosition(1)) -
                                static_cast<float>(_host->getPathwayHeight()) / 2.0f;
    const TutorialSteps::Layout layout =
        TutorialSteps::getLayout(_step, screen.y, foxHeight, textSize.height, pathwayBottom);

    _bubble->removeChildByTag(BUTTON_TAG);
    _bubble->removeChildByTag(PICTURE_TAG);
    if (_step == 1) {
        _addPathwayHighlight(callback);
    } else if (_step == 4) {
        _addBobbingHand(point);
        _watch([] { return Player::getInstance()->getAttribute("elements_cooldown")->getLevel() > 1; },
               callback);
    } else if (_step == 5) {
        _addBobbingHand(point);
        _watch([] { return Util::isReplacingScene(); }, callback);
    } else if (_step == 7) {
        _addDraggingHand(point);
        // The layer is fetched once and the watcher keeps the raw pointer, so it has to live until
        // the step ends.
        Node* effects = _host->getEffectsLayer();
        _watch([effects] { return effects != nullptr && effects->getChildByName("tornado") != nullptr; },
               callback);
    }

    Node* button = layout.hasButton ? _createButton(callback) : nullptr;
    Size buttonSize;
    if (button != nullptr) {
        buttonSize = button->getContentSize();
        _bubble->addChild(button);
        // Only steps with a button react to the back key; handleBackKey tells them apart by
        // whether this listener exists.
        _addBackKeyListener(callback);
    }
    Sprite* picture = layout.picture.empty() ? nullptr : frame(layout.picture);
    float pictureHeight = 0.0f;
    if (picture != nullptr) {
        picture->setScale(2.75f * unit / picture->getContentSize().height);
        picture->setTag(PICTURE_TAG);
        pictureHeight = 2.75f * unit;
        _bubble->addChild(picture);
    }

    // Half a unit of margin on each side of the wider item. With a unit of 40, a text of 400 x 80,
    // a button of 200 x 72 and no picture, the bubble measures 440 x 172.
    const float width = std::max(textSize.width, buttonSize.width) + unit;
    const float height = textSize.height + (picture != nullptr ? pictureHeight + 0.5f * unit : 0.0f) +
                         buttonSize.height + 0.5f * unit;
    _resizeBubble(Size(width, height), layout.mirrored, layout.arrowFraction);

    const float textY = height / 2.0f - textSize.height / 2.0f;
    text->setPosition(0.0f, textY);
    if (picture != nullptr) {
        picture->setPosition(0.0f, textY - textSize.height / 2.0f - pictureHeight / 2.0f - 0.5f * unit);
    }
    // The button reaches a quarter unit below the content area. In a bubble 172 high with a unit
    // of 40 and a button of 72, its centre is at -86 + 36 - 10 = -60.
    if (button != nullptr)
        button->setPosition(0.0f, -height / 2.0f + buttonSize.height / 2.0f - 0.25f * unit);

    const bool m = layout.mirrored;
    // Centres the row of two units, bubble, two units and fox. x0 is the bubble's edge that
    // carries the arrow. For a screen of 1200, a unit of 40, a bubble of 440 and a fox of 300 it
    // is 150 + 440 + 80 = 670, so the bubble spans 230 to 670 and the fox 750 to 1050. Mirroring
    // reflects the row about the middle of the screen.
    const float x0 = (screen.x - 4.0f * unit - width - foxWidth) / 2.0f + width + 2.0f * unit;
    const float holderX = m ? screen.x - x0 : x0;
    // The holder's origin is the arrow, not the bubble's middle. This term undoes the offset set
    // in _resizeBubble, so the bubble's centre ends up at bubbleY whatever the arrow's height.
    _bubbleHolder->setPosition(holderX, layout.bubbleY - (0.5f - layout.arrowFraction) * height);
    _foxHolder->setPosition(holderX + (m ? -1.0f : 1.0f) * (2.0f * unit + foxWidth / 2.0f), layout.foxY);
    _fox->setFlippedX(m);
    // Must come last, since _appear reads the fox's position as the place to fly to.
    _appear(m);
}

// True means the key was used. While closing, the key is swallowed without effect; in a step
// without a button the result is false and the caller may act on the key itself.
bool Tutorial::handleBackKey() {
    if (_closing) return true;
    if (!_keyboardListener) return false;
    // _close takes its argument by value, so the callback survives when _close clears
    // _backKeyCallback.
    _close(_backKeyCallback);
    return true;
}

// Builds the step's button from an image and a label on a common node that has the image's scaled
// size. If the image frame is missing the result is null, and step() then adds neither button nor
// back key listener.
Node* Tutorial::_createButton(const std::function<void()>& callback) {
    const float unit = uiUnit();
    Sprite* image = frame("ui/button");
    if (image == nullptr) return nullptr;
    image->setScale(1.8f * unit / image->getContentSize().height);
    auto* content = vorn::TweenNode::create();
    content->setCascadeOpacityEnabled(true);
    content->addChild(image);
    content->addChild(outlinedText(PlatformBridge::getLocaleString(TutorialSteps::getButtonTextKey(_step)),
                                   1.05f * unit, Color3B::WHITE, 0.0f));
    content->setContentSize(Size(image->getContentSize().width * image->getScale(), 1.8f * unit));

    vorn::Button* button = vorn::Button::create(
        [this, callback] {
            _close(callback);
            SoundEngine::playSound("button", false, false, false);
        },
        content, vorn::Button::createScalePressBehaviour(0.1f, 1.075f), LISTENER_PRIORITY);
    button->setCascadeOpacityEnabled(true);
    button->setTag(BUTTON_TAG);
    button->setName(BUTTON_NAME);
    // The button starts locked and opens after REACTION_DELAY, so a tap that lands just as the
    // bubble appears does not dismiss it.
    button->lock(OWN_LOCK);
    button->runAction(Sequence::create(DelayTime::create(REACTION_DELAY),
                                       CallFunc::create([button] { button->unlock(OWN_LOCK); })));
    // The bubble swings; its button stays upright.
    Node* bubble = _bubble;
    // Runs every frame. The button is a child of the bubble, so the bubble pointer is valid for as
    // long as this job runs.
    button->schedule([button, bubble](float) { button->setRotation3D(-bubble->getRotation3D()); }, 0.0f,
                     "correctSwing");
    return button;
}

void Tutorial::_addBackKeyListener(const std::function<void()>& callback) {
    // Clears listeners left by an earlier step first, because overwriting the pointer would leave
    // the old one registered.
    _removeListeners();
    _backKeyCallback = callback;
    _keyboardListener = EventListenerKeyboard::create();
    _keyboardListener->onKeyReleased = [this](KeyCode key, Event*) {
        if (key == KeyCode::KEY_BACK) handleBackKey();
    };
    getEventDispatcher()->addEventListenerWithFixedPriority(_keyboardListener, LISTENER_PRIORITY);
}

// Step 1: lights up the pathway, points a hand at it and ends the step when the player touches it.
// The pictures are optional; the touch handling works without them.
void Tutorial::_addPathwayHighlight(const std::function<void()>& callback) {
    const Vec2 screen = screenSize();
    const auto centre = static_cast<float>(_host->getPathwayPosition(1));
    const auto pathwayHeight = static_cast<float>(_host->getPathwayHeight());

    if (Sprite* highlight = frame("battle_ui/tutorial_pathway_layer")) {
        highlight->setName(PATHWAY_NAME);
        highlight->setAnchorPoint(Vec2(0.5f, 0.52f));
        highlight->setScale((screen.x - static_cast<float>(U)) / highlight->getContentSize().width,
                            pathwayHeight / highlight->getContentSize().height);
        highlight->setPosition(screen.x / 2.0f, centre);
        // One pulse takes 0.6 + 0.25 + 0.25 = 1.1 s, the same as the hand's bob, so the two stay
        // in step.
        highlight->runAction(RepeatForever::create(
            Sequence::create(EaseSineInOut::create(FadeTo::create(0.6f, 170)), DelayTime::create(0.25f),
                             EaseSineInOut::create(FadeTo::create(0.25f, 255)))));
        addChild(highlight);
    }
    // The pointing mark and the hand share one place and size. The hand is added second, so it is
    // drawn on top, and only it bobs.
    for (const char* name : {"ui/tutorial_hand_point", "ui/tutorial_hand"}) {
        Sprite* hand = frame(name);
        if (hand == nullptr) continue;
        hand->setAnchorPoint(Vec2(0.5f, 0.75f));
        hand->setScale(1.75f * pathwayHeight / hand->getContentSize().height);
        hand->setPosition(0.7f * screen.x, centre);
        // Compared as a string, because comparing two char pointers would test addresses and not
        // text.
        if (std::string(name) == "ui/tutorial_hand") {
            hand->runAction(bob(1.75f * pathwayHeight));
        }
        addChild(hand);
    }

    // The listener is installed only after the delay, so touches made before then do not end the
    // step.
    scheduleOnce(
        [this, callback, centre, pathwayHeight](float) {
            _touchListener = EventListenerTouchOneByOne::create();
            _touchListener->setSwallowTouches(true);
            _touchListener->onTouchBegan = [this, callback, centre, pathwayHeight](Touch* touch, Event*) {
                // Accepts the first finger only, and only inside the pathway's band: with a centre
                // of 400 and a height of 120, y from 340 to 460. Returning false leaves other
                // touches to the listeners behind this one.
                if (touch->getId() != 0 ||
                    std::fabs(touch->getLocation().y - centre) > pathwayHeight / 2.0f) {
                    return false;
                }
                // _close releases this listener, so nothing captured here may be used after the
                // call.
                _close(callback);
                return true;
            };
            getEventDispatcher()->addEventListenerWithFixedPriority(_touchListener, LISTENER_PRIORITY);
        },
        REACTION_DELAY, TOUCH_LISTENER_KEY);
}

// Places a hand three interface units wide at the point, given in the overlay's own coordinates.
void Tutorial::_addBobbingHand(const Vec2& point) {
    Sprite* hand = frame("ui/tutorial_hand");
    if (hand == nullptr) return;
    hand->setAnchorPoint(Vec2(0.5f, 0.75f));
    const float scale = 3.0f * uiUnit() / hand->getContentSize().width;
    hand->setScale(scale);
    hand->setPosition(point);
    // A global order above the default draws the hand over nodes that are later in the scene tree.
    hand->setGlobalZOrder(1.0f);
    hand->runAction(bob(hand->getContentSize().height * scale));
    addChild(hand);
}

// Shows a drag from the point to the right end of the pathway at index 2. With a screen width of
// 1200, a pathway height of 120 and a centre of 400, the target is (1056, 364).
void Tutorial::_addDraggingHand(const Vec2& point) {
    Sprite* hand = frame("ui/tutorial_hand");
    if (hand == nullptr) return;
    const float pathwayHeight = static_cast<float>(_host->getPathwayHeight());
    const Vec2 target(static_cast<float>(SCREEN_WIDTH) - 1.2f * pathwayHeight,
                      static_cast<float>(_host->getPathwayPosition(2)) - 0.3f * pathwayHeight);
    hand->setAnchorPoint(Vec2(0.4f, 0.75f));
    const float scale = 3.0f * uiUnit() / hand->getContentSize().width;
    hand->setScale(scale);
    hand->setPosition(point);
    hand->setOpacity(0);
    hand->setGlobalZOrder(1.0f);
    const Vec2 press(0.0f, -0.1f * hand->getContentSize().height * scale);
    // One round takes 2.3 s. The final call puts the hand back while it is invisible; without it
    // the next round would start at the target, a little lower each time because of the press.
    hand->runAction(RepeatForever::create(Sequence::create(
        FadeTo::create(0.5f, 255), EaseSineInOut::create(MoveTo::create(0.8f, target)),
        EaseSineInOut::create(MoveBy::create(0.2f, press)), DelayTime::create(0.3f), FadeTo::create(0.5f, 0),
        CallFunc::create([hand, point] { hand->setPosition(point); }))));
    addChild(hand);
}

// Ends a step on a condition in the game, not on a tap. It starts checking after REACTION_DELAY
// and then looks every frame, so a condition that already holds closes the step at the first
// check. There is one key, hence one watcher at a time.
void Tutorial::_watch(const std::function<bool()>& condition, const std::function<void()>& callback) {
    schedule(
        [this, condition, callback](float) {
            if (!condition()) return;
            // Unscheduling may free this very function, so the callback is taken out first.
            std::function<void()> finished = callback;
            unschedule(WATCHER_KEY);
            _close(std::move(finished));
        },
        0.0f, Scheduler::REPEAT_FOREVER, REACTION_DELAY, WATCHER_KEY);
}

// Can be called repeatedly, as _close, onExit and _addBackKeyListener do. Resetting the pointers
// also tells handleBackKey that there is no button step to close.
void Tutorial::_removeListeners() {
    EventDispatcher* dispatcher = getEventDispatcher();
    if (_keyboardListener) {
        if (dispatcher != nullptr) dispatcher->removeEventListener(_keyboardListener);
        _keyboardListener.reset();
    }
    if (_touchListener) {
        if (dispatcher != nullptr) dispatcher->removeEventListener(_touchListener);
        _touchListener.reset();
    }
}

// Plays the entrance. The fox holder must already be at its final place, which is saved as the
// target before the holder is moved to its start half a fox width further out and below the
// screen. For a place of (900, 200) and a fox of 300 x 400 the start is (1050, -200).
void Tutorial::_appear(bool mirrored) {
    setVisible(true);
    setOpacity(0);
    runAction(FadeTo::create(0.25f, 255));

    const float side = mirrored ? -1.0f : 1.0f;
    const Vec2 place = _foxHolder->getPosition();
    const Vec2 start(place.x + side * _foxHolder->getContentSize().width / 2.0f,
                     -_foxHolder->getContentSize().height / 2.0f);
    _foxHolder->stopAllActions();
    _foxHolder->setPosition(start);
    _foxHolder->setOpacity(0);
    const BezierConfig path{Vec2(start.x, place.y), place, place};
    _foxHolder->runAction(Spawn::create(FadeTo::create(0.75f, 255),
                                        EaseElasticOut::create(BezierTo::create(1.5f, path), 0.75f)));

    // The shrink started by _close lasts as long as its fade, so it may still be attached when the
    // callback shows the next step at once.
    _bubbleHolder->stopAllActions();
    // The same scale at which _close leaves the bubble. The growth starts 0.2 s after the fox sets
    // off.
    _bubbleHolder->setScale(0.3f);
    _bubbleHolder->setOpacity(0);
    _bubbleHolder->runAction(Sequence::create(
        DelayTime::create(0.2f), Spawn::create(FadeTo::create(0.5f, 255),
                                               EaseElasticOut::create(ScaleTo::create(0.75f, 1.0f), 0.5f))));

    const int sound = SoundEngine::playSound("transition", false, false, false);
    SoundEngine::setSoundVolume(sound, 0.3f);
}

// The single way out of a step for button, back key, touch and watcher. It records the progress,
// cuts off the other triggers, animates everything away and calls back after the fade. The flag
// makes later triggers during that half second do nothing.
void Tutorial::_close(std::function<void()> callback) {
    if (_closing) return;
    _closing = true;
    Util::setLockOnAllDescendantButtons(this, true, OWN_LOCK);
    // Advanced before the callback runs, so a callback that calls step() gets the next step.
    ++_step;
    Player* player = Player::getInstance();
    // Progress never goes down: closing step 3 with a stored progress of 6 leaves 6.
    player->setTutorialProgress(std::max(player->getTutorialProgress(), _step));
    unschedule(WATCHER_KEY);
    // Without this, a touch listener still waiting for its delay would be installed after the step
    // had ended.
    unschedule(TOUCH_LISTENER_KEY);
    _removeListeners();
    _backKeyCallback = nullptr;

    const float foxHeight = _foxHolder->getContentSize().height;
    _bubbleHolder->stopAllActions();
    _bubbleHolder->runAction(EaseBackIn::create(ScaleTo::create(0.5f, 0.3f)));
    _foxHolder->stopAllActions();
    // A small hop up, then a drop. For a fox 400 high that is +20 and then -420, which leaves it a
    // full height below its place.
    _foxHolder->runAction(
        Sequence::create(EaseSineInOut::create(MoveBy::create(0.2f, Vec2(0.0f, 0.05f * foxHeight))),
                         EaseSineIn::create(MoveBy::create(0.2f, Vec2(0.0f, -1.05f * foxHeight)))));
    // Stops the fade-in of _appear, which would otherwise compete with the fade-out for the
    // opacity when a step closes early.
    stopAllActions();
    runAction(
        Sequence::create(FadeTo::create(0.5f, 0), CallFunc::create([this, callback = std::move(callback)] {
                             setVisible(false);
                             auto& children = getChildren();
                             // Removes the step's highlight and hands but keeps the three lasting
                             // nodes. Going backwards keeps the remaining indexes valid as
                             // children are removed.
                             for (size_t i = children.size(); i-- > 0;) {
                                 Node* child = children.at(i);
                                 if (child != _veil && child != _bubbleHolder && child != _foxHolder) {
                                     removeChild(child);
                                 }
                             }
                             // Reset before the callback, since a step shown from inside it could
                             // not be closed while the flag is set.
                             _closing = false;
                             if (callback) callback();
                         })));
}

// Arranges the pieces around the bubble's centre for the given content size, stretches edges and
// fill, sets the arrow and bakes the result. The arrow fraction runs from 0 at the bottom to 1 at
// the top.
void Tutorial::_resizeBubble(const Size& size, bool mirrored, float arrowFraction) {
    const float w = size.width;
    const float h = size.height;
    const float e = 0.25f * static_cast<float>(U);
    auto place = [this](BubblePart part, float x, float y) { _bubbleParts[part]->setPosition(x, y); };
    place(LOWER_LEFT, -w / 2.0f, -h / 2.0f);
    place(LOWER_RIGHT, w / 2.0f, -h / 2.0f);
    place(UPPER_LEFT, -w / 2.0f, h / 2.0f);
    place(UPPER_RIGHT, w / 2.0f, h / 2.0f);
    place(LOWER_EDGE, 0.0f, -h / 2.0f);
    place(UPPER_EDGE, 0.0f, h / 2.0f);
    place(LEFT_EDGE, -w / 2.0f, 0.0f);
    place(RIGHT_EDGE, w / 2.0f, 0.0f);
    place(FILL, 0.0f, 0.0f);
    for (BubblePart edge : {LOWER_EDGE, UPPER_EDGE}) {
        // Stretches the length only, so the border keeps its thickness. The extra e makes the edge
        // run under both corners: with U at 80 and a width of 440 it is 460 long, 10 past each
        // end.
        _bubbleParts[edge]->setScaleX((w + e) / _bubbleParts[edge]->getContentSize().width);
    }
    for (BubblePart edge : {LEFT_EDGE, RIGHT_EDGE}) {
        _bubbleParts[edge]->setScaleY((h + e) / _bubbleParts[edge]->getContentSize().height);
    }
    const Size fill = _bubbleParts[FILL]->getContentSize();
    _bubbleParts[FILL]->setScale((w + e) / fill.width, (h + e) / fill.height);

    Sprite* arrow = _bubbleParts[ARROW];
    arrow->setAnchorPoint(Vec2(mirrored ? 1.0f : 0.0f, arrowFraction));
    arrow->setFlippedX(!mirrored);
    // On the side facing the fox. A fraction of 0.25 in a bubble 200 high gives y = -50.
    arrow->setPosition((mirrored ? -1.0f : 1.0f) * w / 2.0f, (arrowFraction - 0.5f) * h);
    // Moves the bubble so that the arrow's anchor lies on the holder's origin; step() relies on
    // this when it places the holder.
    _bubble->setPosition(-arrow->getPosition());

    // The old picture goes first, so that the tag finds only the new one. Baking has to wait until
    // all pieces are in place.
    _bubble->removeChildByTag(BAKED_BUBBLE_TAG);
    _bakeBubble();
    _bubbleHolder->setContentSize(size);
}

// The ten pieces overlap, so drawn one by one they would show seams while the bubble fades; one
// baked picture fades as a whole. The picture shows only the part of the target the pieces cover:
// a screen-sized quad that swings in 3-D costs the rasteriser far more than the bubble itself.
void Tutorial::_bakeBubble() {
    RenderTexture* target = RenderTexture::create(SCREEN_WIDTH, SCREEN_HEIGHT);
    // Without a target the bubble has no background, but its text and button still show.
    if (target == nullptr) return;
    const Vec2 centre = screenSize() / 2.0f;
    Rect covered;
    target->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < _bubbleParts.size(); ++i) {
        Sprite* part = _bubbleParts[i];
        const Vec2 position = part->getPosition();
        // The pieces are laid out around (0, 0), so they are shifted to the middle of the target
        // for drawing and put back afterwards. A bubble larger than the screen would be cut off.
        part->setPosition(position + centre);
        // The first box is taken as it is, because a union with the empty start value could pull
        // the corner (0, 0) into the area.
        covered = i == 0 ? part->getBoundingBox() : covered.unionWithRect(part->getBoundingBox());
        target->visitNode(part);
        part->setPosition(position);
    }
    target->end();
    target->getTexture()->setAntiAliasTexParameters();
    // Target rows run bottom-up, so design y is the row; the flip shows them the right way up.
    Sprite* baked = Sprite::createWithTexture(target->getTexture(), covered);
    baked->setFlippedY(true);
    // Turns the covered area's middle back into bubble coordinates. The arrow makes the area
    // lopsided: on a screen 1200 wide, a span from 370 to 850 has its middle at 610 and puts the
    // picture at x = 10.
    baked->setPosition(covered.getMidX() - centre.x, covered.getMidY() - centre.y);
    baked->setTag(BAKED_BUBBLE_TAG);
    // Behind the text, picture and button, which are added at the default order.
    _bubble->addChild(baked, -1);
}
