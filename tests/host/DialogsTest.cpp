// The host's dialogs: drawn over the running scene, modal, answered by touches and keys with the right
// events.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "engine/SystemFontLabel.h"
#include "support/Utf8Cases.h"

using engine::KeyCode;

namespace {

// Drives the host's dialogs by touches, keys and typed text, and checks which events come back and
// what the game still receives. Requests to the host queue up, one dialog is current, and its
// answer closes it and lets the next one show. Answers are compared through _events, while
// _gameTouches and _gameKeys count the input that got past the overlay. Frames are run before a
// test checks that the overlay hangs in the running scene.
class DialogsTest : public HostFixture {
protected:
    // Asks _host anew on each call instead of keeping a reference, so the result stays right if a
    // test replaces the host.
    DialogOverlay& dialogs() { return _host->getDialogs(); }

    // Every node of the overlay draws after the game's tree.
    static bool drawsOnTop(engine::Node* node) {
        // One node with another value fails the whole tree, so a newly added child that forgets
        // its global order is found at whatever depth it sits.
        if (node->getGlobalZOrder() != DialogOverlay::GLOBAL_Z) return false;
        for (engine::Node* child : node->getChildren())
            if (!drawsOnTop(child)) return false;
        return true;
    }
};

TEST_F(DialogsTest, MessageIsModalOnTheRunningSceneUntilItsButtonIsTapped) {
    _host->showMessage("The connection to the other player was lost.");
    frames(1);
    ASSERT_NE(dialogs().current(), nullptr);
    EXPECT_EQ(dialogs().current()->text, "The connection to the other player was lost.");
    EXPECT_EQ(dialogs().getRoot()->getParent(), director()->getRunningScene());
    EXPECT_TRUE(drawsOnTop(dialogs().getRoot()));

    tap({20, 20});  // beside the dialog: swallowed, the dialog stays
    key(KeyCode::KEY_SPACE);
    EXPECT_NE(dialogs().current(), nullptr);
    EXPECT_EQ(_gameTouches, 0);
    EXPECT_EQ(_gameKeys, 0);

    tapButton(0);
    EXPECT_EQ(dialogs().current(), nullptr);
    EXPECT_TRUE(_events.events().empty()) << "a message has no answer";
    // The same tap and key as above, now without a dialog: the counters going from 0 to 1 show
    // that the zeros came from the dialog and not from input that never arrived.
    tap({20, 20});
    key(KeyCode::KEY_SPACE);
    EXPECT_EQ(_gameTouches, 1) << "without a dialog the game gets its input again";
    EXPECT_EQ(_gameKeys, 1);
}

TEST_F(DialogsTest, QuittingAsksOnceAndOnlyQuitEndsTheGame) {
    EXPECT_TRUE(_host->offersQuit());
    EXPECT_TRUE(_host->confirmQuit()) << "the host asks: the game must not end by itself";
    // The second request is answered with true as well but must not queue another question, or the
    // single back key below would leave one open.
    EXPECT_TRUE(_host->confirmQuit());
    frames(1);
    ASSERT_NE(dialogs().current(), nullptr);
    EXPECT_EQ(dialogs().current()->buttons.size(), 2u);
    key(KeyCode::KEY_BACK);  // the back key is Cancel
    EXPECT_EQ(dialogs().current(), nullptr) << "asked once, closed once";
    EXPECT_FALSE(director()->isEnding());

    EXPECT_TRUE(_host->confirmQuit());
    frames(1);
    // Button 0 is Quit; the back key above gave the other of the two answers.
    tapButton(0);
    EXPECT_TRUE(director()->isEnding());
}

TEST_F(DialogsTest, DialogsQueueAndSurviveASceneChange) {
    _host->showMessage("first");
    _host->showMessage("second");
    EXPECT_EQ(dialogs().current()->text, "first");

    // A scene transition removes every listener and replaces the scene.
    director()->getEventDispatcher()->removeAllEventListeners();
    director()->replaceScene(engine::Scene::create());
    // The overlay needs running frames to move into the new scene. Its input handling must come
    // back too, since its listeners were removed above.
    frames(3);
    EXPECT_EQ(dialogs().getRoot()->getParent(), director()->getRunningScene());
    // Return presses the focused button. The second message appearing next shows both that keys
    // work again and that the queue outlived the old scene.
    key(KeyCode::KEY_RETURN);
    ASSERT_NE(dialogs().current(), nullptr);
    EXPECT_EQ(dialogs().current()->text, "second");
    tapButton(0);
    EXPECT_EQ(dialogs().current(), nullptr);
    EXPECT_EQ(dialogs().queuedCount(), 0u);
}

TEST_F(DialogsTest, StorageCorruptionInputAnswersWithTheTagAndTheChoice) {
    // Each case answers the same request in another way. The event has one field for the typed
    // address and for the choice, so the choices without text travel as the fixed words __reset
    // and __cancel.
    const struct {
        const char* name;
        std::function<void()> answer;
        const char* text;
    } cases[] = {
        {"typed address and Return",
         [this] {
             dialogs().insertText("anna+pyravel@example.orgg");
             dialogs().deleteBackward();
             key(KeyCode::KEY_RETURN);
         },
         "anna+pyravel@example.org"},
        {"typed address and Send",
         [this] {
             dialogs().insertText("b@example.org");
             tapButton(0);
         },
         "b@example.org"},
        {"Start afresh", [this] { tapButton(1); }, "__reset"},
        {"Cancel", [this] { tapButton(2); }, "__cancel"},
        {"back key", [this] { key(KeyCode::KEY_BACK); }, "__cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison below is against the whole list, so answers from the previous round must
        // be gone.
        _events.clear();
        _host->requestKeyboardInput("storageCorruption");
        ASSERT_TRUE(dialogs().isTextInputActive());
        EXPECT_EQ(dialogs().current()->title, "Saved game damaged");
        c.answer();
        EXPECT_EQ(_events.events(),
                  (std::vector<SentEvent>{{"keyboardInput", "storageCorruption", c.text, ""}}));
        EXPECT_EQ(dialogs().current(), nullptr);
        EXPECT_FALSE(dialogs().isTextInputActive());
    }
    EXPECT_EQ(_gameKeys, 0) << "Return and the back key belonged to the dialog";
}

TEST_F(DialogsTest, FieldTakesTypedTextOnlyAndAnEmptyAddressIsAskedAgain) {
    _host->requestKeyboardInput("storageCorruption");
    dialogs().insertText("a\nb");  // a pasted line break is not typing
    dialogs().insertText("ü");
    dialogs().insertText(std::string(DialogOverlay::MAX_FIELD_LENGTH, 'x'));  // too long as a whole
    // The two other insertions were refused whole, not cut down to a part that would fit.
    EXPECT_EQ(dialogs().fieldText(), "ü");
    dialogs().deleteBackward();  // one character, two bytes
    EXPECT_EQ(dialogs().fieldText(), "");
    // Deleting in an empty field must change nothing.
    dialogs().deleteBackward();

    // Spaces alone count as no address: no event is sent, and the dialog is there again with an
    // empty field.
    dialogs().insertText("   ");
    tapButton(0);
    EXPECT_TRUE(_events.events().empty());
    ASSERT_NE(dialogs().current(), nullptr) << "asked again";
    EXPECT_EQ(dialogs().fieldText(), "");
    // The label is reached by its place in the tree: the root's first child, the node named
    // "field" in it, and that node's first child. A change to this layout has to be followed here.
    auto* label = dynamic_cast<engine::SystemFontLabel*>(
        dialogs().getRoot()->getChildren().at(0)->getChildByName("field")->getChildren().at(0));
    ASSERT_NE(label, nullptr);
    dialogs().insertText("c@d.org");
    // The label shows a bar after the text, which is not part of what fieldText() returns.
    EXPECT_EQ(label->getString(), "c@d.org|");
}

TEST_F(DialogsTest, MalformedTypedTextShowsReplacementCharacters) {
    _host->requestKeyboardInput("storageCorruption");
    for (const utf8cases::Case& c : utf8cases::all()) {
        SCOPED_TRACE(c.what);
        dialogs().insertText(c.input);
        // The field must hold the repaired text, not the raw bytes. The loop after this empties it
        // for the next case, so each deletion has to remove something or the test would not end.
        EXPECT_EQ(dialogs().fieldText(), c.sanitized);
        while (!dialogs().fieldText().empty()) dialogs().deleteBackward();
    }
}

TEST_F(DialogsTest, TabAndArrowsMoveTheFocusThatReturnPresses) {
    // The focus starts on button 0. Tab and the right arrow move it one on, the left arrow one
    // back, and it wraps at both ends: three Tabs lead over 1 and 2 back to 0, which sends the
    // text, and one left arrow leads from 0 to 2, which cancels.
    const struct {
        std::vector<KeyCode> keys;
        const char* answer;
    } cases[] = {
        {{}, "typed"},
        {{KeyCode::KEY_TAB}, "__reset"},
        {{KeyCode::KEY_RIGHT_ARROW, KeyCode::KEY_RIGHT_ARROW}, "__cancel"},
        {{KeyCode::KEY_TAB, KeyCode::KEY_TAB, KeyCode::KEY_TAB}, "typed"},
        {{KeyCode::KEY_LEFT_ARROW}, "__cancel"},
    };
    for (const auto& c : cases) {
        _events.clear();
        _host->requestKeyboardInput("storageCorruption");
        dialogs().insertText("typed");
        for (KeyCode code : c.keys) key(code);
        EXPECT_EQ(dialogs().fieldText(), "typed") << "the focus moved, the text stayed";
        key(KeyCode::KEY_RETURN);
        // Stops the test if there is no event, since the next check reads the first element.
        ASSERT_EQ(_events.events().size(), 1u);
        EXPECT_EQ(_events.events()[0].a2, c.answer) << c.keys.size() << " keys";
    }
    EXPECT_EQ(_gameKeys, 0);
}

TEST_F(DialogsTest, OtherTagsAnswerWithTheTextOrCancel) {
    _host->requestKeyboardInput("playerName");
    dialogs().insertText("Anna");
    tapButton(0);
    _host->requestKeyboardInput("playerName");
    // Button 1 is Cancel for this tag, whereas the storageCorruption dialog has Start afresh in
    // that place.
    tapButton(1);
    EXPECT_EQ(_events.events(), (std::vector<SentEvent>{{"keyboardInput", "playerName", "Anna", ""},
                                                        {"keyboardInput", "playerName", "__cancel", ""}}));
}

TEST_F(DialogsTest, SupportFeedbackShowsItsTextAndConfirms) {
    _host->showStorageCorruptionSupportFeedback("requestSuccess");
    ASSERT_NE(dialogs().current(), nullptr);
    EXPECT_EQ(dialogs().current()->text, "Thank you!");
    tap(dialogs().buttonCentre(0) + engine::Vec2(0, 200));  // released elsewhere: nothing
    EXPECT_TRUE(_events.events().empty());
    tapButton(0);
    EXPECT_EQ(_events.events(), (std::vector<SentEvent>{{"storageCorruptionSupportFeedback", "", "", ""}}));
}

TEST_F(DialogsTest, LoadingIndicatorShowsWhileAnyKindIsVisibleAndLetsTouchesThrough) {
    // Kinds are tracked one by one: after 1 and 4 are shown and 1 is hidden, 4 still keeps the
    // indicator up. A single flag would already say hidden here.
    _host->setLoadingAnimationVisible(true, 1);
    _host->setLoadingAnimationVisible(true, 4);
    _host->setLoadingAnimationVisible(false, 1);
    EXPECT_TRUE(dialogs().isIndicatorVisible());
    EXPECT_NE(dialogs().getRoot()->getChildByName("indicator"), nullptr);
    tap({640, 360});
    EXPECT_EQ(_gameTouches, 1);
    _host->setLoadingAnimationVisible(false, 4);
    EXPECT_FALSE(dialogs().isIndicatorVisible());
    EXPECT_EQ(dialogs().getRoot()->getChildByName("indicator"), nullptr);
}

}  // namespace
