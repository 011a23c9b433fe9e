#include "common/batchheap.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zv {

void* batch_heap_hold = nullptr;

std::size_t prepare_batch_heap(std::size_t pad) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && defined(M_TOP_PAD)
  constexpr std::uintptr_t kHuge = 2u << 20;
  if (mallopt(M_TOP_PAD, static_cast<int>(pad)) == 0) return 0;
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * pad));
  // Blocks up to 4 MB from the heap (the hold below among them).
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  // A block larger than the heap's free top makes it grow by the block and
  // the pad; freed, it returns to that top.  The block is never written,
  // but the allocator marks the heap right after it: that page is taken in
  // 4 KB pages, and so is the huge page around it.
  const std::size_t kProbe = mallinfo2().keepcost + (64u << 10);  // beyond the free top
  void* probe = std::malloc(kProbe);
  if (!probe) return 0;
  const auto from = reinterpret_cast<std::uintptr_t>(probe);
  std::free(probe);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uintptr_t marked = from + kProbe + 64;
  const std::uintptr_t a = (marked + kHuge - 1) / kHuge * kHuge, b = end / kHuge * kHuge;
  // A heap not made by brk (a checking allocator) is left alone.
  if (end == static_cast<std::uintptr_t>(-1) || end < from || b <= a || b - a > 4 * pad) return 0;
  // The heap below that huge-page boundary would take 4 KB pages: a block
  // that is never written holds it, so allocations start at the boundary.
  // (Kept for the run: it costs address space, no memory.)
  batch_heap_hold = std::malloc(a - from - 32);
  if (madvise(reinterpret_cast<void*>(a), b - a, MADV_HUGEPAGE) != 0) return 0;
  return b - a;
#else
  (void)pad;
  return 0;
#endif
}

}  // namespace zv
