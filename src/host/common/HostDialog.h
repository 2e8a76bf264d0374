// HostDialog: what one of the host's in-game dialogs says and which answers it offers.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A dialog is data, so the host can queue several (a message arriving while another is open) and
// tests can read what is on screen. Each button's action gets the text field's content.
struct HostDialog {
    struct Button {
        std::string label;
        std::function<void(const std::string& field)> action;
    };

    std::string title;
    std::string text;
    bool hasField = false;
    std::string field;            // the field's initial text
    std::vector<Button> buttons;  // left to right
    int defaultButton = 0;        // Return and Enter press it
    int cancelButton = -1;        // the back key presses it; -1: the back key does nothing
};
