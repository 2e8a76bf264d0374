// ShopSceneInterface: what the upgrade pages and the page wheel need to know of the shop scene.
#pragma once

// The item boxes and the wheel live inside the shop scene but only ask it a handful of questions
// and hand it two popups; this keeps them buildable and testable without the whole scene.
class ShopSceneInterface {
public:
    virtual ~ShopSceneInterface() = default;

    // True while the help button is held and the help overlays are up.
    virtual bool isHelpShown() const = 0;
    // True while a tutorial runs in the shop.
    virtual bool hasTutorial() const = 0;
    // True while the achievements popup is visible or the rate-me or game-services popup is shown.
    virtual bool isModalPopupShown() const = 0;
    // Shows the not-enough-coins (coins) or not-enough-gems popup with its sound.
    virtual void displayTooExpensivePopup(bool coins) = 0;
    // Hides whichever too-expensive popup is shown.
    virtual void hideTooExpensivePopups() = 0;
};
