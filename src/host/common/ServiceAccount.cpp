// ServiceAccount: this device's account on the game services, its secret kept in the data folder.
#include "host/common/ServiceAccount.h"

#include <fstream>

#include "engine/base/AtomicFileWriter.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace {

// Created for the player alone before the secret is in it, then moved over the old one whole.
constexpr mode_t PLAYER_ONLY = 0600;

}  // namespace

std::string ServiceAccount::_path() {
    return engine::FileUtils::getInstance()->getWritablePath() + FILE_NAME;
}

std::optional<ServiceAccount::Keys> ServiceAccount::load() {
    std::ifstream file(_path());
    Keys keys;
    if (!std::getline(file, keys.account) || !std::getline(file, keys.secret) ||
        !std::getline(file, keys.name))
        return std::nullopt;
    if (keys.account.empty() || keys.secret.empty()) return std::nullopt;
    return keys;
}

bool ServiceAccount::store(const Keys& keys) {
    const std::string text = keys.account + "\n" + keys.secret + "\n" + keys.name + "\n";
    // The writer's own log names the file and the failing step, never the content.
    if (engine::AtomicFileWriter().write(_path(), text, PLAYER_ONLY)) return true;
    engine::log("ServiceAccount: cannot write the account file");
    return false;
}

void ServiceAccount::forget() {
    engine::AtomicFileWriter().remove(_path());
}
