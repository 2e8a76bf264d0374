// ActionUtil: wobble, rotation, swing, particles, popups, digit runs, HUD slides, hovering, frames.
#include "scenes/common/ActionUtil.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/Animation.h"
#include "engine/BezierActions.h"
#include "engine/DelayTime.h"
#include "engine/EaseActions.h"
#include "engine/FadeActions.h"
#include "engine/InstantActions.h"
#include "engine/MoveActions.h"
#include "engine/RepeatActions.h"
#include "engine/RotateActions.h"
#include "engine/ScaleActions.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/base/Vector.h"
#include "util/StringHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"
#include "vorn/TweenNode.h"

using namespace engine;

namespace {

// Turns parameters such as duration, angle and offset into engine actions. The idle motions,
// particles, HUD slides and hovering are started on the node at once, while the popup and
// digit-run actions are returned for the caller to run. No state is kept between calls: start
// poses and values come from the node itself, so its position or text must be in place before the
// call. Endless motions set or reach the pose their loop begins with, so that repeating shows no
// jump. The frame loaders stand apart and only collect cached sprite frames into animations.
constexpr float PARTICLE_STAGGER = 0.1f;
constexpr float PARTICLE_DURATION = 0.5f;
constexpr float POPUP_DURATION = 0.5f;
constexpr float HUD_SLIDE_DURATION = 0.3f;
constexpr float HOVERING_SEGMENT_DURATION = 2.0f;
// Six segments of 2 s make one round last 12 s. The path table must hold three points for each
// segment, 18 in all.
constexpr int HOVERING_SEGMENTS = 6;

// The hovering loop in units of U; every third point ends a Bézier segment, point 14 is the rest
// position, so the loop starts and closes there.
const std::array<Vec2, 3 * HOVERING_SEGMENTS>& hoveringPath() {
    static const std::array<Vec2, 3 * HOVERING_SEGMENTS> path = {{
        {-0.88f, 0.04f},
        {-0.87f, 0.44f},
        {-0.77f, 0.59f},
        {-0.53f, 0.85f},
        {-0.31f, 0.55f},
        {-0.14f, 0.60f},
        {0.05f, 0.66f},
        {0.10f, 0.89f},
        {0.34f, 0.84f},
        {0.54f, 0.80f},
        {0.75f, 0.62f},
        {0.67f, 0.33f},
        {0.55f, -0.04f},
        {0.35f, 0.04f},
        {0.00f, 0.00f},
        {-0.28f, -0.04f},
        {-0.38f, -0.22f},
        {-0.64f, -0.10f},
    }};
    return path;
}

// The points are absolute and ordered first control, second control, end. The curve begins
// wherever the node is, so segments must run in order: segment 4 uses points 12 to 14, and segment
// 5 carries on from point 14.
ActionInterval* hoveringSegment(const std::array<Vec2, 3 * HOVERING_SEGMENTS>& points, int segment) {
    const BezierConfig config{points[3 * segment], points[3 * segment + 1], points[3 * segment + 2]};
    return BezierTo::create(HOVERING_SEGMENT_DURATION, config);
}

ActionInterval* sineInOut(ActionInterval* action) {
    return EaseSineInOut::create(action);
}

}  // namespace

Action* ActionUtil::bindWobbleAnimation(vorn::TweenNode* node, float duration, float scale) {
    // The vertical tween begins at scale, so the node takes that height at once instead of jumping
    // on the first step. Both tweens name their start values and work around 1, so any scale the
    // node had before is overwritten.
    node->setScaleY(scale);
    const float half = duration / 2.0f;
    auto* horizontal = Sequence::create(sineInOut(ActionTween::create(half, "scaleX", 1.0f, scale)),
                                        sineInOut(ActionTween::create(half, "scaleX", scale, 1.0f)));
    auto* vertical = Sequence::create(sineInOut(ActionTween::create(half, "scaleY", scale, 1.0f)),
                                      sineInOut(ActionTween::create(half, "scaleY", 1.0f, scale)));
    return node->runAction(RepeatForever::create(Spawn::create(horizontal, vertical)));
}

Action* ActionUtil::bindRotateAnimation(Node* node, float duration, float angle) {
    // Starting at one extreme lets both halves cover the full angle. With angle 10 and duration 1
    // the node goes from -5 to 5 degrees in one second and back in the next, a period of 2 s.
    node->setRotation(-angle / 2.0f);
    return node->runAction(
        RepeatForever::create(Sequence::create(sineInOut(RotateTo::create(duration, angle / 2.0f)),
                                               sineInOut(RotateTo::create(duration, -angle / 2.0f)))));
}

