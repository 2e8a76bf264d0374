// Scene creation: sized to the design area.
#include "engine/Scene.h"

#include <new>

#include "engine/Director.h"

namespace engine {

// Creates an autoreleased root node as large as the Director's window size, placed by its
// bottom-left corner although its anchor is the middle.
Scene* Scene::create() {
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

bool Scene::init() {
    // Read once; later size changes are not followed here.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
