// DesignTouches: one finger on the Director's view at a design point, as the window's input arrives.
#pragma once

#include <cstdint>

#include "engine/Director.h"
#include "engine/View.h"

// Scene tests think in design points (y up); the view takes frame points (y down) and maps them back
// through its viewport, so the point goes through that same transform first. Fingers are numbered
// from 1 here; the first finger down becomes touch 0.
inline void touchAtDesign(void (engine::View::*handler)(int, intptr_t[], float[], float[]), float x, float y,
                          intptr_t finger) {
    engine::View* view = engine::Director::getInstance()->getView();
    const engine::Rect& viewport = view->getViewportRect();
    float xs[] = {viewport.origin.x + x * view->getScaleX()};
    float ys[] = {view->getFrameSize().height - (viewport.origin.y + y * view->getScaleY())};
    (view->*handler)(1, &finger, xs, ys);
}

inline void touchDown(float x, float y, intptr_t finger = 1) {
    touchAtDesign(&engine::View::handleTouchesBegin, x, y, finger);
}
inline void touchMove(float x, float y, intptr_t finger = 1) {
    touchAtDesign(&engine::View::handleTouchesMove, x, y, finger);
}
inline void touchUp(float x, float y, intptr_t finger = 1) {
    touchAtDesign(&engine::View::handleTouchesEnd, x, y, finger);
}
