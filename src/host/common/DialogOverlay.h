// DialogOverlay: the host's dialogs, drawn over whatever scene runs and answered by touch or keys.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/KeyCode.h"
#include "engine/Node.h"
#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/sdl/TextInputTarget.h"
#include "host/common/HostDialog.h"

namespace engine {
class Event;
class LayerColor;
class SystemFontLabel;
class Touch;
}  // namespace engine

// On a phone the platform draws its dialogs above the game; here the host draws them into the
// game's own scene graph: a node tree on the running scene, drawn after everything else (a very high
// global drawing order), with touch and key listeners asked before any of the game's. While a dialog
// is shown it is modal: every touch and key goes to it and none to the game. Scene changes remove the
// game's listeners and scenes, so every frame the tree moves to the running scene and the listeners
// come back. Dialogs queue: the next one appears when the shown one is answered. Return presses the
// focused button (the default one at first; Tab and the arrows move the focus), the back key the
// cancel button.
class DialogOverlay : public engine::TextInputTarget {
public:
    static constexpr float GLOBAL_Z = 1.0e6f;
    static constexpr int LISTENER_PRIORITY = -1000000;
    // Long enough for any e-mail address.
    static constexpr size_t MAX_FIELD_LENGTH = 254;

    DialogOverlay() = default;
    ~DialogOverlay() override;
    DialogOverlay(const DialogOverlay&) = delete;
    DialogOverlay& operator=(const DialogOverlay&) = delete;

    // Queues the dialog (shown at once when none is); returns its id.
    int show(HostDialog dialog);
    // Takes a shown or queued dialog away without answering it.
    void close(int id);
    // Replaces a dialog's text (a countdown).
    void setText(int id, const std::string& text);
    bool isOpen(int id) const;

    // A small non-modal "please wait" box at the bottom; empty text hides it.
    void setIndicator(const std::string& text);
    bool isIndicatorVisible() const { return !_indicatorText.empty(); }

    // The dialog on screen, or null; its id is 0 when there is none.
    const HostDialog* current() const;
    int currentId() const;
    const std::string& fieldText() const { return _field; }
    // Where the shown dialog's text field is, in world (design) coordinates; empty without one.
    const engine::Rect& fieldBounds() const { return _fieldBounds; }
    // Replaces the field's text as a whole, under the rules typing follows (a page's own text box
    // edits the text, then hands all of it over).
    void replaceFieldText(const std::string& text);
    size_t queuedCount() const { return _queue.size(); }
    // Centre of a button of the shown dialog in world (design) coordinates.
    engine::Vec2 buttonCentre(size_t index) const;
    engine::Node* getRoot() const { return _root.get(); }

    // Answers the shown dialog with this button.
    void press(size_t index);

    // Takes the tree and the listeners out of the engine; called before the engine shuts down.
    void detach();

    bool isTextInputActive() const override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;

private:
    struct QueuedDialog {
        int id;
        HostDialog dialog;
    };

    void _attach();
    void _update();
    void _showFront();
    void _rebuild();
    void _buildDialog(const HostDialog& dialog);
    void _buildIndicator();
    void _refreshField();
    int _buttonAt(const engine::Vec2& world) const;
    bool _onTouchBegan(engine::Touch* touch);
    void _onTouchEnded(engine::Touch* touch);
    void _onKey(engine::KeyCode code, engine::Event* event, bool pressed);

    std::deque<QueuedDialog> _queue;  // the front one is on screen
    std::string _field;
    std::string _indicatorText;
    int _nextId = 1;
    int _pressedButton = -1;
    // Return presses it: the dialog's default button at first.
    int _focusedButton = -1;
    bool _attached = false;

    engine::RefPtr<engine::Node> _root;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
    engine::RefPtr<engine::EventListenerKeyboard> _keyListener;
    // Parts of the shown dialog (owned by the tree).
    engine::SystemFontLabel* _fieldLabel = nullptr;
    engine::Rect _fieldBounds;
    std::vector<engine::LayerColor*> _buttons;
};
