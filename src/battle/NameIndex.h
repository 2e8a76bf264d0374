// Index lookups in the battle's fixed name lists (elements, towers, spells).
#pragma once

#include <cstddef>
#include <string>

// Store keys, sounds and the update package name things; the model counts them by index.
namespace nameindex {

// The position of name in the list, or -1 when it is not there.
template <size_t N>
int indexOf(const char* const (&names)[N], const std::string& name) {
    for (size_t i = 0; i < N; ++i) {
        if (name == names[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The name at index, or "" outside the list.
template <size_t N>
std::string nameAt(const char* const (&names)[N], int index) {
    return index >= 0 && static_cast<size_t>(index) < N ? names[index] : "";
}

}  // namespace nameindex
