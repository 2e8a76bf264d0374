// PixelBytes: the bytes of a picture's pixels, left unset when the buffer is made.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace engine {

// A picture's buffer is filled whole right after it is made (by a decoder, an unpacker or a
// format conversion), so zeroing it first only costs: megabytes at every start for the atlases.
// This allocator default-initialises what a vector value-initialises (bytes stay as they come).
template <typename T>
class UnsetAllocator : public std::allocator<T> {
public:
    template <typename U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };

    UnsetAllocator() = default;
    template <typename U>
    UnsetAllocator(const UnsetAllocator<U>& other) noexcept : std::allocator<T>(other) {}  // NOLINT

    template <typename U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

using PixelBytes = std::vector<uint8_t, UnsetAllocator<uint8_t>>;

}  // namespace engine
