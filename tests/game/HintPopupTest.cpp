// The new-monster hint popup on the real engine headless: content, closing, locks, demo cycles and sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "HintPopupTestSupport.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/View.h"
#include "engine/base/RefPtr.h"
#include "player/Player.h"
#include "scenes/common/ActionUtil.h"
#include "sound/SoundEngine.h"
#include "support/DesignTouches.h"
#include "support/RecordingAudioEngine.h"
#include "support/RecordingHost.h"
#include "support/TemporaryStore.h"
#include "tutorial/HintPopup.h"
#include "vorn/Button.h"
#include "vorn/Text.h"

using engine::Director;
using engine::Node;
using engine::Sprite;
using engine::Vec2;
using hint_popup_test::framesFor;
using hint_popup_test::HEIGHT;
using hint_popup_test::POPUP_HEIGHT;
using hint_popup_test::step;

namespace {

// Opens the popup over a small scene with one button, moves the engine on by counted frames, and
// compares nodes, locks, listeners and recorded sounds with what should hold at that moment. The
// fixture owns the scene and a reference to the popup, and the parameterised suites build on it
// with one row per monster kind or way of closing. Times within a test add up from the moment the
// popup opens, so changing one step shifts every later check in that test. Demo sprites are found
// by tag or by picture, because the demo replaces its monster in each cycle.
const engine::Color3B DARK(26, 36, 59);

class HintPopupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { hint_popup_test::loadFrames(); }
    static void TearDownTestSuite() { hint_popup_test::unloadFrames(); }

    // The director is purged first so that the screen, scene and listeners of an earlier test
    // cannot leak in. The listener count is taken last, after the scene has run a frame with its
    // button, so that later differences come from the popup alone.
    void SetUp() override {
        Director::purge();
        hint_popup_test::setUpScreen();
        Player::destroyInstance();
        SoundEngine::deinit();
        _scene = engine::Scene::create();
        // One of the battle's own buttons, which must hold the popup's lock while it is shown.
        Node* content = Node::create();
        content->setContentSize(engine::Size(100, 50));
        _sceneButton = vorn::Button::create([] {}, content, vorn::Button::createEmptyPressBehaviour(), 1);
        _sceneButton->setPosition(60, 700);
        _scene->addChild(_sceneButton);
        Director::getInstance()->runWithScene(_scene);
        step();
        _listenersBefore = dispatcher()->getListenerCount();
    }
    // The popup reference is dropped before the director is purged, so the fixture does not hold a
    // node of an engine that has been torn down.
    void TearDown() override {
        _popup.reset();
        SoundEngine::deinit();
        Player::destroyInstance();
        Director::purge();
        hint_popup_test::resetScreen();
    }

    // Shows the popup at z-order 10 and counts its close callbacks in _closed. A second call
    // replaces the held reference, so a test that opens two popups closes the first one and lets
    // it go before that.
    HintPopup* open(const std::string& kind, Hint hint = Hint::NEW_MONSTER) {
        _popup = HintPopup::createAndDisplay(hint, kind, 10, [this] { ++_closed; });
        return _popup.get();
    }
    float popupWidth() const { return _popup->getContentSize().width; }
    // Looked up anew on each call, so it returns null once the monster has been removed and finds
    // the fresh one in the next cycle. It needs a popup that has a demo node.
    Sprite* monster() const { return dynamic_cast<Sprite*>(demo()->getChildByTag(HintPopup::MONSTER_TAG)); }
    Sprite* ice() const { return dynamic_cast<Sprite*>(demo()->getChildByTag(HintPopup::ICE_TAG)); }
    Node* demo() const { return _popup->getDemoNode(); }
    // Demo sprites showing the frame (shots, venom, aura: pictures that do not animate).
    std::vector<Sprite*> spritesShowing(const std::string& frame) const {
        std::vector<Sprite*> found;
        // Sprites are matched by the identity of their cached frame, not by name. An animated
        // sprite would match just while that one picture is showing, hence the limit to still
        // pictures.
        const auto* wanted = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        for (Node* child : demo()->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (sprite && sprite->getSpriteFrame() == wanted) found.push_back(sprite);
        }
        return found;
    }
    // Reads the length from the animation itself, so waits based on it follow the art when frames
    // are added or removed.
    static float animationDuration(const std::string& name) {
        return ActionUtil::loadFrameAnimation(name, 20)->getDuration();
    }
    static engine::EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    // Sends both halves of a key stroke, so that no key is left held down for the next press.
    static void pressBack() {
        Director::getInstance()->getView()->handleKey(engine::KeyCode::KEY_BACK, true);
        Director::getInstance()->getView()->handleKey(engine::KeyCode::KEY_BACK, false);
    }
    // Touches the node's local origin in world coordinates and lets one frame pass between finger
    // down and finger up. It only sends the touch, so a locked button can be tapped too, to show
    // that nothing happens.
    static void tap(const Node* node) {
        const Vec2 at = node->convertToWorldSpace(Vec2::ZERO);
        touchDown(at.x, at.y);
        step();
        touchUp(at.x, at.y);
    }
    std::vector<std::string> sounds() const { return hint_popup_test::playedSounds(_audio); }

