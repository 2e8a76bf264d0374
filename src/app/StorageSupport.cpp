// StorageSupport: marker file, "getsavegame" and "storesavegame" requests and the host's answers.
#include "app/StorageSupport.h"

#include "app/GameApplication.h"
#include "app/SavegameServiceAnswer.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Variant.h"
#include "platform/PlatformBridge.h"
#include "util/Base64.h"
#include "util/Util.h"
#include "vorn/storage/Storage.h"

std::optional<SavegameServiceSettings> StorageSupport::_settings;
std::vector<int> StorageSupport::_subscriptions;

namespace {

const char* const MARKER_EXTENSION = ".storagesupport";
const char* const MARKER_EMAIL_KEY = "email";
const char* const MARKER_ID_KEY = "id";

}  // namespace

void StorageSupport::start() {
    if (!vorn::Storage::isCorrupted()) return;
    if (engine::FileUtils::getInstance()->isFileExist(getMarkerFilePath())) {
        requestRepairedStore();
    } else {
        PlatformBridge::requestKeyboardInput(KEYBOARD_INPUT_TAG);
    }
}

void StorageSupport::requestRepairedStore() {
    const std::optional<UploadMarker> marker = _readMarker();
    if (!marker) {
        // A marker without address or id cannot be answered; asking again replaces it.
        engine::log("StorageSupport: marker file unreadable, asking the player again");
        PlatformBridge::requestKeyboardInput(KEYBOARD_INPUT_TAG);
        return;
    }
    const SavegameServiceSettings& settings = getServiceSettings();
    // The id is alphanumeric when we wrote it, so encoding leaves it unchanged; an edited marker
    // cannot change the query.
    const std::string url = settings.urlFor("getsavegame") + "?gameId=" + Util::urlEncode(settings.gameId) +
                            "&email=" + Util::urlEncode(marker->email) +
                            "&deviceId=" + Util::urlEncode(marker->id);
    engine::HttpClient::getInstance()->get(
        url, [](const engine::HttpRequest&, const engine::HttpResponse& response) {
            _onRecoveryAnswer(response);
        });
}

void StorageSupport::_onRecoveryAnswer(const engine::HttpResponse& response) {
    std::string storeText;
    switch (SavegameServiceAnswer::readRecovery(response.status, response.body, storeText)) {
        case SavegameServiceAnswer::Recovery::REPAIRED:
            _installRepairedStore(storeText);
            break;
        case SavegameServiceAnswer::Recovery::FAILED:
            // Until the reset is on disk the damaged store is still there, so the request stays open.
            if (!vorn::Storage::clear("")) {
                PlatformBridge::showStorageCorruptionSupportFeedback("responseProcessing");
                break;
            }
            engine::FileUtils::getInstance()->removeFile(getMarkerFilePath());
            PlatformBridge::showStorageCorruptionSupportFeedback("responseFailure");
            break;
        case SavegameServiceAnswer::Recovery::PROCESSING:
            PlatformBridge::showStorageCorruptionSupportFeedback("responseProcessing");
            break;
    }
}

void StorageSupport::_installRepairedStore(const std::string& storeText) {
    // Whatever the service sends must be a store the next start accepts, or it would replace the
    // damaged store with nothing; a write that did not reach the disk must not close the request.
    // Both keep the marker, so the next start asks again.
    if (!vorn::Storage::isSignedStoreText(storeText)) {
        engine::log("StorageSupport: the service's answer is not a signed store");
        PlatformBridge::showStorageCorruptionSupportFeedback("responseProcessing");
        return;
    }
    if (!vorn::Storage::writeRaw(storeText)) {
        PlatformBridge::showStorageCorruptionSupportFeedback("responseProcessing");
        return;
    }
    // The store in memory stays corrupted, so no write can replace the repaired file before the
    // game quits and the next start loads it.
    engine::FileUtils::getInstance()->removeFile(getMarkerFilePath());
    PlatformBridge::showStorageCorruptionSupportFeedback("responseSuccess");
}

void StorageSupport::sendStore(const std::string& email) {
    const UploadMarker marker{email, Util::createRandomAlphanumericString(DEVICE_ID_LENGTH)};
    const SavegameServiceSettings& settings = getServiceSettings();
    const std::string body = "gameId=" + Util::urlEncode(settings.gameId) +
                             "&email=" + Util::urlEncode(email) + "&deviceId=" + marker.id +
                             "&content=" + Util::urlEncode(Base64::encode(vorn::Storage::readRaw()));
    engine::HttpClient::getInstance()->post(
        settings.urlFor("storesavegame"), body,
        [marker](const engine::HttpRequest&, const engine::HttpResponse& response) {
            _onUploadAnswer(response, marker);
        });
}

void StorageSupport::_onUploadAnswer(const engine::HttpResponse& response, const UploadMarker& marker) {
    if (!SavegameServiceAnswer::readUploadAccepted(response.status, response.body)) {
        PlatformBridge::showStorageCorruptionSupportFeedback("requestFailure");
        return;
    }
    const engine::VariantMap entries{{MARKER_EMAIL_KEY, engine::Variant(marker.email)},
                                     {MARKER_ID_KEY, engine::Variant(marker.id)}};
    // Without the marker the next start could not fetch the store, so that counts as a failure.
    const bool written = engine::FileUtils::getInstance()->writeValueMapToFile(entries, getMarkerFilePath());
    PlatformBridge::showStorageCorruptionSupportFeedback(written ? "requestSuccess" : "requestFailure");
}

std::optional<StorageSupport::UploadMarker> StorageSupport::_readMarker() {
    const engine::VariantMap entries =
        engine::FileUtils::getInstance()->getValueMapFromFile(getMarkerFilePath());
    const auto email = entries.find(MARKER_EMAIL_KEY);
    const auto id = entries.find(MARKER_ID_KEY);
    if (email == entries.end() || id == entries.end()) return std::nullopt;
    UploadMarker marker{email->second.asString(), id->second.asString()};
    if (marker.email.empty() || marker.id.empty()) return std::nullopt;
    return marker;
}

void StorageSupport::listenToHostEvents() {
    if (!_subscriptions.empty()) return;
    _subscriptions.push_back(PlatformBridge::addEventHandler(
        "keyboardInput", [](const std::string& tag, const std::string& text, const std::string&) {
            _onKeyboardInput(tag, text);
        }));
    _subscriptions.push_back(PlatformBridge::addEventHandler(
        "storageCorruptionSupportFeedback",
        [](const std::string&, const std::string&, const std::string&) { _endGame(); }));
}

void StorageSupport::_onKeyboardInput(const std::string& tag, const std::string& text) {
    if (tag != KEYBOARD_INPUT_TAG) return;
    if (text == RESET_ANSWER) {
        vorn::Storage::clear("");
    } else if (text == CANCEL_ANSWER) {
        _endGame();
    } else {
        sendStore(text);
    }
}

void StorageSupport::_endGame() {
    engine::Director::getInstance()->end();
}

std::string StorageSupport::getMarkerFilePath() {
    return engine::FileUtils::getInstance()->getWritablePath() + GameApplication::PACKAGE_ID +
           MARKER_EXTENSION;
}

const SavegameServiceSettings& StorageSupport::getServiceSettings() {
    if (!_settings) _settings = SavegameServiceSettings::fromEnvironment();
    return *_settings;
}

void StorageSupport::setServiceSettings(const SavegameServiceSettings& settings) {
    _settings = settings;
}