void ActionUtil::bindPopupSwingAnimation(Node* popup, const std::vector<Node*>& counterRotatedNodes,
                                         float duration, float angle) {
    const Vec3 left(0.0f, -angle / 2.0f, 0.0f);
    const Vec3 right(0.0f, angle / 2.0f, 0.0f);
    popup->setRotation3D(left);
    popup->runAction(RepeatForever::create(Sequence::create(sineInOut(RotateTo::create(duration, right)),
                                                            sineInOut(RotateTo::create(duration, left)))));
    for (Node* node : counterRotatedNodes) {
        // Interval 0 runs the correction every frame. Negating the angles cancels the popup's turn
        // exactly because the popup rotates about one axis only; any 3D rotation the node had of
        // its own is overwritten. Both pointers are captured raw, hence the lifetime rule for the
        // nodes.
        node->schedule([node, popup](float) { node->setRotation3D(-popup->getRotation3D()); }, 0.0f,
                       "correctSwing");
    }
}

Action* ActionUtil::replaceAction(Node* node, int tag, Action* action) {
    // The old action must be stopped first: once the new one runs under the same tag, the stop
    // could hit it instead.
    node->stopActionByTag(tag);
    action->setTag(tag);
    node->runAction(action);
    return action;
}

void ActionUtil::runCoinsOrGemsParticleAnimation(Node* parent, const Vec2& position, float size, bool flyDown,
                                                 bool coins, int count) {
    const float unit = static_cast<float>(U);
    for (int i = 0; i < count; ++i) {
        Sprite* piece = Sprite::createWithSpriteFrameName(coins ? "ui/coin" : "ui/gem");
        // A missing frame ends the whole run, as every piece uses the same picture.
        if (piece == nullptr) {
            return;
        }
        // The factor depends on the frame's own height: size 30 on a picture 60 high gives 0.5.
        // The shrink below sets an absolute scale, so it multiplies by this factor and ends at
        // 0.375.
        const float scale = size / piece->getContentSize().height;
        piece->setScale(scale);
        // Pieces are added all at once but wait their turn, so they stay transparent until their
        // own fade begins.
        piece->setOpacity(0);
        piece->setPosition(position);
        parent->addChild(piece);

        // lrand48 yields 0 to 2^31 - 1, so the factor 2^-31 brings r into the range 0 to 1. The
        // end point then lies within 3 U to either side: r = 0.75 gives x = 1.5 U.
        const float r = static_cast<float>(lrand48()) * 0x1p-31f;
        const float x = (2.0f * r - 1.0f) * 3.0f * unit;
        const Vec2 end(x, (flyDown ? -10.0f : 10.0f) * unit);
        // The control point lies opposite to the final direction, so a piece flying down first
        // rises and one flying up first dips. The end doubles as second control point, and all are
        // offsets from the start because the action is a BezierBy.
        const Vec2 control(x / 2.0f, (flyDown ? 8.0f : -3.0f) * unit);
        const BezierConfig path{control, end, end};

        // The two fades add up to 0.5 s, the same as PARTICLE_DURATION, so a piece is transparent
        // again just when it is removed.
        auto* fade =
            Sequence::create(EaseQuinticActionIn::create(FadeTo::create(0.1f, 255)), FadeTo::create(0.4f, 0));
        auto* flight = EaseSineIn::create(BezierBy::create(PARTICLE_DURATION, path));
        auto* shrink = sineInOut(ScaleTo::create(PARTICLE_DURATION, 0.75f * scale));
        piece->runAction(Sequence::create(DelayTime::create(static_cast<float>(i) * PARTICLE_STAGGER),
                                          Spawn::create(fade, flight, shrink), RemoveSelf::create()));
    }
}

// Showing makes the node visible before fading in, and hiding does so only after fading out, or
// the motion would not be seen. Neither branch sets a start pose: showing grows from the current
// opacity and scale, which after a hide are 0 and 0.5.
FiniteTimeAction* ActionUtil::createPopupShowAnimation(bool show) {
    if (show) {
        return Sequence::create(Show::create(),
                                Spawn::create(FadeTo::create(POPUP_DURATION, 255),
                                              EaseBackOut::create(ScaleTo::create(POPUP_DURATION, 1.0f))));
    }
    return Sequence::create(Spawn::create(FadeTo::create(POPUP_DURATION, 0),
                                          EaseBackIn::create(ScaleTo::create(POPUP_DURATION, 0.5f))),
                            Hide::create());
}

