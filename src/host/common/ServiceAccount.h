// ServiceAccount: this device's account on the game services, its secret kept in the data folder.
#pragma once

#include <optional>
#include <string>

// "account.txt" in the writable directory: the account's id, this device's secret and the
// account's name, one per line, readable by the player alone. The secret is never shown or logged;
// forgetting it signs this device out and leaves the account's other devices signed in. Written and
// removed through AtomicFileWriter, so a browser copies each change to its lasting store at once.
class ServiceAccount {
public:
    static constexpr const char* FILE_NAME = "account.txt";

    struct Keys {
        std::string account;
        std::string secret;
        std::string name;
    };

    static std::optional<Keys> load();
    static bool store(const Keys& keys);
    static void forget();

private:
    static std::string _path();
};
