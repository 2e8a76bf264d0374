// BattleScene: the spell animations drawn where a spell was cast.
#include <algorithm>
#include <string>

#include "battle/Battle.h"
#include "engine/ActionManager.h"
#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/AnimationFrame.h"
#include "engine/DelayTime.h"
#include "engine/FadeActions.h"
#include "engine/InstantActions.h"
#include "engine/RepeatActions.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "player/Player.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/common/FrameSprite.h"
#include "sound/SoundEngine.h"
#include "vorn/ScreenUnits.h"

namespace {

// Draws a spell at the place it was cast, on the own battlefield or in the opponent's miniature.
// One entry point places the sprites and gives each a chain of actions that ends by removing it,
// so nothing here keeps track of them afterwards. Frost is split into a freeze, a hold and a thaw
// because its length comes from a player attribute, while the other spells play their animation
// once and fade during its second half.
constexpr int SHIMMER_ACTION_TAG = 11;
// The frost animation freezes in its first frames and thaws in the rest.
constexpr size_t FROST_FREEZE_FRAMES = 9;
constexpr float FROST_THAW_DURATION = 0.75f;

// Copies the half-open range from..to into a new one-loop animation at the same frame rate. The
// end is clamped: with 12 frames, 0..9 gives frames 0 to 8 and 9..12 the last three.
engine::Animation* framesOf(const engine::Animation* animation, size_t from, size_t to) {
    engine::Vector<engine::SpriteFrame*> frames;
    const auto& all = animation->getFrames();
    for (size_t i = from; i < std::min(to, all.size()); ++i) {
        frames.pushBack(all.at(i)->getSpriteFrame());
    }
    return engine::Animation::createWithSpriteFrames(frames, animation->getDelayPerUnit(), 1);
}

}  // namespace

// The name must map to an index of _effectAnimations, since the lookup happens before any check. A
// missing layer, as for mirror in a one-player battle, or a missing animation draws nothing and
// plays no sound.
void BattleScene::_showEffectAnimation(const std::string& name, int pathway, float position, bool mirror) {
    engine::Node* layer = mirror ? getMultiplayerWindowLayer("effects") : getLayer("effects");
    engine::Animation* animation =
        _effectAnimations[static_cast<size_t>(Battle::effectNameToIndex(name))].get();
    if (layer == nullptr || animation == nullptr) return;
    const float pathwayHeight = static_cast<float>(_pathwayHeight);
    const int sprites = name == "tornado" ? 2 : 1;
    for (int k = 0; k < sprites; ++k) {
        engine::Sprite* sprite = FrameSprite::createScaled("effects/" + name + "_0", 3.0f * pathwayHeight);
        sprite->setName(name);
        // Adds back the half pathway height that _castSelectedEffect took off, so the sprite lands
        // under the finger.
        sprite->setPosition(static_cast<float>(SCREEN_WIDTH) * position + pathwayHeight / 2.0f,
                            static_cast<float>(getPathwayPosition(pathway)));
        // The spell freezes with the battle when it is paused; the tutorial holds the battle still
        // while it shows a spell, so there the spell runs on the engine's own actions.
        if (!_tutorial) sprite->setActionManager(_battleObjectsActionManager.get());
        layer->addChild(sprite);
        if (name == "frost") {
            const float frostTime = Player::getInstance()->getAttributeValueAsFloat("effect_frost_frosttime");
            // The thaw's time is taken out of the hold: a frost time of 3 s holds for 2.25 s, then
            // fades for 0.75 s. Under 0.75 s the hold is zero and the fade keeps its full length.
            // The shimmer has to stop before the thaw, as both drive the opacity.
            sprite->runAction(engine::Sequence::create(
                engine::Animate::create(framesOf(animation, 0, FROST_FREEZE_FRAMES)),
                engine::DelayTime::create(std::max(0.0f, frostTime - FROST_THAW_DURATION)),
                engine::CallFunc::create([sprite] { sprite->stopActionByTag(SHIMMER_ACTION_TAG); }),
                engine::Spawn::create(engine::Animate::create(framesOf(animation, FROST_FREEZE_FRAMES,
                                                                       animation->getFrames().size())),
                                      engine::FadeTo::create(FROST_THAW_DURATION, 0), nullptr),
                engine::RemoveSelf::create(), nullptr));
            // Runs beside the sequence rather than in it, because an endless action would never
            // let the next step begin.
            engine::Action* shimmer = engine::RepeatForever::create(engine::Sequence::create(
                engine::FadeTo::create(0.2f, 220), engine::FadeTo::create(0.25f, 255), nullptr));
            shimmer->setTag(SHIMMER_ACTION_TAG);
            sprite->runAction(shimmer);
        } else {
            const float duration = animation->getDuration();
            // The second tornado follows half a frame behind, which makes the funnel look thicker.
            const float delay = k == 0 ? 0.0f : animation->getDelayPerUnit() / 2.0f;
            sprite->runAction(engine::Sequence::create(
                engine::DelayTime::create(delay),
                engine::Spawn::create(
                    engine::Sequence::create(engine::Animate::create(animation), engine::RemoveSelf::create(),
                                             nullptr),
                    engine::Sequence::create(engine::DelayTime::create(duration / 2.0f),
                                             engine::FadeTo::create(duration / 2.0f, 0), nullptr),
                    nullptr),
                nullptr));
        }
    }
    // Outside the loop, so the two tornado sprites share one sound.
    if (!mirror) SoundEngine::playSound("effect_" + name, false, false, false);
}
