// BattleScene: the two-player parts: the opponent's window, badge and views, and the match exchange.
#include <cmath>

#include "battle/Battle.h"
#include "battle/BattleMultiplayerUpdatePackage.h"
#include "engine/Director.h"
#include "engine/base/Log.h"
#include "multiplayer/MultiplayerBattleSession.h"
#include "multiplayer/MultiplayerTrace.h"
#include "scenes/battle/BattleHud.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/battle/ElementNode.h"
#include "scenes/battle/OpponentBadge.h"
#include "scenes/battle/OpponentMiniature.h"

// Sets up the opponent's side of a match and carries traffic between the link and the session. The
// opponent's battle runs as a second Battle whose views live in the multiplayer window's layers.
// _createOpponentSide builds those views and the session, and _startMultiplayerSession then
// reports this side as ready. Connection changes and messages go to the session, which calls
// _onMirrorUpdated with the peer's shots and spells to be drawn. Monsters of the mirrored battle
// get their views through _handleOpponentEventFlag.
void BattleScene::_buildOpponentWindow() {
    const float pathwayTop =
        static_cast<float>(getPathwayPosition(0)) + static_cast<float>(getPathwayHeight()) / 2.0f;
    _opponentMiniature = OpponentMiniature::build(this, pathwayTop);
    _opponentBadge = OpponentBadge::create(_hud->getCooldownHolder()->getContentSize().width,
                                           Battle::getMultiplayerOpponentName());
    addChild(_opponentBadge, OpponentBadge::Z_ORDER);
    _hud->setOpponentBadge(_opponentBadge);
}

void BattleScene::_createOpponentSide() {
    // Fills _opponentElementNodes, which _onMirrorUpdated indexes, so it is done before the
    // session that calls back exists.
    _createBattleObjectViews(_opponentBattle.get(), getMultiplayerWindowLayer("objects"),
                             _opponentElementNodes, _opponentTowerNodes);
    _multiplayerSession = std::make_unique<MultiplayerBattleSession>(
        _multiplayerLink, *_battle, *_opponentBattle, Battle::getMultiplayerRandomSeed());
    _multiplayerSession->setMirrorUpdateCallback(
        [this](const BattleMultiplayerUpdatePackage& package) { _onMirrorUpdated(package); });
}

void BattleScene::_startMultiplayerSession() {
    // Both battles start when the peer is ready too; until then "readyToStartBattle" is repeated.
    _multiplayerSession->markReady();
}

void BattleScene::_handleOpponentEventFlag(int eventFlag) {
    engine::Node* objects = getMultiplayerWindowLayer("objects");
    switch (eventFlag) {
        case Battle::EVENT_WAVE_STARTED:
            // The number of new nodes is the size of the whole wave, while the boss and escort
            // cases below add theirs to the monsters already shown.
            _addMonsterNodes(_opponentBattle.get(), objects,
                             _opponentBattle->getMonstersOfCurrentWave().size(), 0);
            break;
        // The opponent's boss and escorts need views as much as any other monster.
        case Battle::EVENT_BOSS_APPEARED:
            _addMonsterNodes(_opponentBattle.get(), objects, 1, BOSS_Z_ORDER);
            break;
        case Battle::EVENT_BOSS_ESCORTS_APPEARED:
            _addMonsterNodes(_opponentBattle.get(), objects, NUM_BOSS_ESCORTS, 0);
            break;
        default:
            break;
    }
}

void BattleScene::_onMultiplayerConnected(bool connected) {
    // The link may report before _createOpponentSide has made the session; such a report is
    // dropped, as is a message in the method below.
    if (_multiplayerSession) _multiplayerSession->onConnectionChanged(connected, "");
}

void BattleScene::_onReceivedMultiplayerMessage(const std::string& name, const std::vector<uint8_t>& bytes) {
    if (_multiplayerSession) _multiplayerSession->onMessage(name, bytes);
}

void BattleScene::_traceEnd(int eventFlag) {
    if (eventFlag != Battle::EVENT_FINISHED) return;
    // The trace names an end as the summary does.
    const BattleOutcome outcome = _battle->getOutcome();
    // A lost connection is written as "aborted"; the other outcomes keep the name outcomeName
    // gives them.
    const char* result = outcome == BattleOutcome::ConnectionLost ? "aborted" : outcomeName(outcome);
    MultiplayerTrace::write("popup", std::string(result) + " frame " +
                                         std::to_string(engine::Director::getInstance()->getTotalFrames()));
}

// Draws what the peer did since the last package. Nothing here changes a battle: shots become an
// attack animation and spells an effect in the opponent's window.
void BattleScene::_onMirrorUpdated(const BattleMultiplayerUpdatePackage& package) {
    for (const auto& [element, shot] : package.getElementShots()) {
        // The index comes from the package, so one beyond the known nodes is passed over instead
        // of read out of bounds.
        if (element < _opponentElementNodes.size()) _opponentElementNodes[element]->triggerShot();
    }
    for (const auto& [effect, use] : package.getEffectUses()) {
        // The record is the peer's: a spell or pathway outside the tables is not drawn.
        if (effect >= Battle::NUM_EFFECTS || use.pathway >= NUM_PATHWAYS || !std::isfinite(use.position)) {
            engine::log("battle: opponent's spell %d on pathway %d not drawn", effect, use.pathway);
            // Only this entry is dropped; the remaining spells of the package are still drawn.
            continue;
        }
        // The last argument is true for the opponent's spells; _castByKey passes false for the
        // player's own.
        _showEffectAnimation(Battle::effectIndexToName(effect), use.pathway, use.position, true);
    }
}
