// BattleHud: building the top bar, the bottom bar and the cooldown display.
#include "scenes/battle/BattleHud.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "battle/Battle.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "platform/PlatformBridge.h"
#include "player/Player.h"
#include "scenes/battle/BattleHudStyle.h"
#include "scenes/battle/BattleScene.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/FrameSprite.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"
#include "vorn/TweenNode.h"

using engine::Node;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

// Lays out the battle's display from picture sizes and adds each piece to the scene. build sets
// the shared measure _size and three cursors: _left and _right close in on the top bar from both
// sides, and _bottom moves leftwards along the bottom bar. Each builder places its piece at a
// cursor and most then move it on, so the order of the calls is the layout, and the level progress
// must come after its neighbours because it fills what they leave. takeSnapshots records the
// values of the battle and the profile at the moment it is called.
BattleHud::BattleHud(BattleScene* scene) : _scene(scene) {}

void BattleHud::build(int level, bool multiplayer, std::function<void()> onPause,
                      std::function<void()> onMana, std::function<void()> onFastForward) {
    // Comes first, as _topBarY and the builders below derive their sizes and positions from it.
    _size = battle_hud::hudSize();
    const float unit = static_cast<float>(U);
    _left = 2.0f * unit;
    _right = static_cast<float>(SCREEN_WIDTH) - 2.0f * unit;
    // Taken before the currency boxes move _right, so the bottom bar starts at the full right
    // margin.
    _bottom = _right;

    _buildLevelBox(level);
    _buildPauseButton(std::move(onPause));
    // Two players share one clock: only a battle of one's own may run faster.
    if (!multiplayer) _buildFastForwardButton(std::move(onFastForward));
    _gemsBox = _buildCurrencyBox("ui/gems", Player::getInstance()->getNumGems(), _gemsText);
    // The gap between the two boxes. The gems are built first and therefore stand outermost, with
    // the coins to their left.
    _right = std::trunc(_right) - 2.0f * unit;
    _coinsBox = _buildCurrencyBox("ui/coins", Player::getInstance()->getNumCoins(), _coinsText);
    // Needs _left and _right in their final places, since the bar is fitted between them.
    _buildLevelProgress();
    // These are built and then hidden, so their nodes exist in both modes; the fast-forward button
    // is the one that has no node in multiplayer.
    if (multiplayer) {
        _gemsBox->setVisible(false);
        _coinsBox->setVisible(false);
        _levelProgressHolder->setVisible(false);
    }

    // Counts down because the buttons are laid from right to left, which leaves spell 0 leftmost.
    // The mana button then takes the place _bottom has reached.
    for (int i = NUM_SPELLS - 1; i >= 0; --i) _buildSpellButton(i);
    _buildManaButton(std::move(onMana));
    _buildCooldownDisplay();
}

// The recharge values start at zero and are not read from the battle. Coins and gems are the
// profile's totals, not what the battle has earned, and the reached tiers are copied, so later
// changes in the profile do not alter them.
void BattleHud::takeSnapshots(const Battle& battle) {
    _cooldownSnapshot = battle.getElementCooldown();
    _rechargeSnapshots.fill(0.0f);
    _manaSnapshot = battle.getMana();
    const Player* player = Player::getInstance();
    _coinsSnapshot = player->getNumCoins();
    _gemsSnapshot = player->getNumGems();
    _numReachedAchievements = player->getNumReachedAchievements();
    _reachedAchievements = player->getReachedAchievements();
}

// The common centre line of the top bar, with y counting upwards: at a screen height of 1080, U of
// 20 and _size of 100 it is 1010, leaving U free above a piece of full height. Smaller pieces are
// centred on the same line.
float BattleHud::_topBarY() const {
    return static_cast<float>(SCREEN_HEIGHT - U) - _size / 2.0f;
}

