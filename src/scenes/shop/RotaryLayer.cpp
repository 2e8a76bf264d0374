// RotaryLayer: building the wheel, placing its pages, snapping and the drag handling.
#include "scenes/shop/RotaryLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "scenes/common/ActionUtil.h"
#include "scenes/common/FrameSprite.h"
#include "scenes/shop/ShopSceneInterface.h"
#include "scenes/shop/ShopStyle.h"
#include "sound/SoundEngine.h"
#include "vorn/Button.h"
#include "vorn/NodeHelpers.h"
#include "vorn/ScreenUnits.h"
#include "vorn/TweenNode.h"
#include "vorn/storage/Storage.h"

using engine::Node;
using engine::Vec2;

namespace {

constexpr float TWO_PI = 6.283185307179586f;
constexpr float DEGREES_PER_RADIAN = 57.29578f;
constexpr float PRESS_SCALE = 1.15f;
constexpr float PRESS_DURATION = 0.1f;
// A finger that has not moved noticeably for this long settles on the nearest page.
constexpr float REST_SECONDS = 0.1f;

float screenWidth() {
    return static_cast<float>(SCREEN_WIDTH);
}

float screenHeight() {
    return static_cast<float>(SCREEN_HEIGHT);
}

// A tween node holding the image, sized like the image on screen.
vorn::TweenNode* createButtonContent(Node* image) {
    vorn::TweenNode* content = vorn::TweenNode::create();
    content->setCascadeOpacityEnabled(true);
    content->addChild(image);
    // The absolute values keep the content size from going negative if a measured width or height
    // carries a sign.
    content->setContentSize(
        engine::Size(std::fabs(vorn::getNodeWorldWidth(image)), std::fabs(vorn::getNodeWorldHeight(image))));
    return content;
}

}  // namespace

