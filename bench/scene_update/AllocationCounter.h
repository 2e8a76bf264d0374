// Number of heap allocations made so far by this program (global operator new is replaced).
#pragma once

#include <cstddef>

size_t allocationCount();
