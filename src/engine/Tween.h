// The easing curves: pure functions from linear progress t in [0, 1] to eased progress.
#pragma once

namespace engine::tweenfunc {

// Every curve maps 0 to 0 and 1 to 1; back and elastic curves overshoot in between.
float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);
float quadEaseInOut(float t);
float cubicEaseIn(float t);
float cubicEaseOut(float t);
float quintEaseIn(float t);
float quintEaseOut(float t);
float backEaseIn(float t);
float backEaseOut(float t);
// period is the length of one swing as a fraction of the whole (0.3 is the usual spring).
float elasticEaseOut(float t, float period);
float bounceEaseOut(float t);
// t raised to rate (ease-in) or to 1/rate (ease-out).
float easeIn(float t, float rate);
float easeOut(float t, float rate);

}  // namespace engine::tweenfunc
