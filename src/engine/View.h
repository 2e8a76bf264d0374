// The window's drawing surface as the engine sees it: frame size, design resolution, density,
// language, and the entry point of raw touches and keys.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/Event.h"
#include "engine/KeyCode.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

class Touch;

enum class ResolutionPolicy {
    // Whole design area visible, scaled uniformly, centred with borders.
    SHOW_ALL,
    // Design area stretched to the frame (non-uniform scale).
    EXACT_FIT,
    // Frame filled with a uniform scale; parts of the design area are cut off.
    NO_BORDER,
};

// Game code lays out in design pixels whatever the window size; the view maps that area onto the
// frame and maps input back through the same transform.
class View {
public:
    static constexpr int MAX_TOUCHES = 10;

    View();
    ~View();

    // Frame (window) size in pixels.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    // Part of the design area that is on screen, and its bottom-left corner.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Where the design area lands in the frame, in frame pixels (origin bottom-left of the frame).
    const Rect& getViewportRect() const { return _viewportRect; }
    // Frame pixels per design pixel.
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Frame pixel (origin top-left, y down) to design coordinates (y up).
    Vec2 convertFramePointToDesign(float x, float y) const;

    // Screen density in dots per inch.
    void setDensity(float dpi) { _density = dpi; }
    float getDensity() const { return _density; }
    // Two-letter language code ("en", "de").
    void setLanguageCode(const std::string& code) { _languageCode = code; }
    const std::string& getLanguageCode() const { return _languageCode; }

    // Raw input in frame pixels (y down), forwarded to the Director's event dispatcher. Touches
    // that begin outside the viewport (on the borders) are ignored.
    void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
    void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);
    // True when a listener stopped the event (it took the key).
    bool handleKey(KeyCode keyCode, bool pressed);
    // The mouse pointer moved (frame pixels, y down), a button held or not; touches move it too.
    void handlePointerMove(float x, float y);
    // The window's fullscreen state, for a settings screen; the run loop that owns the window
    // answers requests through the handler (none: requests change nothing).
    void setFullscreenHandler(std::function<void(bool)> handler) { _fullscreenHandler = std::move(handler); }
    void requestFullscreen(bool fullscreen) {
        if (_fullscreenHandler) _fullscreenHandler(fullscreen);
    }
    void noteFullscreen(bool fullscreen) { _fullscreen = fullscreen; }
    bool isFullscreen() const { return _fullscreen; }
    // Where the pointer was last seen, in design coordinates; none before it was.
    const std::optional<Vec2>& getPointerLocation() const { return _pointer; }
    // Cancels every touch still down (focus lost, scene change).
    void cancelAllTouches();
    size_t getActiveTouchCount() const { return _activeTouches.size(); }

private:
    void _updateDesignResolution();
    void _handleTouchesFinish(EventTouch::EventCode code, int num, intptr_t ids[], float xs[], float ys[]);
    void _dispatch(EventTouch::EventCode code);
    int _allocateTouchIndex() const;

    Size _frameSize;
    Size _designResolutionSize;
    ResolutionPolicy _policy = ResolutionPolicy::SHOW_ALL;
    Rect _viewportRect;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _density = 160.0f;
    std::string _languageCode = "en";

    // Raw id of a platform touch -> the engine touch (ids 0..MAX_TOUCHES-1 in order of arrival).
    std::map<intptr_t, Touch*> _activeTouches;
    std::optional<Vec2> _pointer;
    std::function<void(bool)> _fullscreenHandler;
    bool _fullscreen = false;
    EventTouch _event;
};

}  // namespace engine
