// BattleScene: the scene in which one level is played, with its battlefield, HUD and input.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/KeyCode.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "multiplayer/BridgeMultiplayerLink.h"

namespace engine {
class ActionManager;
class Animation;
class Event;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Scheduler;
class Touch;
}  // namespace engine

class Battle;
class BattleEndPopup;
struct BattleReplay;
class BattleHud;
class BattleMultiplayerUpdatePackage;
class BattlePausePopup;
class ElementNode;
class MultiplayerBattleSession;
class TowerNode;

// Owns the battle model (and, in a two-player game, the mirror of the opponent's battle), advances
// it every frame together with a private action manager and scheduler that every battle object runs
// on, so that pausing the scene freezes the whole battlefield at once while the HUD keeps moving.
// Touches on a pathway fire its element; dragging from a spell button onto a pathway casts the spell.
class Tutorial;

class BattleScene : public engine::Scene {
public:
    static constexpr const char* NAME = "battle";
    // Atlases of the scene's own texture group ("battle_0" … "battle_4").
    static constexpr int NUM_TEXTURES = 5;
    static constexpr int NUM_PATHWAYS = 4;
    // Priority of the scene's touch and keyboard listeners.
    static constexpr int TOUCH_PRIORITY = 1;
    // Seconds after entering before the battle starts and input counts.
    static constexpr float START_DELAY = 0.3f;
    // With a tutorial its first step follows the entering a little later.
    static constexpr float TUTORIAL_START_DELAY = 0.25f;
    // The battlefield layers, bottom to top.
    static constexpr std::array<const char*, 7> LAYER_NAMES{"element_tiles", "sukkubus_effects", "objects",
                                                            "element_shots", "tower_shots",      "effects",
                                                            "messages"};
    // Seconds the sounds may fade before everything still playing is stopped on the way out.
    static constexpr float SOUND_STOP_DELAY = 0.3f;
    // The boss walks above the other monsters; three escorts follow it.
    static constexpr int BOSS_Z_ORDER = 1;
    static constexpr size_t NUM_BOSS_ESCORTS = 3;
    // The new-monster hint sits above the HUD and the popups.
    static constexpr int HINT_POPUP_Z_ORDER = 10;
    // Node name of the overlay that lists the keys.
    static constexpr const char* KEY_HELP_NAME = "keyHelp";

    static BattleScene* create();
    // The battlefield background alone (also the transition picture).
    static engine::Sprite* createAndPlaceBackground();

    ~BattleScene() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // The own battlefield's layer by name; the name must be one of LAYER_NAMES (else logged, null).
    engine::Node* getLayer(const std::string& name) const;
    // The opponent miniature's layer by name; null in a one-player battle.
    engine::Node* getMultiplayerWindowLayer(const std::string& name) const;
    // Centre y of pathway index (0 is the top one) and the height of a pathway, in design pixels.
    int getPathwayPosition(int index) const { return _pathwayPositions[index]; }
    int getPathwayHeight() const { return _pathwayHeight; }
    // Every battle object runs its actions and callbacks on these; only update() advances them.
    engine::ActionManager* getBattleObjectsActionManager() const { return _battleObjectsActionManager.get(); }
    engine::Scheduler* getBattleObjectsScheduler() const { return _battleObjectsScheduler.get(); }

    // HUD slide-in and slide-out, called by the scene transition.
    void onEnteringTransition();
    void onLeavingTransition();
    // The application came back from the background: pause a running battle.
    void onApplicationBackFromBackground();
    // The window lost the focus: a running one-player battle pauses (a two-player one goes on).
    void onApplicationLostFocus();

    // The player's own battle.
    Battle* getBattle() const { return _battle.get(); }
    // The mirror of the opponent's battle; null in a one-player battle.
    Battle* getOpponentBattle() const { return _opponentBattle.get(); }
    bool isMultiplayer() const { return _multiplayer; }
    int getLevel() const { return _level; }