    TemporaryStore _store;
    RecordingHost _host;
    RecordingAudioEngine _audio;
    engine::Scene* _scene = nullptr;
    vorn::Button* _sceneButton = nullptr;
    // A counted reference keeps the popup alive after it has removed itself from the scene, so its
    // parent and its button can still be read then.
    engine::RefPtr<HintPopup> _popup;
    size_t _listenersBefore = 0;
    int _closed = 0;
};

// A line break in the ability text selects the two-line layout checks in the test.
struct ContentCase {
    const char* kind;
    const char* ability;
};

void PrintTo(const ContentCase& c, std::ostream* out) {
    *out << c.kind;
}

class HintPopupContentTest : public HintPopupTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(HintPopupContentTest, ShowsTitleAbilityAndTheKindMeetingAnIceElement) {
    const ContentCase& c = GetParam();
    open(c.kind);
    EXPECT_EQ(_popup->getParent(), _scene);
    EXPECT_EQ(_popup->getLocalZOrder(), 10);
    EXPECT_EQ(_popup->getPosition(), Vec2(512, 384));
    EXPECT_FALSE(_popup->isVisible()) << "hidden until the show animation starts";
    EXPECT_EQ(_popup->getOpacity(), 0);
    EXPECT_FLOAT_EQ(_popup->getScale(), 0.5f);
    EXPECT_TRUE(_popup->isCascadeOpacityEnabled());
    EXPECT_NEAR(_popup->getContentSize().height, POPUP_HEIGHT, 1e-3f);
    const float ch = POPUP_HEIGHT;

    // The veil is the first child, so among children of equal z-order it is drawn first and lies
    // beneath the rest.
    auto* veil = dynamic_cast<engine::LayerColor*>(_popup->getChildren().at(0));
    ASSERT_NE(veil, nullptr);
    // Twice the 1024 by 768 area, because the popup starts at scale 0.5 and the veil shrinks with
    // it. Around (512, 384) the halved veil still reaches from 0 to 1024 across and from 0 to 768
    // up.
    EXPECT_EQ(veil->getContentSize(), engine::Size(2048, 1536));
    EXPECT_EQ(veil->getPosition(), Vec2(-1024, -768));
    EXPECT_EQ(veil->getOpacity(), 128);

