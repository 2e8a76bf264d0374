// Pixel-format conversion, the renderer slot and render targets of Texture2D.
#include "engine/Texture2D.h"

#include <cstring>
#include <new>

#include "engine/Image.h"
#include "engine/ImageHeader.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/MissingLookups.h"

namespace engine {

// Converts 8-bit RGBA pixels into the texture's format and back, and tracks whether pixels are in
// memory, still to be decoded or gone for good. The init functions check their input before
// calling _reset, so a failed one leaves the earlier picture in place. A file texture made for
// first use holds just size, format and path; the const getters then reach _decodeFile through
// _decodePending, and _takePixels fills in pixels and opacity. The constructor and destructor
// maintain the set of live textures that the static reports read.
Texture2D::PixelFormat Texture2D::_defaultAlphaPixelFormat = Texture2D::PixelFormat::RGBA8888;

namespace {

// Bounds the first read in initWithImageFile. A result of exactly this length may have been cut
// off inside the header.
constexpr size_t HEADER_SEARCH_BYTES = 4096;

// Keeps the high bits of an 8-bit channel.
uint16_t reduce(uint8_t value, int bits) {
    // Truncates rather than rounds: 200 in 5 bits is 200 >> 3 = 25, and 255 gives 31, the largest
    // 5-bit value.
    return static_cast<uint16_t>(value >> (8 - bits));
}

// Repeats the high bits into the low ones: the full range maps onto 0..255 again.
uint8_t expand(unsigned value, int bits) {
    unsigned result = value << (8 - bits);
    // One pass fills the byte for 4, 5 or 6 bits. The 5-bit value 25 becomes 200, then 200 | 6 =
    // 206; the 4-bit 0xA becomes 0xAA.
    for (int filled = bits; filled < 8; filled += bits) result |= result >> filled;
    return static_cast<uint8_t>(result);
}

void store16(uint8_t* out, uint16_t value) {
    // Copying bytes avoids a uint16_t access through a byte pointer, which need not be aligned for
    // it.
    std::memcpy(out, &value, sizeof value);
}

uint16_t load16(const PixelBytes& data, size_t pixel) {
    uint16_t value = 0;
    std::memcpy(&value, data.data() + pixel * 2, sizeof value);
    return value;
}

// One loop per format, chosen once rather than at every pixel.
template <size_t BYTES, typename Convert>
PixelBytes convertEach(const uint8_t* rgba, size_t pixels, Convert convert) {
    // BYTES must match what convert writes per pixel and getBitsPerPixel / 8, because getRGBAData
    // derives its pixel count from the data size.
    PixelBytes data(pixels * BYTES);
    for (size_t i = 0; i < pixels; ++i) convert(rgba + i * 4, data.data() + i * BYTES);
    return data;
}

PixelBytes convertFromRGBA(const uint8_t* rgba, size_t pixels, Texture2D::PixelFormat format) {
    using PixelFormat = Texture2D::PixelFormat;
    switch (format) {
        case PixelFormat::RGBA8888:  // the atlases: one copy
            return PixelBytes(rgba, rgba + pixels * 4);
        case PixelFormat::RGB888:
            return convertEach<3>(rgba, pixels,
                                  [](const uint8_t* p, uint8_t* out) { std::memcpy(out, p, 3); });
        case PixelFormat::RGB565:
            return convertEach<2>(rgba, pixels, [](const uint8_t* p, uint8_t* out) {
                store16(out, static_cast<uint16_t>(reduce(p[0], 5) << 11 | reduce(p[1], 6) << 5 |
                                                   reduce(p[2], 5)));
            });
        case PixelFormat::RGBA4444:
            return convertEach<2>(rgba, pixels, [](const uint8_t* p, uint8_t* out) {
                store16(out, static_cast<uint16_t>(reduce(p[0], 4) << 12 | reduce(p[1], 4) << 8 |
                                                   reduce(p[2], 4) << 4 | reduce(p[3], 4)));
            });
    }
    return {};
}

// Whether the pixels read back as fully opaque in the given format.
bool allOpaque(const uint8_t* rgba, size_t pixels, Texture2D::PixelFormat format) {
    using PixelFormat = Texture2D::PixelFormat;
    // No alpha is stored, so these read back as 255 whatever alpha the source had.
    if (format == PixelFormat::RGB888 || format == PixelFormat::RGB565) return true;
    // RGBA4444 keeps the high four bits: 240 and above read back as 255.
    const uint8_t threshold = format == PixelFormat::RGBA4444 ? 0xf0 : 0xff;
    // Tests the source alpha, not the converted one: 0xf3 counts as opaque in RGBA4444, where it
    // is stored as 15, but not in RGBA8888.
    for (size_t i = 0; i < pixels; ++i)
        if (rgba[i * 4 + 3] < threshold) return false;
    return true;
}

}  // namespace

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) {
    // Affects textures initialised from now on; existing ones keep the format they were given.
    _defaultAlphaPixelFormat = format;
}

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() {
    return _defaultAlphaPixelFormat;
}

