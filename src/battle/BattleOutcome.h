// BattleOutcome: how a battle stands or how it ended, the one word for it in every layer.
#pragma once

// The model finishes with it, the two-player session reports it, the scene's summary shows it and
// the simulator prints it; a replay file keeps it as text (resultName).
enum class BattleOutcome { Running = 0, Won, Lost, ConnectionLost };

// "running", "won", "lost", "connectionLost".
const char* outcomeName(BattleOutcome outcome);
// A replay's result: "won", "lost", or "unfinished" for a battle still running (a single-player
// battle never loses its connection).
const char* resultName(BattleOutcome outcome);
