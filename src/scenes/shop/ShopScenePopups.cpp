// ShopScene: the too-expensive and rate-me popups, their showing and hiding, and the reward toast.
#include <algorithm>

#include "engine/DelayTime.h"
#include "engine/EaseActions.h"
#include "engine/FadeActions.h"
#include "engine/InstantActions.h"
#include "engine/LayerColor.h"
#include "engine/ScaleActions.h"
#include "engine/Sequence.h"
#include "engine/Spawn.h"
#include "engine/Sprite.h"
#include "platform/PlatformBridge.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/FrameSprite.h"
#include "scenes/common/SceneUtil.h"
#include "scenes/shop/ShopScene.h"
#include "scenes/shop/ShopStyle.h"
#include "sound/SoundEngine.h"
#include "util/StringHelpers.h"
#include "util/Util.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"
#include "vorn/TweenNode.h"
#include "vorn/storage/Storage.h"

using engine::Node;
using engine::Vec2;

namespace {

// Own buttons of a popup wait this long after it starts to show.
constexpr float POPUP_BUTTON_DELAY = 0.25f;
// Higher than the tutorial (4) and the buttons it lifts (10), and the popups here are added
// without an order of their own, so the toast is drawn over them all.
constexpr int TOAST_Z_ORDER = 100;
// The rate-me title stays clear of the close button, which reaches in to 0.31 w from the centre.
constexpr float TITLE_WIDTH_FACTOR = 0.6f;
// The reward text ends a little inside the toast's right edge.
constexpr float TOAST_TEXT_WIDTH_FACTOR = 0.64f;

float screenWidth() {
    return static_cast<float>(SCREEN_WIDTH);
}
float screenHeight() {
    return static_cast<float>(SCREEN_HEIGHT);
}

// Hidden until shown: invisible, transparent and at half size.
void hideAtStart(Node* popup) {
    // The popups stay children of the scene for good, so being invisible is what keeps an idle one
    // from being drawn.
    popup->setVisible(false);
    popup->setOpacity(0);
    // The show animations grow from this size and the too-expensive popups shrink back to it, so a
    // later showing starts like the first.
    popup->setScale(0.5f);
}

// Half-transparent black over the whole screen behind a popup centred on it.
engine::LayerColor* createDarkening() {
    const float width = screenWidth();
    const float height = screenHeight();
    // The layer is twice the screen in each direction and reaches one full screen to every side of
    // the popup's origin. On a screen 1000 wide with the popup at x = 500 it covers -500 to 1500,
    // and at the popup's starting scale of 0.5 still exactly 0 to 1000.
    engine::LayerColor* layer =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, 128), 2.0f * width, 2.0f * height);
    layer->setPosition(-width, -height);
    // Black has the same colour values with or without premultiplied alpha, so this blend only
    // dims what lies behind; at alpha 128 about half the brightness is left.
    layer->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    return layer;
}

}  // namespace

// Builds one popup per currency. They have no buttons and no darkening, so showing one takes no
// lock and the shop behind it stays usable.
void ShopScene::_addTooExpensivePopups() {
    // The picture is drawn 1.15 times as large as the popup counts itself. With UI_U = 40 and a
    // screen 1000 high, min(460, 550) = 460 gives a picture 529 high.
    const float height = 1.15f * std::min(11.5f * static_cast<float>(UI_U), 0.55f * screenHeight());
    for (const bool coins : {true, false}) {
        const std::string currency = coins ? "coins" : "gems";
        Node* popup = Node::create();
        popup->setCascadeOpacityEnabled(true);
        popup->setPosition(0.7f * screenWidth(), 0.5f * screenHeight());
        engine::Sprite* back = FrameSprite::createScaled("shop_ui/popup_too_expensive", height);
        back->setCascadeOpacityEnabled(true);
        // The icon is a child of the picture, so the popup's fade reaches it only if the picture
        // passes opacity on as well.
        popup->addChild(back);
        // Takes the 1.15 out again, so the content size is the nominal one (529 back to 460) that
        // the label's size and position are measured by.
        popup->setContentSize(
            engine::Size(vorn::getNodeWorldWidth(back) / 1.15f, vorn::getNodeWorldHeight(back) / 1.15f));
        engine::Sprite* icon = FrameSprite::create("shop_ui/popup_too_expensive_icon_no_" + currency);
        icon->setAnchorPoint(Vec2(0.5f, 0.0f));
        // As a child of the picture the icon shares its scale, so it is placed in the picture's
        // unscaled units, not in the on-screen size used for the label.
        icon->setPositionX(0.5f * back->getContentSize().width);
        back->addChild(icon);
        const float popupHeight = popup->getContentSize().height;
        vorn::Text* label =
            shop_style::createLabel(PlatformBridge::getLocaleString("menu_shop_no_" + currency),
                                    0.1f * popupHeight, engine::Color3B::WHITE);
        label->setPositionY(0.17f * popupHeight);
        popup->addChild(label);
        hideAtStart(popup);
        addChild(popup);
        ActionUtil::bindPopupSwingAnimation(popup, {}, 3.0f, 10.0f);
        // Index 0 is coins and 1 is gems; the shown flags and the getters in the header rely on
        // the same order.
        _tooExpensivePopups[coins ? 0 : 1] = popup;
    }
}

