// The two functions the host application calls into the game.
#pragma once

#include <string>

// A host event (a request's answer or a platform notice); any thread. The event is handled later on
// the main thread; arguments an event does not need are ignored.
void nativeReceiveEvent(const std::string& name, const std::string& a1, const std::string& a2,
                        const std::string& a3);

// The localised text of the key, on the calling thread: the locale table is read-only after launch.
std::string nativeGetLocaleString(const std::string& key);
