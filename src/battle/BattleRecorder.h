// BattleRecorder: appends a battle's ticks and player inputs to a replay as they happen.
#pragma once

#include <cstdint>

#include "battle/BattleReplay.h"

// The shared lrand48 sequence is also drawn from outside the battle (the coin particles of the HUD),
// between the battle's own draws. The recorder notes the sequence's state wherever it moved without
// the battle, so that a replay without the scene puts it back and draws exactly what the battle drew.
class BattleRecorder {
public:
    // Marks one of the battle's own actions; the end of its scope is where the battle's draws end.
    class Scope {
    public:
        explicit Scope(BattleRecorder* recorder) : _recorder(recorder) {}
        ~Scope() {
            if (_recorder) _recorder->_afterAction();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        BattleRecorder* _recorder;
    };

    explicit BattleRecorder(BattleReplay& replay);

    [[nodiscard]] Scope tick(float dt);
    [[nodiscard]] Scope input(BattleReplay::InputKind kind, int index = 0, int pathway = 0,
                              float position = 0.0f);

private:
    void _noteOutsideDraws();
    void _afterAction();

    BattleReplay& _replay;
    uint64_t _rand48State;
};
