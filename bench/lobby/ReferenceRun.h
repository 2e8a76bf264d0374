// ReferenceRun: the trivial relay under lobby_load's load, the reference its lobby figures are read against.
#pragma once

#include <optional>

struct ReferenceFigures {
    int matchedPlayers = 0;
    double relayP50Ms = 0, relayP99Ms = 0;
    size_t measured = 0;
    long long sent = 0, received = 0;
    double cpuPercent = 0;
};

// Starts trivial_relay, pairs 2 × matches players through it, relays packagesPerSecond packages
// per player for the given seconds and measures as lobby_load does the lobby; nothing on failure
// (the relay did not start, or players were left unpaired).
std::optional<ReferenceFigures> runReference(int matches, int seconds, double packagesPerSecond);
