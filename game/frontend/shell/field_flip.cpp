// The front end's wait for the next display field, which the flips of its screens go through.
#include "game/frontend/shell/shell.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/clock/vsync.h"

void Shell_WaitFieldFlip() {
  at::VSync(0);
  // The field changes with every blank: wait blank by blank (a clock that only moves when the
  // game waits moves here too), at most two more.
  for (int blanks = 0; blanks < 2 && at::GetODE() == u32(GShellFieldFlag); ++blanks) at::VSync(0);
  GShellFieldFlag = GShellFieldFlag ? 0 : 1;
}
PSX_C(0x80059018, "Shell_WaitFieldFlip(void)", Shell_WaitFieldFlip);
