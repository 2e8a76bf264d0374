// BrowserPage: the page's JavaScript behind the web host's calls.
#include "host/web/BrowserPage.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// clang-format off
EM_JS(char*, _language, (), {
    const language = (navigator.languages && navigator.languages[0]) || navigator.language || "";
    return allocateUTF8(language);
});

EM_JS(int, _viewportWidth, (), { return window.innerWidth; });
EM_JS(int, _viewportHeight, (), { return window.innerHeight; });

// An absent parameter reads as null, which Number() turns into 0; speed() then makes it 1.
EM_JS(int, _speed, (), {
    const speed = Number(new URLSearchParams(window.location.search).get("speed"));
    return Number.isInteger(speed) ? speed : 1;
});

// An empty parameter counts as absent, so the meta tag is used. The text is copied to the heap,
// and _taken() frees it.
EM_JS(char*, _lobby, (), {
    const given = new URLSearchParams(window.location.search).get("lobby");
    const meta = document.querySelector('meta[name="pyravel-lobby"]');
    return allocateUTF8(given || (meta && meta.content) || "");
});

EM_JS(int, _isSecure, (), { return window.location.protocol === "https:"; });

// "noopener" leaves the new page without a handle on this one, and "noreferrer" keeps this page's
// address from it.
EM_JS(void, _openInNewTab, (const char* address), {
    window.open(UTF8ToString(address), "_blank", "noopener,noreferrer");
});

// The page's own script must have set up Module.pyravelPage before this, hideTextBox() or
// syncStore() is called.
EM_JS(void, _showTextBox, (float x, float y, float width, float height, const char* text, int maxLength), {
    Module.pyravelPage.showTextBox(x, y, width, height, UTF8ToString(text), maxLength);
});

EM_JS(void, _hideTextBox, (), { Module.pyravelPage.hideTextBox(); });

EM_JS(void, _syncStore, (), { Module.pyravelPage.syncStore(); });
// clang-format on

// The text a script gave, which this side frees.
std::string _taken(char* text) {
    // Copied before the buffer is freed; a null pointer becomes an empty text.
    std::string taken = text ? text : "";
    std::free(text);
    return taken;
}

}  // namespace

namespace BrowserPage {

std::string language() {
    return _taken(_language());
}

std::string lobby() {
    return _taken(_lobby());
}

bool isSecure() {
    return _isSecure() != 0;
}

int viewportWidth() {
    return _viewportWidth();
}

int viewportHeight() {
    return _viewportHeight();
}

int speed() {
    const int value = _speed();
    // Out of range means normal speed, not the nearest limit: 20 gives 1, not 8.
    return value >= 1 && value <= MAX_SPEED ? value : 1;
}

void openInNewTab(const std::string& address) {
    _openInNewTab(address.c_str());
}

void showTextBox(const engine::Rect& bounds, const std::string& text, int maxLength) {
    // The script copies the text during the call, so the pointer need not outlive it.
    _showTextBox(bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height, text.c_str(),
                 maxLength);
}

void hideTextBox() {
    _hideTextBox();
}

void syncStore() {
    _syncStore();
}

}  // namespace BrowserPage
