// Smart pointer that holds one reference to a Ref object.
#pragma once

#include <utility>

namespace engine {

// For members and locals that must keep an engine object alive across frames.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : _object(object) { _retainObject(); }  // NOLINT: implicit like a raw pointer
    RefPtr(const RefPtr& other) : _object(other._object) { _retainObject(); }
    RefPtr(RefPtr&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    ~RefPtr() { _releaseObject(); }

    RefPtr& operator=(const RefPtr& other) {
        reset(other._object);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            _releaseObject();
            _object = std::exchange(other._object, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }

    // Retains the new object before releasing the old one, so resetting to the same object is safe.
    void reset(T* object = nullptr) {
        if (object) {
            object->retain();
        }
        _releaseObject();
        _object = object;
    }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    explicit operator bool() const { return _object != nullptr; }
    operator T*() const { return _object; }  // NOLINT: lets a RefPtr be passed where a pointer is expected

private:
    void _retainObject() {
        if (_object) {
            _object->retain();
        }
    }
    void _releaseObject() {
        if (_object) {
            _object->release();
        }
    }

    T* _object = nullptr;
};

}  // namespace engine
