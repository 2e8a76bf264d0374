// DialogOverlay: the host's dialogs, drawn over whatever scene runs and answered by touch or keys.
#include "host/common/DialogOverlay.h"

#include <algorithm>
#include <sstream>

#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouchOneByOne.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/SystemFontLabel.h"
#include "engine/Touch.h"
#include "engine/base/Utf8.h"

using engine::Color4B;
using engine::LayerColor;
using engine::Node;
using engine::SystemFontLabel;
using engine::Vec2;

namespace {

// Keeps dialogs in a queue and shows the front one as a node tree under _root, which is thrown
// away and built anew when what it shows changes. Calls to show, close and press lead through
// _showFront, which resets the typed text and focus, to _rebuild, which attaches to the engine on
// first use. A scheduled _update moves _root into the running scene and keeps the listeners
// registered. Touches and keys end in press, which removes the dialog before running the button's
// action. The indicator is built just when no dialog is queued.
constexpr const char* UPDATE_KEY = "hostDialogOverlay";
const Color4B DIM_COLOUR(0, 0, 0, 150);
const Color4B FRAME_COLOUR(120, 150, 210, 255);
const Color4B PANEL_COLOUR(30, 40, 66, 250);
const Color4B BUTTON_COLOUR(70, 100, 160, 255);
const Color4B FOCUSED_BUTTON_COLOUR(40, 140, 90, 255);
const Color4B PRESSED_BUTTON_COLOUR(150, 180, 230, 255);
const Color4B FIELD_COLOUR(235, 238, 245, 255);
// Width of an average character relative to the font size, for wrapping long lines.
constexpr float CHARACTER_WIDTH = 0.55f;

// Breaks lines longer than maxCharacters at spaces; explicit line breaks stay.
std::string _wrap(const std::string& text, size_t maxCharacters) {
    // Lengths are in bytes, so text with multi-byte characters wraps earlier. With a limit of 16,
    // "please wait for the server" breaks after "for": 15 + 1 + 3 is 19. Runs of spaces shrink to
    // one, and empty lines between others are kept.
    std::istringstream lines(text);
    std::string line, wrapped;
    bool firstLine = true;
    while (std::getline(lines, line)) {
        if (!firstLine) wrapped += '\n';
        firstLine = false;
        std::istringstream words(line);
        std::string word, current;
        while (words >> word) {
            // The test for an empty line lets a word longer than the limit stand whole on its own
            // line.
            if (!current.empty() && current.size() + 1 + word.size() > maxCharacters) {
                wrapped += current + '\n';
                current.clear();
            }
            current += (current.empty() ? "" : " ") + word;
        }
        wrapped += current;
    }
    return wrapped;
}

// The order is set on each node in turn, so nodes added later need another pass.
void _setGlobalZ(Node* node, float z) {
    node->setGlobalZOrder(z);
    for (Node* child : node->getChildren()) _setGlobalZ(child, z);
}

// Null when the label cannot be created, which callers must check. Otherwise the parent holds the
// label and the returned pointer is good while it does.
SystemFontLabel* _label(const std::string& text, float size, Node* parent, const Vec2& position) {
    SystemFontLabel* label = SystemFontLabel::create(text, "", size);
    if (!label) return nullptr;
    label->setPosition(position);
    parent->addChild(label);
    return label;
}

LayerColor* _box(const Color4B& colour, float x, float y, float width, float height, Node* parent) {
    LayerColor* box = LayerColor::create(colour, width, height);
    box->setPosition(x, y);
    parent->addChild(box);
    return box;
}

}  // namespace

DialogOverlay::~DialogOverlay() {
    detach();
}

int DialogOverlay::show(HostDialog dialog) {
    const int id = _nextId++;
    _queue.push_back({id, std::move(dialog)});
    // A dialog that arrives behind another just waits. Showing the front again would discard what
    // the player has typed and the focus.
    if (_queue.size() == 1) _showFront();
    return id;
}

// Closes without running any button's action. A waiting dialog is dropped unseen, and an id no
// longer in the queue changes nothing.
void DialogOverlay::close(int id) {
    if (!_queue.empty() && _queue.front().id == id) {
        _queue.pop_front();
        _showFront();
        return;
    }
    std::erase_if(_queue, [id](const QueuedDialog& entry) { return entry.id == id; });
}

