// MenuCornerButtons: the title screen's buttons in its top right corner (quit on a desktop).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Node;
}
namespace vorn {
class Button;
}

// The title is a tap-anywhere screen; the few things besides starting sit small in the top right
// corner, right to left in the order given, each an orange plate with its label fitted onto it.
namespace menu_corner {

struct Entry {
    std::string name;       // node name, for scripted runs
    std::string localeKey;  // the label
    std::function<void()> action;
};

// Adds the buttons to parent at the touch priority; returns them in the order given.
std::vector<vorn::Button*> addButtons(engine::Node* parent, const std::vector<Entry>& entries, int priority);

}  // namespace menu_corner
