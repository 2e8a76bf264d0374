// show, verify and sign: the store file read and written with the game's own rules.
#include "StoreCommands.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "VariantJson.h"
#include "engine/base/AtomicFileWriter.h"
#include "engine/base/FileUtils.h"
#include "engine/base/PropertyList.h"
#include "vorn/storage/StoreDigest.h"

namespace {

constexpr int EXIT_ERROR = 2;

// The file's entries; an error for a file that does not exist or cannot be read.
std::optional<engine::VariantMap> readEntries(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        std::fprintf(stderr, "pyravel-store: %s: no such file\n", path.c_str());
        return std::nullopt;
    }
    return engine::FileUtils::getInstance()->getValueMapFromFile(path);
}

}  // namespace

int showStore(const std::string& path) {
    const auto entries = readEntries(path);
    if (!entries) {
        return EXIT_ERROR;
    }
    std::printf("%s\n", variantMapToJson(*entries).c_str());
    return 0;
}

int verifyStore(const std::string& path, const std::string& packageName) {
    const auto entries = readEntries(path);
    if (!entries) {
        return EXIT_ERROR;
    }
    const bool valid = vorn::StoreDigest::isValid(*entries, vorn::StoreDigest::seedFor(packageName));
    std::printf("%s\n", valid ? "valid" : "corrupted");
    return valid ? 0 : 1;
}

int signStore(const std::string& path, const std::string& packageName) {
    auto entries = readEntries(path);
    if (!entries) {
        return EXIT_ERROR;
    }
    (*entries)[vorn::StoreDigest::KEY] =
        engine::Variant(vorn::StoreDigest::compute(*entries, vorn::StoreDigest::seedFor(packageName)));
    if (!engine::AtomicFileWriter().write(path, engine::PropertyList::serialize(*entries))) {
        std::fprintf(stderr, "pyravel-store: %s: could not write the signed store\n", path.c_str());
        return EXIT_ERROR;
    }
    return 0;
}
