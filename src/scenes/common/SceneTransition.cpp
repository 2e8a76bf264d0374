// Util's scene transition: the one way between the full-screen scenes.
#include <memory>

#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FadeActions.h"
#include "engine/InstantActions.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "scenes/common/MemoryHelper.h"
#include "scenes/common/SceneDirectory.h"
#include "scenes/common/SceneUtil.h"
#include "sound/SoundEngine.h"
#include "util/Util.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"

using engine::Node;
using engine::Vec2;

namespace {

// Covers the running scene with the target's background, loads the target's atlases behind it and
// then swaps the scenes. replaceSceneWithTransition checks the request, cuts off input and starts
// a timed sequence on the background; its last step starts the loader, which reports each atlas to
// completeTransition. That either moves the progress bar or, on the finishing call, creates and
// shows the new scene. The background, found by its name under the running scene, is also the only
// mark that a transition is under way.
constexpr float FADE_DELAY = 0.3f;
constexpr float FADE_DURATION = 0.3f;
constexpr float AFTER_FADE_DELAY = 0.1f;
constexpr float PROGRESS_BAR_WIDTH_SHARE = 0.2f;
const char* const PROGRESS_BAR_NAME = "progressBar";
const char* const PROGRESS_FILLING_NAME = "filling";

// The bar at the bottom centre of the design area, one fifth of its width wide; nullptr (with a
// log line) when the shared interface frames are missing, in which case the load runs unshown.
Node* createProgressBar(Node* background) {
    engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("ui/progress_bar_back");
    engine::Sprite* filling = engine::Sprite::createWithSpriteFrameName("ui/progress_bar_fill");
    engine::Sprite* front = engine::Sprite::createWithSpriteFrameName("ui/progress_bar_front");
    if (!back || !filling || !front || back->getContentSize().width <= 0.0f) {
        engine::log("Util: progress bar frames missing");
        return nullptr;
    }
    Node* bar = Node::create();
    bar->setName(PROGRESS_BAR_NAME);
    bar->setCascadeOpacityEnabled(true);
    // Converts the bottom centre of the design area into the background's own coordinates, since
    // the bar becomes its child.
    bar->setPosition(background->convertToNodeSpace(Vec2(static_cast<float>(SCREEN_WIDTH / 2), 0.0f)));

    const float backWidth = back->getContentSize().width;
    // An anchor of -1 in height lifts the picture one full height of its own above the bar's
    // origin, clear of the bottom edge.
    back->setAnchorPoint(Vec2(0.5f, -1.0f));
    // The background's nodes are numbered from 1 upwards, so 12 to 14 draw over them as long as
    // there are fewer than twelve.
    back->setGlobalZOrder(12);
    bar->addChild(back);
    // Dividing by the background's scale cancels what the bar inherits from its parent. With a
    // design width of 1000, a picture 400 wide and a background scale of 2, the bar gets 0.25 and
    // appears 400 * 0.25 * 2 = 200 wide, one fifth.
    bar->setScale(static_cast<float>(SCREEN_WIDTH) * PROGRESS_BAR_WIDTH_SHARE / backWidth /
                  background->getScaleX());

    filling->setName(PROGRESS_FILLING_NAME);
    // Anchored at its left edge, the filling grows to the right when showProgress changes its
    // horizontal scale.
    filling->setAnchorPoint(Vec2(0.0f, -1.0f));
    filling->setPositionX(-0.5f * backWidth);
    filling->setGlobalZOrder(13);
    bar->addChild(filling);

    front->setAnchorPoint(back->getAnchorPoint());
    front->setGlobalZOrder(14);
    bar->addChild(front);

    background->addChild(bar);
    return bar;
}

void showProgress(Node* background, float progress) {
    Node* bar = background->getChildByName(PROGRESS_BAR_NAME);
    // Created on the first report worth showing, then found again by name.
    if (!bar) bar = createProgressBar(background);
    if (!bar) return;
    if (Node* filling = bar->getChildByName(PROGRESS_FILLING_NAME)) filling->setScaleX(progress);
}

// After each atlas, and once at the end: the finishing call shows the new scene.
void completeTransition(const SceneDirectory::Entry& entry, const engine::RefPtr<Node>& background,
                        float progress, bool finished, bool newlyLoaded) {
    if (!finished) {
        if (newlyLoaded) showProgress(background.get(), progress);
        return;
    }
    engine::Scene* scene = entry.create();
    if (scene) {
        engine::Director::getInstance()->replaceScene(scene);
        if (entry.onEnteringTransition) entry.onEnteringTransition(scene);
    } else {
        engine::log("Util: the target scene could not be created");
    }
    // Done whether or not the scene could be created; otherwise isReplacingScene would stay true
    // on a scene that keeps running.
    background->removeFromParent();
}

}  // namespace

void Util::replaceSceneWithTransition(const std::function<void()>& preparation,
                                      const std::string& sceneName) {
    const SceneDirectory::Entry* entry = SceneDirectory::find(sceneName);
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* running = director->getRunningScene();
    // Tested before any listener is dropped, so a refused call leaves the running scene its input.
    if (!entry || !running || isReplacingScene()) {
        engine::log("Util: no transition to scene %s", sceneName.c_str());
        return;
    }

    engine::EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->removeEventListenersForType(engine::EventListener::Type::TOUCH_ONE_BY_ONE);
    dispatcher->removeEventListenersForType(engine::EventListener::Type::KEYBOARD);
    if (preparation) preparation();

    Node* background = entry->createAndPlaceBackground();
    if (!background) {
        engine::log("Util: scene %s gave no background", sceneName.c_str());
        return;
    }
    background->setName(SCENE_TRANSITION_BACKGROUND_NAME);
    // The picture is drawn above the old scene, in its own tree order.
    int drawingOrder = 0;
    // Opacity has to cascade through the whole subtree, or the fade on the root would leave the
    // children fully visible.
    vorn::traverseNodeDescendants(
        background,
        [&drawingOrder](Node* node) {
            node->setCascadeOpacityEnabled(true);
            node->setGlobalZOrder(static_cast<float>(++drawingOrder));
        },
        true, true);
    // Made transparent before it joins the scene, so it cannot flash up during the delay before
    // the fade.
    background->setOpacity(0);
    running->addChild(background);

    // The entry is copied: registrations may change while the transition runs.
    auto target = std::make_shared<const SceneDirectory::Entry>(*entry);
    // Keeps the background alive until the last loader callback is done with it, even after it has
    // left its parent.
    const engine::RefPtr<Node> held(background);
    auto continuation = [target, held, sceneName] {
        SoundEngine::stopSounds(false);
        auto completion = [target, held](float progress, bool finished, bool newlyLoaded) {
            completeTransition(*target, held, progress, finished, newlyLoaded);
        };
        if (target->numTextures > 0) {
            MemoryHelper::loadSceneTextures(sceneName, completion);
        } else {
            // Without atlases the same completion runs at once as the finishing call.
            completion(1.0f, true, false);
        }
    };
    // Loading begins 0.3 + 0.3 + 0.1 = 0.7 s after the start, when the old scene is fully covered
    // and the fade can no longer stutter.
    background->runAction(engine::Sequence::create(
        engine::DelayTime::create(FADE_DELAY), engine::FadeTo::create(FADE_DURATION, 255),
        engine::DelayTime::create(AFTER_FADE_DELAY), engine::CallFunc::create(continuation)));
}

bool Util::isReplacingScene() {
    const engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    return running && running->getChildByName(SCENE_TRANSITION_BACKGROUND_NAME) != nullptr;
}
