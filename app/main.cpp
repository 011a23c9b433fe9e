// ZORVANTIX program entry: installs the dialogs and hands the arguments to
// the shell's start-up.
#include "common/batchheap.h"
#include "dialogs/install_dialogs.h"
#include "shell/startup.h"

namespace {
// Arguments mean automatic mode, a short run: its heap is laid out and its
// code mapped for few page faults before the program's own start-up tables
// are built (this runs ahead of every static initialiser of the program;
// the C library hands an initialiser the arguments of main).
__attribute__((constructor(101))) void batch_memory(int argc, char**, char**) {
  if (argc > 1) {
    zv::prepare_batch_heap();
    zv::map_program_image();
  }
}
}  // namespace

int main(int argc, char** argv) {
  zv::install_dialogs();
  return zv::MAIN__(argc, argv);
}