    // Collected in child order, which the indices below rely on: title, caption, then ability
    // text.
    std::vector<vorn::Text*> texts;
    for (Node* child : _popup->getChildren()) {
        if (auto* text = dynamic_cast<vorn::Text*>(child)) texts.push_back(text);
    }
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->getText(), "New monster!");
    EXPECT_EQ(texts[0]->getPosition(), Vec2(0, 0.3f * ch));
    EXPECT_EQ(texts[1]->getText(), "Special ability:");
    EXPECT_NEAR(texts[1]->getPositionY(), -0.1f * ch, 1e-3f);
    EXPECT_EQ(texts[2]->getText(), c.ability);
    EXPECT_EQ(texts[2]->getColor(), DARK) << "dark text on a light outline";
    EXPECT_EQ(texts[0]->getColor(), engine::Color3B::WHITE);
    // The text hangs right under its caption; a two-line one pushes the OK button down.
    const float captionBottom = texts[1]->getPositionY() - texts[1]->getContentSize().height / 2.0f;
    // The content size leaves out the node's own scale, so it is multiplied in here; the ability
    // text may be scaled, and its top edge has to meet the caption's bottom edge.
    const float textHeight = texts[2]->getContentSize().height * texts[2]->getScale();
    EXPECT_NEAR(texts[2]->getPositionY() + textHeight / 2.0f, captionBottom, 1e-3f);
    const bool twoLines = std::string(c.ability).find('\n') != std::string::npos;
    for (vorn::Text* text : texts) EXPECT_EQ(text->getLocalZOrder(), 1);

    vorn::Button* ok = _popup->getOkButton();
    if (twoLines) {
        EXPECT_LT(ok->getPositionY(), -0.3f * ch);
        // 0.9 * 32 = 28.8 is half of the button's height of 1.8 * 32 = 57.6, so this compares the
        // text's bottom edge with the button's top edge: the two must not overlap.
        EXPECT_GT(texts[2]->getPositionY() - textHeight / 2.0f, ok->getPositionY() + 0.9f * 32);
    } else {
        EXPECT_EQ(ok->getPosition(), Vec2(0, -0.3f * ch));
        EXPECT_FLOAT_EQ(texts[2]->getScale(), 1.0f);
    }
    EXPECT_EQ(ok->getTouchPriority(), 1);
    EXPECT_NEAR(ok->getContentSize().height, 1.8f * 32, 1e-3f);

    // One frame runs before the demo is examined, so the monster has already moved a little; its x
    // is therefore compared with a tolerance of a whole unit while its y must match exactly.
    step();
    ASSERT_NE(ice(), nullptr);
    ASSERT_NE(monster(), nullptr);
    auto* cache = engine::SpriteFrameCache::getInstance();
    EXPECT_EQ(ice()->getPosition(), Vec2(-0.2f * popupWidth(), 0.1f * ch));
    // The scaled height is 2.75 * 32 = 88 whatever the size of the source picture. The monster is
    // then required to have the same scale, not the same height.
    EXPECT_NEAR(ice()->getContentSize().height * ice()->getScale(), 2.75f * 32, 1e-3f);
    EXPECT_NE(ice()->getActionByTag(HintPopup::ICE_IDLE_ACTION_TAG), nullptr) << "idles for ever";
    EXPECT_NEAR(monster()->getPositionX(), 0.2f * popupWidth(), 1.0f) << "just set out";
    EXPECT_EQ(monster()->getPositionY(), 0.1f * ch);
    EXPECT_FLOAT_EQ(monster()->getScale(), ice()->getScale());
    EXPECT_NE(monster()->getActionByTag(HintPopup::MONSTER_ANIMATION_ACTION_TAG), nullptr);
    const std::string walk = std::string("monsters/") + c.kind + "_walk_";
    const auto* frame = monster()->getSpriteFrame();
    bool walking = false;
    // Which picture of the walk is showing after one frame is not fixed, so any of the numbers 0
    // to 63 is accepted.
    for (int i = 0; i < 64; ++i) walking |= frame == cache->getSpriteFrameByName(walk + std::to_string(i));
    EXPECT_TRUE(walking) << "shows a frame of its walk";
}

INSTANTIATE_TEST_SUITE_P(Kinds, HintPopupContentTest,
                         ::testing::Values(ContentCase{"pinkie", "Small, but very fast!"},
                                           ContentCase{"spike", "Shoots spikes from afar."},
                                           ContentCase{"bomb", "Explodes at your element\nand destroys it!"}),
                         [](const auto& info) { return std::string(info.param.kind); });

// Without a demo node the ice(), monster() and spritesShowing() helpers must not be used here.
// Locking, the back key and the callback are expected to work as they do for the full popup.
TEST_F(HintPopupTest, AnyOtherHintHasOnlyTheOkButton) {
    open("pinkie", static_cast<Hint>(1));
    step(framesFor(1.0f));
    EXPECT_EQ(_popup->getDemoNode(), nullptr);
    for (Node* child : _popup->getChildren()) EXPECT_EQ(dynamic_cast<vorn::Text*>(child), nullptr);
    EXPECT_FALSE(_popup->getOkButton()->isLocked());
    pressBack();
    step(framesFor(0.6f));
    EXPECT_EQ(_closed, 1);
}

