// The host's entry points, forwarded to the platform bridge.
#include "platform/NativeEntryPoints.h"

#include "platform/PlatformBridge.h"

void nativeReceiveEvent(const std::string& name, const std::string& a1, const std::string& a2,
                        const std::string& a3) {
    PlatformBridge::receiveEvent(name, a1, a2, a3);
}

std::string nativeGetLocaleString(const std::string& key) {
    return PlatformBridge::getLocaleString(key);
}