// Showing one currency's popup does not hide the other's, so both can be up at once.
void ShopScene::_displayTooExpensivePopup(bool coins) {
    const size_t index = coins ? 0 : 1;
    Node* popup = _tooExpensivePopups[index];
    _tooExpensivePopupShown[index] = true;
    // Must come before the animation: a finished hide leaves the popup invisible, and fading or
    // scaling does not change that.
    popup->setVisible(true);
    // Showing and hiding share one action tag, so this takes the place of a hide still under way,
    // whose final Hide would make the popup vanish again. The scale takes 0.7 s in two stages,
    // while the fade beside it is done after 0.25 s.
    ActionUtil::replaceAction(
        popup, POPUP_ACTION_TAG,
        engine::Spawn::create(
            engine::Sequence::create(engine::EaseSineInOut::create(engine::ScaleTo::create(0.1f, 0.8f)),
                                     engine::EaseElasticOut::create(engine::ScaleTo::create(0.6f, 1.0f))),
            engine::FadeTo::create(0.25f, 255)));
    SoundEngine::playSound("not_enough_coins", false, false, false);
}

void ShopScene::_hideTooExpensivePopup() {
    for (size_t i = 0; i < _tooExpensivePopups.size(); ++i) {
        // A popup that is not shown, or is already on its way out, is skipped, so repeated calls
        // do not restart the animation.
        if (!_tooExpensivePopupShown[i]) continue;
        // Cleared at once rather than after the 0.2 s fade, so the popup counts as hidden while it
        // is still fading.
        _tooExpensivePopupShown[i] = false;
        ActionUtil::replaceAction(
            _tooExpensivePopups[i], POPUP_ACTION_TAG,
            engine::Sequence::create(
                engine::Spawn::create(engine::FadeTo::create(0.2f, 0),
                                      engine::EaseSineIn::create(engine::ScaleTo::create(0.2f, 0.5f))),
                engine::Hide::create()));
    }
}

