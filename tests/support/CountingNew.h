#pragma once
// The global allocation functions of a test program that links tests/support/CountingNew.cpp:
// every operator new (plain, array, aligned) calls the program's hook first, then allocates.
// The hook decides what to count (which thread, while armed); it must not allocate.
namespace bl::test {

using AllocationHook = void (*)();
// Set before the counting starts; nullptr counts nothing.
void SetAllocationHook(AllocationHook hook);

}  // namespace bl::test
