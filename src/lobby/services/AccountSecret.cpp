// AccountSecret: a device's secret as the service keeps it (a SHA-256) and its constant-time check.
#include "lobby/services/AccountSecret.h"

#include <nettle/memops.h>
#include <nettle/sha2.h>

#include "lobby/SecureToken.h"

namespace lobby {

std::string AccountSecret::create() {
    return SecureToken::id();
}

// The digest is 32 raw bytes, not hex text. It may contain zero bytes, so it has to be stored and
// compared by size, not as a C string.
std::string AccountSecret::hash(const std::string& secret) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, secret.size(), reinterpret_cast<const uint8_t*>(secret.data()));
    std::string digest(SHA256_DIGEST_SIZE, '\0');
    sha256_digest(&context, SHA256_DIGEST_SIZE, reinterpret_cast<uint8_t*>(digest.data()));
    return digest;
}

bool AccountSecret::matchesAny(const std::string& secret, const std::vector<std::string>& hashes) {
    const std::string digest = hash(secret);
    bool found = false;
    for (const std::string& stored : hashes) {
        // memeql_sec() reads digest.size() bytes from both sides, so a stored hash of another
        // length must be skipped.
        if (stored.size() != digest.size()) continue;
        // The loop does not stop at a match, so the time taken does not show which hash fitted.
        found |= memeql_sec(stored.data(), digest.data(), digest.size()) != 0;
    }
    return found;
}

}  // namespace lobby