void DialogOverlay::setText(int id, const std::string& text) {
    for (QueuedDialog& entry : _queue) {
        if (entry.id != id || entry.dialog.text == text) continue;
        // The buttons stay the same, so the focus and a touch that is down keep valid indices
        // through the rebuild.
        entry.dialog.text = text;
        // Rebuilt only when shown; the field keeps what the player typed.
        if (&entry == &_queue.front()) _rebuild();
    }
}

bool DialogOverlay::isOpen(int id) const {
    return std::any_of(_queue.begin(), _queue.end(),
                       [id](const QueuedDialog& entry) { return entry.id == id; });
}

void DialogOverlay::setIndicator(const std::string& text) {
    // Besides saving a rebuild, this keeps the overlay from attaching to the engine when an
    // indicator that was never shown is cleared.
    if (text == _indicatorText) return;
    _indicatorText = text;
    _rebuild();
}

const HostDialog* DialogOverlay::current() const {
    return _queue.empty() ? nullptr : &_queue.front().dialog;
}

int DialogOverlay::currentId() const {
    return _queue.empty() ? 0 : _queue.front().id;
}

// In world coordinates, the same space in which _buttonAt takes a point. An index without a button
// gives the zero vector.
Vec2 DialogOverlay::buttonCentre(size_t index) const {
    if (index >= _buttons.size()) return Vec2();
    const LayerColor* button = _buttons[index];
    const engine::Size& size = button->getContentSize();
    return button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

void DialogOverlay::press(size_t index) {
    if (_queue.empty() || index >= _queue.front().dialog.buttons.size()) return;
    // Off the screen first: the action may show the next dialog itself.
    const auto action = _queue.front().dialog.buttons[index].action;
    // Both the action and the field are copies: pop_front destroys the dialog that holds the
    // action, and _showFront overwrites _field with the next dialog's text.
    const std::string field = _field;
    _queue.pop_front();
    _showFront();
    if (action) action(field);
}

// Lets go of the engine's parts but keeps the queue and the indicator text. The flag makes a
// repeated call do nothing, which the destructor relies on when the host has detached already.
void DialogOverlay::detach() {
    if (!_attached) return;
    _attached = false;
    engine::Director* director = engine::Director::getInstance();
    // The update callback uses _root and both listeners, so it goes before they are reset.
    director->getScheduler()->unschedule(UPDATE_KEY, this);
    director->getEventDispatcher()->removeEventListener(_touchListener.get());
    director->getEventDispatcher()->removeEventListener(_keyListener.get());
    if (_root) _root->removeFromParent();
    _root.reset();
    _touchListener.reset();
    _keyListener.reset();
    // These plain pointers lead into the tree just released. With _buttons empty, buttonCentre and
    // _buttonAt find nothing.
    _fieldLabel = nullptr;
    _fieldBounds = engine::Rect();
    _buttons.clear();
}

bool DialogOverlay::isTextInputActive() const {
    return current() && current()->hasField;
}

void DialogOverlay::insertText(const std::string& text) {
    if (!isTextInputActive()) return;
    for (const char32_t code : engine::Utf8::toCodePoints(text)) {
        // Typed text only: line breaks and other control characters are not part of a field.
        if (code < 0x20 || code == 0x7F) return;
    }
    const std::string typed = engine::Utf8::sanitized(text);
    // Text that does not fit is refused whole, so no character is cut in half: with three bytes
    // left, a four-byte character is not added. The limit counts bytes, not characters.
    if (_field.size() + typed.size() > MAX_FIELD_LENGTH) return;
    _field += typed;
    _refreshField();
}

void DialogOverlay::replaceFieldText(const std::string& text) {
    if (!isTextInputActive()) return;
    const std::string before = _field;
    // Emptied first so that the length limit applies to the new text alone and not to old and new
    // together.
    _field.clear();
    insertText(text);
    // Refused as a whole (a control character, too long): the field keeps what it had.
    if (_field.empty() && !text.empty()) _field = before;
    _refreshField();
}

void DialogOverlay::deleteBackward() {
    if (!isTextInputActive()) return;
    // Taking one byte off the string could leave a broken multi-byte character, so the removal
    // goes through Utf8.
    engine::Utf8::popBack(_field);
    _refreshField();
}

void DialogOverlay::_attach() {
    if (_attached) return;
    _attached = true;
    engine::Director* director = engine::Director::getInstance();
    _root = Node::create();
    _root->setName("hostDialogs");

    _touchListener = engine::EventListenerTouchOneByOne::create();
    // A touch that _onTouchBegan claims does not go on to listeners behind the dialog.
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        return _onTouchBegan(touch);
    };
    _touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { _onTouchEnded(touch); };
    _touchListener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { _pressedButton = -1; };
    _keyListener = engine::EventListenerKeyboard::create();
    _keyListener->onKeyPressed = [this](engine::KeyCode code, engine::Event* event) {
        _onKey(code, event, true);
    };
    _keyListener->onKeyReleased = [this](engine::KeyCode code, engine::Event* event) {
        _onKey(code, event, false);
    };

    director->getScheduler()->schedule([this](float) { _update(); }, this, 0.0f, false, UPDATE_KEY);
    // Run once directly, so that the root is in the scene and the listeners are registered without
    // waiting for the scheduler.
    _update();
}

