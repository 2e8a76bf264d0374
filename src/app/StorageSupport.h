// StorageSupport: the support flow for a damaged store, with the game's savegame service.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/SavegameServiceSettings.h"

namespace engine {
struct HttpResponse;
}

// A store found edited starts empty, which would cost an honest player everything. The player may
// send the damaged file to the maker's savegame service (the host asks for an e-mail address); a
// marker file remembers the request, and every later start asks the service for the repaired store
// until it answers with the store or gives up. Each step ends with feedback to the host, whose
// confirmation quits the game, so the next start loads whatever the flow left. Main thread only.
class StorageSupport {
public:
    // Tag of the host's keyboard dialog and the two answers that are decisions, not addresses.
    static constexpr const char* KEYBOARD_INPUT_TAG = "storageCorruption";
    static constexpr const char* RESET_ANSWER = "__reset";
    static constexpr const char* CANCEL_ANSWER = "__cancel";
    static constexpr int DEVICE_ID_LENGTH = 16;

    StorageSupport() = delete;

    // For a corrupted store: asks the player through the host, or, when a request was sent before,
    // asks the service for the repaired store. Nothing for a valid store.
    static void start();
    // Fetches the repaired store for the request the marker file records.
    static void requestRepairedStore();
    // Uploads the damaged store file for the address and records the request in the marker file.
    static void sendStore(const std::string& email);

    // Handles the keyboard answer and the feedback confirmation; subscribes once per process.
    static void listenToHostEvents();

    // Writable directory + package identifier + ".storagesupport": a property list with "email" and
    // "id".
    static std::string getMarkerFilePath();

    static const SavegameServiceSettings& getServiceSettings();
    // Replaces the settings taken from the environment (tests, other front ends).
    static void setServiceSettings(const SavegameServiceSettings& settings);

private:
    struct UploadMarker {
        std::string email;
        std::string id;
    };

    static std::optional<UploadMarker> _readMarker();
    static void _onKeyboardInput(const std::string& tag, const std::string& text);
    static void _onRecoveryAnswer(const engine::HttpResponse& response);
    static void _installRepairedStore(const std::string& storeText);
    static void _onUploadAnswer(const engine::HttpResponse& response, const UploadMarker& marker);
    static void _endGame();

    static std::optional<SavegameServiceSettings> _settings;
    static std::vector<int> _subscriptions;
};
