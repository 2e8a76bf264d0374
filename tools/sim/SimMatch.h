// The simulator's match command: two bots against each other over the lossy loopback link.
#pragma once

struct SimOptions;

// Plays one two-player match headless, both devices in this process, and prints how it ended for
// each peer and whether each mirror kept showing the opponent's battle as it was.
class SimMatch {
public:
    static int run(const SimOptions& options);
};
