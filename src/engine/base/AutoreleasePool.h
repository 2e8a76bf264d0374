// The pool that drops auto-released references at the end of every frame.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

// Lets create() hand out objects without the caller owning them: whoever wants to keep one
// retains it (usually by adding it to a parent) before the frame ends. Main thread only.
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // One release per addObject. Objects auto-released while clearing wait for the next clear.
    void clear();
    bool contains(const Ref* object) const;
    size_t getObjectCount() const { return _objects.size(); }

private:
    AutoreleasePool() = default;

    std::vector<Ref*> _objects;
    // Kept between clears so that a steady frame loop does not allocate.
    std::vector<Ref*> _releasing;
};

}  // namespace engine
