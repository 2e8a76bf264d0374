// WindowSettings: the window's size and fullscreen state, kept between starts.
#include "engine/sdl/WindowSettings.h"

#include "engine/base/FileUtils.h"

namespace engine {

namespace {

// Stores the window state as a small map of named values and distrusts what it reads back. load()
// starts from the unknown state and takes over only entries of the right type and range, while
// save() leaves out a size that is not known.
constexpr const char* WIDTH_KEY = "width";
constexpr const char* HEIGHT_KEY = "height";
constexpr const char* FULLSCREEN_KEY = "fullscreen";

// The value of an integer entry inside the accepted range, else 0.
int _side(const VariantMap& map, const char* key) {
    const auto entry = map.find(key);
    // The type is checked before asInt(), so an entry of another type counts as missing and is not
    // converted.
    if (entry == map.end() || entry->second.getType() != Variant::Type::INTEGER) return 0;
    const int value = entry->second.asInt();
    return value >= WindowSettings::MIN_SIDE && value <= WindowSettings::MAX_SIDE ? value : 0;
}

}  // namespace

WindowSettings WindowSettings::load(const std::string& path) {
    const VariantMap map = FileUtils::getInstance()->getValueMapFromFile(path);
    WindowSettings settings;
    const int width = _side(map, WIDTH_KEY);
    const int height = _side(map, HEIGHT_KEY);
    // The sides count only as a pair. A width of 1280 with a height of 90 leaves both at 0,
    // because 90 is below MIN_SIDE.
    if (width > 0 && height > 0) {
        settings.width = width;
        settings.height = height;
    }
    const auto fullscreen = map.find(FULLSCREEN_KEY);
    settings.fullscreen = fullscreen != map.end() && fullscreen->second.getType() == Variant::Type::BOOLEAN &&
                          fullscreen->second.asBool();
    return settings;
}

bool WindowSettings::save(const std::string& path) const {
    VariantMap map{{FULLSCREEN_KEY, fullscreen}};
    if (hasSize()) {
        map[WIDTH_KEY] = width;
        map[HEIGHT_KEY] = height;
    }
    return FileUtils::getInstance()->writeValueMapToFile(map, path);
}

}  // namespace engine
