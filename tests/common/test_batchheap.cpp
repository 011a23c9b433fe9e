// The memory of a batch run: the heap grown once and offered to huge pages
// from a boundary on (the memory below it held unwritten), and the
// program's code mapped at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// A checking allocator (the address and thread sanitizers') takes the
// place of the C library's and keeps no heap grown by brk.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kCheckingAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kCheckingAllocator = true;
#else
constexpr bool kCheckingAllocator = false;
#endif
#else
constexpr bool kCheckingAllocator = false;
#endif

// What is wrong with the heap prepare_batch_heap leaves ("" when nothing).
std::string batch_heap_faults() {
  const std::size_t advised = zv::prepare_batch_heap(8u << 20);
  if (advised == 0) return "no part of the heap offered to huge pages";
  std::string faults;
  if (advised % (2u << 20) != 0) faults += "the part offered is not whole huge pages; ";
  if (advised < (6u << 20)) faults += "the part offered is " + std::to_string(advised) + " bytes; ";
  if (zv::batch_heap_hold == nullptr) return faults + "no block holds the heap below the boundary";
  // a block larger than any freed one comes from the advised part, at or
  // above the boundary
  void* p = std::malloc(300000);
  if (p == nullptr) return faults + "no block of 300000 bytes";
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  if (at <= reinterpret_cast<std::uintptr_t>(zv::batch_heap_hold)) faults += "a new block lies below the hold; ";
  // (its first bytes lie just below the boundary, with its header)
  const std::string flags = flags_of_mapping_at(at + 65536);
  if (flags.find(" hg") == std::string::npos) faults += "the block's pages are not offered: " + flags;
  std::free(p);
  return faults;
}

// The heap is prepared as the program prepares it at its start: in a
// process of its own (the test program started again for this test alone),
// so that what the tests run before it left on the heap plays no part.
TEST(BatchHeapDeathTest, GrowsOnceAndOffersHugePagesFromABoundary) {
  // plain skip: the checking allocator of a sanitizer build, a choice of the build, nothing missing
  if (kCheckingAllocator) GTEST_SKIP() << "a checking allocator keeps no brk heap";
  // plain skip: a kernel built without transparent huge pages, a property of the system, nothing missing
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) GTEST_SKIP() << "no huge pages here";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string faults = batch_heap_faults();
        std::fprintf(stderr, "%s\n", faults.empty() ? "heap prepared" : faults.c_str());
        std::fflush(stderr);
        std::_Exit(faults.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "heap prepared");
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
