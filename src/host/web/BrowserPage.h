// BrowserPage: what the web host asks of the page around the game (language, tabs, text box, store).
#pragma once

#include <string>

#include "engine/base/Rect.h"

// Calls into the page's JavaScript. They return at once: nothing here may block the tab.
namespace BrowserPage {

// The browser's preferred language ("de-AT" and the like), "" when it names none.
std::string language();
// The page's size in CSS pixels, which the canvas fills.
int viewportWidth();
int viewportHeight();
// The page's "speed" parameter: 1 to MAX_SPEED, 1 when absent or out of range.
constexpr int MAX_SPEED = 8;
int speed();
// The match service for two-player games, "HOST:PORT": the page's "lobby" parameter, else the
// deployment's (the page's "pyravel-lobby" meta tag); "" when neither names one.
std::string lobby();
// Whether the page came over https (its WebSockets must then be secure too).
bool isSecure();
// Opens the address in a new tab, cut off from the game's page.
void openInNewTab(const std::string& address);

// A text box over the canvas where a dialog's field is, so that a phone shows its keyboard; bounds
// in CSS pixels from the page's top left. Its text goes to web_text_box_changed, Enter to
// web_text_box_submitted (see WebTextBox).
void showTextBox(const engine::Rect& bounds, const std::string& text, int maxLength);
void hideTextBox();

// Copies the in-memory store folder to IndexedDB; a copy asked for while one runs follows it. A
// failure comes back through web_store_sync_failed.
void syncStore();

}  // namespace BrowserPage
