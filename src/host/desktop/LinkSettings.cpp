// LinkSettings: the addresses behind the title's links and the "rate" button, a setting in the data folder.
#include "host/desktop/LinkSettings.h"

#include <filesystem>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "host/desktop/BrowserLauncher.h"

namespace {

// Works out which address stands behind each link of the title and behind the store page, and
// checks addresses that claim to be a shipped text. load() reads the settings and, for each of its
// four names, keeps the configured address if the browser launcher accepts it, else the one
// shippedText() finds. isShippedText() goes the other way, from a file address back to the texts
// folder.
constexpr const char* FILE_SCHEME = "file://";
constexpr const char* FALLBACK_LANGUAGE = "en";

std::filesystem::path _textsFolder(const std::string& resourceRoot) {
    return std::filesystem::path(resourceRoot) / LinkSettings::TEXTS_FOLDER;
}

}  // namespace

std::string LinkSettings::shippedText(const std::string& resourceRoot, const std::string& name,
                                      const std::string& language) {
    // For "legal" in "de" this tries legal.de.html, then legal.en.html.
    for (const std::string& candidate : {language, std::string(FALLBACK_LANGUAGE)}) {
        std::error_code error;
        // A file address has no working directory to start from, so a relative resource root is
        // made absolute.
        const std::filesystem::path path =
            std::filesystem::absolute(_textsFolder(resourceRoot) / (name + "." + candidate + ".html"), error);
        if (!error && std::filesystem::is_regular_file(path, error)) return FILE_SCHEME + path.string();
    }
    return "";
}

bool LinkSettings::isShippedText(const std::string& address, const std::string& resourceRoot) {
    // With an empty root the texts folder would be looked for in the working directory.
    if (address.rfind(FILE_SCHEME, 0) != 0 || resourceRoot.empty()) return false;
    std::error_code error;
    // Resolved, so that neither ".." nor a link leads out of the texts folder.
    const std::filesystem::path file =
        std::filesystem::canonical(address.substr(std::string(FILE_SCHEME).size()), error);
    if (error || !std::filesystem::is_regular_file(file, error)) return false;
    const std::filesystem::path folder = std::filesystem::canonical(_textsFolder(resourceRoot), error);
    // The parent must be the folder itself, so a file in a subfolder is refused too.
    return !error && file.parent_path() == folder;
}

LinkSettings LinkSettings::load(const std::string& settingsPath, const std::string& resourceRoot,
                                const std::string& language) {
    const engine::VariantMap settings = engine::FileUtils::getInstance()->getValueMapFromFile(settingsPath);
    auto address = [&](const char* name) {
        const auto it = settings.find(name);
        // A missing name goes to the shipped text without a message.
        if (it != settings.end()) {
            const std::string configured = it->second.asString();
            if (BrowserLauncher::isAcceptedAddress(configured)) return configured;
            engine::log("LinkSettings: %s in %s is not a web address; the shipped text is used", name,
                        settingsPath.c_str());
        }
        return shippedText(resourceRoot, name, language);
    };
    LinkSettings links;
    links.menu.generalTerms = address("general_terms");
    links.menu.legal = address("legal");
    links.menu.privacy = address("privacy");
    links.storePage = address(STORE_PAGE);
    return links;
}
