// ServiceAccount: this device's account on the game services, its secret kept in the data folder.
#include "host/common/ServiceAccount.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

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
    const std::string path = _path();
    const std::string written = path + ".new";
    // Created for the player alone before the secret is in it, then moved over the old one whole.
    const int descriptor = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        engine::log("ServiceAccount: cannot write the account file");
        return false;
    }
    const std::string text = keys.account + "\n" + keys.secret + "\n" + keys.name + "\n";
    const bool fine = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                      ::fsync(descriptor) == 0;
    ::close(descriptor);
    if (!fine || std::rename(written.c_str(), path.c_str()) != 0) {
        std::remove(written.c_str());
        engine::log("ServiceAccount: cannot write the account file");
        return false;
    }
    return true;
}

void ServiceAccount::forget() {
    std::remove(_path().c_str());
}
