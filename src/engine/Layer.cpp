// Layer creation: sized to the design area.
#include "engine/Layer.h"

#include <new>

#include "engine/Director.h"

namespace engine {

// Builds autoreleased layers, or gives null on failure. init() takes the size from the Director
// once, so the design size must be set before a layer is created.
Layer* Layer::create() {
    auto* layer = new (std::nothrow) Layer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
