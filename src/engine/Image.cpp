// Decoding and PNG encoding through SDL2_image.
#include "engine/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <optional>
#include <vector>

#include "engine/ImageHeader.h"
#include "engine/ImageStreams.h"
#if !defined(__EMSCRIPTEN__)
#include "engine/PixelFile.h"
#endif
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

// Tries the ready-made pixels first and falls through to decoding when they are absent or refused,
// so a bad pixel file costs a log line and not the picture. In a browser build only the decoding
// half is compiled.
bool Image::initWithImageFile(const std::string& path) {
#if !defined(__EMSCRIPTEN__)
    // The browser's files hold no pixel files: its first visit downloads the smaller PNGs.
    const FileUtils* files = FileUtils::getInstance();
    if (const std::string pixelFile = PixelFile::pathFor(path); files->isFileExist(pixelFile)) {
        std::string problem;
        if (PixelFile::read(files->fullPathForFilename(pixelFile), *this, problem)) return true;
        log("Image: the pixel file %s is refused (%s); decoding \"%s\" instead",
            files->fullPathForFilename(pixelFile).c_str(), problem.c_str(), path.c_str());
    }
#endif
    const std::vector<uint8_t> data = FileUtils::getInstance()->getDataFromFile(path);
    if (data.empty()) {
        log("Image: cannot read \"%s\"", path.c_str());
        return false;
    }
    if (!initWithImageData(data.data(), data.size())) {
        log("Image: cannot decode \"%s\"", path.c_str());
        return false;
    }
    return true;
}

// Works in stages: check the claimed size, decode, note transparency, convert to RGBA, then pack
// the rows for the moving initWithRGBA. The members change only in that last step, so a failure
// before it leaves the earlier picture in place.
bool Image::initWithImageData(const uint8_t* data, size_t size) {
    if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) return false;
    const std::optional<ImageHeader> header = ImageHeader::read(data, size);
    if (!header) {
        log("Image: not a PNG or JPEG picture");
        return false;
    }
    // Both limits matter: 8192 x 4096 is exactly MAX_PIXELS and passes, while 8192 x 8192 has
    // legal sides but twice the pixels and is refused.
    if (header->width > MAX_SIDE || header->height > MAX_SIDE ||
        static_cast<int64_t>(header->width) * header->height > MAX_PIXELS) {
        log("Image: a picture of %d x %d pixels is too large", header->width, header->height);
        return false;
    }
    SDL_RWops* stream = ImageStreams::readingStream(data, size);
    // The 1 makes SDL2_image close the stream, on failure too, so no path here has to free it.
    SDL_Surface* decoded = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!decoded) return false;

    // Must be asked before the conversion, because an RGBA32 surface has an alpha channel whatever
    // the source had.
    bool alpha = SDL_ISPIXELFORMAT_ALPHA(decoded->format->format) != SDL_FALSE;
    alpha = alpha || SDL_HasColorKey(decoded) == SDL_TRUE;
    // Indexed formats don't count as alpha formats; their transparency sits in the palette, where
    // one entry that is not opaque is enough.
    if (!alpha && decoded->format->palette) {
        for (int i = 0; i < decoded->format->palette->ncolors; ++i) {
            alpha = alpha || decoded->format->palette->colors[i].a != SDL_ALPHA_OPAQUE;
        }
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) return false;

    const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
    PixelBytes pixels(rowBytes * static_cast<size_t>(rgba->h));
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may exceed width x 4, while PixelBytes holds
    // rows without gaps.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(pixels.data() + rowBytes * static_cast<size_t>(y),
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(rgba->pitch) * y,
                    rowBytes);
    }
    SDL_UnlockSurface(rgba);
    const bool ok = initWithRGBA(std::move(pixels), rgba->w, rgba->h, alpha);
    SDL_FreeSurface(rgba);
    return ok;
}

// Null pixels give a fully transparent black picture. Alpha is assumed, not looked for.
bool Image::initWithRGBA(const uint8_t* pixels, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    _width = width;
    _height = height;
    _hasAlpha = true;
    if (pixels) {
        _pixels.assign(pixels, pixels + bytes);
    } else {
        _pixels.assign(bytes, 0);
    }
    return true;
}

// A refused buffer stays with the caller, since the move comes after the check; 2 x 3 pixels need
// exactly 24 bytes.
bool Image::initWithRGBA(PixelBytes&& pixels, int width, int height, bool hasAlpha) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    _width = width;
    _height = height;
    _hasAlpha = hasAlpha;
    _pixels = std::move(pixels);
    return true;
}

// The swap leaves _pixels empty for certain, which is what isEmpty tests.
PixelBytes Image::takeData() {
    _width = 0;
    _height = 0;
    PixelBytes taken;
    taken.swap(_pixels);
    return taken;
}

bool Image::saveToPNG(const std::string& fullPath) const {
    if (isEmpty()) return false;
    // The surface borrows _pixels without copying, so freeing it later leaves them intact; the
    // cast only satisfies SDL's signature, as encoding just reads.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(_pixels.data()), _width, _height, 32, _width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    // Encoded in memory and written in one checked step: a file written while encoding would not
    // tell a full disk from success, and would leave half a picture behind.
    std::vector<uint8_t> encoded;
    SDL_RWops* stream = ImageStreams::writingStream(encoded);
    // The order counts: saving closes the stream before encoded is used, and a failed encoding
    // never reaches the file.
    const bool ok = stream && IMG_SavePNG_RW(surface, stream, 1) == 0 &&
                    FileUtils::getInstance()->writeDataToFile(encoded, fullPath);
    SDL_FreeSurface(surface);
    if (!ok) log("Image: cannot write \"%s\"", fullPath.c_str());
    return ok;
}

}  // namespace engine
