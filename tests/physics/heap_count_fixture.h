#pragma once
// Heap allocations made on this thread between the construction of a HeapCount and its end
// (the physics test program counts every operator new).
namespace bl::test {

class HeapCount {
public:
    HeapCount();
    ~HeapCount();
    HeapCount(const HeapCount&) = delete;
    HeapCount& operator=(const HeapCount&) = delete;
    long count() const { return count_; }

private:
    long count_ = 0;
};

}  // namespace bl::test
