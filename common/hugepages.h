#pragma once
// An allocator for the program's few very large arrays (a grid's columns of
// every level): blocks from 8 MB on are mapped on their own and offered to
// the system's transparent huge pages, so filling them costs one page fault
// per 2 MB instead of one per 4 KB; smaller blocks come from the heap.  A
// vector sized with resize() or the count constructor is left unwritten
// (default-initialised, not zeroed): its user writes every value before
// reading it, and the pages are first touched by those writes.
#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace zv {

inline constexpr std::size_t HUGE_BLOCK_FROM = 8u << 20;

inline void* huge_block_allocate(std::size_t bytes, std::size_t from = HUGE_BLOCK_FROM) {
  if (bytes >= from) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(p, bytes, MADV_HUGEPAGE);  // advice only: the system may refuse it
#endif
    return p;
  }
  return ::operator new(bytes);
}

inline void huge_block_free(void* p, std::size_t bytes, std::size_t from = HUGE_BLOCK_FROM) noexcept {
  if (!p) return;
  if (bytes >= from) munmap(p, bytes);
  else ::operator delete(p);
}

// From: the smallest block (bytes) mapped on its own.
template <class T, std::size_t From = HUGE_BLOCK_FROM>
struct HugePageAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = HugePageAllocator<U, From>;
  };
  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U, From>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(huge_block_allocate(n * sizeof(T), From));
  }
  void deallocate(T* p, std::size_t n) noexcept { huge_block_free(p, n * sizeof(T), From); }
  // Default-initialisation: no value is written for a value-less element.
  template <class U>
  void construct(U* p) noexcept(noexcept(::new(static_cast<void*>(p)) U)) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(static_cast<A&&>(a)...);
  }
  template <class U>
  bool operator==(const HugePageAllocator<U, From>&) const noexcept {
    return true;
  }
};

}  // namespace zv
