// Wave generation: wave sizes per level, rank splits, pathway spreading and the shared seed chain.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "battle/Battle.h"
#include "util/Util.h"

int Battle::_getNumMonstersPerWave(int level) {
    // log base 1.7 of the level, plus a little extra for the first levels.
    const float l = static_cast<float>(level);
    return static_cast<int>(lroundf(logf(l) / 0.53062826f + 3.0f / l));
}

int Battle::_getTotalRankPerWave(int level) {
    // log base 1.18 of the level, plus the same start bonus.
    const float l = static_cast<float>(level);
    return static_cast<int>(lroundf(logf(l) / 0.1655144f + 3.0f / l));
}

int Battle::_chooseRandomPathwayForMonster(int (&counts)[4]) {
    int smallest = counts[0];
    for (int count : counts) {
        smallest = std::min(smallest, count);
    }
    int candidates[4];
    long numCandidates = 0;
    for (int pathway = 0; pathway < 4; ++pathway) {
        if (counts[pathway] == smallest) {
            candidates[numCandidates++] = pathway;
        }
    }
    const int pathway = candidates[lrand48() % numCandidates];
    counts[pathway] += 1;
    return pathway;
}

void Battle::_pruneFinishedWaves() {
    for (int key = 0; key < _lastGeneratedWave; ++key) {
        const auto wave = _waves.find(key);
        if (wave == _waves.end()) {
            continue;
        }
        bool finished = true;
        for (const Monster* monster : wave->second) {
            finished = finished && monster->isDestroyed();
        }
        if (!finished) {
            continue;
        }
        for (const Monster* monster : wave->second) {
            _monstersById.erase(monster->getId());
        }
        _waves.erase(wave);
    }
}

void Battle::_generateMonsterWaves() {
    if (_multiplayer) {
        // Both peers and both mirrors draw the same sequence from the shared seed.
        srand48(static_cast<long>(_randomSeed));
        _pruneFinishedWaves();
        if (hasStarted()) {
            _level += 2;
        }
    }
    const int numMonsters = _getNumMonstersPerWave(_level);
    const int totalRank = _getTotalRankPerWave(_level);
    const int numWaves = _multiplayer ? NUM_WAVES_PER_LEVEL_MULTIPLAYER : NUM_WAVES;
    for (int w = 0; w < numWaves; ++w) {
        int pathwayCounts[4] = {0, 0, 0, 0};
        const std::vector<int> ranks =
            Util::splitIntIntoRandomSummands(totalRank, numMonsters, 1, Monster::getMaxRankForLevel(_level));
        const int key = _lastGeneratedWave + 1;
        _waves[key].reserve(static_cast<size_t>(numMonsters));
        for (int j = 0; j < numMonsters; ++j) {
            const int pathway = _chooseRandomPathwayForMonster(pathwayCounts);
            _addMonster(ranks[static_cast<size_t>(j)], pathway, key);
        }
        _lastGeneratedWave = key;
    }
    if (_multiplayer) {
        _randomSeed = static_cast<uint32_t>(lrand48());
        // Chances outside wave generation must not disturb the shared sequence.
        srand48(_reseedClock ? _reseedClock() : static_cast<long>(time(nullptr)));
    }
}
