// Holds Wine's desktop for a whole test run (Windows only; started by .ci/wine-session).
//
// Under Wine the desktop's window manager (explorer.exe /desktop) is started by the first
// program that needs the desktop, and it inherits that program's Unix standard error: a test's
// child that opens a window first hands its test's output pipe to the manager. The manager stays
// until a second after the last program on the desktop has gone, so ctest, which reads the pipe
// until every writer has closed it, holds that test, "[  PASSED  ]" printed and its process
// ended, until a pause in the run's windowed tests, or times it out. This program, started with
// no output before the tests, makes the desktop itself and stays on it until the Wine server is
// ended: no test starts the manager. It prints one line once the desktop is there.
#include <windows.h>

#include <cstdio>

int main() {
  if (!GetDesktopWindow()) {
    std::fprintf(stderr, "desktop_holder: no desktop\n");
    return 1;
  }
  std::puts("desktop_holder: the desktop is held");
  std::fflush(stdout);
  Sleep(INFINITE);
  return 0;
}