// Two-step construction: the constructor leaves the layer empty and _init builds it. A successful
// layer is autoreleased, so the caller has to add it to a parent or retain it; a failed one is
// deleted and null comes back.
RotaryLayer* RotaryLayer::create(ShopSceneInterface* scene, const std::vector<Node*>& pages,
                                 const std::vector<Node*>& previews) {
    auto* layer = new RotaryLayer();
    if (layer->_init(scene, pages, previews)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

RotaryLayer::~RotaryLayer() = default;

bool RotaryLayer::_init(ShopSceneInterface* scene, const std::vector<Node*>& pages,
                        const std::vector<Node*>& previews) {
    if (!Node::init()) return false;
    _scene = scene;
    _pages = pages;
    _numPages = static_cast<int>(pages.size());
    // The wheel's circumference is 0.9 screen widths per page, so neighbours sit that far apart
    // along the arc. Five pages give a radius of 5 * 0.9 / 6.283 = 0.716 screen widths and a page
    // angle of 72 degrees.
    _radius = static_cast<float>(_numPages) * 0.9f * screenWidth() / TWO_PI;
    _pageAngle = _numPages > 0 ? 360.0f / static_cast<float>(_numPages) : 0.0f;

    // This node has no children and only holds the wheel's angle, so that a tagged action can
    // tween it. _updatePageTransformations reads the angle and places the pages itself. The stored
    // number is a signed count of page angles: -2 with five pages restores -144 degrees, which is
    // the page at index 2.
    _rotationNode = Node::create();
    _rotationNode->setRotation(
        static_cast<float>(vorn::Storage::read(SHOP_PAGE_KEY, engine::Variant(0)).asInt()) * _pageAngle);
    addChild(_rotationNode);

    _pagesNode = Node::create();
    // The wheel's centre lies one radius below the middle of the screen, so the page on top of the
    // wheel lands exactly in the middle.
    _pagesNode->setPosition(static_cast<float>(SCREEN_WIDTH / 2),
                            static_cast<float>(SCREEN_HEIGHT / 2) - _radius);
    addChild(_pagesNode);

    _previewRow = Node::create();
    float cursor = 0.0f;
    for (int i = 0; i < _numPages; ++i) {
        _pagesNode->addChild(pages[static_cast<size_t>(i)]);
        // The buttons are collected once, here; one added to a page later would not be released
        // when a drag starts.
        vorn::traverseNodeDescendants(
            pages[static_cast<size_t>(i)],
            [this](Node* node) {
                if (auto* button = dynamic_cast<vorn::Button*>(node)) _buttons.push_back(button);
            },
            false, true);
        // A single page gets no previews, which leaves _previews empty and makes
        // _updatePageTransformations skip its preview part.
        if (_numPages > 1 && static_cast<size_t>(i) < previews.size()) {
            _addPreviewButton(previews[static_cast<size_t>(i)], i, cursor);
        }
    }
    if (!_previewButtons.empty()) {
        // After the loop cursor holds the width of the whole row, which is centred in the space
        // right of the left margin. With a screen of 1000, a margin of 200 and a row of 600 it
        // starts at 200 + 200 / 2 = 300 and ends at 900.
        const float left = 2.0f * static_cast<float>(U) + shop_style::hudSize();
        const float rowHeight = _previewButtons.back()->getContentSize().height;
        _previewRow->setPosition(left + (screenWidth() - left - cursor) / 2.0f,
                                 2.0f * static_cast<float>(U) + rowHeight / 2.0f);
    }
    addChild(_previewRow);

    if (_numPages > 1) _addArrowButtons();
    // The pages need this first placement because update moves them only during a drag or a snap.
    _updatePageTransformations();
    scheduleUpdate();
    return true;
}

// cursor is the row's right edge so far and is moved on by this button's width. Two previews 80
// wide get their centres at 40 and 120.
void RotaryLayer::_addPreviewButton(Node* preview, int index, float& cursor) {
    _previews.push_back(preview);
    // The page at index i is on top when the rotation is -i page angles, since its own offset on
    // the wheel is +i page angles.
    const float angle = -static_cast<float>(index) * _pageAngle;
    vorn::Button* button = vorn::Button::create(
        [this, angle] {
            _snapToAngle(angle);
            _scene->hideTooExpensivePopups();
            SoundEngine::playSound("button", false, false, false);
        },
        preview, vorn::Button::createScalePressBehaviour(PRESS_DURATION, PRESS_SCALE), BUTTON_PRIORITY);
    button->setCascadeOpacityEnabled(true);
    // The same condition under which _onTouchBegan accepts a second finger.
    button->setAllowMultitouchCheck([this] { return _scene->isHelpShown(); });
    const float width = button->getContentSize().width;
    button->setPositionX(cursor + width / 2.0f);
    cursor += width;
    _previewRow->addChild(button);
    _previewButtons.push_back(button);
    _buttons.push_back(button);
}

void RotaryLayer::_addArrowButtons() {
    // Direction +1 raises the rotation, which moves the pages to the right and brings in the one
    // with the next lower index; that is why it belongs to the left arrow. The one image serves
    // both sides, flipped for the right.
    for (const int direction : {+1, -1}) {
        const bool left = direction > 0;
        engine::Sprite* image = FrameSprite::create("shop_ui/button_pagination");
        const float imageWidth = image->getContentSize().width;
        if (imageWidth > 0.0f) image->setScale(shop_style::pageArrowWidth() / imageWidth);
        image->setFlippedX(!left);
        vorn::Button* button = vorn::Button::create(
            [this, direction] {
                _snapToNextAngle(direction, true);
                _scene->hideTooExpensivePopups();
                SoundEngine::playSound("button", false, false, false);
            },
            createButtonContent(image), vorn::Button::createScalePressBehaviour(PRESS_DURATION, PRESS_SCALE),
            BUTTON_PRIORITY);
        button->setAllowMultitouchCheck([this] { return _scene->isHelpShown(); });
        const float x = shop_style::pageArrowInset();
        button->setPosition(left ? x : screenWidth() - x, screenHeight() / 2.0f);
        addChild(button);
        _buttons.push_back(button);
        (left ? _leftArrow : _rightArrow) = button;
    }
}

float RotaryLayer::getRotationAngle() const {
    return _rotationNode->getRotation();
}

void RotaryLayer::onEnter() {
    Node::onEnter();
    _touchListener = engine::EventListenerTouchOneByOne::create();
    // Touches pass on to the buttons under the finger, so a press stays a tap until _onTouchMoved
    // decides that it is a drag.
    _touchListener->setSwallowTouches(false);
    _touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return _onTouchBegan(touch, event);
    };
    _touchListener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) {
        _onTouchMoved(touch, event);
    };
    _touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) {
        _onTouchEnded(touch, event);
    };
    // An interrupted touch also ends in a snap, so the wheel is not left between two pages.
    _touchListener->onTouchCancelled = _touchListener->onTouchEnded;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        _touchListener.get(), TOUCH_PRIORITY);
}

