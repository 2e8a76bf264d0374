// Fuzz target: decoding accepts only canonical text, and encoding then decoding gives the bytes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "util/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string decoded;
    if (Base64::decode(input, decoded) && Base64::encode(decoded) != input) {
        std::abort();
    }
    std::string roundTrip;
    if (!Base64::decode(Base64::encode(input), roundTrip) || roundTrip != input) {
        std::abort();
    }
    return 0;
}
