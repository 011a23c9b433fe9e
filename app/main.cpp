// ZORVANTIX program entry: installs the dialogs and hands the arguments to
// the shell's start-up.
#include "dialogs/install_dialogs.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  zv::install_dialogs();
  return zv::MAIN__(argc, argv);
}
