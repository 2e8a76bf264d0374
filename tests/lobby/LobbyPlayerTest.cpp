// LobbyPlayer and LobbyNote: what one process writes, the other reads; nothing else gets through.
#include <gtest/gtest.h>

#include "lobby/LobbyPlayer.h"

using lobby::LobbyNote;
using lobby::LobbyPlayer;

namespace {

// Both are valid ids, and they differ so that a mix-up of the two fields would show in the
// comparisons.
const std::string ID_A = "0123456789abcdef0123456789abcdef";
const std::string ID_B = "fedcba9876543210fedcba9876543210";

}  // namespace

TEST(LobbyPlayerTest, NotesSurviveTheirTextForm) {
    // The name has a space, which also separates the fields of the text form, and a two-byte
    // letter. Both survive because the name is written as hex.
    const LobbyPlayer player{ID_A, ID_B, "J\xC3\xB6rg 2", 31};
    LobbyNote relay;
    relay.kind = LobbyNote::Kind::RELAY;
    relay.target = ID_B;
    relay.from = player;
    // A zero, a line feed and a space would end or split ordinary text. The note's data must come
    // through them whole, even though a line feed also ends the note's first line.
    relay.data = {0, '\n', ' ', 255};
    LobbyNote left = relay;
    left.kind = LobbyNote::Kind::LEFT;
    left.number = 3;
    // A LEFT note may not carry data; parse() refuses one that does, so the copied bytes are
    // removed.
    left.data.clear();
    for (const LobbyNote& note : {relay, left}) {
        const auto parsed = LobbyNote::parse(note.serialize());
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->kind, note.kind);
        EXPECT_EQ(parsed->target, note.target);
        // Comparing the text form covers both ids and the level in one go.
        EXPECT_EQ(parsed->from.serialize(), player.serialize());
        EXPECT_EQ(parsed->from.name, player.name);
        EXPECT_EQ(parsed->number, note.number);
        EXPECT_EQ(parsed->data, note.data);
    }
}

TEST(LobbyPlayerTest, MalformedTextIsRefused) {
    const std::string hexAnn = LobbyPlayer::toHex("Ann");
    // Apart from the empty text, each row departs in one place from the valid form "id id level
    // hexname". 70000 is above the 65535 a level can hold, and the added "0" leaves an odd number
    // of hex digits.
    for (const std::string& text : {
             std::string(""),
             ID_A + " " + ID_B + " 5",
             ID_A + " " + ID_B + " 5 " + hexAnn + " extra",
             "x" + ID_A.substr(1) + " " + ID_B + " 5 " + hexAnn,
             ID_A + " " + ID_B + " 70000 " + hexAnn,
             ID_A + " " + ID_B + " -1 " + hexAnn,
             ID_A + " " + ID_B + " 5 " + hexAnn + "0",
             ID_A + " " + ID_B + " 5 " + LobbyPlayer::toHex("A\nB"),
             ID_A + " " + ID_B + " 5 zz",
         }) {
        EXPECT_FALSE(LobbyPlayer::parse(text)) << text;
    }
    // The player part is valid in all the rows below, so what gets refused is the note around it.
    const std::string player = LobbyPlayer{ID_A, ID_B, "Ann", 5}.serialize();
    for (const std::string& text : {
             ID_A + " R 0 " + player,             // no line feed
             ID_A + " X 0 " + player + "\n",      // unknown kind
             ID_A + " L 0 " + player + "\ndata",  // data on a note that has none
             "nothex R 0 " + player + "\n",
         }) {
        EXPECT_FALSE(LobbyNote::parse(text)) << text;
    }
}
