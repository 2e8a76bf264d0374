// AccountSecret: a device's secret as the service keeps it (a SHA-256) and its constant-time check.
#pragma once

#include <string>
#include <vector>

namespace lobby {

class AccountSecret {
public:
    AccountSecret() = delete;

    // A new secret: 128 bits from the kernel, as 32 hexadecimal digits.
    static std::string create();
    // The 32 raw bytes of the secret's SHA-256.
    static std::string hash(const std::string& secret);
    // Whether the secret's hash is one of these, comparing every byte of every one, so that the
    // time taken says nothing about how much of a guess was right.
    static bool matchesAny(const std::string& secret, const std::vector<std::string>& hashes);
};

}  // namespace lobby
