// Fuzz target: arbitrary host events (name and three texts) through the bridge's dispatch.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "platform/NativeEntryPoints.h"
#include "platform/PlatformBridge.h"
#include "vorn/storage/Storage.h"

namespace {

// The events the game knows, so that most inputs reach a real handler; the rest try unknown names.
const char* const EVENT_NAMES[] = {
    "lowMemory",
    "keyboardInput",
    "storageCorruptionSupportFeedback",
    "videoAdEvent",
    "receivedGameServicesLoginState",
    "mpInvited",
    "mpConnected",
    "mpReceiveMessage",
    "loadedSnapshot",
};

void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    const auto directory = std::filesystem::temp_directory_path() / "pyravel-fuzz-host-events";
    std::filesystem::create_directories(directory);
    engine::FileUtils::getInstance()->setWritablePath(directory.string() + "/");
    vorn::Storage::init("com.vorn.pyravel");
    // The fuzzer is its own main thread: events run as soon as they arrive.
    PlatformBridge::setMainThreadQueue([](std::function<void()> task) { task(); });
    PlatformBridge::MultiplayerClient::registerMessageReceiver(
        [](const std::string&, const std::vector<uint8_t>&) {});
}

// Splits the input at 0xFF bytes into the event's three texts.
std::vector<std::string> splitArguments(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && parts.size() < 3) {
            parts.emplace_back();
        } else {
            parts.back().push_back(static_cast<char>(data[i]));
        }
    }
    parts.resize(3);
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUpOnce();
    if (size == 0) return 0;
    const size_t known = sizeof(EVENT_NAMES) / sizeof(EVENT_NAMES[0]);
    const std::vector<std::string> arguments = splitArguments(data + 1, size - 1);
    const std::string name = data[0] < known ? EVENT_NAMES[data[0]] : arguments[0];
    nativeReceiveEvent(name, arguments[0], arguments[1], arguments[2]);
    return 0;
}
