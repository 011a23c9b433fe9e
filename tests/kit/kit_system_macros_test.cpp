// The kit's headers compile after the system headers whose macros are the
// most likely to take a kit name's place: <link.h> brings <elf.h> (EV_NONE,
// EV_CURRENT, ET_*, PT_*), <termios.h> and <sys/ioctl.h> bring hundreds of
// short capitalised names, <signal.h> and <sys/mman.h> more.  The kit names
// its constants in mixed case (kEvNone, kErrFileOpen, kMenuPlan), which no
// system header uses for a macro.  This file is compiled alone, never in a
// batch of sources, so the system headers come first whatever the build.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <netdb.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "kit/bigendian.h"
#include "kit/codestream.h"
#include "kit/contour_engine.h"
#include "kit/kit.h"
#include "kit/menuids.h"
#include "kit/pdfdoc.h"
#include "kit/window.h"

#include <gtest/gtest.h>

TEST(KitNames, StandBesideTheSystemMacros) {
  // The clash that once broke the plain build: <elf.h>'s EV_NONE is 0 and
  // the kit's first event kind is 0 too; both are usable side by side.
  EXPECT_EQ(EV_NONE, 0);
  EXPECT_EQ(kit::kEvNone, 0);
  EXPECT_NE(kit::kEvButton, kit::kEvMenu);
  EXPECT_EQ(kit::kRootWindow, 0);
}
