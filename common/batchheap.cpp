#include "common/batchheap.h"

#include <cstdint>
#include <cstdlib>

#include <link.h>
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

std::size_t map_program_image() {
#if defined(MADV_POPULATE_READ)
  std::size_t asked = 0;
  // the first object is the program itself; its read-only loads are the
  // code and the constant data
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) -> int {
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const auto& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) != 0) continue;
          const std::uintptr_t lo = (info->dlpi_addr + ph.p_vaddr) & ~std::uintptr_t{4095};
          const std::uintptr_t hi = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz + 4095) & ~std::uintptr_t{4095};
          if (madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_POPULATE_READ) == 0)
            *static_cast<std::size_t*>(out) += hi - lo;
        }
        return 1;
      },
      &asked);
  return asked;
#else
  return 0;
#endif
}

}  // namespace zv