// Follows scene changes: when another scene runs, the root leaves its old parent and joins the new
// one. It also registers a listener again if it has been removed from the dispatcher.
void DialogOverlay::_update() {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (_root->getParent() != scene) {
        // Removed without cleanup because the same tree is used again in the next scene; _root
        // keeps it alive in between.
        if (_root->getParent()) _root->removeFromParentAndCleanup(false);
        if (scene) scene->addChild(_root.get());
    }
    engine::EventDispatcher* dispatcher = director->getEventDispatcher();
    if (!_touchListener->isRegistered())
        dispatcher->addEventListenerWithFixedPriority(_touchListener.get(), LISTENER_PRIORITY);
    if (!_keyListener->isRegistered())
        dispatcher->addEventListenerWithFixedPriority(_keyListener.get(), LISTENER_PRIORITY);
}

void DialogOverlay::_showFront() {
    _field = _queue.empty() ? "" : _queue.front().dialog.field;
    // A touch that went down on the previous dialog must not answer this one; _onTouchEnded
    // ignores a release when no button is remembered.
    _pressedButton = -1;
    _focusedButton = _queue.empty() ? -1 : _queue.front().dialog.defaultButton;
    _rebuild();
}

// Builds the picture from the present state. _field, the focus and the queue are not touched here,
// so callers can use it to refresh colours or text without losing input.
void DialogOverlay::_rebuild() {
    _attach();
    // _attach has to come before this, as it creates _root. The children go away here, so the
    // pointers to them are cleared before anything new is built.
    _root->removeAllChildren();
    _fieldLabel = nullptr;
    _fieldBounds = engine::Rect();
    _buttons.clear();
    if (current()) {
        _buildDialog(*current());
    } else if (!_indicatorText.empty()) {
        _buildIndicator();
    }
    // Comes last, when all new nodes are in the tree.
    _setGlobalZ(_root.get(), GLOBAL_Z);
}

