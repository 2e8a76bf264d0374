// PageGeometry: the View's transform and the device's pixel ratio, from design to page.
#include "host/web/PageGeometry.h"

#include <emscripten/html5.h>

#include "engine/Director.h"
#include "engine/View.h"

// Scales and shifts a design rectangle into frame pixels, flips it and divides by the pixel ratio,
// all read afresh on each call.
engine::Rect toPage(const engine::Rect& design) {
    const engine::View* view = engine::Director::getInstance()->getView();
    const engine::Rect& viewport = view->getViewportRect();
    const float ratio = static_cast<float>(emscripten_get_device_pixel_ratio());
    const float left = viewport.origin.x + design.origin.x * view->getScaleX();
    // The page measures down to the upper edge: frame height 1200, viewport y 0, scale 2, y 100
    // and height 50 give 1200 - 300 = 900.
    const float top = view->getFrameSize().height -
                      (viewport.origin.y + (design.origin.y + design.size.height) * view->getScaleY());
    return engine::Rect(left / ratio, top / ratio, design.size.width * view->getScaleX() / ratio,
                        design.size.height * view->getScaleY() / ratio);
}
