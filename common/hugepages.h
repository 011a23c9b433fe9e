#pragma once
// An allocator for the program's few very large arrays (a grid's columns of
// every level): blocks from 8 MB on are mapped on their own and offered to
// the system's transparent huge pages, so filling them costs one page fault
// per 2 MB instead of one per 4 KB; smaller blocks come from the heap.  The
// values are what std::vector puts there (the allocator only places them).
#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace zv {

inline constexpr std::size_t HUGE_BLOCK_FROM = 8u << 20;

inline void* huge_block_allocate(std::size_t bytes) {
  if (bytes >= HUGE_BLOCK_FROM) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(p, bytes, MADV_HUGEPAGE);  // advice only: the system may refuse it
#endif
    return p;
  }
  return ::operator new(bytes);
}

inline void huge_block_free(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (bytes >= HUGE_BLOCK_FROM) munmap(p, bytes);
  else ::operator delete(p);
}

template <class T>
struct HugePageAllocator {
  using value_type = T;
  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(huge_block_allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { huge_block_free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace zv
