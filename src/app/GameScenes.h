// GameScenes: the game's full-screen scenes entered in the scene directory under their names.
#pragma once

// Launch registers every full-screen scene once, before the first transition can name one; the
// utilities then create scenes by name without knowing their classes.
class GameScenes {
public:
    GameScenes() = delete;

    // "menu" (and, as they join the game, "shop" and "battle").
    static void registerAll();
};
