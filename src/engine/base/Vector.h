// Ordered container of Ref pointers that holds one reference to each element.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

// Parents keep their children, sequences keep their actions: membership is ownership.
// T is a pointer to a Ref-derived class, e.g. Vector<Node*>.
template <typename T>
class Vector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    // Reserves room but adds no elements, unlike std::vector's constructor with a count: size() is
    // still 0.
    explicit Vector(size_t capacity) { _data.reserve(capacity); }
    // Copying the pointers alone takes no references, so each one is retained afterwards to match
    // the release in the destructor.
    Vector(const Vector& other) : _data(other._data) { _retainAll(); }
    // The references move along with the pointers, so no count changes. The source is emptied so
    // that its destructor releases nothing.
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~Vector() { clear(); }

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            // The copy retains the new elements before the old ones are given up, so an object in
            // both lists survives. After the swap, the copy's destructor releases the old
            // elements.
            Vector copy(other);
            _swapContents(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            // The elements held so far are released first; overwriting the pointers would leak
            // their references.
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    // These give direct access to the stored pointers: reordering through them is fine, but
    // assigning a different object would bypass the reference counts.
    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }

    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    size_t capacity() const { return _data.capacity(); }
    void reserve(size_t n) { _data.reserve(n); }

    // No bounds check, unlike std::vector::at: index must be below size(). The pointer is returned
    // without an extra reference.
    T at(size_t index) const { return _data[index]; }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }
    // Index of the first occurrence, or -1.
    long getIndex(T object) const {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : static_cast<long>(it - _data.begin());
    }
    bool contains(T object) const { return std::find(_data.begin(), _data.end(), object) != _data.end(); }

    void pushBack(T object) {
        // The object is dereferenced here, so null cannot be stored.
        object->retain();
        _data.push_back(object);
    }
    void pushBack(const Vector& other) {
        for (T object : other._data) {
            pushBack(object);
        }
    }
    void insert(size_t index, T object) {
        object->retain();
        _data.insert(_data.begin() + static_cast<long>(index), object);
    }
    void popBack() {
        // Needs a non-empty container. The slot is removed before the release, so a destructor run
        // by it no longer finds the object in here.
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    iterator erase(iterator position) {
        T object = *position;
        iterator next = _data.erase(position);
        object->release();
        return next;
    }
    void erase(size_t index) { erase(_data.begin() + static_cast<long>(index)); }
    // Removes the first occurrence (or every occurrence).
    void eraseObject(T object, bool removeAll = false) {
        for (auto it = _data.begin(); it != _data.end();) {
            if (*it == object) {
                // erase() returns the position after the removed one, so the iterator is not
                // advanced as well. Removing a from [a, b, a] leaves [b, a], or [b] with
                // removeAll.
                it = erase(it);
                if (!removeAll) {
                    return;
                }
            } else {
                ++it;
            }
        }
    }
    void replace(size_t index, T object) {
        // Retained before the old element is released, so that putting the same object back cannot
        // destroy it in between.
        object->retain();
        _data[index]->release();
        _data[index] = object;
    }
    // Swapping and reversing only move pointers, so no reference counts change.
    void swap(size_t first, size_t second) { std::swap(_data[first], _data[second]); }
    void reverse() { std::reverse(_data.begin(), _data.end()); }
    // Releases every element.
    void clear() {
        // Moved out first: a release may destroy an object whose destructor touches this container.
        std::vector<T> old;
        old.swap(_data);
        for (T object : old) {
            object->release();
        }
    }

private:
    void _retainAll() {
        for (T object : _data) {
            object->retain();
        }
    }
    void _swapContents(Vector& other) { _data.swap(other._data); }

    // Every pointer in here stands for one reference held; the same object stored twice holds two.
    std::vector<T> _data;
};

}  // namespace engine
