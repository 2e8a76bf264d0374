// Players for headless battles: one that never acts and one that defends actively.
#pragma once

#include <memory>
#include <string>

class Battle;

// A bot is asked once per tick, before the battle advances, what it does: fire an element, cast a
// spell. It acts only through the calls the battle scene makes for a real player.
class SimBot {
public:
    virtual ~SimBot() = default;
    virtual void act(Battle& battle) = 0;

    // "idle" or "active"; null for an unknown name.
    static std::unique_ptr<SimBot> create(const std::string& name);
};

// Never fires and never casts: shows what the towers and tiles hold on their own.
class IdleBot : public SimBot {
public:
    void act(Battle&) override {}
};

// Fires at the most threatened pathway whenever the shared cooldown allows, heals damaged elements,
// freezes monsters at the defence line and blows tornadoes into groups.
class ActiveBot : public SimBot {
public:
    void act(Battle& battle) override;

private:
    void _fire(Battle& battle);
    void _castSpells(Battle& battle);
    bool _tryHealing(Battle& battle);
    bool _tryFrost(Battle& battle);
    bool _tryTornado(Battle& battle);
};
