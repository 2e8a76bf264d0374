// GameScenes: one registration per full-screen scene.
#include "app/GameScenes.h"

#include "scenes/menu/MenuScene.h"
#include "util/scene/SceneDirectory.h"

void GameScenes::registerAll() {
    SceneDirectory::registerSceneClass<MenuScene>("menu");
}
