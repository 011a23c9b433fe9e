// The memory of a batch run: the heap grown once and offered to huge pages
// from a boundary on (the memory below it held unwritten), and the
// program's code mapped at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/batchheap.h"

namespace {

// The line starting with `key` of the mapping of /proc/self/smaps that
// holds address a.
std::string smaps_line_at(std::uintptr_t a, const std::string& key) {
  std::ifstream in("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    std::uintptr_t lo = 0, hi = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> lo >> dash >> hi && dash == '-' && line.find(' ') != std::string::npos &&
        line.find(':') > line.find(' ')) {
      inside = a >= lo && a < hi;
      continue;
    }
    if (inside && line.rfind(key, 0) == 0) return line;
  }
  return {};
}
std::string flags_of_mapping_at(std::uintptr_t a) { return smaps_line_at(a, "VmFlags:"); }

// The kB of a "Size:" or "Rss:" line.
long kb_of(const std::string& line) {
  std::istringstream in(line.substr(line.find(':') + 1));
  long v = -1;
  in >> v;
  return v;
}

TEST(BatchHeap, GrowsOnceAndOffersHugePagesFromABoundary) {
  const std::size_t advised = zv::prepare_batch_heap(8u << 20);
  // plain skip: a property of the allocator or kernel, nothing missing
  if (advised == 0)
    GTEST_SKIP() << "the allocator keeps no brk heap here (a checking allocator) or the system offers no huge pages";
  EXPECT_EQ(advised % (2u << 20), 0u);
  EXPECT_GE(advised, 6u << 20);
  ASSERT_NE(zv::batch_heap_hold, nullptr);
  // a block larger than any freed one comes from the advised part, at or
  // above the boundary
  void* p = std::malloc(300000);
  ASSERT_NE(p, nullptr);
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  EXPECT_GT(at, reinterpret_cast<std::uintptr_t>(zv::batch_heap_hold));
  // (its first bytes lie just below the boundary, with its header)
  const std::string flags = flags_of_mapping_at(at + 65536);
  EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
  std::free(p);
}

// The program's code is mapped whole at once: its mapping is resident
// from end to end.
TEST(BatchHeap, ProgramCodeIsMappedAtOnce) {
  const std::size_t asked = zv::map_program_image();
  // plain skip: a property of the kernel, nothing missing
  if (asked == 0) GTEST_SKIP() << "the system offers no call to map a file's pages at once";
  const auto code = reinterpret_cast<std::uintptr_t>(&zv::map_program_image);
  const long size = kb_of(smaps_line_at(code, "Size:")), rss = kb_of(smaps_line_at(code, "Rss:"));
  ASSERT_GT(size, 0);
  EXPECT_EQ(rss, size);
}

}  // namespace
