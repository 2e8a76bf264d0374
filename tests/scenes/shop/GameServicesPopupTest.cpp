// The game-services panel on the real engine headless: entries, host calls, login state, invitations,
// two-player start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "GameServicesPopupTestSupport.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/View.h"
#include "multiplayer/MultiplayerMessage.h"
#include "player/Player.h"
#include "sound/SoundEngine.h"
#include "support/DesignTouches.h"
#include "support/GameSceneTestSupport.h"
#include "util/Base64.h"
#include "vorn/NodeHelpers.h"
#include "vorn/Text.h"

using engine::Node;
using engine::Vec2;
using game_services_test::ShopStandIn;
using Panel = GameServicesPopup;

namespace {

// SetUp stores this as the player's maximum level; it comes back as the text "7" in the expected
// connectMp and showSnapshots calls.
constexpr int LEVEL = 7;
// The panel's height on this screen: min(19 UI_U, 0.95 H).
constexpr float PANEL_HEIGHT = 608.0f;

// Runs the panel inside a ShopStandIn and drives it from outside: taps go in as touches, host
// answers as events, and the results are read from the nodes, the recorded host calls and the
// recorded sounds. Time moves on only through step(), so a change that needs a frame shows up
// after the next step.
class GameServicesPopupTest : public GameSceneTest {
protected:
    // Texts and frames must be in place before ShopStandIn, whose constructor creates both popups.
    // Player is destroyed first so that no state of an earlier test remains, and gets its level
    // before the shop exists.
    void SetUp() override {
        GameSceneTest::SetUp();
        game_services_test::setUpLocale();
        game_services_test::addStandInFrames();
        Player::destroyInstance();
        SoundEngine::deinit();
        Player::getInstance()->setMaxLevel(LEVEL);
        _shop = std::make_unique<ShopStandIn>();
        engine::Director::getInstance()->runWithScene(_shop->scene);
        step();
    }
    // The shop goes first: its destructor unregisters the link's callbacks, disconnects and clears
    // the battle's multiplayer flag while the rest of the setup still stands.
    void TearDown() override {
        _shop.reset();
        SoundEngine::deinit();
        Player::destroyInstance();
        LOCALE.clear();
        GameSceneTest::TearDown();
    }

    Panel* panel() const { return _shop->panel; }
    vorn::Button* button(const std::string& entry) const { return panel()->getEntryButton(entry); }
    Node* part(const std::string& entry, const std::string& name) const {
        return panel()->getEntryPart(entry, name);
    }
    // The cast is unchecked, so ask only for entries whose "label" part is a vorn::Text.
    vorn::Text* label(const std::string& entry) const {
        return static_cast<vorn::Text*>(part(entry, "label"));
    }
    // False as well for a missing part or one that is not a sprite, because the dynamic_cast then
    // gives null.
    static bool shows(Node* back, const std::string& frame) {
        auto* sprite = dynamic_cast<engine::Sprite*>(back);
        return sprite &&
               sprite->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }

    // Steps one frame after the event, so callers can check its effects directly.
    void sendEvent(const std::string& name, const std::string& a1 = "", const std::string& a2 = "") {
        _host.sendEvent(name, a1, a2);
        step();
    }
    void signIn() { sendEvent("receivedGameServicesLoginState", "success"); }
    // Shown, done with its animation and its buttons free.
    void displayPanel() {
        panel()->display();
        step(framesFor(0.6f));
    }
    // Rounds to the nearest frame, since a float quotient can land just under a whole number and
    // truncating would lose a frame. With a STEP of 1/60 s, 0.6 s would give 36.
    static int framesFor(float seconds) { return static_cast<int>(std::lround(seconds / STEP)); }
    // Touches the node's local origin, with a frame between press and release. It does not look at
    // the lock, so a tap on a locked button is a real attempt that the button has to ignore.
    static void tap(const Node* node) {
        const Vec2 at = node->convertToWorldSpace(Vec2::ZERO);
        touchDown(at.x, at.y);
        step();
        touchUp(at.x, at.y);
        step();
    }
    // Counts from the start of the recording; no test here clears it, so a second tap in the same
    // test adds to the first.
    int buttonSounds() const {
        return static_cast<int>(
            std::count(_audio.calls.begin(), _audio.calls.end(), "playEffect sfx/button.ogg"));
    }
    // The host calls of interest: everything but the loading indicators.
    std::vector<HostCall> requests() const {
        // Works on a copy, so the host's own record stays complete for callsOf().
        std::vector<HostCall> calls = _host.calls();
        std::erase_if(calls, [](const HostCall& call) {
            return call.method == "setLoadingAnimationVisible" ||
                   call.method == "requestGameServicesLoginState";
        });
        return calls;
    }