    BattleHud* getHud() const { return _hud.get(); }
    ElementNode* getElementNode(int index) const { return _elementNodes[index]; }
    TowerNode* getTowerNode(int index) const { return _towerNodes[index]; }
    // The opponent's views in the miniature; null in a one-player battle.
    ElementNode* getOpponentElementNode(int index) const { return _opponentElementNodes[index]; }
    engine::Node* getOpponentMiniature() const { return _opponentMiniature; }
    engine::Node* getOpponentBadge() const { return _opponentBadge; }
    engine::Sprite* getEffectAreaMarker() const { return _effectAreaMarker; }
    // Index of the spell being dragged, -1 for none.
    int getSelectedEffect() const { return _selectedEffect; }
    // The spell animations in effect index order.
    engine::Animation* getEffectAnimation(int index) const { return _effectAnimations[index].get(); }
    bool isPaused() const { return _paused; }
    bool isFastForward() const { return _ticksPerFrame > 1; }
    // The overlay listing the keys, while shown; else null.
    engine::Node* getKeyHelp() const { return _keyHelp; }
    BattlePausePopup* getPausePopup() const { return _pausePopup; }
    BattleEndPopup* getEndPopup() const { return _endPopup; }
    engine::Node* getHintPopup() const { return _hintPopup; }
    Tutorial* getTutorial() const { return _tutorial; }

    // Pathway under a design point, -1 for none; lenient accepts half a pathway above and below.
    // Public for the tutorial and the tests, which aim at pathways the way a finger does.
    int _getPathwayOnTouchLocation(const engine::Vec2& point, bool lenient) const;

private:
    BattleScene();

    bool _init();
    void _createLayers(engine::Node* parent, std::map<std::string, engine::Node*>& layers);
    void _createBattleObjectViews(Battle* battle, engine::Node* objects,
                                  std::array<ElementNode*, 4>& elements, std::array<TowerNode*, 2>& towers);
    void _createEffectAreaMarker();
    void _loadEffectAnimations();
    void _startBattle();
    void _startAfterEntering();
    // One tick of the battle, its views and the HUD.
    void _advance(float dt);
    // Double speed on or off (one-player battles outside the guided ones only).
    void _setFastForward(bool on);
    // The keyboard's own play: pathways, spells, mana, pause, mute, speed, the keys' help.
    void _onKeyPressed(engine::KeyCode key, engine::Event* event);
    // Casts a spell where the pointer is, or on the pathway last fired by key.
    void _castByKey(int spell);
    void _toggleKeyHelp();
    // A game controller's button the battle plays with now (else the pad's everyday meaning applies).
    bool _takesPadKey(engine::KeyCode key) const;
    // The first battle of one's own on this computer lists the keys by itself, once.
    void _showKeyHelpOnce();
    // Touches, keys and the scene's buttons answer from now on.
    void _enableInput();

    void _handleEventFlag(int eventFlag);
    void _addMonsterNodes(Battle* battle, engine::Node* objects, size_t fromEnd, int zOrder);
    void _fireHeldElementShot();

    // Two-player: the opponent's window and badge, its views, and the match exchange.
    void _buildOpponentWindow();
    // The opponent's views in the window and the session that feeds their battle.
    void _createOpponentSide();
    void _startMultiplayerSession();
    void _handleOpponentEventFlag(int eventFlag);
    void _onMultiplayerConnected(bool connected);
    void _onReceivedMultiplayerMessage(const std::string& name, const std::vector<uint8_t>& bytes);
    // The trace's line for an end the player sees (nothing for other events), with the frame, for
    // pictures taken around it.
    void _traceEnd(int eventFlag);
    // Plays the opponent's shots and spells of a replayed package in the miniature.
    void _onMirrorUpdated(const BattleMultiplayerUpdatePackage& package);