// The purge takes away the scene that the fixture started. Creation must then return null before
// anything is registered, so the new director's dispatcher is asked for its count, not compared
// with the fixture's earlier one.
TEST_F(HintPopupTest, NeedsARunningScene) {
    Director::purge();
    EXPECT_EQ(HintPopup::createAndDisplay(Hint::NEW_MONSTER, "pinkie", 10, [] {}), nullptr);
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getListenerCount(), 0u)
        << "nothing left listening";
}

// The last way presses back 0.2 s after opening, while the OK button is still locked by the show
// animation, to show that the key does not depend on that lock.
enum class Closer { BUTTON, BACK_KEY, BACK_KEY_WHILE_BUTTON_WAITS };

void PrintTo(Closer closer, std::ostream* out) {
    *out << (closer == Closer::BUTTON     ? "button"
             : closer == Closer::BACK_KEY ? "back key"
                                          : "early back key");
}

class HintPopupClosingTest : public HintPopupTest, public ::testing::WithParamInterface<Closer> {};

TEST_P(HintPopupClosingTest, LocksTheSceneUntilClosedThenCallsBackOnceAndRemovesItself) {
    const Closer closer = GetParam();
    open("leggie");
    EXPECT_TRUE(_sceneButton->isLocked()) << "the rest of the scene waits";
    EXPECT_TRUE(_popup->getOkButton()->isLocked()) << "the button waits for the show animation";
    EXPECT_EQ(dispatcher()->getListenerCount(), _listenersBefore + 2) << "keyboard and OK button";
    step(framesFor(0.2f));
    EXPECT_TRUE(_popup->getOkButton()->isLocked());

    if (closer == Closer::BACK_KEY_WHILE_BUTTON_WAITS) {
        pressBack();
    } else {
        // Brings the time since opening to 0.2 + 0.4 = 0.6 s, by which the button must have been
        // unlocked and the popup be fully opaque.
        step(framesFor(0.4f));
        EXPECT_FALSE(_popup->getOkButton()->isLocked()) << "holds none of the scene's lock";
        EXPECT_TRUE(_popup->isVisible());
        EXPECT_EQ(_popup->getOpacity(), 255);
        if (closer == Closer::BUTTON) {
            tap(_popup->getOkButton());
        } else {
            pressBack();
        }
    }
    EXPECT_TRUE(_popup->isClosing());
    EXPECT_TRUE(_popup->getOkButton()->isLocked());
    EXPECT_TRUE(_sceneButton->isLocked());
    // For the early back key this is again 0.6 s after opening, the time by which the button is
    // unlocked in an undisturbed popup. It must stay locked here, or a second tap could close the
    // popup twice.
    step(framesFor(0.4f));
    pressBack();  // the popup no longer listens
    tap(_popup->getOkButton());
    EXPECT_EQ(_closed, 0) << "only after the popup has gone";
    EXPECT_EQ(_popup->getParent(), _scene);
    EXPECT_TRUE(_popup->getOkButton()->isLocked()) << "the delayed unlock does not reopen a closing popup";

    // Now 0.6 s into closing: the callback and the removal must have come between 0.4 s and this
    // point, and the scene's own button is free again.
    step(framesFor(0.2f));
    EXPECT_EQ(_closed, 1);
    EXPECT_EQ(_popup->getParent(), nullptr);
    EXPECT_FALSE(_sceneButton->isLocked());
    step();
    EXPECT_EQ(dispatcher()->getListenerCount(), _listenersBefore);
    pressBack();
    step(framesFor(1.0f));
    EXPECT_EQ(_closed, 1);
    const auto played = sounds();
    // Exactly one sound for the button case also shows that the second tap, on the closing popup,
    // was ignored. The back key plays no button sound at all.
    EXPECT_EQ(std::count(played.begin(), played.end(), "button"), closer == Closer::BUTTON ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Closers, HintPopupClosingTest,
                         ::testing::Values(Closer::BUTTON, Closer::BACK_KEY,
                                           Closer::BACK_KEY_WHILE_BUTTON_WAITS),
                         [](const auto& info) {
                             return info.param == Closer::BUTTON     ? "Button"
                                    : info.param == Closer::BACK_KEY ? "BackKey"
                                                                     : "EarlyBackKey";
                         });

// Both times are in seconds. The cycle is the walk plus 2.5 s, for example 1.25 + 2.5 = 3.75,
// except for "bomb" with 2.25 + 1.7 = 3.95.
struct CycleCase {
    const char* kind;
    float walk;
    float cycle;
};

void PrintTo(const CycleCase& c, std::ostream* out) {
    *out << c.kind;
}

class HintPopupCycleTest : public HintPopupTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(HintPopupCycleTest, TheDemoWalksArrivesFadesAndStartsAgainForEver) {
    const CycleCase& c = GetParam();
    open(c.kind);
    EXPECT_FLOAT_EQ(HintPopup::getDemoWalkDuration(c.kind), c.walk);
    const float start = 0.2f * popupWidth();
    // The walk covers 0.275 of the popup's width, from 0.2 right of the middle to 0.075 left of
    // it, which stops short of the ice at 0.2 left.
    const float arrived = start - 0.275f * popupWidth();
    float elapsed = 0.0f;
    // Takes a time since opening and runs just the frames still missing, so the checks can name
    // moments of the cycle. The times passed in must not go backwards.
    const auto stepTo = [&elapsed](float time) {
        step(framesFor(time - elapsed));
        elapsed = time;
    };
    // The second round is what proves the restart: for "pinkie" it begins at 3.75 s and must show
    // the same picture at the same offsets, with the monster back at the start.
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        const float begin = static_cast<float>(cycle) * c.cycle;
        stepTo(begin + 0.05f);
        ASSERT_NE(monster(), nullptr);
        EXPECT_NEAR(monster()->getPositionX(), start, 1.0f) << "a fresh monster at the start";
        EXPECT_NE(ice()->getActionByTag(HintPopup::ICE_IDLE_ACTION_TAG), nullptr);
        EXPECT_LT(demo()->getOpacity(), 40) << "fading in";
        stepTo(begin + 0.8f);
        EXPECT_EQ(demo()->getOpacity(), 255);
        stepTo(begin + c.walk - 0.1f);
        ASSERT_NE(monster(), nullptr);
        EXPECT_GT(monster()->getPositionX(), arrived + 0.5f) << "still on its way";
        stepTo(begin + c.walk + 0.05f);
        ASSERT_NE(monster(), nullptr);
        EXPECT_NEAR(monster()->getPositionX(), arrived, 1e-2f);
        // The fade-out takes the last 0.75 s of the cycle, so 0.8 s before the end the demo is
        // still opaque. For "pinkie" that is 2.95 s, and at 3.70 s it is nearly gone.
        stepTo(begin + c.cycle - 0.8f);
        EXPECT_EQ(demo()->getOpacity(), 255) << "held until the fade-out";
        stepTo(begin + c.cycle - 0.05f);
        EXPECT_LT(demo()->getOpacity(), 40) << "fading out";
    }
}

