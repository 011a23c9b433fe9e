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

std::size_t prepare_batch_heap(std::size_t pad, std::size_t map_from) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && defined(M_TOP_PAD)
  constexpr std::uintptr_t kHuge = 2u << 20;
  if (mallopt(M_TOP_PAD, static_cast<int>(pad)) == 0) return 0;
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(map_from));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * pad));
  // A block larger than the heap's free top makes it grow by the block and
  // the pad; freed, it returns to that top.  The block is never written.
  void* probe = std::malloc(kHuge / 2);
  if (!probe) return 0;
  const auto from = reinterpret_cast<std::uintptr_t>(probe);
  std::free(probe);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uintptr_t a = (from + kHuge - 1) / kHuge * kHuge, b = end / kHuge * kHuge;
  // A heap not made by brk (a checking allocator) is left alone.
  if (end == static_cast<std::uintptr_t>(-1) || b <= a || b - a > 4 * pad) return 0;
  // The heap below the first huge-page boundary would take 4 KB pages: a
  // block that is never written holds it, so allocations start at the
  // boundary.  (Kept for the run: it costs address space, no memory.)
  if (a - from > 64) batch_heap_hold = std::malloc(a - from - 32);
  if (madvise(reinterpret_cast<void*>(a), b - a, MADV_HUGEPAGE) != 0) return 0;
  return b - a;
#else
  (void)pad;
  (void)map_from;
  return 0;
#endif
}

}  // namespace zv
