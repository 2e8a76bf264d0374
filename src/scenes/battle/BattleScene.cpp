// BattleScene: building the battlefield, the frame update, the battle's life cycle and the way out.
#include "scenes/battle/BattleScene.h"

#include <cmath>
#include <string>

#include "battle/Battle.h"
#include "battle/Element.h"
#include "battle/Monster.h"
#include "battle/Tower.h"
#include "engine/ActionManager.h"
#include "engine/Animation.h"
#include "engine/BlendFunc.h"
#include "engine/DelayTime.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/InstantActions.h"
#include "engine/Scheduler.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/base/Log.h"
#include "multiplayer/MultiplayerBattleSession.h"
#include "player/Player.h"
#include "scenes/battle/BattleEndPopup.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleHudStyle.h"
#include "scenes/battle/BattleRecording.h"
#include "scenes/battle/ElementNode.h"
#include "scenes/battle/MonsterNode.h"
#include "scenes/battle/TowerNode.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/FrameSprite.h"
#include "scenes/common/MemoryHelper.h"
#include "scenes/common/SceneDirectory.h"
#include "scenes/common/SceneInput.h"
#include "sound/SoundEngine.h"
#include "tutorial/HintPopup.h"
#include "util/Util.h"
#include "vorn/ScreenUnits.h"

using engine::Node;
using engine::Vec2;

namespace {

// Builds the scene around a battle model and then drives it frame by frame. _init makes the HUD,
// the battle and the layers first and the views last, since the views are hung into the layers.
// onEnter adds listeners that stay disabled until _startAfterEntering, a short delay later, turns
// on the updates and then starts the battle or its tutorial. From then on update calls _advance,
// which moves the views' actions, ticks the model and turns the event it reports into new monster
// views or the end popup. A recording runs beside this and is written once.
const char* const BATTLE_MUSIC = "music_battle";
const char* const LOW_MEMORY_KEY = "listenToLowMemory";
constexpr float LOW_MEMORY_POLL_INTERVAL = 0.5f;
// Held on the scene's buttons until the battle starts.
constexpr int LOCK_SCENE_START = 0;

// Frame rates of the spell animations, in effect index order.
float effectAnimationFps(const std::string& name) {
    if (name == "healing") return 25.0f;
    if (name == "frost") return 15.0f;
    // Any name other than the two above, an unknown one included, plays at 9 frames a second.
    return 9.0f;
}

}  // namespace

BattleScene::BattleScene() = default;

// _battle is still null when _init gave up early. After a finished or left battle the recording is
// already gone, and the save does nothing.
BattleScene::~BattleScene() {
    // A game closed in the middle of a battle still leaves its replay.
    if (_battle) _saveRecording();
    // The views hold the battles, the HUD and the private scheduler by plain pointer: they go first.
    removeAllChildrenWithCleanup(true);
}

