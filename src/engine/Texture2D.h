// Texture2D: a picture in the pixel format it was loaded with, ready for the renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/PixelBytes.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"

namespace engine {

class Image;

// The game chooses a pixel format per atlas (16-bit for fonts, 24-bit for backgrounds) to save
// memory on phones; the texture stores its pixels in that format, so the picture loses precision
// exactly as it would there, and reports the memory the format takes. The renderer reads the
// pixels back as RGBA and keeps its own device texture in the renderer data slot.
//
// Pixels: rows top to bottom, straight (not premultiplied) alpha. getData() holds them in the
// texture's format: RGBA8888 4 bytes (R, G, B, A), RGB888 3 bytes (R, G, B), RGB565 and RGBA4444
// one uint16_t each in host byte order (R in the high bits: RRRRRGGGGGGBBBBB, RRRRGGGGBBBBAAAA).
// Reducing a channel keeps its high bits; expanding (getRGBAData) repeats them, so 0 and 255
// survive every format. Formats without alpha read back as opaque.
class Texture2D : public Ref {
public:
    enum class PixelFormat { RGBA8888, RGB888, RGB565, RGBA4444 };

    // The format images get when they are loaded without an explicit one (TextureCache::addImage).
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    static size_t getBitsPerPixel(PixelFormat format);
    static const char* getPixelFormatName(PixelFormat format);

    // Textures alive in the process and the bytes their pixels take, wherever they are held: shows
    // whether unloading a group really frees its memory (main thread only, like all textures).
    static size_t getLiveTextureCount();
    static size_t getLiveTextureMemorySize();
    // The live textures themselves, in no particular order (benchmarks and diagnostics).
    static std::vector<const Texture2D*> getLiveTextures();

    // An empty texture; one of the init functions gives it pixels.
    Texture2D();
    ~Texture2D() override;

    // Auto-released; for render textures: no pixels here, the renderer owns the target's contents.
    static Texture2D* createRenderTarget(int width, int height);

    bool initWithImage(const Image& image);
    bool initWithImage(const Image& image, PixelFormat format);
    // Generated pictures such as text: 8-bit RGBA pixels, rows top to bottom.
    bool initWithRGBA(const uint8_t* pixels, int width, int height,
                      PixelFormat format = PixelFormat::RGBA8888);
    bool initAsRenderTarget(int width, int height);
    // A picture file in the given format. Its pixels can always be read again from the file, so
    // the renderer may drop them once it holds its own copy (releaseFilePixels). onFirstUse
    // decodes nothing now: the size comes from the file's header, the pixels when first drawn or
    // read. False when the file is not a picture; a file that fails to decode later leaves the
    // texture without pixels (and logs it).
    bool initWithImageFile(const std::string& fullPath, PixelFormat format, bool onFirstUse);
    // Whether the pixels are in memory now: not before a file's first use, nor after the renderer
    // released them.
    bool isDecoded() const { return !_data.empty(); }
    // Frees the pixels of a texture made from a file (they are decoded again if read again);
    // others keep theirs.
    void releaseFilePixels();

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    // Content units are pixels (no content scale factor).
    Size getContentSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    Size getContentSizeInPixels() const { return getContentSize(); }
    PixelFormat getPixelFormat() const { return _format; }
    bool hasAlpha() const { return _format == PixelFormat::RGBA8888 || _format == PixelFormat::RGBA4444; }
    // Every pixel fully opaque (always so for formats without alpha; never for render targets):
    // drawn over anything, blending such a texture changes nothing, so the renderer may copy it.
    bool isOpaque() const {
        if (!_opaqueKnown) _decodePending();
        return _opaque;
    }
    bool hasPremultipliedAlpha() const { return false; }
    bool isRenderTarget() const { return _renderTarget; }

    // Pixels in the texture's own format (empty for render targets).
    const PixelBytes& getData() const {
        _decodePending();
        return _data;
    }
    // The pixels as they look after the format's loss of precision, as 8-bit RGBA.
    std::vector<uint8_t> getRGBAData() const;
    // Bytes the pixels take in the texture's format (what the device would hold).
    size_t getMemorySize() const;

    // Linear filtering (the default) or nearest-pixel sampling, for the renderer.
    void setAntiAliasTexParameters() { _antiAliased = true; }
    void setAliasTexParameters() { _antiAliased = false; }
    bool isAntiAliased() const { return _antiAliased; }

    // The file it came from (the texture cache's key), or "".
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }

    // One slot for the renderer's device texture. Setting new data, initialising the texture again
    // (new pixels) and destroying it call the previous data's destroy function.
    void setRendererData(void* data, void (*destroy)(void*));
    void* getRendererData() const { return _rendererData; }

private:
    void _reset();
    // Pixels are part of the texture's value, so decoding them late keeps the getters const.
    void _decodePending() const {
        if (_data.empty() && !_sourceFile.empty() && !_decodeFailed)
            const_cast<Texture2D*>(this)->_decodeFile();
    }
    void _decodeFile();
    // The decoded picture's pixels (of this texture's size) in this texture's format.
    void _takePixels(Image& image);

    static PixelFormat _defaultAlphaPixelFormat;
    // Never destroyed, so that textures released during the process's exit still find it.
    static std::unordered_set<const Texture2D*>& _liveTextures();

    int _width = 0;
    int _height = 0;
    PixelFormat _format = PixelFormat::RGBA8888;
    bool _renderTarget = false;
    bool _opaque = false;
    bool _opaqueKnown = false;
    std::string _sourceFile;  // where the pixels can be read again; empty for generated ones
    bool _decodeFailed = false;
    bool _antiAliased = true;
    PixelBytes _data;
    std::string _path;
    void* _rendererData = nullptr;
    void (*_destroyRendererData)(void*) = nullptr;
};

}  // namespace engine