void DialogOverlay::_buildDialog(const HostDialog& dialog) {
    const engine::Size screen = engine::Director::getInstance()->getWinSize();
    // Sizes are multiples of a twentieth of the screen height, so the dialog scales with it: 720
    // gives a unit of 36.
    const float unit = screen.height / 20.0f;
    const float pad = unit;
    const float maxWidth = screen.width * 0.9f;
    const float textSize = 0.8f * unit;
    // For a 1280 by 720 screen the width is 1152, less 72 of padding. A character takes 0.55 *
    // 28.8 = 15.84, which gives 68 per line. Narrow screens still get at least 16.
    const size_t maxCharacters =
        std::max<size_t>(16, size_t((maxWidth - 2 * pad) / (CHARACTER_WIDTH * textSize)));

    Node* node = Node::create();
    _root->addChild(node);
    _box(DIM_COLOUR, 0, 0, screen.width, screen.height, node);
    // Holds the labels before it joins the tree: their measured sizes decide the panel's size, yet
    // they must be added after the boxes to be drawn over them.
    Node* content = Node::create();
    SystemFontLabel* title =
        dialog.title.empty() ? nullptr : _label(dialog.title, 1.1f * unit, content, Vec2());
    SystemFontLabel* text =
        dialog.text.empty() ? nullptr : _label(_wrap(dialog.text, maxCharacters), textSize, content, Vec2());
    std::vector<SystemFontLabel*> labels;
    float buttonsWidth = 0.0f;
    for (const HostDialog::Button& button : dialog.buttons) {
        SystemFontLabel* label = _label(button.label, 0.85f * unit, content, Vec2());
        // Null labels are kept too, so that labels and dialog.buttons share their indices.
        labels.push_back(label);
        // Each button is at least 5 units wide and brings a gap of half a unit. At unit 36 a label
        // 90 wide needs 144, so the button gets 180 and adds 198 to the sum. The placing loop
        // below repeats this width formula, and the two must agree.
        buttonsWidth +=
            std::max(5.0f * unit, (label ? label->getContentSize().width : 0.0f) + 1.5f * unit) + 0.5f * unit;
    }
    const float fieldHeight = 1.5f * unit;
    const float buttonHeight = 1.7f * unit;
    float width = std::max(buttonsWidth, dialog.hasField ? 14.0f * unit : 0.0f);
    if (title) width = std::max(width, title->getContentSize().width);
    if (text) width = std::max(width, text->getContentSize().width);
    width = std::min(width + 2 * pad, maxWidth);
    // Each part adds its own height and half a pad below it, the same steps by which y moves down
    // later. After the last part y is therefore at bottom + pad + buttonHeight, the top edge of
    // the button row.
    float height = 2 * pad + (dialog.buttons.empty() ? 0.0f : buttonHeight);
    if (title) height += title->getContentSize().height + 0.5f * pad;
    if (text) height += text->getContentSize().height + 0.5f * pad;
    if (dialog.hasField) height += fieldHeight + 0.5f * pad;

    const float left = (screen.width - width) / 2;
    const float bottom = (screen.height - height) / 2;
    const float border = std::max(2.0f, unit / 10);
    // The border is simply a larger box behind the panel, so it has to be added first.
    _box(FRAME_COLOUR, left - border, bottom - border, width + 2 * border, height + 2 * border, node);
    _box(PANEL_COLOUR, left, bottom, width, height, node);
    node->addChild(content);

    float y = bottom + height - pad;
    const auto place = [&](Node* label) {
        const float h = label->getContentSize().height;
        // Labels are placed by their centre, hence half the height, while boxes are placed by
        // their lower left corner.
        label->setPosition(screen.width / 2, y - h / 2);
        y -= h + 0.5f * pad;
    };
    if (title) place(title);
    if (text) place(text);
    if (dialog.hasField) {
        const float fieldWidth = width - 2 * pad;
        LayerColor* field = _box(FIELD_COLOUR, left + pad, y - fieldHeight, fieldWidth, fieldHeight, node);
        field->setName("field");
        _fieldBounds = engine::Rect(left + pad, y - fieldHeight, fieldWidth, fieldHeight);
        _fieldLabel = _label("", 0.8f * unit, field, Vec2(fieldWidth / 2, fieldHeight / 2));
        if (_fieldLabel) _fieldLabel->setColor(engine::Color3B(20, 24, 40));
        y -= fieldHeight + 0.5f * pad;
        // Fills the label from _field and not from the dialog's initial text, so typed text
        // survives a rebuild.
        _refreshField();
    }
    // The sum contains one gap too many, after the last button. Two buttons of 180 at unit 36 sum
    // to 396; without the gap they take 378 and start at x = 451 on a screen 1280 wide.
    float x = (screen.width - (buttonsWidth - 0.5f * unit)) / 2;
    for (size_t i = 0; i < dialog.buttons.size(); ++i) {
        const float w =
            std::max(5.0f * unit, (labels[i] ? labels[i]->getContentSize().width : 0.0f) + 1.5f * unit);
        const bool focused = static_cast<int>(i) == _focusedButton;
        LayerColor* button =
            _box(focused ? FOCUSED_BUTTON_COLOUR : BUTTON_COLOUR, x, bottom + pad, w, buttonHeight, node);
        button->setName("button" + std::to_string(i));
        if (labels[i]) {
            // The label moves from content into its button, where its position counts from the
            // button's corner. It stays in use, so there is no cleanup.
            labels[i]->removeFromParentAndCleanup(false);
            labels[i]->setPosition(w / 2, buttonHeight / 2);
            button->addChild(labels[i]);
        }
        // Added in the dialog's order, so an index found by _buttonAt can be given to press.
        _buttons.push_back(button);
        x += w + 0.5f * unit;
    }
}

