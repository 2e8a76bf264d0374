// TextInputTarget: where typed text goes while a text field has the keyboard focus.
#pragma once

#include <string>

namespace engine {

// Key presses reach listeners as key codes only, which cannot carry typed characters (and Backspace
// is the back key there). While a target says a field is active, the runner hands it SDL's text
// input and Backspace instead of turning them into key events.
class TextInputTarget {
public:
    virtual ~TextInputTarget() = default;

    virtual bool isTextInputActive() const = 0;
    // UTF-8 text as the keyboard layout and input method composed it.
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
};

}  // namespace engine
