// Intrusive reference counting shared by every engine object (nodes, actions, textures, listeners).
#pragma once

#include <cstddef>

namespace engine {

// Scene-graph objects are shared between parents, action managers, caches and game code; one
// intrusive count (starting at 1 for the creator) keeps their lifetime explicit and cheap.
class Ref {
public:
    void retain();
    // Deletes the object when the count reaches zero.
    void release();
    // Hands the creator's reference to the autorelease pool, which drops it at the end of the frame.
    Ref* autorelease();
    unsigned getReferenceCount() const { return _referenceCount; }

    // Number of Ref objects alive in the process: lets tests prove that a scene leaves nothing behind.
    static size_t getLiveObjectCount();

    virtual ~Ref();

    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

protected:
    Ref();

private:
    unsigned _referenceCount = 1;
};

}  // namespace engine
