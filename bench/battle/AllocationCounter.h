// Counts heap allocations of the whole process through a replaced global operator new.
#pragma once

#include <cstdint>

namespace AllocationCounter {

// Allocations since the start of the process.
uint64_t count();

}  // namespace AllocationCounter
