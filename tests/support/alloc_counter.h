#pragma once
// Counts every allocation made through the global allocation functions, which alloc_counter.cpp replaces.
// The replacement reaches everything in a program, so only programs of their own link it (the allocation
// tests and the benchmarks).
#include <cstdint>

namespace alloc_counter {

// Allocations since the program started, on every thread; take the difference around what is measured.
std::uint64_t Count();

}  // namespace alloc_counter
