// Base64 encoding and strict decoding with the standard alphabet.
#include "util/Base64.h"

#include <array>
#include <cstdint>
#include <utility>

namespace {

// Encoding packs three bytes into a 24-bit group and writes it as four 6-bit indexes into the
// alphabet. Decoding reverses this through a table built from the same alphabet at compile time,
// so both directions agree. Decoded bytes gather in a local string and reach the caller only after
// the whole text has passed.
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t INVALID = -1;

constexpr std::array<int8_t, 256> makeDecodeTable() {
    std::array<int8_t, 256> table{};
    for (auto& entry : table) {
        // Valid entries are 0 to 63, so -1 cannot clash with one. "=" keeps this mark too, which
        // is how decode refuses padding in a wrong place.
        entry = INVALID;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int8_t>(i);
    }
    return table;
}

constexpr std::array<int8_t, 256> DECODE_TABLE = makeDecodeTable();

}  // namespace

std::string Base64::encode(std::string_view bytes) {
    std::string text;
    // Each started group of three takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Going through unsigned char matters where char is signed: a byte above 127 would
        // otherwise extend its sign over the higher bits of the group.
        const uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                               static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                               static_cast<unsigned char>(bytes[i + 2]);
        text += ALPHABET[group >> 18];
        text += ALPHABET[(group >> 12) & 0x3F];
        text += ALPHABET[(group >> 6) & 0x3F];
        text += ALPHABET[group & 0x3F];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing bytes count as zero bits. The single byte 0x4D becomes 0x4D0000, whose first
        // two indexes are 19 and 16, giving "TQ==".
        uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) {
            group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        }
        text += ALPHABET[group >> 18];
        text += ALPHABET[(group >> 12) & 0x3F];
        text += rest == 2 ? ALPHABET[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

bool Base64::decode(std::string_view text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) {
        return false;
    }
    std::string decoded;
    decoded.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool lastGroup = i + 4 == text.size();
        // Padding may only end the last group: "xx==" or "xxx=".
        size_t padding = 0;
        if (lastGroup && text[i + 3] == '=') {
            padding = text[i + 2] == '=' ? 2 : 1;
        }
        uint32_t group = 0;
        for (size_t k = 0; k < 4 - padding; ++k) {
            const int8_t value = DECODE_TABLE[static_cast<unsigned char>(text[i + k])];
            if (value == INVALID) {
                return false;
            }
            group |= static_cast<uint32_t>(value) << (18 - 6 * k);
        }
        // Bits that the padding drops must be zero, so every byte string has exactly one encoding.
        if ((padding == 2 && (group & 0xFFFF) != 0) || (padding == 1 && (group & 0xFF) != 0)) {
            // "TQ==" gives 0x4D0000 and passes; "TR==" gives 0x4D1000 and is refused, though both
            // would yield the same byte.
            return false;
        }
        decoded += static_cast<char>(group >> 16);
        if (padding < 2) {
            decoded += static_cast<char>((group >> 8) & 0xFF);
        }
        if (padding < 1) {
            decoded += static_cast<char>(group & 0xFF);
        }
    }
    bytes = std::move(decoded);
    return true;
}
