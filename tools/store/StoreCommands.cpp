// show, verify and sign: the store file read and written with the game's own rules.
#include "StoreCommands.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "VariantJson.h"
#include "engine/base/AtomicFileWriter.h"
#include "engine/base/PropertyList.h"
#include "engine/base/SymbolicLink.h"
#include "vorn/storage/StoreDigest.h"
#include "vorn/storage/StoreFile.h"

namespace {

constexpr int EXIT_ERROR = 2;

// The file as the game would see it at start-up; nothing (and a message) when it is missing or, for
// a command that needs the entries, damaged.
std::optional<vorn::StoreFile::Contents> readStore(const std::string& path, bool damagedIsError) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        std::fprintf(stderr, "pyravel-store: %s: no such file\n", path.c_str());
        return std::nullopt;
    }
    vorn::StoreFile::Contents contents = vorn::StoreFile::read(path);
    if (damagedIsError && contents.state == vorn::StoreFile::State::DAMAGED) {
        std::fprintf(stderr, "pyravel-store: %s: damaged store (%s)\n", path.c_str(),
                     contents.problem.c_str());
        return std::nullopt;
    }
    return contents;
}

}  // namespace

int showStore(const std::string& path) {
    const auto contents = readStore(path, true);
    if (!contents) {
        return EXIT_ERROR;
    }
    std::printf("%s\n", variantMapToJson(contents->entries).c_str());
    return 0;
}

int verifyStore(const std::string& path, const std::string& packageName) {
    const auto contents = readStore(path, false);
    if (!contents) {
        return EXIT_ERROR;
    }
    const bool valid = contents->state != vorn::StoreFile::State::DAMAGED &&
                       vorn::StoreDigest::isValid(contents->entries, vorn::StoreDigest::seedFor(packageName));
    std::printf("%s\n", valid ? "valid" : "corrupted");
    return valid ? 0 : 1;
}

int signStore(const std::string& path, const std::string& packageName) {
    // Signing a file that does not parse would replace the player's data with an empty store.
    auto contents = readStore(path, true);
    if (!contents) {
        return EXIT_ERROR;
    }
    engine::VariantMap& entries = contents->entries;
    entries[vorn::StoreDigest::KEY] =
        engine::Variant(vorn::StoreDigest::compute(entries, vorn::StoreDigest::seedFor(packageName)));
    if (!engine::AtomicFileWriter().write(engine::SymbolicLink::finalTarget(path),
                                          engine::PropertyList::serialize(entries))) {
        std::fprintf(stderr, "pyravel-store: %s: could not write the signed store\n", path.c_str());
        return EXIT_ERROR;
    }
    return 0;
}