void RotaryLayer::onExit() {
    // The listener's callbacks hold this layer's pointer, so it has to be taken off the dispatcher
    // before the layer leaves the scene.
    if (_touchListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener.get());
        _touchListener = nullptr;
    }
    Node::onExit();
}

bool RotaryLayer::_onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
    const bool secondFingerAllowed = touch->getId() == 1 && _scene->isHelpShown();
    if (touch->getId() != 0 && !secondFingerAllowed) return false;
    if (_numPages <= 1 || _scene->isModalPopupShown() || _scene->hasTutorial()) return false;
    // With direction 0 a touch that ends without a drag snaps to the nearest page.
    _dragDirection = 0;
    _touchStartX = touch->getLocation().x;
    return true;
}

void RotaryLayer::_onTouchMoved(engine::Touch* touch, engine::Event* /*event*/) {
    // Below this distance from the starting point the touch still counts as a tap. Once past it,
    // _dragging stays set until the touch ends, even if the finger comes back.
    if (!_dragging && std::fabs(touch->getLocation().x - _touchStartX) >= 1.5f * static_cast<float>(UI_U)) {
        _dragging = true;
        // A running snap would write the rotation against the finger. Stopping the action also
        // drops its final callback, so _snapping is cleared by hand and the abandoned target is
        // not stored.
        if (_snapping) {
            _snapping = false;
            _rotationNode->stopActionByTag(SNAP_ACTION_TAG);
        }
        for (vorn::Button* button : _buttons) button->forceRelease();
        _scene->hideTooExpensivePopups();
    }
    if (!_dragging) return;
    const float dx = touch->getDelta().x;
    // Smaller moves still turn the wheel but do not restart the rest timer, so a trembling finger
    // counts as resting.
    if (std::fabs(dx) >= 0.1f * static_cast<float>(UI_U)) _timeSinceLastMove = 0.0f;
    _dragDirection = dx < 0.0f ? -1 : +1;
    // The finger's path is treated as arc length: dx / radius is the angle in radians. With a
    // radius of 500, a move of 50 turns the wheel by 0.1 radians, or 5.73 degrees.
    _rotationNode->setRotation(_rotationNode->getRotation() + dx / _radius * DEGREES_PER_RADIAN);
}

void RotaryLayer::_onTouchEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
    _snapToNextAngle(_dragDirection, false);
    _dragging = false;
}

void RotaryLayer::update(float dt) {
    if (_dragging) {
        // Once the finger has rested long enough the direction is cleared on each frame, so
        // letting go then picks the nearest page instead of the next one in the last direction.
        if (_timeSinceLastMove >= REST_SECONDS) {
            _dragDirection = 0;
        } else {
            _timeSinceLastMove += dt;
        }
        _updatePageTransformations();
    } else if (_snapping) {
        _updatePageTransformations();
    }
}

// Eases the wheel to the angle; _snapping makes update place the pages on each frame until the
// callback clears it. The page is stored only on arrival, so a snap cut short by a drag leaves the
// earlier value in storage.
void RotaryLayer::_snapToAngle(float angle) {
    ActionUtil::replaceAction(
        _rotationNode, SNAP_ACTION_TAG,
        engine::Sequence::create(
            engine::EaseQuinticActionOut::create(engine::RotateTo::create(SNAP_DURATION, angle)),
            engine::CallFunc::create([this, angle] {
                _snapping = false;
                // The last frame of the turn lands after this frame's update.
                _updatePageTransformations();
                if (_numPages > 1) {
                    vorn::Storage::write(SHOP_PAGE_KEY,
                                         engine::Variant(static_cast<int>(std::lround(angle / _pageAngle))));
                }
            })));
    _snapping = true;
}