// "pinkie" walks fastest; "bomb" has exploded by the end of its walk and comes round 0.8 s sooner.
INSTANTIATE_TEST_SUITE_P(Kinds, HintPopupCycleTest,
                         ::testing::Values(CycleCase{"pinkie", 1.25f, 3.75f},
                                           CycleCase{"leggie", 2.25f, 4.75f},
                                           CycleCase{"bomb", 2.25f, 3.95f}),
                         [](const auto& info) { return std::string(info.param.kind); });

// Sounds in the order they start. The suffix " loop" marks a looped one, and the test looks for it
// on the last entry only, so a looped sound has to come last.
struct SoundCase {
    const char* kind;
    std::vector<std::string> sounds;
};

void PrintTo(const SoundCase& c, std::ostream* out) {
    *out << c.kind;
}

class HintPopupSoundTest : public HintPopupTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(HintPopupSoundTest, EachCycleHasTheKindsSoundsAtHalfVolumeAndFadesItsLoopOut) {
    const SoundCase& c = GetParam();
    const std::string kind = c.kind;
    open(kind);
    const float walk = HintPopup::getDemoWalkDuration(kind);
    // The moment the fade-out begins: 0.75 s, the walk, then a hold of 1 s, or 0.2 s for "bomb".
    // "leggie" gives 0.75 + 2.25 + 1.0 = 4.0, which leaves 0.75 s of its 4.75 s cycle.
    const float fadeOut = 0.75f + walk + (kind == "bomb" ? 0.2f : 1.0f);
    step(framesFor(fadeOut - 0.05f));
    EXPECT_EQ(sounds(), c.sounds);
    for (const auto& [id, volume] : _audio.effectVolumes) EXPECT_FLOAT_EQ(volume, 0.5f) << id;
    const bool loops = !c.sounds.empty() && c.sounds.back().ends_with(" loop");
    // Kept now because the popup gives up the id as soon as the fade-out begins, while the
    // recorded calls and volumes are still looked up by it afterwards.
    const int loop = HintPopup::getLoopedSoundId();
    EXPECT_EQ(loop != -1, loops);

