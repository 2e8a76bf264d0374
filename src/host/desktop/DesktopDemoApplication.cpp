// A stand-in application that shows the engine working until the game's own application exists.
#include "host/desktop/DesktopDemoApplication.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/LayerColor.h"
#include "engine/LayerGradient.h"
#include "engine/RepeatActions.h"
#include "engine/RotateActions.h"
#include "engine/Scene.h"
#include "engine/SystemFontLabel.h"
#include "engine/Touch.h"
#include "engine/View.h"

using namespace engine;

namespace {

// Builds one scene from a gradient, four turning squares and a caption, registers a touch and a
// key listener, and then hands the scene to the Director. spinningSquare() serves both the opening
// row and the squares added by taps. The touch listener holds a plain pointer to the scene, so the
// scene has to live as long as touches can arrive.
Node* spinningSquare(const Color4B& color, const Vec2& position) {
    LayerColor* square = LayerColor::create(color, 80, 80);
    // With the anchor taken into account and set to the middle, the position names the square's
    // centre.
    square->setIgnoreAnchorPointForPosition(false);
    square->setAnchorPoint(Vec2(0.5f, 0.5f));
    square->setPosition(position);
    // One repetition is a full turn in two seconds, so each ends at the angle where the next
    // begins and no jump shows.
    square->runAction(RepeatForever::create(RotateBy::create(2.0f, 360.0f)));
    return square;
}

}  // namespace

bool DesktopDemoApplication::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    // Positions further down are in these design units, whatever the size of the window.
    director->getView()->setDesignResolutionSize(DESIGN_WIDTH, DESIGN_HEIGHT, ResolutionPolicy::SHOW_ALL);
    Scene* scene = Scene::create();
    scene->addChild(LayerGradient::create(Color4B(40, 60, 110, 255), Color4B(10, 15, 30, 255)));
    const Color4B colours[] = {
        {90, 170, 230, 255}, {80, 190, 90, 255}, {235, 110, 50, 255}, {150, 130, 110, 255}};
    // The centres fall at x = 340, 540, 740 and 940, which is symmetrical about the middle of the
    // design width, 640.
    for (int i = 0; i < 4; ++i)
        scene->addChild(spinningSquare(colours[i], Vec2(340.0f + 200.0f * i, 300.0f)));
    SystemFontLabel* caption =
        SystemFontLabel::create("Pyravel engine demo: tap to add, Escape to quit", "", 36);
    // The caption is optional: when no label can be made, the scene still runs without it.
    if (caption) {
        caption->setPosition(DESIGN_WIDTH / 2, 560);
        scene->addChild(caption);
    }

    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [scene](Touch* touch, Event*) {
        scene->addChild(spinningSquare(Color4B(255, 255, 255, 200), touch->getLocation()));
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(touches, 1);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](KeyCode code, Event*) {
        if (code == KeyCode::KEY_BACK) Director::getInstance()->end();
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
    director->runWithScene(scene);
    return true;
}