// Unforced, the wheel goes to the first page ahead in the drag's direction. With a page angle of
// 72 and a rotation of -100 the nearest page is at -72: direction +1 or 0 ends there, direction -1
// goes on to -144. Forced, as by the arrows, it goes one full page on from the nearest.
void RotaryLayer::_snapToNextAngle(int direction, bool force) {
    if (_numPages == 0) return;
    const float rotation = _rotationNode->getRotation();
    float target = std::round(rotation / _pageAngle) * _pageAngle;
    const float step = static_cast<float>(direction) * _pageAngle;
    if (force) {
        target += step;
    } else {
        const bool nearestLiesAhead =
            (rotation > target && direction == -1) || (rotation < target && direction == +1);
        if (!nearestLiesAhead) target += step;
    }
    _snapToAngle(target);
}

void RotaryLayer::snapToPage(const std::string& name) {
    for (int i = 0; i < _numPages; ++i) {
        if (_pages[static_cast<size_t>(i)]->getName() == name) {
            _snapToAngle(-static_cast<float>(i) * _pageAngle);
            return;
        }
    }
}

// True while this page is nearer to the top than half a page angle, so also during a turn. With
// five pages at rotation -400, index 1 gives 328, which is 32 degrees short of a full turn and
// under the limit of 36.
bool RotaryLayer::isSnappedToPage(const std::string& name) const {
    const float rotation = _rotationNode->getRotation();
    for (int i = 0; i < _numPages; ++i) {
        if (_pages[static_cast<size_t>(i)]->getName() != name) continue;
        // Distance to the page's own angle, in whichever whole turn the wheel is.
        const float offset = std::fmod(std::fabs(rotation + static_cast<float>(i) * _pageAngle), 360.0f);
        if (std::min(offset, 360.0f - offset) < _pageAngle / 2.0f) return true;
    }
    return false;
}

void RotaryLayer::_updatePageTransformations() {
    const float width = screenWidth();
    const float height = screenHeight();
    const float rotation = _rotationNode->getRotation();
    for (int i = 0; i < _numPages; ++i) {
        Node* page = _pages[static_cast<size_t>(i)];
        // Minus 90 degrees is the top of the wheel: there x is 0 and y is +radius, because the
        // sine is negated.
        const float angle = (rotation - 90.0f) + static_cast<float>(i) * _pageAngle;
        const float radians = angle / DEGREES_PER_RADIAN;
        const float x = _radius * std::cos(radians);
        const float y = -_radius * std::sin(radians);
        const bool visible = x >= -width && x <= width && y >= -height;
        page->setVisible(visible);
        if (visible) {
            page->setPosition(x, y);
            // f runs from -1 to 1 over three quarters of a screen width on either side. With four
            // pages at rest the neighbour is at x = 0.573 widths, so f is 0.764 and closeness
            // 0.236: opacity 14, scale 0.81, tilted by -22.9 and 11.5 degrees.
            const float f = x / (0.75f * width);
            const bool near = std::fabs(f) < 1.0f;
            const float closeness = near ? 1.0f - std::fabs(f) : 0.0f;
            const float tilt = near ? f : 1.0f;
            page->setOpacity(static_cast<uint8_t>(closeness * closeness * 255.0f));
            page->setScale(1.0f - 0.25f * (1.0f - closeness));
            page->setRotation3D(engine::Vec3(0.0f, -30.0f * tilt, 15.0f * tilt));
        }
        if (static_cast<size_t>(i) >= _previews.size()) continue;
        // 1 for the page on top and 0 for one directly opposite, whichever whole turn the wheel is
        // in. Only the last tenth, within 18 degrees of the top, lights the preview up: at 9
        // degrees top is 0.95 and t is 0.5, giving scale 1.25 and opacity 191.
        const float top =
            1.0f - std::fabs(std::fmod(std::fabs(angle + 90.0f) + 180.0f, 360.0f) - 180.0f) / 180.0f;
        const float t = top <= 0.9f ? 0.0f : top >= 1.0f ? 1.0f : (top - 0.9f) / 0.1f;
        Node* preview = _previews[static_cast<size_t>(i)];
        preview->setScale(1.0f + 0.5f * t);
        preview->setOpacity(static_cast<uint8_t>((0.5f + 0.5f * t) * 255.0f));
    }
}
