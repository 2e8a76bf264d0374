// GameScenes: one registration per full-screen scene.
#include "app/GameScenes.h"

#include "scenes/battle/BattleScene.h"
#include "scenes/common/SceneDirectory.h"
#include "scenes/menu/MenuScene.h"
#include "scenes/shop/ShopScene.h"

void GameScenes::registerAll() {
    // _loadResources in PreloadScene looks up exactly this name; under any other spelling the game
    // would never move on to the menu.
    SceneDirectory::registerSceneClass<MenuScene>("menu");
    SceneDirectory::registerSceneClass<ShopScene>("shop");
    SceneDirectory::registerSceneClass<BattleScene>(BattleScene::NAME);
}
