// ThrottledLog: one log line a second, with a count, for something a peer can repeat at will.
#include "host/desktop/ThrottledLog.h"

#include "engine/base/Log.h"

namespace desktop {

void ThrottledLog::add(Clock::time_point now) {
    ++_count;
    if (_logged && now - _lastLine < INTERVAL) return;
    flush();
    _logged = true;
    _lastLine = now;
}

void ThrottledLog::flush() {
    if (_count == 0) return;
    engine::log("%s: %d", _what.c_str(), _count);
    _count = 0;
}

}  // namespace desktop
