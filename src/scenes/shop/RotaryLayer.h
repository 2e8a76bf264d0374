// RotaryLayer: the shop's upgrade pages on a wheel turned by dragging, arrows and page previews.
#pragma once

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/base/RefPtr.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine
namespace vorn {
class Button;
}

class ShopSceneInterface;

// The wheel turns about a point below the screen: the page on top faces the player, its
// neighbours lean away, shrink and fade towards the sides, and the rest are hidden. Every turn
// ends on a page, and the last one is stored so the shop opens on it again.
class RotaryLayer : public engine::Node {
public:
    // Storage key of the last page snapped to (rotation / page angle, rounded).
    static constexpr const char* SHOP_PAGE_KEY = "shop_page";
    // Tag of the snap rotation on the rotation node.
    static constexpr int SNAP_ACTION_TAG = 0;
    static constexpr int TOUCH_PRIORITY = 2;
    static constexpr int BUTTON_PRIORITY = 3;
    static constexpr float SNAP_DURATION = 0.75f;

    // pages and previews have equal length; the pages are named after their page.
    static RotaryLayer* create(ShopSceneInterface* scene, const std::vector<engine::Node*>& pages,
                               const std::vector<engine::Node*>& previews);
    ~RotaryLayer() override;

    // Turns to the first page of that name; nothing for an unknown name.
    void snapToPage(const std::string& name);
    bool isSnappedToPage(const std::string& name) const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // The wheel's state in degrees, unbounded.
    float getRotationAngle() const;
    float getPageAngle() const { return _pageAngle; }
    float getRadius() const { return _radius; }
    bool isDragging() const { return _dragging; }
    bool isSnapping() const { return _snapping; }
    // Empty with fewer than two pages.
    const std::vector<vorn::Button*>& getPreviewButtons() const { return _previewButtons; }
    // Left, then right; null with fewer than two pages.
    vorn::Button* getLeftArrowButton() const { return _leftArrow; }
    vorn::Button* getRightArrowButton() const { return _rightArrow; }
    engine::Node* getPreviewRow() const { return _previewRow; }

private:
    RotaryLayer() = default;
    bool _init(ShopSceneInterface* scene, const std::vector<engine::Node*>& pages,
               const std::vector<engine::Node*>& previews);
    void _addPreviewButton(engine::Node* preview, int index, float& cursor);
    void _addArrowButtons();

    bool _onTouchBegan(engine::Touch* touch, engine::Event* event);
    void _onTouchMoved(engine::Touch* touch, engine::Event* event);
    void _onTouchEnded(engine::Touch* touch, engine::Event* event);

    void _snapToAngle(float angle);
    void _snapToNextAngle(int direction, bool force);
    void _updatePageTransformations();

    ShopSceneInterface* _scene = nullptr;
    std::vector<engine::Node*> _pages;
    int _numPages = 0;
    float _radius = 0.0f;
    float _pageAngle = 0.0f;
    engine::Node* _rotationNode = nullptr;
    engine::Node* _pagesNode = nullptr;
    std::vector<engine::Node*> _previews;
    std::vector<vorn::Button*> _previewButtons;
    engine::Node* _previewRow = nullptr;
    vorn::Button* _leftArrow = nullptr;
    vorn::Button* _rightArrow = nullptr;
    // Every button of the pages, then the previews and arrows: all let go when a drag starts.
    std::vector<vorn::Button*> _buttons;

    bool _dragging = false;
    int _dragDirection = 0;
    float _touchStartX = 0.0f;
    float _timeSinceLastMove = 0.0f;
    bool _snapping = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
};