void BattleHud::_buildLevelBox(int level) {
    Sprite* box = FrameSprite::createScaled("ui/level_number", 0.83f * _size);
    _levelBox = Node::create();
    _levelBox->setCascadeOpacityEnabled(true);
    _levelBox->addChild(box);
    const float width = vorn::getNodeWorldWidth(box);
    const float height = vorn::getNodeWorldHeight(box);
    _levelBox->setContentSize(Size(width, height));
    _levelText = battle_hud::createOutlinedText("", 0.4f * _size);
    _levelText->setPosition(0.0f, 0.02f * height);
    _levelBox->addChild(_levelText);
    // The text is created empty and filled through setLevel, so its wording is put together in one
    // place. _levelText must be set by now.
    setLevel(level);
    _levelBox->setPosition(_left + width / 2.0f, _topBarY());
    _scene->addChild(_levelBox, 1);
    // Ends right at the box without a gap; the pause button adds its own.
    _left = std::trunc(_left + width);
}

// Changes the text alone. The box takes its width from the picture, so a longer number moves none
// of the neighbours.
void BattleHud::setLevel(int level) {
    _levelText->setText(PlatformBridge::getLocaleString("menu_level") + " " + std::to_string(level));
}

void BattleHud::_buildPauseButton(std::function<void()> onPause) {
    const float unit = static_cast<float>(U);
    vorn::TweenNode* content = vorn::TweenNode::create();
    Sprite* circle = FrameSprite::createScaled("ui/button_circle", _size);
    Sprite* icon = FrameSprite::create("battle_ui/pause_icon");
    // The icon takes the circle's scale and not a height of its own, so the two pictures keep
    // their proportion.
    icon->setScale(circle->getScale());
    content->addChild(circle);
    content->addChild(icon);
    content->setContentSize(Size(vorn::getNodeWorldWidth(circle), vorn::getNodeWorldHeight(circle)));
    ActionUtil::bindWobbleAnimation(content, 2.0f, 0.95f);
    _pauseButton = vorn::Button::create(std::move(onPause), content,
                                        vorn::Button::createScalePressBehaviour(0.1f, 1.1f), 1);
    _pauseButton->setName(PAUSE_BUTTON_NAME);
    const float width = _pauseButton->getContentSize().width;
    _pauseButton->setPosition(_left + 2.0f * unit + width / 2.0f, _topBarY());
    _scene->addChild(_pauseButton, battle_hud::PAUSE_BUTTON_Z_ORDER);
    // Moves past the button and the gap after it, so the next piece can start right at _left. With
    // U of 20, _left at 200 and a button 100 wide, the centre is at 290 and _left becomes 380.
    _left = std::trunc(_left + 2.0f * unit + width) + 2.0f * unit;
}

void BattleHud::_buildFastForwardButton(std::function<void()> onFastForward) {
    vorn::TweenNode* content = vorn::TweenNode::create();
    Sprite* circle = FrameSprite::createScaled("ui/button_circle", 0.8f * _size);
    content->addChild(circle);
    // Kept so that setFastForward can tint it.
    _fastForwardPlate = circle;
    const Size size(vorn::getNodeWorldWidth(circle), vorn::getNodeWorldHeight(circle));
    content->setContentSize(size);
    _fastForwardLabel =
        battle_hud::createOutlinedText(PlatformBridge::getLocaleString("battle_fast_forward"), 0.36f * _size);
    const float labelWidth = _fastForwardLabel->getContentSize().width;
    // A long translation shrinks to 70 % of the plate: on a plate 80 wide the limit is 56, so a
    // label 70 wide gets a scale of 0.8. A shorter one keeps its size.
    if (labelWidth > 0.7f * size.width) _fastForwardLabel->setScale(0.7f * size.width / labelWidth);
    _fastForwardLabel->setPositionY(0.03f * size.height);
    content->addChild(_fastForwardLabel);
    _fastForwardButton = vorn::Button::create(std::move(onFastForward), content,
                                              vorn::Button::createScalePressBehaviour(0.1f, 1.1f), 1);
    _fastForwardButton->setName(FAST_FORWARD_BUTTON_NAME);
    // No gap is added here, because the pause button has already left one.
    _fastForwardButton->setPosition(_left + size.width / 2.0f, _topBarY());
    _scene->addChild(_fastForwardButton, battle_hud::PAUSE_BUTTON_Z_ORDER);
    _left = std::trunc(_left + size.width) + 2.0f * static_cast<float>(U);
    // Has to follow the creation of the button, as setFastForward returns early without one.
    setFastForward(false);
}

