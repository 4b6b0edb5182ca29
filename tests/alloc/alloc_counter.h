#pragma once
// Counts the allocations made between Start and Stop, by replacing the global allocation functions for the
// whole program (which is why the allocation tests are a program of their own).
namespace alloc {

void Start();
// The allocations since Start; counting stops.
long Stop();

}  // namespace alloc