void ShopScene::_addRateMePopup() {
    _rateMePopup = Node::create();
    _rateMePopup->setCascadeOpacityEnabled(true);
    // Added first so that it lies under the picture and the buttons; as a child of the popup it
    // fades and scales along with it.
    _rateMePopup->addChild(createDarkening());
    engine::Sprite* back = FrameSprite::createScaled(
        "shop_ui/popup_rate_me", std::min(15.0f * static_cast<float>(UI_U), 0.65f * screenHeight()));
    _rateMePopup->addChild(back);
    // The on-screen size of the picture. The layout below is given in fractions of w and h from
    // the popup's centre, so the picture's edges are at 0.5 w and 0.5 h.
    const float w = vorn::getNodeWorldWidth(back);
    const float h = vorn::getNodeWorldHeight(back);
    _rateMePopup->setContentSize(engine::Size(w, h));
    // Centred on whole pixels, like every full-screen popup.
    const int halfWidth = SCREEN_WIDTH / 2;
    const int halfHeight = SCREEN_HEIGHT / 2;
    // The yes button is centred at -0.55 h, past the picture's lower edge; with the lift of 0.1 h
    // it ends up 0.45 h below the middle of the screen.
    _rateMePopup->setPosition(static_cast<float>(halfWidth), static_cast<float>(halfHeight) + 0.1f * h);

    vorn::Text* title = shop_style::createLabel(PlatformBridge::getLocaleString("menu_shop_rate_me_title"),
                                                0.09f * h, engine::Color3B::WHITE);
    title->setPositionY(0.375f * h);
    // A long title would run under the close button in the top right corner.
    shop_style::fitToWidth(title, title->getContentSize().width, TITLE_WIDTH_FACTOR * w);
    _rateMePopup->addChild(title);
    vorn::Text* text = shop_style::createLabel(PlatformBridge::getLocaleString("menu_shop_rate_me_text"),
                                               0.055f * h, engine::Color3B::WHITE);
    text->setAnchorPointY(0.0f);
    text->setPositionY(0.31f * h);
    _rateMePopup->addChild(text);

    engine::Sprite* yesImage = FrameSprite::create("shop_ui/button_rate_me");
    // Uses the picture's scale so that button and picture keep the proportions of their artwork.
    yesImage->setScale(back->getScale());
    vorn::TweenNode* yesContent = _createButtonContent(yesImage);
    vorn::Text* yesLabel =
        shop_style::createLabel(PlatformBridge::getLocaleString("menu_shop_rate_me_yes"),
                                1.25f * title->getContentSize().height, engine::Color3B::WHITE);
    yesLabel->setPositionY(-0.14f * yesContent->getContentSize().height);
    yesContent->addChild(yesLabel);
    _rateMeYesButton = _createButton(
        [this] {
            PlatformBridge::openStorePage();
            // Only yes stores that the request is no longer wanted; the close button below leaves
            // the stored key as it is.
            vorn::Storage::write(SHOW_RATE_ME_KEY, engine::Variant(false));
            _hideRateMePopup();
        },
        yesContent, 0.965f);
    _rateMeYesButton->setPositionY(-0.55f * h);
    _rateMePopup->addChild(_rateMeYesButton);

    engine::Sprite* closeImage = FrameSprite::create("shop_ui/popup_payment_button_close");
    const float closeWidth = closeImage->getContentSize().width;
    // The width is checked first because an empty frame would divide by zero. At 0.19 w wide and
    // centred at 0.405 w, the button spans 0.31 w to 0.5 w, just clear of the title, which ends at
    // 0.3 w.
    if (closeWidth > 0.0f) closeImage->setScale(0.19f * w / closeWidth);
    _rateMeCloseButton =
        _createButton([this] { _hideRateMePopup(); }, _createButtonContent(closeImage), 1.075f);
    _rateMeCloseButton->setPosition(0.405f * w, 0.415f * h);
    _rateMePopup->addChild(_rateMeCloseButton);

    // Both buttons start out holding the popup's lock, so they cannot react before _displayPopup
    // releases it.
    _rateMeYesButton->lock(LOCK_RATE_ME_POPUP);
    _rateMeCloseButton->lock(LOCK_RATE_ME_POPUP);
    hideAtStart(_rateMePopup);
    addChild(_rateMePopup);
    ActionUtil::bindPopupSwingAnimation(_rateMePopup, {_rateMeCloseButton}, 3.0f, 6.0f);
}

void ShopScene::_displayRateMePopup() {
    // Set before the animation starts, so isModalPopupShown is true from the first moment.
    _rateMePopupShown = true;
    _displayPopup(_rateMePopup, LOCK_RATE_ME_POPUP);
}

void ShopScene::_hideRateMePopup() {
    // Both buttons lead here, and a second call during the closing animation must not start it
    // over.
    if (!_rateMePopupShown) return;
    _rateMePopupShown = false;
    _hidePopup(_rateMePopup, LOCK_RATE_ME_POPUP);
}

// The scene's buttons stay locked while the popup is up; its own ones wait for the animation.
void ShopScene::_displayPopup(Node* popup, int lockId) {
    // The popup is a child of the scene, so this locks its own buttons too; the delayed call below
    // frees just those again, under the same id.
    Util::setLockOnAllDescendantButtons(this, true, lockId);
    ActionUtil::replaceAction(
        popup, POPUP_ACTION_TAG,
        engine::Spawn::create(ActionUtil::createPopupShowAnimation(true),
                              engine::Sequence::create(engine::DelayTime::create(POPUP_BUTTON_DELAY),
                                                       engine::CallFunc::create([popup, lockId] {
                                                           Util::setLockOnAllDescendantButtons(popup, false,
                                                                                               lockId);
                                                       }))));
}

void ShopScene::_hidePopup(Node* popup, int lockId) {
    // Replacing the action also drops an unlock still waiting from _displayPopup, so a popup
    // closed within its first 0.25 s does not get its buttons back halfway through. The rest of
    // the scene is freed only when the closing animation has ended.
    ActionUtil::replaceAction(popup, POPUP_ACTION_TAG,
                              engine::Sequence::create(ActionUtil::createPopupShowAnimation(false),
                                                       engine::CallFunc::create([this, lockId] {
                                                           Util::setLockOnAllDescendantButtons(this, false,
                                                                                               lockId);
                                                       })));
    // Locks the popup's own buttons right away, so a second tap during the closing animation has
    // no effect.
    Util::setLockOnAllDescendantButtons(popup, true, lockId);
}