void BattleHud::setFastForward(bool on) {
    // A multiplayer battle has no such button, so the call does nothing there.
    if (!_fastForwardButton) return;
    // Running fast, the plate turns green and the label lights up.
    _fastForwardPlate->setColor(on ? FAST_FORWARD_PLATE_COLOR : engine::Color3B::WHITE);
    _fastForwardLabel->setColor(on ? FAST_FORWARD_ON_COLOR : engine::Color3B::WHITE);
}

// Hands the new text back through the reference, so that the caller's field points to it, and
// returns the box. The value is written once; later changes must go through that text.
Node* BattleHud::_buildCurrencyBox(const std::string& frame, int value, vorn::Text*& text) {
    Sprite* sprite = FrameSprite::createScaled(frame, 0.83f * _size);
    Node* box = Node::create();
    box->setCascadeOpacityEnabled(true);
    box->addChild(sprite);
    const float width = vorn::getNodeWorldWidth(sprite);
    const float height = vorn::getNodeWorldHeight(sprite);
    box->setContentSize(Size(width, height));
    text = battle_hud::createOutlinedText(std::to_string(value), 0.4f * _size);
    text->setPosition(-0.1f * width, 0.02f * height);
    box->addChild(text);
    box->setPosition(_right - width / 2.0f, _topBarY());
    _scene->addChild(box, 1);
    // The cursor stops at the box's left edge; the caller adds a gap where it wants one.
    _right = std::trunc(_right - width);
    return box;
}

void BattleHud::_buildLevelProgress() {
    const float unit = static_cast<float>(U);
    _levelProgressHolder = Node::create();
    Node* inner = Node::create();
    _levelProgressHolder->addChild(inner);
    Sprite* bar = FrameSprite::createScaled("battle_ui/level_progress_back", 0.83f * _size);
    inner->addChild(bar);
    // Measured before the bar is squeezed, so the margins on both sides depend on the picture's
    // natural width.
    const float fullWidth = std::trunc(vorn::getNodeWorldWidth(bar));
    const float contentWidth = bar->getContentSize().width;
    // Narrows the bar when space is short and never widens it. With _left 400, _right 900, U 20
    // and a picture 200 wide at scale 2, the space is 900 - 40 - 400 - 80 = 380, so the scale
    // drops to 1.9. The check keeps an empty picture from dividing by zero.
    if (contentWidth > 0.0f) {
        bar->setScaleX(
            std::min(bar->getScaleX(), (_right - 2.0f * unit - _left - 0.2f * fullWidth) / contentWidth));
    }
    const float width = vorn::getNodeWorldWidth(bar);
    _levelProgressHolder->setContentSize(Size(width, vorn::getNodeWorldHeight(bar)));
    _levelProgressHolder->setPosition(_left + 0.1f * fullWidth + width / 2.0f, _topBarY());
    // The ends of the icon's path, relative to the centre of the bar. Cutting towards zero keeps
    // both within it: a width of 381 gives -190 and 190.
    _progressStartX = static_cast<int>(std::trunc(-width / 2.0f));
    _progressEndX = static_cast<int>(std::trunc(width / 2.0f));
    _progressIcon = FrameSprite::create("battle_ui/level_progress_icon");
    // Uses the vertical scale because the horizontal one may have been squeezed, which would
    // distort the icon.
    _progressIcon->setScale(bar->getScaleY());
    _progressIcon->setPosition(static_cast<float>(_progressStartX), bar->getPositionY());
    inner->addChild(_progressIcon);
    ActionUtil::bindRotateAnimation(_progressIcon, 2.0f, 10.0f);
    _scene->addChild(_levelProgressHolder, 1);
}

