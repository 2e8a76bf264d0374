// PreloadScene: the splash picture and the one-time loading before the menu.
#pragma once

#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/base/RefPtr.h"

// The first scene the player sees. It draws the splash once and loads everything every scene
// shares in the frame after, so the window is never blank while the atlases decode; then the menu
// takes over and, for a damaged store, the support flow starts over it.
class PreloadScene : public engine::Scene {
public:
    static constexpr const char* SPLASH_IMAGE = "graphics/splash_logo.png";
    static constexpr const char* LOAD_RESOURCES_KEY = "loadResources";

    static PreloadScene* create();

protected:
    PreloadScene() = default;

private:
    bool _init();
    void _loadResources(float dt);

    // Held until loading is done, so that its texture can be dropped from the cache afterwards.
    engine::RefPtr<engine::Sprite> _splash;
};