    // Held by pointer so that SetUp can build it after the singletons and TearDown can destroy it
    // before them.
    std::unique_ptr<ShopStandIn> _shop;
};

TEST_F(GameServicesPopupTest, StartsHiddenWithAColumnOfLockedEntriesInTheSignedOutLook) {
    EXPECT_EQ(panel()->getPosition(), Vec2(512, 384));
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(panel()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(panel()->getScale(), 0.5f);
    EXPECT_FALSE(panel()->isShown());
    ASSERT_NEAR(panel()->getContentSize().height, PANEL_HEIGHT, 1e-3f);
    const float w = panel()->getContentSize().width;

    const char* column[] = {"login", "multiplayer", "leaderboards", "snapshots", "achievements", "ok"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(column[i]);
        // Six rows spaced 0.1375 * 608 = 83.6 apart around the panel's centre: "login" at 2.5 *
        // 83.6 = 209, "ok" at -209. With a height of 0.105 * 608 = 63.84 this leaves 19.76 between
        // neighbours.
        EXPECT_NEAR(button(column[i])->getPositionY(),
                    (2.5f - static_cast<float>(i)) * 0.1375f * PANEL_HEIGHT, 1e-3f);
        EXPECT_NEAR(button(column[i])->getContentSize().height, 0.105f * PANEL_HEIGHT, 1e-3f);
        EXPECT_EQ(part(column[i], "icon") != nullptr, std::string(column[i]) != "ok");
    }
    // The invitations button shares the row of "multiplayer", shifted right by 0.39 of the panel's
    // width.
    EXPECT_EQ(button("mp_invitations")->getPosition(),
              button("multiplayer")->getPosition() + Vec2(0.39f * w, 0));
    EXPECT_NEAR(button("mp_invitations")->getContentSize().height, 0.122f * PANEL_HEIGHT, 1e-3f);
    EXPECT_EQ(label("mp_invitations")->getText(), "0");
    EXPECT_EQ(label("ok")->getText(), "OK");
    EXPECT_EQ(label("leaderboards")->getText(), "Leaderboard");

    // Six column entries, the invitations button and the online button that belongs to the
    // achievements popup make 8.
    EXPECT_EQ(panel()->getEntries().size(), 8u) << "with the achievements popup's online button";
    // Compares pointers: the panel must control the popup's own button, not a second one that
    // looks the same.
    EXPECT_EQ(part("achievements_online", "button"),
              _shop->achievements->getOnlineButtonAssets().at("button"));
    for (const auto& [name, parts] : panel()->getEntries()) {
        EXPECT_TRUE(static_cast<vorn::Button*>(parts.at("button"))->isLocked()) << name;
    }
    // Signed out until the host answers: greyed online entries, the login entry offers signing in.
    EXPECT_TRUE(shows(part("leaderboards", "back"), "ui/button_wide_disabled"));
    EXPECT_TRUE(shows(part("mp_invitations", "back"), "ui/button_circle_disabled"));
    EXPECT_TRUE(shows(part("achievements", "back"), "ui/button_wide"));
    EXPECT_EQ(label("snapshots")->getOpacity(), 128);
    EXPECT_EQ(label("login")->getText(), "Sign in");
    EXPECT_FALSE(_shop->shopButton->isLocked());
}

// One tap on an entry: the login state before it, and the host calls it makes.
struct EntryCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    const char* entry;
    bool signedIn;
    // What requests() must return after the tap. An empty list means that the entry was locked,
    // and then no button sound is expected either.
    std::vector<HostCall> calls;
    // The auto-login setting stored afterwards (-1: as the tap found it).
    int autoLogin;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << c.name;
}

class GameServicesPopupEntryTest : public GameServicesPopupTest,
                                   public ::testing::WithParamInterface<EntryCase> {};

TEST_P(GameServicesPopupEntryTest, CallsTheHost) {
    const EntryCase& c = GetParam();
    if (c.signedIn) signIn();
    displayPanel();
    // Drops the calls made by signing in and showing the panel, so that what remains comes from
    // the tap.
    _host.clearCalls();
    // An empty Variant as the default lets a missing setting compare equal before and after the
    // tap.
    const engine::Variant before = vorn::Storage::read(PlatformBridge::AUTO_LOGIN_KEY, engine::Variant());
    tap(button(c.entry));
    std::vector<HostCall> expected = c.calls;
    for (HostCall& call : expected) {
        // The second argument is the whole raw store, known only at run time, so the table holds
        // "" there and the text is filled in here.
        if (call.method == "showSnapshots") call.args[1] = vorn::Storage::readRaw();
    }
    EXPECT_EQ(requests(), expected);
    EXPECT_EQ(buttonSounds(), c.calls.empty() ? 0 : 1) << "after every tap that reached the entry";
    const engine::Variant stored = vorn::Storage::read(PlatformBridge::AUTO_LOGIN_KEY, engine::Variant());
    if (c.autoLogin < 0) {
        EXPECT_EQ(stored, before);
    } else {
        EXPECT_EQ(stored.asBool(), c.autoLogin == 1);
        _store.reopen();
        EXPECT_EQ(vorn::Storage::read(PlatformBridge::AUTO_LOGIN_KEY, engine::Variant()).asBool(),
                  c.autoLogin == 1)
            << "kept for the next start";
    }
}

// For connectMp the first argument tells the two entries apart: "false" for the quick match,
// "true" for the invitations. Signing in stores auto-login as on and signing out as off; the -1
// cases must leave it alone.
INSTANTIATE_TEST_SUITE_P(
    Entries, GameServicesPopupEntryTest,
    ::testing::Values(EntryCase{"signIn", "login", false, {{"loginToGameServices", {}}}, 1},
                      EntryCase{"signOut", "login", true, {{"logoutOfGameServices", {}}}, 0},
                      EntryCase{"leaderboard", "leaderboards", true, {{"showLeaderboard", {}}}, -1},
                      EntryCase{"savedGames", "snapshots", true, {{"showSnapshots", {"7", ""}}}, -1},
                      EntryCase{"quickMatch", "multiplayer", true, {{"connectMp", {"false", "7"}}}, -1},
                      EntryCase{"invitations", "mp_invitations", true, {{"connectMp", {"true", "7"}}}, -1},
                      EntryCase{"signedOutLeaderboard", "leaderboards", false, {}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Goes from signed in to signedOut and then unavailable with the same nodes, so it also checks
// that each look fully replaces the one before.
TEST_F(GameServicesPopupTest, LoginStatesUnlockAndGreyTheOnlineEntries) {
    const char* online[] = {"leaderboards", "multiplayer", "snapshots", "mp_invitations",
                            "achievements_online"};
    displayPanel();
    signIn();
    for (const char* entry : online) {
        SCOPED_TRACE(entry);
        // The achievements list's online button is also held by that popup while it is hidden.
        if (std::string(entry) != "achievements_online") {
            EXPECT_FALSE(button(entry)->isLocked());
        }
        EXPECT_EQ(label(entry)->getOpacity(), 255);
        EXPECT_EQ(part(entry, "icon")->getOpacity(), 255);
        EXPECT_TRUE(button(entry)->isVisible());
    }
    EXPECT_TRUE(shows(part("multiplayer", "back"), "ui/button_wide"));
    EXPECT_TRUE(shows(part("mp_invitations", "back"), "ui/button_circle"));
    EXPECT_TRUE(shows(part("achievements_online", "back"), "ui/button"));
    EXPECT_TRUE(label("mp_invitations")->isVisible());
    EXPECT_EQ(label("login")->getText(), "Sign out");
    EXPECT_EQ(label("login")->getColor(), engine::Color3B(171, 30, 58));
    EXPECT_FLOAT_EQ(label("login")->getScale(), 1.0f);
    // The panel has to be gone before the achievements list comes up, as the online button's lock
    // is checked while that list is the popup on show.
    panel()->hide();
    step(framesFor(0.6f));
    _shop->achievements->display();
    step(framesFor(0.6f));
    EXPECT_FALSE(button("achievements_online")->isLocked()) << "usable in the achievements list";
    _shop->achievements->hide();
    // Shown again because a hidden panel locks its entries, which would make the checks for
    // "login", "achievements" and "ok" below fail.
    displayPanel();

    // The order matters: "unavailable" comes last because the two checks after the loop rely on
    // the state it leaves.
    for (const char* state : {"signedOut", "unavailable"}) {
        SCOPED_TRACE(state);
        sendEvent("receivedGameServicesLoginState", state);
        EXPECT_FALSE(panel()->isLoggedIn());
        for (const char* entry : online) {
            EXPECT_TRUE(button(entry)->isLocked()) << entry;
            EXPECT_EQ(label(entry)->getOpacity(), 128) << entry;
            EXPECT_EQ(part(entry, "icon")->getOpacity(), 128) << entry;
        }
        EXPECT_TRUE(shows(part("snapshots", "back"), "ui/button_wide_disabled"));
        EXPECT_TRUE(shows(part("achievements_online", "back"), "ui/button_disabled"));
        EXPECT_FALSE(label("mp_invitations")->isVisible());
        EXPECT_EQ(label("login")->getText(), "Sign in");
        EXPECT_EQ(label("login")->getColor(), engine::Color3B::WHITE);
        EXPECT_FLOAT_EQ(label("login")->getScale(), 0.67f);
        for (const char* always : {"login", "achievements", "ok"})
            EXPECT_FALSE(button(always)->isLocked()) << always;
    }
    EXPECT_FALSE(button("achievements_online")->isVisible()) << "no game services at all";
    EXPECT_TRUE(panel()->areGameServicesUnavailable());
}

// The line above the entries names who is signed in, and each answer replaces it: a name from an
// earlier answer never stays behind a later one that carries none or says signed out.
TEST_F(GameServicesPopupTest, TheAccountLineSaysWhoIsSignedIn) {
    displayPanel();
    vorn::Text* account = panel()->getAccountLabel();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->getName(), "gameServices_account");
    EXPECT_EQ(account->getText(), "Not signed in") << "until the host answers";
    const struct {
        const char* state;
        const char* name;
        const char* shown;
    } answers[] = {{"success", "Ann", "Signed in as ANN"},
                   {"success", "J\u00fcrgen-Maximilian von Oberh\u00e4usern",
                    "Signed in as J\u00dcRGEN-MAXIMILIAN VON OBERH\u00c4USERN"},
                   {"success", "", "Signed in"},
                   {"success", "Bert", "Signed in as BERT"},
                   {"signedOut", "Bert", "Not signed in"},
                   {"unavailable", "", "Not signed in"}};
    const Node* login = button("login");
    for (const auto& answer : answers) {
        SCOPED_TRACE(std::string(answer.state) + " " + answer.name);
        sendEvent("receivedGameServicesLoginState", answer.state, answer.name);
        // The stored name keeps the spelling the host sent; just the shown line is in capitals.
        EXPECT_EQ(panel()->getSignedInName(), std::string(answer.state) == "success" ? answer.name : "");
        EXPECT_EQ(account->getText(), answer.shown);
        // Between the login entry and the panel's top, and never wider than the entry.
        const engine::Rect box = account->getContentBox();
        // Corners are converted to world space so that any scaling of the label counts in its
        // measured size.
        const float bottom = account->convertToWorldSpace(Vec2(0, box.getMinY())).y;
        const float top = account->convertToWorldSpace(Vec2(0, box.getMaxY())).y;
        const float width = account->convertToWorldSpace(Vec2(box.getMaxX(), 0)).x -
                            account->convertToWorldSpace(Vec2(box.getMinX(), 0)).x;
        EXPECT_GT(width, 0.0f);
        EXPECT_GE(bottom, login->convertToWorldSpace(Vec2::ZERO).y + vorn::getNodeWorldHeight(login) / 2);
        // Local positions count from the panel's centre, so its top edge is at 608 / 2 = 304.
        EXPECT_LE(top, panel()->convertToWorldSpace(Vec2(0, PANEL_HEIGHT / 2)).y);
        EXPECT_LE(width, vorn::getNodeWorldWidth(login) + 0.5f);
    }
}

// The first tap locks the entry, so the second reaches no host call. A "failed" answer has to
// unlock it again, or the player could not retry; the count of 2 at the end includes the first
// attempt.
TEST_F(GameServicesPopupTest, SignInHoldsTheLoginEntryUntilTheAnswer) {
    displayPanel();
    tap(button("login"));
    tap(button("login"));
    EXPECT_EQ(_host.callsOf("loginToGameServices").size(), 1u) << "one sign-in at a time";
    sendEvent("receivedGameServicesLoginState", "failed");
    EXPECT_FALSE(button("login")->isLocked());
    EXPECT_TRUE(button("leaderboards")->isLocked()) << "a failed sign-in keeps the online entries locked";
    tap(button("login"));
    EXPECT_EQ(_host.callsOf("loginToGameServices").size(), 2u);
}

TEST_F(GameServicesPopupTest, PendingInvitationsWobbleTheIconAndTheShopBadgeWhileSignedIn) {
    Node* icon = part("mp_invitations", "icon");
    // The panel gets the count through a callback that reads this field, so a new value shows
    // after the next frame without any event.
    _shop->invitations = 3;
    step();
    // The number is kept up to date even while signed out; the wobble and the badge need both a
    // login and a waiting invitation.
    EXPECT_EQ(label("mp_invitations")->getText(), "3");
    EXPECT_EQ(icon->getActionByTag(Panel::INVITATION_ACTION_TAG), nullptr) << "signed out";
    EXPECT_FALSE(_shop->badge->isVisible());

    signIn();
    step();
    ASSERT_NE(icon->getActionByTag(Panel::INVITATION_ACTION_TAG), nullptr);
    ASSERT_TRUE(_shop->badge->isVisible());
    ASSERT_NE(_shop->badge->getActionByTag(Panel::INVITATION_ACTION_TAG), nullptr);
    // Turns of 0.1 s out to 15 and -12 degrees and smaller ones back to 0, then a pause.
    float highest = 0.0f;
    float lowest = 0.0f;
    // Samples the rotation once a frame and keeps the extremes. A frame may fall just beside a
    // turning point, hence the tolerance of 0.5 at the top and the loose limit of -10 for a swing
    // to -12.
    for (int i = 0; i < framesFor(0.6f); ++i) {
        step();
        highest = std::max(highest, _shop->badge->getRotation());
        lowest = std::min(lowest, _shop->badge->getRotation());
    }
    EXPECT_NEAR(highest, 15.0f, 0.5f);
    EXPECT_LT(lowest, -10.0f);
    step(framesFor(0.3f));
    EXPECT_NEAR(_shop->badge->getRotation(), 0.0f, 1e-3f) << "resting between two wobbles";

    sendEvent("receivedGameServicesLoginState", "signedOut");
    step();
    EXPECT_FALSE(label("mp_invitations")->isVisible());
    EXPECT_FALSE(_shop->badge->isVisible());
    // Stopping an action leaves the node at the angle it had reached, so the rotation must also be
    // set back to exactly 0.
    for (Node* node : {icon, _shop->badge}) {
        EXPECT_EQ(node->getActionByTag(Panel::INVITATION_ACTION_TAG), nullptr);
        EXPECT_EQ(node->getRotation(), 0.0f);
    }

    // signIn() steps a frame with the count still at 3, which gives the wobble a chance to return
    // before the count drops to 0.
    signIn();
    _shop->invitations = 0;
    step(2);
    EXPECT_EQ(label("mp_invitations")->getText(), "0");
    EXPECT_EQ(icon->getActionByTag(Panel::INVITATION_ACTION_TAG), nullptr) << "no invitations left";
    EXPECT_FALSE(_shop->badge->isVisible());
}

// Follows a match from the tap to the battle: connectMp, the host's mpConnected, our seed sent
// out, the peer's seed received, then the change of scene.
TEST_F(GameServicesPopupTest, QuickMatchAgreesOnTheLargerSeedAndStartsTheBattle) {
    signIn();
    displayPanel();
    tap(button("multiplayer"));
    for (const char* entry : {"login", "multiplayer", "mp_invitations"})
        EXPECT_TRUE(button(entry)->isLocked()) << entry;
    // This entry is locked too while the connection is being made, so the list of connectMp calls
    // must stay at one.
    tap(button("mp_invitations"));
    EXPECT_EQ(_host.callsOf("connectMp"), (std::vector<HostCall>{{"connectMp", {"false", "7"}}}))
        << "no second connection";

    sendEvent("mpConnected", "success", "Rival");
    ASSERT_TRUE(_shop->handshake().isInitiated());
    EXPECT_EQ(Battle::getMultiplayerOpponentName(), "Rival");
    // Our seed is not known beforehand, so the expected message is built from the one the
    // handshake chose: encoded to bytes, then to Base64.
    const int32_t own = _shop->handshake().getSeed();
    const auto ownBytes = MultiplayerMessage::encodeSeed(own);
    EXPECT_EQ(_host.callsOf("sendMpMessageWithData"),
              (std::vector<HostCall>{
                  {"sendMpMessageWithData",
                   {"battleInit", Base64::encode(std::string(ownBytes.begin(), ownBytes.end()))}}}));

    // One more than ours, so the peer's seed must win. If ours were 41, both sides would settle on
    // 42.
    const int32_t peer = own + 1;
    const auto peerBytes = MultiplayerMessage::encodeSeed(peer);
    sendEvent("mpReceiveMessage", "battleInit",
              Base64::encode(std::string(peerBytes.begin(), peerBytes.end())));
    EXPECT_EQ(Battle::getMultiplayerRandomSeed(), peer);
    EXPECT_TRUE(Battle::isMultiplayerInitiated());
    // The scene is replaced through a transition, which takes a number of frames.
    ASSERT_TRUE(stepUntil([] { return !enteredScenes().empty(); }));
    EXPECT_EQ(enteredScenes(), std::vector<std::string>{"atlases 5"}) << "the battle scene";
    // Checked again because entering the battle scene must not replace the agreed seed.
    EXPECT_EQ(Battle::getMultiplayerRandomSeed(), peer);
}

TEST_F(GameServicesPopupTest, AnEndedConnectionFreesTheTwoPlayerEntries) {
    signIn();
    displayPanel();
    // The host fails at once, or connects and the peer never proposes a seed (the shop gives up).
    tap(button("mp_invitations"));
    sendEvent("mpConnected", "failure", "");
    for (const char* entry : {"login", "multiplayer", "mp_invitations"})
        EXPECT_FALSE(button(entry)->isLocked()) << entry;
    // A connection that never came about frees the entries silently; the message is for one that
    // was made and then ended.
    EXPECT_TRUE(_host.callsOf("showMessage").empty()) << "nothing was lost yet";

    tap(button("multiplayer"));
    EXPECT_TRUE(button("multiplayer")->isLocked());
    sendEvent("mpConnected", "success", "Rival");
    step(framesFor(MultiplayerHandshake::TIME_LIMIT + 0.5f));
    EXPECT_FALSE(button("multiplayer")->isLocked());
    EXPECT_EQ(_host.callsOf("disconnectMp").size(), 1u);
    EXPECT_EQ(_host.callsOf("showMessage"), (std::vector<HostCall>{{"showMessage", {"Connection lost"}}}));
    // One from each of the two taps; giving up does not connect again by itself.
    EXPECT_EQ(_host.callsOf("connectMp").size(), 2u);
    EXPECT_TRUE(enteredScenes().empty());
}

// Follows the locks through showing and hiding: the shop's button is held from display() until the
// panel has gone, while the panel's own entries are free just in between.
TEST_F(GameServicesPopupTest, ShowingLocksTheShopAndHidingFreesItAgain) {
    signIn();
    panel()->display();
    step();
    EXPECT_TRUE(panel()->isShown());
    EXPECT_TRUE(_shop->shopButton->isLocked());
    EXPECT_TRUE(button("ok")->isLocked()) << "until the panel has come up";
    step(framesFor(0.3f));
    EXPECT_FALSE(button("ok")->isLocked());
    EXPECT_TRUE(_shop->shopButton->isLocked());

    tap(button("ok"));
    // isShown() turns false at once, but the panel stays visible until its closing animation ends,
    // so isVisible() is checked half a second later.
    EXPECT_FALSE(panel()->isShown());
    EXPECT_TRUE(button("leaderboards")->isLocked()) << "hidden entries take no taps";
    step(framesFor(0.5f));
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_FALSE(_shop->shopButton->isLocked());
    for (const auto& [name, parts] : panel()->getEntries()) {
        // That button belongs to the achievements popup, so it is left out here.
        if (name != "achievements_online") {
            EXPECT_TRUE(static_cast<vorn::Button*>(parts.at("button"))->isLocked()) << name;
        }
    }
    EXPECT_EQ(buttonSounds(), 1);
    // A second hide() on a hidden panel must be harmless.
    panel()->hide();
    EXPECT_FALSE(panel()->isShown()) << "hiding twice changes nothing";

    // The achievements entry changes to the achievements list.
    displayPanel();
    tap(button("achievements"));
    EXPECT_FALSE(panel()->isShown());
    EXPECT_TRUE(_shop->achievements->isShown());
    // By now the panel's closing has ended. It must not free the shop's button, because the
    // achievements list opened in the meantime needs it locked.
    step(framesFor(0.5f));
    EXPECT_TRUE(_shop->shopButton->isLocked()) << "now held by the achievements list";
}

}  // namespace
