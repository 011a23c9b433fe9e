// ZORVANTIX program entry: hands the arguments to the shell's start-up.
#include "shell/startup.h"

int main(int argc, char** argv) { return zv::MAIN__(argc, argv); }
