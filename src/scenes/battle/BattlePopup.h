// BattlePopup: the frame every battle popup shares, a veiled container around a popup picture.
#pragma once

#include <string>

#include "engine/Node.h"

namespace engine {
class FiniteTimeAction;
class Sprite;
}  // namespace engine

// The pause and end popups wait hidden at half size in the middle of the screen, over a veil
// that darkens the battlefield, and swing gently while shown. Their content is laid out around the
// centre in the picture's world size, which is the container's content size.
class BattlePopup : public engine::Node {
public:
    // Tag of the popup picture among the container's children.
    static constexpr int PICTURE_TAG = 0;
    // Tag of the show and hide animation on the container.
    static constexpr int SHOW_ACTION_TAG = 9;

    engine::Sprite* getPicture() const { return _picture; }
    // Centred on the popup's position, as it is drawn.
    engine::Rect getContentBox() const override;
    // Whether a design point lies on the popup picture.
    bool containsPoint(const engine::Vec2& point) const;

protected:
    BattlePopup() = default;
    // The picture frame scaled to the height; the container joins no parent yet.
    bool initWithPicture(const std::string& frame, float height);
    // Replaces the running show or hide animation (built around ActionUtil's popup animation).
    void runShowOrHideAction(engine::FiniteTimeAction* action);

private:
    engine::Sprite* _picture = nullptr;
};
