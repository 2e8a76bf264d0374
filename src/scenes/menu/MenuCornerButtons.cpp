// MenuCornerButtons: the title screen's buttons in its top right corner (quit on a desktop).
#include "scenes/menu/MenuCornerButtons.h"

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "platform/PlatformBridge.h"
#include "scenes/common/FrameSprite.h"
#include "sound/SoundEngine.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/Text.h"
#include "vorn/TweenNode.h"

namespace menu_corner {

namespace {

// Builds a row of labelled plates that runs leftwards from the top right corner of the screen.
// addButtons keeps track of the right edge that is still free and has createButton finish each
// button before placing it, because the final width decides both its own position and where the
// next one starts. A press plays the button sound and then runs the entry's action. The parent
// gets the buttons as children, and the returned list holds plain pointers to them.
const char* const FONT = "default";
const engine::Color3B OUTLINE_COLOR{26, 36, 59};
constexpr float PRESS_DURATION = 0.1f;
constexpr float PRESS_SCALE = 1.1f;
// The label's share of the plate's width and height.
constexpr float LABEL_WIDTH = 0.78f;
constexpr float LABEL_HEIGHT = 0.5f;

vorn::Button* createButton(const Entry& entry, float height, int priority) {
    vorn::TweenNode* content = vorn::TweenNode::create();
    content->setCascadeOpacityEnabled(true);
    engine::Sprite* plate = FrameSprite::createScaled("ui/button", height);
    vorn::Text* label = vorn::Text::create(PlatformBridge::getLocaleString(entry.localeKey), FONT,
                                           LABEL_HEIGHT * height, engine::Color3B::WHITE, 0.0f);
    label->setOutline(1, OUTLINE_COLOR, 255);
    // A long label (German) widens its plate rather than shrinking out of reach.
    const float plateWidth = vorn::getNodeWorldWidth(plate);
    const float labelWidth = label->getContentSize().width;
    // Only the x scale grows, so the height stays as asked. On a plate 100 wide a label of 117
    // exceeds 78, the plate is stretched by 117 / 78 = 1.5 to 150, and the label again takes 78
    // percent of it.
    if (plateWidth > 0.0f && labelWidth > LABEL_WIDTH * plateWidth)
        plate->setScaleX(plate->getScaleX() * labelWidth / (LABEL_WIDTH * plateWidth));
    content->addChild(plate);
    content->addChild(label);
    // Measured after the stretch, so the size passed on is that of the widened plate.
    const engine::Size size(vorn::getNodeWorldWidth(plate), vorn::getNodeWorldHeight(plate));
    content->setContentSize(size);
    // The action is copied into the closure, since entry refers to the caller's list, which may be
    // gone by the time of a press.
    auto* button = vorn::Button::create(
        [action = entry.action] {
            SoundEngine::playSound("button", false, false, false);
            action();
        },
        content, vorn::Button::createScalePressBehaviour(PRESS_DURATION, PRESS_SCALE), priority);
    button->setName(entry.name);
    button->setCascadeOpacityEnabled(true);
    return button;
}

}  // namespace

std::vector<vorn::Button*> addButtons(engine::Node* parent, const std::vector<Entry>& entries, int priority) {
    const float unit = static_cast<float>(UI_U);
    const float height = 1.6f * unit;
    float right = static_cast<float>(SCREEN_WIDTH) - unit;
    std::vector<vorn::Button*> buttons;
    for (const Entry& entry : entries) {
        vorn::Button* button = createButton(entry, height, priority);
        const engine::Size& size = button->getContentSize();
        button->setPosition(right - size.width / 2.0f,
                            static_cast<float>(SCREEN_HEIGHT) - unit - size.height / 2.0f);
        // The gap is half a unit. With a unit of 40 and a button 100 wide, the next right edge
        // lies 120 further left.
        right -= size.width + unit / 2.0f;
        parent->addChild(button);
        buttons.push_back(button);
    }
    return buttons;
}

}  // namespace menu_corner
