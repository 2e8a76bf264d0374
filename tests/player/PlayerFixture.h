// PlayerFixture: the profile tests' common start: a temporary store, a recording host, no profile yet.
#pragma once

#include <gtest/gtest.h>

#include "player/Player.h"
#include "support/RecordingHost.h"
#include "support/TemporaryStore.h"
#include "util/Globals.h"

// Every profile test begins as a first start: nothing stored, the profile read anew on first use.
class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        LOCALE["abbreviation_sec"] = "s";
        Player::destroyInstance();
    }
    void TearDown() override { Player::destroyInstance(); }

    static Player& player() { return *Player::getInstance(); }

    TemporaryStore _store;
    RecordingHost _host;
};