// A box centred one unit above the lower edge. It does not block the game: without a dialog,
// _onTouchBegan and _onKey let input pass.
void DialogOverlay::_buildIndicator() {
    const engine::Size screen = engine::Director::getInstance()->getWinSize();
    const float unit = screen.height / 20.0f;
    SystemFontLabel* label = SystemFontLabel::create(_indicatorText, "", 0.8f * unit);
    if (!label) return;
    const float width = label->getContentSize().width + 2 * unit;
    const float height = label->getContentSize().height + unit;
    LayerColor* box =
        _box(Color4B(0, 0, 0, 190), (screen.width - width) / 2, unit, width, height, _root.get());
    box->setName("indicator");
    label->setPosition(width / 2, height / 2);
    box->addChild(label);
}

void DialogOverlay::_refreshField() {
    if (!_fieldLabel) return;
    // A caret shows where typing goes.
    _fieldLabel->setString(_field + "|");
    // Typing changes the label without a rebuild, so the pass of _setGlobalZ does not follow and
    // the order is set here.
    _fieldLabel->setGlobalZOrder(GLOBAL_Z);
}

int DialogOverlay::_buttonAt(const Vec2& world) const {
    for (size_t i = 0; i < _buttons.size(); ++i) {
        // In the button's own space the test is a plain comparison with its size, edges included.
        const Vec2 local = _buttons[i]->convertToNodeSpace(world);
        const engine::Size& size = _buttons[i]->getContentSize();
        if (local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height)
            return static_cast<int>(i);
    }
    return -1;
}

bool DialogOverlay::_onTouchBegan(engine::Touch* touch) {
    // Modal: every touch belongs to the dialog, also those beside its buttons.
    if (!current()) return false;
    // Becomes -1 beside the buttons; the touch is still claimed, but its release then does
    // nothing.
    _pressedButton = _buttonAt(touch->getLocation());
    if (_pressedButton >= 0) {
        _buttons[_pressedButton]->setColor(engine::Color3B(PRESSED_BUTTON_COLOUR));
    }
    return true;
}

void DialogOverlay::_onTouchEnded(engine::Touch* touch) {
    // Taken over and cleared first, so that each way out below leaves no button remembered.
    const int pressed = _pressedButton;
    _pressedButton = -1;
    if (pressed < 0 || !current()) return;
    // Released beside the button it went down on: no answer, as with any button.
    if (_buttonAt(touch->getLocation()) != pressed) {
        // Gives the button its normal colour back; the dialog stays open.
        _rebuild();
        return;
    }
    press(static_cast<size_t>(pressed));
}

void DialogOverlay::_onKey(engine::KeyCode code, engine::Event* event, bool pressed) {
    const HostDialog* dialog = current();
    if (!dialog) return;
    // Stops presses and releases alike, so the scene behind sees neither half of a key stroke.
    event->stopPropagation();
    // Acts on the release: if the press closed the dialog, the release that follows would reach
    // the scene or the next dialog.
    if (pressed) return;
    const int count = static_cast<int>(dialog->buttons.size());
    if (code == engine::KeyCode::KEY_RETURN || code == engine::KeyCode::KEY_ENTER) {
        // Without a focused button Enter is swallowed and does nothing; the same holds for Back
        // without a cancel button.
        if (_focusedButton >= 0) press(static_cast<size_t>(_focusedButton));
    } else if (code == engine::KeyCode::KEY_BACK) {
        if (dialog->cancelButton >= 0) press(static_cast<size_t>(dialog->cancelButton));
    } else if (count > 0 && (code == engine::KeyCode::KEY_TAB || code == engine::KeyCode::KEY_RIGHT_ARROW ||
                             code == engine::KeyCode::KEY_LEFT_ARROW)) {
        // The arrows and Tab move the focus along the buttons, so a dialog works without a mouse.
        const int step = code == engine::KeyCode::KEY_LEFT_ARROW ? count - 1 : 1;
        // Going left adds count - 1 so that the sum never turns negative: of three buttons, left
        // from 0 gives (0 + 2) % 3 = 2, and right from 2 gives 0. With no focus yet, any of these
        // keys picks the first button.
        _focusedButton = _focusedButton < 0 ? 0 : (_focusedButton + step) % count;
        _rebuild();
    }
}
