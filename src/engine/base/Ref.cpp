// Reference counting and the live-object tally.
#include "engine/base/Ref.h"

#include <atomic>

#include "engine/base/AutoreleasePool.h"

namespace engine {

namespace {
// Objects may be created on worker threads (HTTP responses), hence atomic.
std::atomic<size_t> _liveObjects{0};
}  // namespace

Ref::Ref() {
    _liveObjects.fetch_add(1, std::memory_order_relaxed);
}

Ref::~Ref() {
    _liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

void Ref::retain() {
    ++_referenceCount;
}

void Ref::release() {
    if (--_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

size_t Ref::getLiveObjectCount() {
    return _liveObjects.load(std::memory_order_relaxed);
}

}  // namespace engine
