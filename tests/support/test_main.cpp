// The main of every test executable: PS1 memory is mapped first, while its addresses are free.
#include <gtest/gtest.h>

#include <atomic>

#include "runtime/host/host.h"
#include "runtime/settings/settings_file.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/run_program.h"

namespace {
// Every test reads and writes a Settings.ini of its own, never the developer's: keys someone
// rebound at home change no test's result.
class OwnSettings : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    std::string path = test_temp_dir("own_settings") + HOST_SEP + "Settings.ini";
    settings_use_path(path.c_str());
  }
  // A passed test's folders go (a build's tests leave gigabytes otherwise); a failed one's stay
  // to be looked at.
  void OnTestEnd(const testing::TestInfo& test) override {
    if (!test.result()->Failed()) remove_test_temp_dirs(test);
  }
};
}  // namespace

#if defined(_WIN32)
// Wine cannot end a process while one of its threads is still starting: the process dies of a
// segmentation fault after all its tests passed. Short tests meet it under load, with the
// threads started just before the end (gtest's watcher of the first SCOPED_TRACE, XInput's,
// SDL's). So the end waits until every thread has started, which a thread shows by passing
// the executable's TLS callbacks, before its own code runs.
namespace {
std::atomic<int> threads_started{0};
void __stdcall on_thread_event(void*, unsigned long reason, void*) {
  if (reason == 2) threads_started.fetch_add(1);  // DLL_THREAD_ATTACH
  if (reason == 3) threads_started.fetch_sub(1);  // DLL_THREAD_DETACH
}
}  // namespace
extern "C" __attribute__((section(".CRT$XLM"), used)) void(__stdcall* const zept_test_tls_callback)(void*, unsigned long,
                                                                                                     void*) =
    on_thread_event;

static void wait_for_starting_threads() {
  for (int waited = 0; waited < 5000; ++waited) {
    const u32 threads = host_thread_count();
    if (threads == 0 || threads <= static_cast<u32>(threads_started.load()) + 1) return;  // + the main thread
    host_sleep(1);
  }
}
#endif

int main(int argc, char** argv) {
  psx_test_memory();
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new OwnSettings);
  int result = RUN_ALL_TESTS();
#if defined(_WIN32)
  wait_for_starting_threads();
#endif
  return result;
}
