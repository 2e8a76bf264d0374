// The easing wrappers: sine, quadratic, cubic, quintic, back, elastic, bounce and rate eases.
#pragma once

#include <type_traits>

#include "engine/ActionEase.h"
#include "engine/ActionFactory.h"
#include "engine/Tween.h"
#include "engine/base/Log.h"

namespace engine {

// create(), clone() and reverse() of an ease whose curve has no parameter. Reverse is the ease
// that undoes it (the in/out counterpart around the reversed inner action), void if there is none.
template <typename Self, typename Reverse, float (*CURVE)(float)>
class CurveEase : public ActionEase {
public:
    static Self* create(ActionInterval* action) {
        return makeAction<Self>([action](Self& ease) { return ease.initWithAction(action); });
    }

    ActionEase* clone() const override { return create(_inner->clone()); }

    ActionEase* reverse() const override {
        if constexpr (std::is_void_v<Reverse>) {
            log("ActionEase::reverse: this ease has no counterpart");
            return nullptr;
        } else {
            ActionInterval* back = _inner->reverse();
            return back ? Reverse::create(back) : nullptr;
        }
    }

protected:
    float ease(float t) const override { return CURVE(t); }
};

class EaseSineIn;
class EaseSineOut;
class EaseCubicActionIn;
class EaseCubicActionOut;
class EaseQuinticActionIn;
class EaseQuinticActionOut;
class EaseBackIn;
class EaseBackOut;

// Each is the standard curve of its name (see tweenfunc).
class EaseSineIn : public CurveEase<EaseSineIn, EaseSineOut, tweenfunc::sineEaseIn> {};
class EaseSineOut : public CurveEase<EaseSineOut, EaseSineIn, tweenfunc::sineEaseOut> {};
class EaseSineInOut : public CurveEase<EaseSineInOut, EaseSineInOut, tweenfunc::sineEaseInOut> {};
class EaseQuadraticActionInOut
    : public CurveEase<EaseQuadraticActionInOut, EaseQuadraticActionInOut, tweenfunc::quadEaseInOut> {};
class EaseCubicActionIn : public CurveEase<EaseCubicActionIn, EaseCubicActionOut, tweenfunc::cubicEaseIn> {};
class EaseCubicActionOut : public CurveEase<EaseCubicActionOut, EaseCubicActionIn, tweenfunc::cubicEaseOut> {
};
class EaseQuinticActionIn
    : public CurveEase<EaseQuinticActionIn, EaseQuinticActionOut, tweenfunc::quintEaseIn> {};
class EaseQuinticActionOut
    : public CurveEase<EaseQuinticActionOut, EaseQuinticActionIn, tweenfunc::quintEaseOut> {};
class EaseBackIn : public CurveEase<EaseBackIn, EaseBackOut, tweenfunc::backEaseIn> {};
class EaseBackOut : public CurveEase<EaseBackOut, EaseBackIn, tweenfunc::backEaseOut> {};
class EaseBounceOut : public CurveEase<EaseBounceOut, void, tweenfunc::bounceEaseOut> {};

// Overshoots and springs back into place; period is one swing as a fraction of the duration.
class EaseElasticOut : public ActionEase {
public:
    static constexpr float DEFAULT_PERIOD = 0.3f;

    static EaseElasticOut* create(ActionInterval* action, float period = DEFAULT_PERIOD);
    EaseElasticOut* clone() const override;
    ActionEase* reverse() const override;
    float getPeriod() const { return _period; }

protected:
    float ease(float t) const override;

private:
    float _period = DEFAULT_PERIOD;
};

// Progress raised to rate: starts slowly for rate > 1.
class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    EaseIn* reverse() const override;

protected:
    float ease(float t) const override;
};

// Progress raised to 1/rate: ends slowly for rate > 1.
class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    EaseOut* reverse() const override;

protected:
    float ease(float t) const override;
};

}  // namespace engine
