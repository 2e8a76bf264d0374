// The fixed description of one monster kind and rank before level scaling.
#pragma once

#include <string>

// One row of the monster table: a monster copies these values at creation and scales them by its level.
struct MonsterTemplate {
    std::string name;
    int rank = 0;
    int health = 0;
    int damage = 0;
    float speed = 0.0f;
    // First level at which the kind may appear in random waves; -1 never.
    int firstLevel = -1;
};
