// BattleRecorder: ticks, inputs and the shared generator's state where something else drew from it.
#include "battle/BattleRecorder.h"

#include "battle/BattleChecksum.h"

BattleRecorder::BattleRecorder(BattleReplay& replay)
    : _replay(replay), _rand48State(BattleChecksum::readRand48State()) {}

BattleRecorder::Scope BattleRecorder::tick(float dt) {
    _noteOutsideDraws();
    _replay.addTick(dt);
    return Scope(this);
}

BattleRecorder::Scope BattleRecorder::input(BattleReplay::InputKind kind, int index, int pathway,
                                            float position) {
    _noteOutsideDraws();
    _replay.addInput(kind, index, pathway, position);
    return Scope(this);
}

void BattleRecorder::_noteOutsideDraws() {
    const uint64_t state = BattleChecksum::readRand48State();
    // A state equal to the one saved when the last action's Scope ended means nothing else drew in
    // between, so nothing is added. Otherwise the state enters the replay ahead of the tick or
    // input about to be recorded, which starts from it.
    if (state != _rand48State) _replay.addRand48State(state);
}

void BattleRecorder::_afterAction() {
    _rand48State = BattleChecksum::readRand48State();
}
