// bitCast: a value's bytes read as another type of the same size (std::bit_cast where it exists).
#pragma once

#include <cstring>
#include <type_traits>

namespace engine {

// The browser build's standard library has no std::bit_cast; copying the bytes is what it does.
template <typename To, typename From>
To bitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                  std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace engine