    step(framesFor(0.1f));
    EXPECT_EQ(HintPopup::getLoopedSoundId(), -1);
    // This ends 0.65 s into the 0.75 s fade-out, so the loop has had time to stop but the next
    // cycle has not yet added sounds to the list.
    step(framesFor(0.6f));
    if (loops) {
        EXPECT_NE(std::find(_audio.calls.begin(), _audio.calls.end(), "stopEffect " + std::to_string(loop)),
                  _audio.calls.end())
            << "faded out and stopped before the next cycle";
        EXPECT_LT(_audio.effectVolumes[loop], 0.5f);
    }
    EXPECT_EQ(sounds(), c.sounds) << "nothing more in the fade-out";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HintPopupSoundTest,
    ::testing::Values(SoundCase{"leggie", {"monster_leggie_attack loop"}},
                      SoundCase{"pinkie", {"monster_pinkie_attack loop"}},
                      SoundCase{"firebird", {"monster_firebird_attack loop"}},
                      SoundCase{"splash", {"monster_splash_attack loop"}},
                      SoundCase{"sukkubus", {"monster_sukkubus_attack loop"}},
                      SoundCase{"spike", {"monster_spike_attack loop"}},
                      SoundCase{"water", {"element_shot_ice", "monster_water_attack loop"}},
                      SoundCase{"atom",
                                {"element_shot_ice", "monster_atom_die", "monster_atomsplitter_attack loop"}},
                      SoundCase{"bomb", {"monster_bomb_die", "element_die_ice"}}),
    [](const auto& info) { return std::string(info.param.kind); });

TEST_F(HintPopupTest, ClosingFadesTheLoopedSoundOutAndAReopenedPopupStartsWithoutOne) {
    open("leggie");
    // At 3.0 s "leggie" has arrived, at 2.25 s, and its fade-out at 4.0 s is still ahead, so the
    // looped sound is playing.
    step(framesFor(3.0f));
    const int loop = HintPopup::getLoopedSoundId();
    ASSERT_NE(loop, -1);
    pressBack();
    // The id is cleared at once on closing although the sound is still fading. That lets the next
    // popup begin without a loop, while the old sound is followed through the id saved above.
    EXPECT_EQ(HintPopup::getLoopedSoundId(), -1);
    step(framesFor(0.3f));
    EXPECT_GT(_audio.effectVolumes[loop], 0.0f) << "fading";
    EXPECT_LT(_audio.effectVolumes[loop], 0.5f);
    step(framesFor(0.3f));
    EXPECT_EQ(_audio.playingEffects.count(loop), 0u) << "stopped";
    EXPECT_EQ(_closed, 1);

    open("pinkie");
    EXPECT_EQ(HintPopup::getLoopedSoundId(), -1);
    step(framesFor(1.5f));
    EXPECT_NE(HintPopup::getLoopedSoundId(), -1);
}

TEST_F(HintPopupTest, NoDemoSoundStartsWhileThePopupIsClosing) {
    open("pinkie");  // arrives at 1.25 s, inside the closing animation
    step(framesFor(1.0f));
    pressBack();
    // Runs to 2.0 s, well past the arrival at 1.25 s that would have started the looped sound.
    step(framesFor(1.0f));
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(HintPopup::getLoopedSoundId(), -1);
}

