// The start-up check of the hooks, on every library of the program as the program links them:
// each hook is filled, by the function its definition names, but for the few optional by
// design; an emptied one stops the program naming the hook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/clock/tick_steps.h"
#include "runtime/core/hook.h"
#include "runtime/startup/hook_check.h"
#include "runtime/startup/host_startup.h"

namespace {

std::string joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += t + "\n";
  return all;
}

// Every test program links every library, as the program does: a new hook without its filler
// fails here.
TEST(HookCheck, EveryHookOfTheProgramIsFilledByTheFunctionItsDefinitionNames) {
  u32 n = 0;
  hooks_declared(&n);
  EXPECT_GT(n, 0u);
  EXPECT_EQ(joined(hook_problems()), "");
}

// One hook of each kind of upward call: start-up's, the tick's, the platform's into the window.
TEST(HookCheck, AnEmptiedHookIsNamedAndStopsStartUp) {
  struct Case {
    const char* name;
    void** hook;
  } cases[] = {
      {"startup_open_window", reinterpret_cast<void**>(&startup_open_window)},
      {"tick_present", reinterpret_cast<void**>(&tick_present)},
      {"tick_pads", reinterpret_cast<void**>(&tick_pads)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* const kept = *c.hook;
    ASSERT_NE(kept, nullptr);
    *c.hook = nullptr;
    const std::vector<std::string> problems = hook_problems();
    *c.hook = kept;
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_EQ(problems[0], std::string("hook ") + c.name + " is not filled");
  }
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        tick_present = nullptr;
        hooks_check();
        std::exit(0);
      },
      testing::ExitedWithCode(1), "FATAL: hook tick_present is not filled");
}

}  // namespace
