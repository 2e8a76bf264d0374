// BattleOutcome's names.
#include "battle/BattleOutcome.h"

const char* outcomeName(BattleOutcome outcome) {
    switch (outcome) {
        case BattleOutcome::Won:
            return "won";
        case BattleOutcome::Lost:
            return "lost";
        case BattleOutcome::ConnectionLost:
            return "connectionLost";
        case BattleOutcome::Running:
            break;
    }
    // Running ends up here, as would a value outside the enumerators. Having no default case lets
    // a compiler warn when a new outcome is left out.
    return "running";
}

const char* resultName(BattleOutcome outcome) {
    return outcome == BattleOutcome::Running ? "unfinished" : outcomeName(outcome);
}
