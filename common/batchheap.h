#pragma once
// The memory of a short batch run (automatic mode): a run that draws one or
// a few pictures and ends touches most of its heap and much of its code
// once, and each first touch of a 4 KB page is a page fault.  The heap,
// grown in one large step at the start and offered to the system's
// transparent huge pages, costs a fault per 2 MB instead, and the code is
// mapped in one call.  Only memory placement changes: no value, no file.
#include <cstddef>

namespace zv {

// Grow the heap by `pad` bytes at once, keep freed heap memory for reuse,
// serve blocks up to 4 MB from the heap, and advise huge pages on the grown
// part.  Call once, early, in a run that will not live long.
// Returns the bytes advised (0 when the C library or the system offers no
// such control).
std::size_t prepare_batch_heap(std::size_t pad = 16u << 20);

// Map the program's own code and constant data at once (one call), not a
// page fault per 64 KB as the run first reaches each part.  Returns the
// bytes asked for (0 when the system offers no such call).
std::size_t map_program_image();

// The never-written block below the first huge-page boundary (null when
// none was needed).
extern void* batch_heap_hold;

}  // namespace zv