// A scene whose _init fails is deleted here and the caller gets null. A good one is autoreleased,
// so the caller must retain it or hand it to an owner to keep it.
BattleScene* BattleScene::create() {
    auto* scene = new BattleScene();
    if (scene->_init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

engine::Sprite* BattleScene::createAndPlaceBackground() {
    engine::Sprite* background = engine::Sprite::create("graphics/bg_battle.jpg");
    if (!background) {
        engine::log("battle: missing background graphics/bg_battle.jpg");
        background = engine::Sprite::create();
    }
    const engine::Size& size = background->getContentSize();
    if (size.width > 0.0f && size.height > 0.0f) {
        background->setScale(static_cast<float>(SCREEN_WIDTH) / size.width,
                             static_cast<float>(SCREEN_HEIGHT) / size.height);
    }
    background->setPosition(static_cast<float>(SCREEN_WIDTH) / 2.0f,
                            static_cast<float>(SCREEN_HEIGHT) / 2.0f);
    background->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    return background;
}

bool BattleScene::_init() {
    if (!Scene::init()) return false;
    // Read once and kept in _multiplayer, because the global flag is cleared further down.
    _multiplayer = Battle::isMultiplayerInitiated();
    _level = _multiplayer ? 1 : Player::getInstance()->getMaxLevel();
    addChild(createAndPlaceBackground());

    _hud = std::make_unique<BattleHud>(this);
    _hud->build(
        _level, _multiplayer, [this] { _onPauseButton(); }, [this] { _onManaButton(); },
        [this] { _setFastForward(_ticksPerFrame == 1); });

    // begin puts fresh seeds into the generators, so it has to run before the battle is built:
    // whatever the battle draws from then on follows the recorded seeds. A null recording is
    // passed on as null.
    if (!_multiplayer) _recording = BattleRecording::begin(_level);
    _battle = std::make_unique<Battle>(_level, false);
    _battle->setRecording(_recording.get());
    if (_multiplayer) {
        _opponentBattle = std::make_unique<Battle>(_level, true);
        // The request is used up here; otherwise the next battle scene would also open as a
        // two-player one.
        Battle::setMultiplayerInitiated(false);
    }
    _hud->takeSnapshots(*_battle);

    const float height = static_cast<float>(SCREEN_HEIGHT);
    // Both results are cut to whole pixels. With a height of 1000 and an aspect factor of 1 a
    // pathway is 127 high (127.5 cut), and the centres lie at 665, 538, 411 and 284: index 0 is
    // the highest, and y falls by one pathway height per index.
    _pathwayHeight = static_cast<int>(std::trunc((0.14f - 0.0125f * battle_hud::aspectFactor()) * height));
    for (int i = 0; i < NUM_PATHWAYS; ++i) {
        _pathwayPositions[static_cast<size_t>(i)] = static_cast<int>(std::trunc(
            0.475f * height - (static_cast<float>(i) - 1.5f) * static_cast<float>(_pathwayHeight)));
    }

    // The window comes before the layers: the test on _opponentMiniature below decides whether a
    // second set of layers is made inside it.
    if (_multiplayer) _buildOpponentWindow();
    _createLayers(this, _layers);
    if (_opponentMiniature) _createLayers(_opponentMiniature, _multiplayerWindowLayers);
    // new leaves one reference of its own; release gives it up once the RefPtr holds the object,
    // so the scene's RefPtr is the remaining owner. The scheduler below is handled the same way.
    auto* actionManager = new engine::ActionManager();
    _battleObjectsActionManager = actionManager;
    actionManager->release();
    auto* scheduler = new engine::Scheduler();
    _battleObjectsScheduler = scheduler;
    scheduler->release();

    _createBattleObjectViews(_battle.get(), getLayer("objects"), _elementNodes, _towerNodes);
    if (_multiplayer) _createOpponentSide();
    _createEffectAreaMarker();
    _loadEffectAnimations();
    _createPopups();
    _createTutorial();
    return true;
}

// All layers share z order 0, so the order of LAYER_NAMES alone decides what is drawn above what.
// The map keeps plain pointers; the parent node owns the layers.
void BattleScene::_createLayers(Node* parent, std::map<std::string, Node*>& layers) {
    for (const char* name : LAYER_NAMES) {
        Node* layer = Node::create();
        layer->setName(name);
        parent->addChild(layer, 0);
        layers[name] = layer;
    }
}

Node* BattleScene::getLayer(const std::string& name) const {
    const auto layer = _layers.find(name);
    if (layer != _layers.end()) return layer->second;
    engine::log("battle: no layer %s", name.c_str());
    return nullptr;
}

// The map stays empty without a miniature, so null is an ordinary answer here and is not logged,
// unlike in getLayer.
Node* BattleScene::getMultiplayerWindowLayer(const std::string& name) const {
    const auto layer = _multiplayerWindowLayers.find(name);
    return layer == _multiplayerWindowLayers.end() ? nullptr : layer->second;
}

// Takes the battle, the layer and the arrays as parameters, so the same code can fill either
// side's views. The arrays only point at the nodes, which live as long as the objects layer holds
// them.
void BattleScene::_createBattleObjectViews(Battle* battle, Node* objects,
                                           std::array<ElementNode*, 4>& elements,
                                           std::array<TowerNode*, 2>& towers) {
    for (int i = 0; i < NUM_PATHWAYS; ++i) {
        Element* element = battle->getElement(Element::indexToName(i));
        elements[static_cast<size_t>(i)] = ElementNode::create(battle, element, this);
        objects->addChild(elements[static_cast<size_t>(i)]);
    }
    for (int i = 0; i < Battle::NUM_TOWERS; ++i) {
        Tower* tower = battle->getTower(Tower::indexToName(i));
        towers[static_cast<size_t>(i)] = TowerNode::create(battle, tower, this);
        objects->addChild(towers[static_cast<size_t>(i)]);
    }
}

void BattleScene::_createEffectAreaMarker() {
    _effectAreaMarker =
        FrameSprite::createScaled("battle_ui/effect_area", 2.0f * static_cast<float>(_pathwayHeight));
    // Hidden and at opacity 0, so that the first fade-in starts from nothing.
    _effectAreaMarker->setVisible(false);
    _effectAreaMarker->setOpacity(0);
    getLayer("effects")->addChild(_effectAreaMarker);
    _selectedEffect = -1;
}

void BattleScene::_loadEffectAnimations() {
    // _effectAnimations has three places, so NUM_EFFECTS must not grow past that without it.
    for (int i = 0; i < Battle::NUM_EFFECTS; ++i) {
        const std::string name = Battle::effectIndexToName(i);
        _effectAnimations[static_cast<size_t>(i)] =
            ActionUtil::loadFrameAnimation("effects/" + name, effectAnimationFps(name));
    }
}

void BattleScene::onEnter() {
    Scene::onEnter();
    _multiplayerLink.registerConnectionCallback(
        [this](bool connected, const std::string&) { _onMultiplayerConnected(connected); });
    _multiplayerLink.registerMessageReceiver(
        [this](const std::string& name, const std::vector<uint8_t>& bytes) {
            _onReceivedMultiplayerMessage(name, bytes);
        });
    _touchListener = SceneInput::addDisabledTouchListener(
        TOUCH_PRIORITY,
        [this](engine::Touch* touch, engine::Event* event) { return _onTouchBegan(touch, event); },
        [this](engine::Touch* touch, engine::Event* event) { _onTouchMoved(touch, event); },
        [this](engine::Touch* touch, engine::Event* event) { _onTouchEnded(touch, event); });
    _keyboardListener = SceneInput::addDisabledKeyboardListener(
        TOUCH_PRIORITY, [this](engine::KeyCode key, engine::Event* event) { _onKeyReleased(key, event); });
    _keyboardListener->onKeyPressed = [this](engine::KeyCode key, engine::Event* event) {
        _onKeyPressed(key, event);
    };

    // The buttons are locked under an id of their own, which _enableInput lifts together with
    // enabling the two listeners; the delay below leads there.
    Util::setLockOnAllDescendantButtons(this, true, LOCK_SCENE_START);
    runAction(engine::Sequence::create(engine::DelayTime::create(START_DELAY),
                                       engine::CallFunc::create([this] { _startAfterEntering(); })));
    // Music that is already running goes on instead of starting over.
    if (SoundEngine::getRunningMusicFile() != BATTLE_MUSIC)
        SoundEngine::playSound(BATTLE_MUSIC, true, true, false);
    schedule(
        [](float) {
            if (MemoryHelper::readLowMemoryFlag()) MemoryHelper::unloadSceneTextures("shop");
        },
        LOW_MEMORY_POLL_INTERVAL, LOW_MEMORY_KEY);
}

// The callbacks and listeners registered in onEnter capture this scene, so each of them is taken
// back here. The link's callbacks go before disconnect, so that nothing it reports can reach a
// scene that is being left.
void BattleScene::onExit() {
    Scene::onExit();
    _multiplayerLink.unregisterConnectionCallback();
    _multiplayerLink.unregisterMessageReceiver();
    _multiplayerLink.disconnect();
    engine::EventDispatcher* dispatcher = getEventDispatcher();
    dispatcher->removeEventListener(_touchListener);
    dispatcher->removeEventListener(_keyboardListener);
}

void BattleScene::_startAfterEntering() {
    // Until this call update does not run, so nothing advances during the start delay.
    scheduleUpdate();
    if (!_tutorial) {
        _startBattle();
        _enableInput();
        _showKeyHelpOnce();
        return;
    }
    // Input waits for the first step: a key pressed before it would act under the tutorial's bubble.
    runAction(engine::Sequence::create(engine::DelayTime::create(TUTORIAL_START_DELAY),
                                       engine::CallFunc::create([this] {
                                           _startTutorialStep();
                                           _enableInput();
                                       }),
                                       nullptr));
}

void BattleScene::_enableInput() {
    _touchListener->setEnabled(true);
    _keyboardListener->setEnabled(true);
    Util::setLockOnAllDescendantButtons(this, false, LOCK_SCENE_START);
}

// A two-player battle is handed to the session instead, and neither the hint nor meetKind applies
// to it.
void BattleScene::_startBattle() {
    if (_multiplayer) {
        _startMultiplayerSession();
        return;
    }
    _battle->start();
    const std::string name = Monster::getFirstOccuringForLevel(_level);
    // No name means that the level introduces no kind. At level 1 the kind is still met below, but
    // without a popup.
    if (name.empty()) return;
    // A new kind is introduced before it walks in; the battle stands still while the popup is up.
    if (_level > 1) {
        _hintPopup = HintPopup::createAndDisplay(Hint::NEW_MONSTER, name, HINT_POPUP_Z_ORDER,
                                                 [this] { _hintPopup = nullptr; });
    }
    // A kind met for the first time becomes known, so that its achievement counts from now on.
    _battle->meetKind(name);
}

// The tests for popups sit in _advance, so they are made again for each tick: a tutorial step
// opened by the first tick holds back the second. With two ticks and a dt of 0.016 the battle
// gains 0.032 seconds, in two equal steps.
void BattleScene::update(float dt) {
    // Fast-forward runs the whole battle twice a frame, each tick of the frame's own length, so a
    // replay (which keeps every tick) plays it again exactly.
    for (int tick = 0; tick < _ticksPerFrame; ++tick) _advance(dt);
}

// A pause popup stops the tick only in a one-player battle; a two-player one runs on behind it.
// The HUD refresh below is skipped along with the battle.
void BattleScene::_advance(float dt) {
    // The battle stands still from the pause until the popup has gone again.
    if ((_isPausePopupShown() && !_multiplayer) || _hintPopup || _isTutorialShown()) return;
    _battleObjectsActionManager->update(dt);
    _battleObjectsScheduler->update(dt);
    if (_multiplayerSession) {
        // Sends, counts the silence and ticks both battles, in the order the exchange needs.
        _multiplayerSession->update(dt);
    } else {
        _battle->tick(dt);
    }
    // The event is read after the tick, so that views are made in the same tick as the monsters
    // they show. It is kept in a local because the trace and the handler both need it.
    const int eventFlag = _battle->readEventFlag();
    if (_multiplayer) _traceEnd(eventFlag);
    _handleEventFlag(eventFlag);
    if (_opponentBattle) _handleOpponentEventFlag(_opponentBattle->readEventFlag());

    if (_battle->getLevel() != _level) {
        _level = _battle->getLevel();
        _hud->setLevel(_level);
    }
    _hud->refresh(*_battle);
    _fireHeldElementShot();
    _watchTutorial();
    _hud->showNewAchievements();
    _hud->countDownToastDelay(dt);
}

void BattleScene::_handleEventFlag(int eventFlag) {
    switch (eventFlag) {
        // The whole wave is new, so its full size is passed and a view is made for every monster
        // in it.
        case Battle::EVENT_WAVE_STARTED:
            _addMonsterNodes(_battle.get(), getLayer("objects"), _battle->getMonstersOfCurrentWave().size(),
                             0);
            break;
        // The boss, and later its escorts, are taken from the end of the wave's list, so the
        // battle must have appended them there before it raises the event.
        case Battle::EVENT_BOSS_APPEARED:
            _addMonsterNodes(_battle.get(), getLayer("objects"), 1, BOSS_Z_ORDER);
            _hud->showBossWarning();
            break;
        case Battle::EVENT_BOSS_ESCORTS_APPEARED:
            _addMonsterNodes(_battle.get(), getLayer("objects"), NUM_BOSS_ESCORTS, 0);
            break;
        case Battle::EVENT_FINISHED:
            // Saved before the summary opens, so the file holds the battle as it stood at its end.
            // The later calls on the way out then find no recording.
            _saveRecording();
            _displayEndPopup();
            break;
        default:
            break;
    }
}

// Makes views for the last fromEnd monsters of the wave. With 5 monsters and fromEnd 3 it takes
// the indexes 2, 3 and 4; when the wave is shorter than fromEnd it starts at 0, as the unsigned
// subtraction would wrap around.
void BattleScene::_addMonsterNodes(Battle* battle, Node* objects, size_t fromEnd, int zOrder) {
    const std::vector<Monster*>& monsters = battle->getMonstersOfCurrentWave();
    const size_t first = monsters.size() > fromEnd ? monsters.size() - fromEnd : 0;
    for (size_t i = first; i < monsters.size(); ++i) {
        if (MonsterNode* view = MonsterNode::create(battle, monsters[i], this))
            objects->addChild(view, zOrder);
    }
}

void BattleScene::onEnteringTransition() {
    _hud->onEnteringTransition();
}

void BattleScene::onLeavingTransition() {
    _hud->onLeavingTransition();
}

void BattleScene::onApplicationLostFocus() {
    if (_multiplayer || _paused || !_canPauseOnItsOwn()) return;
    _displayPausePopup();
}

// The enabled keyboard listener stands for a scene that has finished entering, since _enableInput
// is what switches it on. The pointer is null until onEnter has run.
bool BattleScene::_canPauseOnItsOwn() const {
    return _keyboardListener && _keyboardListener->isEnabled() && !_isEndPopupShown() && !_hintPopup &&
           !_isTutorialShown();
}

void BattleScene::onApplicationBackFromBackground() {
    if (!_canPauseOnItsOwn()) return;
    // With the popup already up only the sounds are paused again; a second popup is not opened. A
    // running two-player battle is left alone.
    if (_paused) {
        SoundEngine::pauseSounds(false);
    } else if (!_multiplayer) {
        _displayPausePopup();
    }
}