TEST_F(HintPopupTest, TheAtomSplitsAndTheSplitterWalksOnToAttack) {
    open("atom");
    // The split comes at 0.6 of the 2.25 s walk, which is 1.35 s; the remaining 0.4, or 0.9 s, is
    // the splitter's walk.
    const float split = 0.6f * 2.25f;
    step(framesFor(split + 0.05f));
    std::vector<Sprite*> splitters;
    for (Node* child : demo()->getChildren()) {
        // A child that is not a sprite is stored as null here, which is why the search below tests
        // the pointer before asking for visibility.
        if (child != ice() && child != monster()) splitters.push_back(dynamic_cast<Sprite*>(child));
    }
    const auto found =
        std::find_if(splitters.begin(), splitters.end(), [](Sprite* s) { return s && !s->isVisible(); });
    ASSERT_NE(found, splitters.end()) << "the splitter waits hidden";
    engine::RefPtr<Sprite> splitter(*found);
    EXPECT_NEAR(splitter->getPositionX(), 0.2f * popupWidth(), 1e-2f);
    step(framesFor(animationDuration("monsters/atom_die") + 0.05f));
    EXPECT_EQ(monster(), nullptr);
    EXPECT_TRUE(splitter->isVisible());
    // Once the atom's death animation is over, the splitter needs 0.9 s to go from 0.2 to -0.075
    // of the width, the same end point as for a monster that walks all the way.
    step(framesFor(0.4f * 2.25f));
    EXPECT_NEAR(splitter->getPositionX(), -0.075f * popupWidth(), 1e-2f);
    EXPECT_NE(splitter->getActionByTag(HintPopup::MONSTER_ANIMATION_ACTION_TAG), nullptr) << "attacking";
}

TEST_F(HintPopupTest, TheIceShotLeavesVenomRockingOnTheIce) {
    open("water");
    // 0.55 * 2.25 + 0.1 is about 1.34 s, when the shot is in the air but has not hit; the venom
    // appears within the next 0.1 s.
    step(framesFor(0.55f * 2.25f + 0.1f));
    EXPECT_EQ(ice()->getActionByTag(HintPopup::ICE_IDLE_ACTION_TAG), nullptr) << "shooting";
    ASSERT_EQ(spritesShowing("elements/ice_shot").size(), 1u);
    EXPECT_TRUE(spritesShowing("elements/venom").empty());
    step(framesFor(0.1f));
    const auto venom = spritesShowing("elements/venom");
    ASSERT_EQ(venom.size(), 1u);
    EXPECT_EQ(venom[0]->getAnchorPoint(), Vec2(1, 1));
    // Where the ice was when it was hit, which is somewhere in its recoil.
    EXPECT_NEAR(venom[0]->getPositionX(), -0.2f * popupWidth(), 0.025f * popupWidth() + 1e-3f);
    EXPECT_EQ(venom[0]->getPositionY(), ice()->getPositionY());
    EXPECT_FLOAT_EQ(venom[0]->getScale(), 0.8f * ice()->getScale());
    EXPECT_LT(venom[0]->getOpacity(), 255) << "fading in";
    step(framesFor(0.5f));
    EXPECT_EQ(venom[0]->getOpacity(), 255);
    EXPECT_NEAR(venom[0]->getRotation(), -3.0f, 0.5f) << "rocks";
    step(framesFor(0.5f));
    EXPECT_NEAR(venom[0]->getRotation(), 3.0f, 0.5f) << "and back";
    EXPECT_TRUE(spritesShowing("elements/ice_shot").empty()) << "the shot removed itself";
    EXPECT_NE(ice()->getActionByTag(HintPopup::ICE_IDLE_ACTION_TAG), nullptr) << "idling again";
}