void BattleHud::_buildSpellButton(int index) {
    const float unit = static_cast<float>(U);
    SpellButton& spell = _spells[static_cast<size_t>(index)];
    vorn::TweenNode* tween = vorn::TweenNode::create();
    // The nested nodes let each level carry a scale or opacity of its own without overwriting
    // another's. Fading back dims the whole button, while fading overlay dims the ring, glow and
    // icon and leaves the plate.
    spell.pulse = Node::create();
    spell.scale = Node::create();
    spell.back = Node::create();
    spell.back->setCascadeOpacityEnabled(true);
    tween->addChild(spell.pulse);
    spell.pulse->addChild(spell.scale);
    spell.scale->addChild(spell.back);
    Sprite* backSprite = FrameSprite::createScaled("battle_ui/button_effect", 1.5f * _size);
    spell.back->addChild(backSprite);
    spell.overlay = Node::create();
    spell.overlay->setCascadeOpacityEnabled(true);
    spell.back->addChild(spell.overlay);
    const float scale = backSprite->getScale();
    spell.ring = FrameSprite::create("battle_ui/button_effect_ring_f23");
    spell.glow = FrameSprite::create("battle_ui/button_effect_glow");
    // The picture is found by the effect's name, so each effect index needs a frame of that name.
    spell.icon = FrameSprite::create("battle_ui/button_effect_icon_" + Battle::effectIndexToName(index));
    for (Sprite* sprite : {spell.ring, spell.glow, spell.icon}) {
        sprite->setScale(scale);
        spell.overlay->addChild(sprite);
    }
    tween->setContentSize(Size(vorn::getNodeWorldWidth(backSprite), vorn::getNodeWorldHeight(backSprite)));
    ActionUtil::bindWobbleAnimation(tween, 2.0f, 0.965f);
    spell.button = vorn::Button::create([] {}, tween, vorn::Button::createScalePressBehaviour(0.1f, 1.1f), 2);
    const Size& size = spell.button->getContentSize();
    spell.button->setPosition(_bottom - size.width / 2.0f, unit + size.height / 2.0f);
    _scene->addChild(spell.button, 1);
    // With _bottom at 1880, U of 20 and a button 150 wide, the centre is at 1805 and the next
    // button ends at 1690, which leaves a gap of 40.
    _bottom = std::trunc(_bottom - (2.0f * unit + size.width));
}

void BattleHud::_buildManaButton(std::function<void()> onMana) {
    const float unit = static_cast<float>(U);
    vorn::TweenNode* tween = vorn::TweenNode::create();
    tween->setCascadeOpacityEnabled(true);
    _manaHolder = Node::create();
    _manaHolder->setCascadeOpacityEnabled(true);
    tween->addChild(_manaHolder);
    Sprite* back = FrameSprite::createScaled("battle_ui/button_mana_back", 0.83f * _size);
    const float scale = back->getScale();
    const float width = vorn::getNodeWorldWidth(back);
    const float height = vorn::getNodeWorldHeight(back);
    _manaHolder->setContentSize(Size(width, height));
    _manaHolder->addChild(back);

    Node* fillHolder = Node::create();
    // The holder carries the artwork's scale, so the fill's own scale is free to show an amount.
    // Anchored at its left edge, the fill shrinks towards the left.
    fillHolder->setScale(scale);
    _manaFill = FrameSprite::create("battle_ui/button_mana_fill");
    _manaFill->setAnchorPoint(Vec2(0.0f, 0.5f));
    fillHolder->addChild(_manaFill);
    fillHolder->setPositionX(-vorn::getNodeWorldWidth(_manaFill) / 2.0f);
    _manaHolder->addChild(fillHolder);

    Sprite* front = FrameSprite::create("battle_ui/button_mana_front");
    front->setScale(scale);
    _manaHolder->addChild(front);
    _manaText = battle_hud::createOutlinedText("100%", 0.4f * _size);
    _manaText->setPosition(-0.08f * width, 0.05f * height);
    _manaHolder->addChild(_manaText);
    Sprite* buy = FrameSprite::create("battle_ui/button_mana_buy");
    buy->setScale(scale);
    // Sets the right edges flush: on a back 200 wide, a picture 60 wide is centred at 70 and
    // reaches from 40 to 100.
    buy->setPositionX((width - vorn::getNodeWorldWidth(buy)) / 2.0f);
    _manaHolder->addChild(buy);

    tween->setContentSize(_manaHolder->getContentSize());
    ActionUtil::bindWobbleAnimation(tween, 2.0f, 0.975f);
    _manaButton = vorn::Button::create(std::move(onMana), tween,
                                       vorn::Button::createScalePressBehaviour(0.1f, 1.05f), 1);
    const Size& size = _manaButton->getContentSize();
    // The 6 units come on top of the 2 already left by the spell buttons. _bottom is not moved on,
    // since this is the last piece of the bar.
    _manaButton->setPosition(_bottom - 6.0f * unit - size.width / 2.0f, unit + 0.75f * size.height);
    _scene->addChild(_manaButton, 1);
}

