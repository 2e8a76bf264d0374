// A text label drawn with a system TrueType font (SDL2_ttf), for names the game's bitmap font lacks.
#include "engine/SystemFontLabel.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/Texture2D.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Renders a string with SDL_ttf into a texture that the sprite base class then shows. Creation and
// the setters store the text, font name and size and call _render, which opens the font, draws the
// text, copies the pixels into a new Texture2D and closes the font again, so no font stays open
// between changes. _fontFile picks the file, using this suffix check to tell a font file name from
// other names.
bool _hasFontSuffix(const std::string& name) {
    auto endsWith = [&](const char* suffix) {
        const size_t n = std::char_traits<char>::length(suffix);
        return name.size() > n && name.compare(name.size() - n, n, suffix) == 0;
    };
    return endsWith(".ttf") || endsWith(".otf") || endsWith(".ttc");
}

// The static runs its initialiser once, so a failed TTF_Init is remembered and not tried again.
// Checking TTF_WasInit first avoids a second initialisation when the library is already running.
bool _ttfReady() {
    static const bool ready = TTF_WasInit() > 0 || TTF_Init() == 0;
    return ready;
}

}  // namespace

SystemFontLabel* SystemFontLabel::create(const std::string& text, const std::string& fontName,
                                         float fontSize) {
    auto* label = new (std::nothrow) SystemFontLabel();
    if (label && label->initWithText(text, fontName, fontSize)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

bool SystemFontLabel::initWithText(const std::string& text, const std::string& fontName, float fontSize) {
    if (!Sprite::init()) return false;
    _text = text;
    _fontName = fontName;
    _fontSize = std::max(1.0f, fontSize);
    // A rendering failure does not fail the init: the label exists without a picture, and a later
    // text or size change renders again.
    _render();
    return true;
}

void SystemFontLabel::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    _render();
}

void SystemFontLabel::setFontSize(float fontSize) {
    // Clamped before the comparison, so passing 0 to a label already at size 1 returns without
    // rendering.
    fontSize = std::max(1.0f, fontSize);
    if (fontSize == _fontSize) return;
    _fontSize = fontSize;
    _render();
}

std::string SystemFontLabel::_fontFile() const {
    if (_hasFontSuffix(_fontName)) {
        const std::string path = FileUtils::getInstance()->fullPathForFilename(_fontName);
        if (!path.empty() && FileUtils::getInstance()->isFileExist(path)) return path;
        log("SystemFontLabel: font %s not found, using %s", _fontName.c_str(), DEFAULT_FONT_FILE);
    }
    return DEFAULT_FONT_FILE;
}

void SystemFontLabel::_render() {
    // SDL_ttf takes whole sizes here, so 12.5 opens the font at 13, while getFontSize still
    // returns 12.5.
    TTF_Font* font =
        _ttfReady() ? TTF_OpenFont(_fontFile().c_str(), static_cast<int>(std::lround(_fontSize))) : nullptr;
    if (!font) {
        log("SystemFontLabel: no font: %s", TTF_GetError());
        setTextureRect(Rect::ZERO);
        return;
    }
    // SDL_ttf reports an error for text of zero width, so empty text skips the call. Wrap width 0
    // means lines break at newlines alone.
    SDL_Surface* rendered =
        _text.empty() ? nullptr
                      : TTF_RenderUTF8_Blended_Wrapped(font, _text.c_str(), {255, 255, 255, 255}, 0);
    // RGBA32 means bytes in the order R, G, B, A on either endianness, as initWithRGBA reads them.
    SDL_Surface* rgba = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    Texture2D* texture = nullptr;
    if (rgba) {
        // Rows must be tightly packed for the texture.
        std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
        // The surface may pad its rows: at width 3, row 1 is read from byte pitch but written at
        // byte 12.
        for (int y = 0; y < rgba->h; ++y) {
            std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch, rgba->w * 4,
                        pixels.begin() + static_cast<ptrdiff_t>(y) * rgba->w * 4);
        }
        texture = new (std::nothrow) Texture2D();
        if (texture && !texture->initWithRGBA(pixels.data(), rgba->w, rgba->h)) {
            texture->release();
            texture = nullptr;
        }
    }
    if (texture) {
        setTexture(texture);
        setTextureRect(Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
        // Gives up the reference from new, now that the sprite has been handed the texture.
        texture->release();
    } else {
        if (!_text.empty()) log("SystemFontLabel: cannot render \"%s\": %s", _text.c_str(), TTF_GetError());
        setTextureRect(Rect::ZERO);
        // An empty label has no width but keeps the height of one line.
        setContentSize(Size(0, static_cast<float>(TTF_FontLineSkip(font))));
    }
    // SDL_FreeSurface accepts null, so the paths with and without a picture share this cleanup.
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(rendered);
    TTF_CloseFont(font);
}

}  // namespace engine