size_t Texture2D::getBitsPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888:
            return 32;
        case PixelFormat::RGB888:
            return 24;
        case PixelFormat::RGB565:
        case PixelFormat::RGBA4444:
            return 16;
    }
    return 32;
}

const char* Texture2D::getPixelFormatName(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888:
            return "RGBA8888";
        case PixelFormat::RGB888:
            return "RGB888";
        case PixelFormat::RGB565:
            return "RGB565";
        case PixelFormat::RGBA4444:
            return "RGBA4444";
    }
    return "unknown";
}

std::unordered_set<const Texture2D*>& Texture2D::_liveTextures() {
    static auto* textures = new std::unordered_set<const Texture2D*>();
    return *textures;
}

size_t Texture2D::getLiveTextureCount() {
    return _liveTextures().size();
}

std::vector<const Texture2D*> Texture2D::getLiveTextures() {
    // The pointers carry no references, so each is valid only while its texture lives.
    return {_liveTextures().begin(), _liveTextures().end()};
}

size_t Texture2D::getLiveTextureMemorySize() {
    size_t bytes = 0;
    // Counted from size and format, so undecoded or released pictures and render targets count in
    // full.
    for (const Texture2D* texture : _liveTextures()) bytes += texture->getMemorySize();
    return bytes;
}

Texture2D::Texture2D() {
    _liveTextures().insert(this);
}

Texture2D::~Texture2D() {
    // Lets the destroy function free the device texture, which would otherwise outlive its only
    // owner.
    setRendererData(nullptr, nullptr);
    _liveTextures().erase(this);
}

Texture2D* Texture2D::createRenderTarget(int width, int height) {
    auto* texture = new (std::nothrow) Texture2D();
    if (texture && texture->initAsRenderTarget(width, height)) {
        texture->autorelease();
        return texture;
    }
    delete texture;
    return nullptr;
}

void Texture2D::_reset() {
    // The device texture shows the old pixels, so it has to go with them. Size and format are left
    // for the caller to set; the path and the filtering mode survive.
    setRendererData(nullptr, nullptr);
    _data.clear();
    _renderTarget = false;
    _opaque = false;
    _opaqueKnown = false;
    _sourceFile.clear();
    _decodeFailed = false;
}

bool Texture2D::initWithImage(const Image& image) {
    return initWithImage(image, _defaultAlphaPixelFormat);
}

bool Texture2D::initWithImage(const Image& image, PixelFormat format) {
    return initWithRGBA(image.getData().data(), image.getWidth(), image.getHeight(), format);
}

bool Texture2D::initWithRGBA(const uint8_t* pixels, int width, int height, PixelFormat format) {
    if (!pixels || width <= 0 || height <= 0) {
        log("Texture2D: no pixels (%dx%d)", width, height);
        return false;
    }
    // Clears _data before the conversion reads pixels, so pixels must not point into this
    // texture's own data.
    _reset();
    _width = width;
    _height = height;
    _format = format;
    // Widened before multiplying, so that a large picture does not overflow int.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    _data = convertFromRGBA(pixels, count, format);
    _opaque = allOpaque(pixels, count, format);
    _opaqueKnown = true;
    return true;
}

bool Texture2D::initWithImageFile(const std::string& fullPath, PixelFormat format, bool onFirstUse) {
    if (!onFirstUse) {
        Image image;
        // Decoded before _reset, so a bad file does not cost the texture its present contents.
        if (!image.initWithImageFile(fullPath)) return false;
        _reset();
        _width = image.getWidth();
        _height = image.getHeight();
        _format = format;
        _sourceFile = fullPath;
        // Relies on the size and format set above.
        _takePixels(image);
        return true;
    }
    // The size is near the start (a PNG's in its first 24 bytes, a JPEG's after its tables); only
    // a JPEG with larger tables than that is read whole for it.
    const FileUtils* files = FileUtils::getInstance();
    std::vector<uint8_t> bytes = files->getDataFromFileStart(fullPath, HEADER_SEARCH_BYTES);
    std::optional<ImageHeader> header = ImageHeader::read(bytes.data(), bytes.size());
    // Only a completely filled buffer suggests that the header continues beyond it; after a
    // shorter read, a second one would bring nothing new.
    if (!header && bytes.size() == HEADER_SEARCH_BYTES) {
        bytes = files->getDataFromFile(fullPath);
        header = ImageHeader::read(bytes.data(), bytes.size());
    }
    if (!header || header->width <= 0 || header->height <= 0) {
        log("Texture2D: %s is not a picture", fullPath.c_str());
        return false;
    }
    // Leaves _data empty and _decodeFailed false; with _sourceFile set below, that is the state in
    // which _decodePending decodes.
    _reset();
    _width = header->width;
    _height = header->height;
    _format = format;
    _sourceFile = fullPath;
    return true;
}