// Where the coloured part begins within the untrimmed picture. The frame's offset runs from the
// centre of the full picture to the centre of the trimmed part: a full width of 200, a trimmed
// width of 180 and an offset of -4 give 10 - 4 = 6. Without a frame it is 0, the picture's left
// edge.
float BattleHud::_fillColourStart(const Sprite* fill) {
    const engine::SpriteFrame* frame = fill->getSpriteFrame();
    if (!frame) return 0.0f;
    return (frame->getOriginalSize().width - frame->getRect().size.width) / 2.0f + frame->getOffset().x;
}

void BattleHud::_buildCooldownDisplay() {
    const float unit = static_cast<float>(U);
    _cooldownHolder = Node::create();
    Node* inner = Node::create();
    _cooldownHolder->addChild(inner);
    _cooldownBack = FrameSprite::createScaled("battle_ui/cooldown_back", 0.83f * 0.85f * _size);
    _cooldownBack->setCascadeOpacityEnabled(true);
    // The unscaled size, used to place the children inside the back picture; holderSize is the
    // same size as it appears on screen.
    const Size& content = _cooldownBack->getContentSize();
    const Size holderSize(content.width * _cooldownBack->getScale(),
                          content.height * _cooldownBack->getScale());
    _cooldownHolder->setContentSize(holderSize);
    // The bar hangs to the right of the holder's origin, so that its left end sits at the margin.
    inner->setPositionX(holderSize.width / 2.0f);
    inner->addChild(_cooldownBack);

    _cooldownFill = FrameSprite::create("battle_ui/cooldown_fill");
    // The fill shrinks towards the left end of its coloured part (the picture has a clear margin):
    // shrunk towards the margin instead, a short bar would stick out left of the track.
    const Size& fillSize = _cooldownFill->getContentSize();
    const float fillStart = _fillColourStart(_cooldownFill);
    _cooldownFill->setAnchorPoint(Vec2(fillSize.width > 0.0f ? fillStart / fillSize.width : 0.0f, 0.5f));
    // Adding fillStart offsets the moved anchor, so the full picture stays centred on the track.
    // With a track of 240, a fill of 200 and a start of 6, the anchor lies at 26 and the picture
    // spans 20 to 220; scaling it leaves 26 in place.
    _cooldownFill->setPosition((content.width - fillSize.width) / 2.0f + fillStart, content.height / 2.0f);
    _cooldownBack->addChild(_cooldownFill);
    Sprite* front = FrameSprite::create("battle_ui/cooldown_front");
    front->setPosition(content.width / 2.0f, content.height / 2.0f);
    _cooldownBack->addChild(front);
    _cooldownGlow = FrameSprite::create("battle_ui/cooldown_glow");
    _cooldownGlow->setPosition(0.93f * content.width, content.height / 2.0f);
    _cooldownBack->addChild(_cooldownGlow);

    const float aspect = battle_hud::aspectFactor();
    // Hangs below the top bar: with an aspect factor of 1 it sits 1.75 times _size under the
    // screen's top edge, and a larger factor moves it up.
    _cooldownHolder->setPosition(std::trunc(unit / 2.0f),
                                 static_cast<float>(SCREEN_HEIGHT) - (1.9f - 0.15f * aspect) * _size);
    ActionUtil::bindRotateAnimation(_cooldownHolder, 2.0f, 1.5f);
    // Order 2 draws it above the boxes and the progress bar, which are added at 1.
    _scene->addChild(_cooldownHolder, 2);
}
