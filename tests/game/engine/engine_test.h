// The set-up that tests of the engine's top level share: the game's data area cleared and
// seeded from the synthetic executable's tables, every binding's jump in place (a test's own
// jumps are written back at its end), the heaps laid out as the game lays them out, and a
// display buffer to draw into.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/clock/vsync.h"
#include "tests/support/psx_jumps.h"
#include "tests/support/psx_test_memory.h"
#include "tools/game_image/game_image.h"

// The executable's data and uninitialised data.
inline constexpr u32 kGameDataStart = 0x8009e000, kGameDataEnd = 0x800dc950;
// Test records and test functions' entry points, in the console's kernel area, which neither
// the game nor its heaps use.
inline constexpr u32 kTestRecords = 0x80001000, kTestRecordsEnd = 0x80006000;
inline constexpr u32 kTestCode = 0x80006000;

inline u32 test_record_next = kTestRecords;
// A zero-filled test record of the kernel area (in order of asking, cleared with each test).
template <class T>
T* test_record() {
  const u32 at = test_record_next;
  test_record_next = (at + sizeof(T) + 15) & ~15u;
  EXPECT_LE(test_record_next, kTestRecordsEnd);
  std::memset(psx_ptr<void>(at), 0, sizeof(T));
  return psx_ptr<T>(at);
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    psx_ram_end = 0x80200000;
    psx_test_clear(kGameDataStart, kGameDataEnd - kGameDataStart);
    game_image_seed_all();
    install_bindings_once();
    libgpu_reset_state();
    vblank_callback = 0;
    pause_reports_forget();
    NumPlayers = 1;
    Init_ResetMemory(16);
    test_record_next = kTestRecords;
  }
  void TearDown() override {
    bindings_write_jumps();
    unsetenv("ZEPT_TRACE_CULL");
  }
  // A level's display, with the current buffer ready for a frame.
  static void level_display() {
    Db_Init();
    Db_BeginFrame();
    Game_SetPolyBufferLimit();
  }
};