void Texture2D::_decodeFile() {
    Image image;
    // The header's size has already been given out and _takePixels counts pixels by it, so a
    // picture of another size is refused rather than read past its end.
    if (!image.initWithImageFile(_sourceFile) || image.getWidth() != _width || image.getHeight() != _height) {
        log("Texture2D: cannot decode %s", _sourceFile.c_str());
        MissingLookups::count(MissingLookups::Kind::TEXTURE);
        // Keeps _decodePending from trying and logging again at every read, until _reset clears
        // it. isOpaque then answers false.
        _decodeFailed = true;
        return;
    }
    _takePixels(image);
}

void Texture2D::_takePixels(Image& image) {
    const size_t count = static_cast<size_t>(_width) * static_cast<size_t>(_height);
    // Must come before takeData, which may leave the image without its pixels.
    _opaque = allOpaque(image.getData().data(), count, _format);
    _opaqueKnown = true;
    // A picture in the atlases' format needs no copy.
    _data = _format == PixelFormat::RGBA8888 ? image.takeData()
                                             : convertFromRGBA(image.getData().data(), count, _format);
}

void Texture2D::releaseFilePixels() {
    // Generated pixels have no file to come back from, so they stay.
    if (_sourceFile.empty()) return;
    _data.clear();
    // clear() alone keeps the capacity; this asks for the memory itself to be returned. The known
    // opacity is kept, so isOpaque needs no new decoding.
    _data.shrink_to_fit();
}

bool Texture2D::initAsRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("Texture2D: invalid render target size %dx%d", width, height);
        return false;
    }
    _reset();
    _width = width;
    _height = height;
    _format = PixelFormat::RGBA8888;
    // With no source file there is nothing to decode: getData stays empty and isOpaque returns
    // false.
    _renderTarget = true;
    return true;
}

std::vector<uint8_t> Texture2D::getRGBAData() const {
    _decodePending();
    // Derived from the stored bytes, so a render target or failed decode yields an empty vector.
    // Eight bytes of RGB565 are 8 * 8 / 16 = 4 pixels, or 16 bytes of output.
    const size_t pixels = _data.size() * 8 / getBitsPerPixel(_format);
    std::vector<uint8_t> rgba(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* out = rgba.data() + i * 4;
        switch (_format) {
            case PixelFormat::RGBA8888:
                std::memcpy(out, _data.data() + i * 4, 4);
                break;
            case PixelFormat::RGB888:
                std::memcpy(out, _data.data() + i * 3, 3);
                out[3] = 255;
                break;
            case PixelFormat::RGB565: {
                const uint16_t v = load16(_data, i);
                // Red occupies the top bits, so the shift alone isolates it; green and blue need
                // masks.
                out[0] = expand(v >> 11, 5);
                out[1] = expand((v >> 5) & 0x3f, 6);
                out[2] = expand(v & 0x1f, 5);
                out[3] = 255;
                break;
            }
            case PixelFormat::RGBA4444: {
                const uint16_t v = load16(_data, i);
                out[0] = expand(v >> 12, 4);
                out[1] = expand((v >> 8) & 0xf, 4);
                out[2] = expand((v >> 4) & 0xf, 4);
                out[3] = expand(v & 0xf, 4);
                break;
            }
        }
    }
    return rgba;
}

size_t Texture2D::getMemorySize() const {
    // Independent of whether pixels are loaded: 1024x1024 in RGBA4444 is 1048576 * 16 / 8 =
    // 2097152 bytes.
    return static_cast<size_t>(_width) * static_cast<size_t>(_height) * getBitsPerPixel(_format) / 8;
}

void Texture2D::setRendererData(void* data, void (*destroy)(void*)) {
    // Setting the same pointer again must not destroy data still in use; it only replaces the
    // destroy function. Data given with a null destroy function is never freed here.
    if (_rendererData && _destroyRendererData && _rendererData != data) _destroyRendererData(_rendererData);
    _rendererData = data;
    _destroyRendererData = destroy;
}

}  // namespace engine
