// PageGeometry: where a rectangle of the game's design area lies on the page.
#pragma once

#include "engine/base/Rect.h"

// Design coordinates (y up) to the page's CSS pixels from its top left (y down): through the View's
// viewport in frame pixels, then the device's pixel ratio (the canvas fills the page from 0, 0).
engine::Rect toPage(const engine::Rect& design);
