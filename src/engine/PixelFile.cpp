// Writing and checked reading of pixel files (LZ4 block, XXH3 hash).
#include "engine/PixelFile.h"

#include <lz4.h>
#include <lz4hc.h>
#include <xxhash.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/Image.h"
#include "engine/base/FileUtils.h"

namespace engine {

namespace {

constexpr char MAGIC[8] = {'P', 'Y', 'R', 'P', 'I', 'X', 'E', 'L'};
constexpr uint32_t VERSION = 1;
constexpr uint32_t FORMAT_RGBA8 = 1;
constexpr uint32_t FLAG_ALPHA = 1;
constexpr uint32_t COMPRESSION_LZ4 = 1;
// 8 + 6 * 4 + 2 * 8 = 48 bytes. The sum has to match the fields that write() puts and read() gets;
// read() also takes everything after these bytes as the stored block.
constexpr size_t HEADER_BYTES = sizeof MAGIC + 6 * sizeof(uint32_t) + 2 * sizeof(uint64_t);

// Appends the low byte first whatever the host's byte order: the uint32_t 0x01020304 becomes 04 03
// 02 01. The argument's type sets the field's width, which is why callers cast.
template <typename T>
void put(std::vector<uint8_t>& out, T value) {
    for (size_t i = 0; i < sizeof value; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Inverse of put(): moves the cursor past the value, without a bounds check, so the caller must
// have made sure the bytes are there.
template <typename T>
T get(const uint8_t*& at) {
    T value = 0;
    // The inner cast widens the byte before the shift; a plain int could not hold the upper bytes
    // of a uint64_t.
    for (size_t i = 0; i < sizeof value; ++i) value |= static_cast<T>(static_cast<T>(at[i]) << (8 * i));
    at += sizeof value;
    return value;
}

}  // namespace

std::string PixelFile::pathFor(const std::string& picturePath) {
    const size_t slash = picturePath.find_last_of('/');
    const size_t dot = picturePath.find_last_of('.');
    // A dot counts only in the last path component: "art/hero.png" gives "art/hero.pixels", while
    // "art/ui.v2/atlas" keeps its whole name and gives "art/ui.v2/atlas.pixels".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? picturePath.substr(0, dot) : picturePath) + EXTENSION;
}

bool PixelFile::write(const Image& image, const std::string& fullPath) {
    const PixelBytes& pixels = image.getData();
    // LZ4 takes its sizes as int, so the limit has to be checked before the casts below.
    if (image.isEmpty() || pixels.size() > static_cast<size_t>(LZ4_MAX_INPUT_SIZE)) return false;
    std::vector<uint8_t> stored(static_cast<size_t>(LZ4_compressBound(static_cast<int>(pixels.size()))));
    // The highest level: written once by the build, read at every start, and it reads as fast.
    const int storedSize =
        LZ4_compress_HC(reinterpret_cast<const char*>(pixels.data()), reinterpret_cast<char*>(stored.data()),
                        static_cast<int>(pixels.size()), static_cast<int>(stored.size()), LZ4HC_CLEVEL_MAX);
    if (storedSize <= 0) return false;
    // The buffer had LZ4's worst-case size; trimming it keeps the size field, the hash and the
    // file to the bytes really produced.
    stored.resize(static_cast<size_t>(storedSize));

    std::vector<uint8_t> file(MAGIC, MAGIC + sizeof MAGIC);
    put(file, VERSION);
    put(file, static_cast<uint32_t>(image.getWidth()));
    put(file, static_cast<uint32_t>(image.getHeight()));
    put(file, FORMAT_RGBA8);
    put(file, image.hasAlpha() ? FLAG_ALPHA : 0u);
    put(file, COMPRESSION_LZ4);
    put(file, static_cast<uint64_t>(stored.size()));
    // Hashes the compressed bytes, so read() can detect damage before it unpacks anything.
    put(file, static_cast<uint64_t>(XXH3_64bits(stored.data(), stored.size())));
    file.insert(file.end(), stored.begin(), stored.end());
    return FileUtils::getInstance()->writeDataToFile(file, fullPath);
}

bool PixelFile::read(const std::string& fullPath, Image& image, std::string& problem) {
    const std::vector<uint8_t> file = FileUtils::getInstance()->getDataFromFile(fullPath);
    return read(file.data(), file.size(), image, problem);
}

// The checks run from cheap to costly, and later ones rely on earlier ones. The image is not
// touched until all of them have passed.
bool PixelFile::read(const uint8_t* data, size_t size, Image& image, std::string& problem) {
    // The size test must come before memcmp and the get() calls, which read the header without
    // looking at the size.
    if (!data || size < HEADER_BYTES || std::memcmp(data, MAGIC, sizeof MAGIC) != 0) {
        problem = size == 0 ? "missing or empty" : "not a pixel file";
        return false;
    }
    const uint8_t* at = data + sizeof MAGIC;
    // Each get() moves the cursor, so these lines must keep the order in which write() puts the
    // fields; afterwards it points at the stored bytes.
    const auto version = get<uint32_t>(at);
    const auto width = get<uint32_t>(at);
    const auto height = get<uint32_t>(at);
    const auto format = get<uint32_t>(at);
    const auto flags = get<uint32_t>(at);
    const auto compression = get<uint32_t>(at);
    const auto storedSize = get<uint64_t>(at);
    const auto hash = get<uint64_t>(at);
    if (version != VERSION || format != FORMAT_RGBA8 || compression != COMPRESSION_LZ4) {
        problem = "version " + std::to_string(version) + ", format " + std::to_string(format) +
                  ", compression " + std::to_string(compression) + " is not the one this game reads";
        return false;
    }
    // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32. These limits
    // also bound the allocation below, which relies on the header's numbers.
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(Image::MAX_SIDE) ||
        height > static_cast<uint32_t>(Image::MAX_SIDE) ||
        static_cast<int64_t>(width) * height > Image::MAX_PIXELS) {
        problem =
            "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is refused";
        return false;
    }
    // The subtraction cannot wrap, since size is at least HEADER_BYTES by now. The match is exact:
    // a file of 1048 bytes must state 1000.
    if (storedSize != size - HEADER_BYTES || storedSize > static_cast<uint64_t>(LZ4_MAX_INPUT_SIZE)) {
        problem = "cut short or too long: " + std::to_string(size - HEADER_BYTES) + " bytes of " +
                  std::to_string(storedSize);
        return false;
    }
    if (XXH3_64bits(at, static_cast<size_t>(storedSize)) != hash) {
        problem = "damaged (its hash does not match)";
        return false;
    }
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    // These bytes start unset, so the block has to fill every one of them: 2 x 3 pixels need
    // exactly 24.
    PixelBytes pixels(bytes);
    const int made =
        LZ4_decompress_safe(reinterpret_cast<const char*>(at), reinterpret_cast<char*>(pixels.data()),
                            static_cast<int>(storedSize), static_cast<int>(bytes));
    // LZ4 returns a negative number for a malformed block and the unpacked length otherwise; a
    // shorter result would leave unset bytes at the end of the picture.
    if (made != static_cast<int>(bytes)) {
        problem = "damaged (its pixels do not unpack to " + std::to_string(width) + " x " +
                  std::to_string(height) + ")";
        return false;
    }
    return image.initWithRGBA(std::move(pixels), static_cast<int>(width), static_cast<int>(height),
                              (flags & FLAG_ALPHA) != 0);
}

}  // namespace engine