void ShopScene::_displayVideoAdRewardToast() {
    const bool coins = _videoRewardIsCoins;
    Node* toast = Node::create();
    toast->setCascadeOpacityEnabled(true);
    engine::Sprite* back = FrameSprite::createScaled("ui/toast", 0.15f * screenHeight());
    toast->addChild(back);
    const float cw = vorn::getNodeWorldWidth(back);
    const float ch = vorn::getNodeWorldHeight(back);
    toast->setContentSize(engine::Size(cw, ch));

    engine::Sprite* icon = FrameSprite::create(coins ? "ui/coin" : "ui/gem");
    icon->setScale(0.95f * back->getScale());
    icon->setAnchorPoint(Vec2(0.5f, 0.45f));
    icon->setPositionX(-0.35f * cw);
    toast->addChild(icon);

    std::string text = PlatformBridge::getLocaleString("menu_video_ad_reward");
    const std::string reward = vorn::intToString(coins ? VIDEO_REWARD_COINS : VIDEO_REWARD_GEMS) + " " +
                               PlatformBridge::getLocaleString(coins ? "menu_shop_coins" : "menu_shop_gems");
    // The translation marks the place of the reward with a single %, so "You got %" becomes "You
    // got 250" plus the word for coins. Only the first mark is replaced, and a text without one is
    // shown unchanged.
    if (const size_t mark = text.find('%'); mark != std::string::npos) text.replace(mark, 1, reward);
    vorn::Text* label = shop_style::createLabel(text, 0.27f * ch, engine::Color3B::WHITE, -0.5f);
    label->setAlignment(-1);
    // The text starts to the right of the icon, which is centred at -0.35 cw, and ends at -0.2 +
    // 0.64 = 0.44 cw at most, inside the edge at 0.5 cw.
    label->setPositionX(-0.2f * cw);
    // Left-aligned from -0.2 cw, a long text would run over the toast's right edge.
    shop_style::fitToWidth(label, label->getContentSize().width, TOAST_TEXT_WIDTH_FACTOR * cw);
    toast->addChild(label);

    // The centre is one toast height below the top of the screen: with ch = 0.15 of the height it
    // sits at 0.85 and the upper edge at 0.925.
    toast->setPosition(screenWidth() / 2.0f, screenHeight() - ch);
    toast->setOpacity(0);
    toast->setScale(0.5f);
    addChild(toast, TOAST_Z_ORDER);
    // The toast lasts 0.2 + 0.3 + 2.4 + 0.3 = 3.2 s and then removes itself. The scene keeps no
    // pointer to it, so a new one is built for each reward.
    toast->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.2f),
        engine::CallFunc::create([] { SoundEngine::playSound("purchase_success", false, false, false); }),
        engine::Spawn::create(engine::FadeTo::create(0.3f, 255),
                              engine::EaseBackOut::create(engine::ScaleTo::create(0.3f, 1.0f))),
        engine::DelayTime::create(2.4f),
        engine::Spawn::create(engine::FadeTo::create(0.3f, 0),
                              engine::EaseBackIn::create(engine::ScaleTo::create(0.3f, 0.75f))),
        engine::RemoveSelf::create()));
    ActionUtil::bindPopupSwingAnimation(toast, {}, 3.0f, 6.0f);
}

void ShopScene::_addGameServicesPopups() {
    // Leaving the achievements list returns to the panel it was opened from.
    _achievementsPopup = AchievementsPopup::create(this, [this] {
        // Tested when the list closes, not when it is built: if the services have become
        // unavailable by then, the player lands in the shop instead of the panel.
        if (!_gameServicesUnavailable) _gameServicesPopup->display();
    });
    addChild(_achievementsPopup);
    // Needs the achievements popup, so that one is created first. The count is handed over as a
    // function, which lets the panel ask for the current number instead of keeping an old one.
    _gameServicesPopup = GameServicesPopup::create(this, _achievementsPopup, _handshake,
                                                   &ShopScene::getMultiplayerInvitationCount);
    addChild(_gameServicesPopup);
    _gameServicesPopup->bindInvitationBadge(_invitationBadge);
    // Over the panel it was opened from, which stays where it is.
    _leaderboardPopup = LeaderboardPopup::create(this);
    // Added after the panel at the same order, which is what draws it on top.
    addChild(_leaderboardPopup);
}
