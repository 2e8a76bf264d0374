// PlayerName: which names the lobby admits, and when two names count as one.
#include "lobby/PlayerName.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <memory>

namespace lobby {

namespace {

// Decides whether a player name is admitted and reduces it to a key under which lookalike names
// compare equal. refusal checks the general form first, then looks for invisible or
// direction-changing characters, and last asks for a key, since a name without one cannot be
// compared. key folds the name with ICU and takes its confusable skeleton.
bool _showsNothingOrTurns(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
           u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL) || u_charType(c) == U_FORMAT_CHAR;
}

struct SpoofCheckerDeleter {
    void operator()(USpoofChecker* checker) const { uspoof_close(checker); }
};

// One checker for the process, made on first use; its skeletons are read-only and thread-safe.
const USpoofChecker* _checker() {
    static const std::unique_ptr<USpoofChecker, SpoofCheckerDeleter> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<USpoofChecker, SpoofCheckerDeleter> made(uspoof_open(&status));
        // A failed open leaves null for the life of the process; key then returns an empty string
        // and refusal answers NAME.
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return checker.get();
}

}  // namespace

std::optional<RefusalReason> PlayerName::refusal(const std::string& name) {
    if (!LobbyMessage::isValidPlayerName(name)) return RefusalReason::NAME;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    // Steps by code point, so a character stored as two UTF-16 units is tested whole.
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        if (_showsNothingOrTurns(text.char32At(i))) return RefusalReason::NAME_HIDDEN;
    }
    if (key(name).empty()) return RefusalReason::NAME;
    return std::nullopt;
}

// Meant for comparing, not for showing: case, width and lookalike letters are lost, so "ANNA" and
// "anna" give one key. Empty means no key could be made.
std::string PlayerName::key(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* folding = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status) || !_checker()) return {};
    icu::UnicodeString folded = folding->normalize(icu::UnicodeString::fromUTF8(name), status);
    folded.trim();
    if (U_FAILURE(status) || folded.isEmpty()) return {};
    std::string utf8;
    folded.toUTF8String(utf8);
    std::string skeleton(utf8.size() * 4 + 16, '\0');
    const auto skeletonOf = [&] {
        return uspoof_getSkeletonUTF8(_checker(), 0, utf8.data(), static_cast<int32_t>(utf8.size()),
                                      skeleton.data(), static_cast<int32_t>(skeleton.size()), &status);
    };
    int32_t length = skeletonOf();
    // ICU reports the length it needs, and the status must be reset because its functions do
    // nothing when handed a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        skeleton.resize(static_cast<size_t>(length));
        length = skeletonOf();
    }
    if (U_FAILURE(status)) return {};
    // Cuts off the unused zero bytes, which would otherwise become part of the key.
    skeleton.resize(static_cast<size_t>(length));
    return skeleton;
}

}  // namespace lobby
