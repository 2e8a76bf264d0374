// HostEventSink: where the desktop host's answers go (the game's entry point, or a test's recorder).
#pragma once

#include <functional>
#include <string>

// Same shape as nativeReceiveEvent: name and three arguments; may be called on any thread.
using HostEventSink = std::function<void(const std::string& name, const std::string& a1,
                                         const std::string& a2, const std::string& a3)>;