FiniteTimeAction* ActionUtil::createDigitRunAction(vorn::Text* label, const Variant& target,
                                                   const std::string& suffix, bool pop, float duration) {
    const bool integer = target.getType() == Variant::Type::INTEGER;
    // The start value is read when the action is built, not when it runs. Parsing stops at the
    // first character that is not part of the number, so a trailing suffix is ignored, and text
    // without a number counts from 0.
    const std::string& shown = label->getText();
    std::string key;
    float from = 0.0f;
    float difference = 0.0f;
    if (integer) {
        const long start = std::strtol(shown.c_str(), nullptr, 10);
        from = static_cast<float>(start);
        difference = static_cast<float>(std::labs(static_cast<long>(target.asInt()) - start));
        key = "digits#i";
    } else {
        const double start = std::strtod(shown.c_str(), nullptr);
        from = static_cast<float>(start);
        difference = static_cast<float>(std::fabs(target.asDouble() - start));
        key = "digits#f2";
    }
    // The key carries format and suffix to the label: an integer target with suffix "/50" gives
    // "digits#i>/50".
    if (!suffix.empty()) {
        key += ">" + suffix;
    }
    auto* count =
        EaseQuadraticActionInOut::create(ActionTween::create(duration, key, from, target.asFloat()));
    if (!pop) {
        return count;
    }
    // The pop grows with the change and is capped at 1.25: counting from 10 to 50 differs by 40
    // and peaks at 1.1. It settles at scale 1, whatever scale the label had before.
    const float peak = difference < 100.0f ? 1.0f + 0.25f * difference / 100.0f : 1.25f;
    auto* popScale = Sequence::create(sineInOut(ScaleTo::create(duration / 2.0f, peak)),
                                      sineInOut(ScaleTo::create(duration / 2.0f, 1.0f)));
    return Spawn::create(count, popScale);
}

void ActionUtil::runSceneTransitionHudComponentAction(Node* node, float offset, float delayFraction,
                                                      bool entering) {
    // Delay and move share the fixed 0.3 s: a fraction of 0.4 waits 0.12 s and moves for 0.18 s.
    // The fraction must therefore stay between 0 and 1.
    auto* wait = DelayTime::create(delayFraction * HUD_SLIDE_DURATION);
    const float moveDuration = (1.0f - delayFraction) * HUD_SLIDE_DURATION;
    if (entering) {
        // When entering, the current position is taken as the final one, so the part must already
        // be in its place when this is called.
        const Vec2 home = node->getPosition();
        node->setPosition(home.x, home.y + offset);
        node->runAction(Sequence::create(wait, EaseBackOut::create(MoveTo::create(moveDuration, home))));
    } else {
        node->runAction(
            Sequence::create(wait, EaseBackIn::create(MoveBy::create(moveDuration, Vec2(0.0f, offset)))));
    }
}

void ActionUtil::runBackgroundHoveringAnimation(Node* image, float amplitude) {
    const float unit = static_cast<float>(U);
    const Vec2 base = image->getPosition();
    std::array<Vec2, 3 * HOVERING_SEGMENTS> points;
    for (size_t j = 0; j < points.size(); ++j) {
        const Vec2& p = hoveringPath()[j];
        // The height is stretched by 1.5: with amplitude 2, the first point lies 1.76 U left of
        // the base and 0.12 U above it. The results are absolute, so the loop holds the image to
        // the place it had at this call.
        points[j] = Vec2(base.x + amplitude * unit * p.x, base.y + 1.5f * amplitude * unit * p.y);
    }
    // The points are captured by value because this runs after the function has returned.
    auto loop = [image, points]() {
        Vector<FiniteTimeAction*> segments;
        for (int segment = 0; segment < HOVERING_SEGMENTS; ++segment) {
            segments.pushBack(hoveringSegment(points, segment));
        }
        image->runAction(RepeatForever::create(Sequence::create(segments)));
    };
    // The image rests at point 14, the end of segment 4, so the lead-in is segment 5, eased to
    // start from standstill. It ends at point 17, where segment 0 begins. The endless loop is
    // started by a callback since an action without end cannot be a step of a sequence.
    image->runAction(Sequence::create(EaseSineIn::create(hoveringSegment(points, HOVERING_SEGMENTS - 1)),
                                      CallFunc::create(loop)));
}

// Numbering must start at 0 without gaps: if number 0 is missing, the frame list is empty even
// when later ones exist. The fps must not be zero, as each frame lasts 1 / fps, 0.05 s at 20.
Animation* ActionUtil::_animationFromFrames(const std::string& framePrefix, float fps) {
    Vector<SpriteFrame*> frames;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // The first missing number ends the animation; probing quietly keeps that normal end out of the log.
    for (int i = 0;; ++i) {
        const std::string name = framePrefix + vorn::intToString(i);
        if (!cache->hasSpriteFrame(name)) {
            break;
        }
        frames.pushBack(cache->getSpriteFrameByName(name));
    }
    return Animation::createWithSpriteFrames(frames, 1.0f / fps, 1);
}

Animation* ActionUtil::loadFrameAnimation(const std::string& name, float fps) {
    return _animationFromFrames(name + "_", fps);
}

std::map<std::string, Animation*> ActionUtil::loadFrameAnimations(const std::vector<std::string>& names,
                                                                  const std::string& prefix, float fps) {
    std::map<std::string, Animation*> animations;
    for (const std::string& name : names) {
        // A repeated name just replaces its entry. The animations are not retained here, so a
        // caller that keeps them must do so.
        animations[name] = _animationFromFrames(prefix + "_" + name + "_", fps);
    }
    return animations;
}