    bool _onTouchBegan(engine::Touch* touch, engine::Event* event);
    void _onTouchMoved(engine::Touch* touch, engine::Event* event);
    void _onTouchEnded(engine::Touch* touch, engine::Event* event);
    void _onKeyReleased(engine::KeyCode key, engine::Event* event);
    bool _onSpellButtonTouched(int index, const engine::Vec2& point);
    void _touchPathway(const engine::Vec2& point);
    void _castSelectedEffect(const engine::Vec2& point);
    void _createTutorial();
    bool _isTutorialShown() const;
    void _removeTutorial();
    // Shows the tutorial's current step, with what the scene does around it.
    void _startTutorialStep();
    // Starts the steps that wait for a moment of the battle.
    void _watchTutorial();
    // The tornado step accepts a cast only where it helps against the first monster.
    bool _isTutorialCastAllowed(int pathway, float position) const;
    // Draws a cast spell on the own battlefield, or with mirror in the opponent miniature.
    void _showEffectAnimation(const std::string& name, int pathway, float position, bool mirror);
    void _showOrHideEffectAreaMarker(const engine::Vec2& point, const engine::Vec2& previous);
    // Hands the battle a shot at the pathway and plays the attack when it takes it; a tap on a
    // cooling element shakes the cooldown.
    void _shootPathway(int pathway, bool tapped);
    void _createPopups();
    void _onManaButton();
    void _onPauseButton();
    // A running battle with nothing in front of it (end popup, hint, tutorial) that the game may
    // pause when its player is away.
    bool _canPauseOnItsOwn() const;
    // Paused, or the popup still on its way in or out.
    bool _isPausePopupShown() const;
    void _displayPausePopup();
    void _hidePausePopup();
    // Leaves a running battle from the pause popup.
    void _exitBattle();
    // Drops the spell being dragged and fades its marker out where it is.
    void _clearSelectedEffect();
    // Opens the summary of the finished battle.
    void _displayEndPopup();
    // Leaves the finished battle for the menu or the shop.
    void _hideEndPopup();
    void _skipEndPopupAnimations();
    bool _isEndPopupShown() const;
    // Writes and ends the recording, if there is one.
    void _saveRecording();
    // The one way out: to the target scene (the menu when it is not there), stopping every sound
    // a moment later.
    void _leaveFor(std::string target);

    int _level = 1;
    bool _multiplayer = false;
    std::unique_ptr<Battle> _battle;
    std::unique_ptr<Battle> _opponentBattle;
    // The single-player battle's replay while --record asks for one; written once, at the end.
    std::unique_ptr<BattleReplay> _recording;
    std::unique_ptr<BattleHud> _hud;

    std::map<std::string, engine::Node*> _layers;
    // The opponent miniature's layers (two-player only).
    std::map<std::string, engine::Node*> _multiplayerWindowLayers;
    std::array<int, NUM_PATHWAYS> _pathwayPositions{};
    int _pathwayHeight = 0;
    engine::RefPtr<engine::ActionManager> _battleObjectsActionManager;
    engine::RefPtr<engine::Scheduler> _battleObjectsScheduler;

    std::array<ElementNode*, NUM_PATHWAYS> _elementNodes{};
    std::array<TowerNode*, 2> _towerNodes{};
    std::array<ElementNode*, NUM_PATHWAYS> _opponentElementNodes{};
    std::array<TowerNode*, 2> _opponentTowerNodes{};
    engine::Node* _opponentMiniature = nullptr;
    engine::Node* _opponentBadge = nullptr;
    BridgeMultiplayerLink _multiplayerLink;
    std::unique_ptr<MultiplayerBattleSession> _multiplayerSession;
    engine::Sprite* _effectAreaMarker = nullptr;
    int _selectedEffect = -1;
    std::array<engine::RefPtr<engine::Animation>, 3> _effectAnimations;

    std::array<bool, 2> _touchDown{};
    std::array<engine::Vec2, 2> _touchPosition{};
    BattlePausePopup* _pausePopup = nullptr;
    BattleEndPopup* _endPopup = nullptr;
    // The new-monster hint while it is shown; its closing callback forgets it.
    engine::Node* _hintPopup = nullptr;
    // The guided steps of the first battles; owned by the scene as its child.
    Tutorial* _tutorial = nullptr;
    bool _paused = false;
    // Battle ticks run each frame: 1, or BattleReplay::FAST_FORWARD.
    int _ticksPerFrame = 1;
    // The pathway the keys fired last: spells cast by key land there when the pointer is elsewhere.
    int _keyPathway = 1;
    engine::Node* _keyHelp = nullptr;
    // The scene is on its way out; a second way out is refused.
    bool _leaving = false;

    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
    engine::RefPtr<engine::EventListenerKeyboard> _keyboardListener;
};
