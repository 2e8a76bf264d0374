// Autorelease pool storage and draining.
#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {

// Collects raw pointers and later gives every queued entry exactly one release, so an object added
// twice is released twice.
AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return &pool;
}

void AutoreleasePool::addObject(Ref* object) {
    _objects.push_back(object);
}

void AutoreleasePool::clear() {
    // Swapping first means a release that queues more objects appends to the other vector and
    // cannot invalidate this loop.
    _releasing.swap(_objects);
    for (Ref* object : _releasing) {
        object->release();
    }
    _releasing.clear();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace engine
