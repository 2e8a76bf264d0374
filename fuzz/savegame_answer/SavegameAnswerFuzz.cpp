// Fuzz target: arbitrary savegame-service answers, which must never install anything malformed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/SavegameServiceAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the HTTP status, so most inputs take the 200 path that parses the body.
    const int status = data[0] < 200 ? 200 : data[0] * 2;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string store;
    const auto recovery = SavegameServiceAnswer::readRecovery(status, body, store);
    // Only a repaired answer may hand out a store, and never an empty one.
    if ((recovery == SavegameServiceAnswer::Recovery::REPAIRED) == store.empty()) std::abort();
    SavegameServiceAnswer::readUploadAccepted(status, body);
    return 0;
}