TEST_F(HintPopupTest, TheSpikeStopsAndFiresSpikesTowardsTheIce) {
    open("spike");
    step(framesFor(0.7f * 2.25f + 0.1f));
    const float x = 0.2f * popupWidth();
    // Compared exactly, because the monster stands on its starting place and has not moved at all.
    EXPECT_EQ(monster()->getPositionX(), x) << "stays";
    EXPECT_NE(monster()->getActionByTag(HintPopup::MONSTER_ANIMATION_ACTION_TAG), nullptr) << "attacking";
    const auto spikes = spritesShowing("monsters/spike_shot");
    ASSERT_EQ(spikes.size(), 1u);
    // Holding the spike lets its parent be read after it has taken itself out of the demo.
    engine::RefPtr<Sprite> first(spikes[0]);
    // The ice is to the left, so the distance flown is the start minus the current x and grows
    // with time.
    const float flown = x - first->getPositionX();
    EXPECT_GT(flown, 0.0f);
    step(framesFor(0.1f));
    EXPECT_GT(x - first->getPositionX(), flown) << "towards the ice";
    EXPECT_LT(x - first->getPositionX(), 0.3f * popupWidth());
    EXPECT_EQ(first->getOpacity(), 255);
    step(framesFor(0.2f));
    EXPECT_EQ(first->getParent(), nullptr) << "removed itself";
    // One spike per swing of the attack; each lives a quarter of a second, many frames, so none is
    // missed.
    const float swing = animationDuration("monsters/spike_attack");
    ASSERT_GT(swing, 0.0f);
    // Spikes are told apart by address. Keeping a reference to each one stops the memory of a
    // removed spike from being used again for a new one, which would then be taken for known and
    // not counted.
    std::vector<engine::RefPtr<Sprite>> seen{first};
    for (int i = 0; i < framesFor(2.0f); ++i) {
        step();
        for (Sprite* spike : spritesShowing("monsters/spike_shot")) {
            const auto known = [spike](const engine::RefPtr<Sprite>& s) { return s.get() == spike; };
            if (std::none_of(seen.begin(), seen.end(), known)) seen.emplace_back(spike);
        }
    }
    // Watched from 0.05 s to 2.35 s after the first spike.
    EXPECT_NEAR(static_cast<float>(seen.size()), 1.0f + 2.35f / swing, 1.0f);
}

TEST_F(HintPopupTest, TheSukkubusAuraFollowsItBehindAndTheSplashFadesAway) {
    open("sukkubus");
    step(framesFor(1.0f));
    const auto auras = spritesShowing("monsters/sukkubus_effect_0");
    ASSERT_EQ(auras.size(), 1u);
    EXPECT_EQ(auras[0]->getLocalZOrder(), -1);
    EXPECT_TRUE(auras[0]->isFlippedY());
    EXPECT_EQ(auras[0]->getAnchorPoint(), Vec2(0.5f, 0.6f));
    EXPECT_LT(monster()->getPositionX(), 0.2f * popupWidth() - 1.0f);
    // The aura may trail the monster by the distance of one frame, so x has a tolerance, while y
    // does not change during the walk and must be equal.
    EXPECT_NEAR(auras[0]->getPositionX(), monster()->getPositionX(), 3.0f) << "within a frame's walk";
    EXPECT_EQ(auras[0]->getPositionY(), monster()->getPositionY());
    _popup->close();
    // Lets the closing animation finish, so that the first popup has left the scene before the
    // second is opened.
    step(framesFor(0.6f));

    open("splash");
    step(framesFor(1.2f));
    EXPECT_EQ(monster()->getOpacity(), 0) << "invisible for a while";
    step(framesFor(1.0f));
    EXPECT_EQ(monster()->getOpacity(), 255);
}

TEST_F(HintPopupTest, TheBombExplodesAndTheIceDies) {
    open("bomb");
    step(framesFor(2.25f + 0.1f));
    EXPECT_EQ(ice()->getActionByTag(HintPopup::ICE_IDLE_ACTION_TAG), nullptr);
    // Besides the idle action, any recoil or shooting must have ended too, since another animation
    // running on the ice would overwrite the pictures of its death.
    EXPECT_EQ(ice()->getNumberOfRunningActions(), 1u) << "only its death";
    step(framesFor(animationDuration("elements/ice_die") + 0.05f));
    const auto& dying = ActionUtil::loadFrameAnimation("elements/ice_die", 20)->getFrames();
    ASSERT_FALSE(dying.empty());
    EXPECT_EQ(ice()->getSpriteFrame(), dying.back()->getSpriteFrame()) << "ends on its death's last frame";
    step(framesFor(animationDuration("monsters/bomb_attack") + 0.05f));
    // This holds until the next cycle brings a fresh monster, so the check belongs before the
    // bomb's cycle ends at 3.95 s.
    EXPECT_EQ(monster(), nullptr) << "the bomb is gone";
}

}  // namespace
