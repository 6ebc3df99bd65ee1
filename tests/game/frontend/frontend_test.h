// The set-up that tests of the front end's widgets and resources share: the engine's (the game's
// data seeded from the synthetic executable, the bindings, the heaps), the front end's 640x480
// display with its packer and palette rows, an empty video memory, and a Data folder made of
// the synthetic front end's files and a test's own, and for the shell's screens a scripted pad.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/engine/object/object.h"
#include "game/engine/pack/pack.h"
#include "game/engine/pad/pad.h"
#include "game/engine/palette/palette.h"
#include "game/engine/spool/spool.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/shell/shell.h"
#include "game/frontend/widgets/widgets.h"
#include "gpu/command/gpu.h"
#include "gpu/libgpu/libgpu.h"
#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "media/fileio/file_module.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/input/control_bindings.h"
#include "runtime/input/input.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/engine/engine_test.h"
#include "tests/support/run_program.h"
#include "tools/make_pre/pre_writer.h"
#include "tools/make_psx_region/psx_region.h"

#ifdef _WIN32
#include "runtime/host/win32/setenv_shim.h"
#endif

class FrontEndTest : public EngineTest {
 protected:
  // The 640 x 480 frame buffer as the drawing left it.
  static std::vector<u16> frame_buffer() {
    std::vector<u16> pixels(640 * 480);
    const RECT all{0, 0, 640, 480};
    StoreImage(&all, reinterpret_cast<u32*>(pixels.data()));
    DrawSync(0);
    return pixels;
  }
  void SetUp() override {
    EngineTest::SetUp();
    gpu_reset();
    PackOptionA = PackOptionB = 0;
    Pack_Init640x480();
    Pal_Init();
    Spool_Init();
    GPREManager = 0;
    FileIO_Init();
    Screen_Init(0);
    Screen_ClearOT();
    Gfx2D_ResetDepth();
  }
  void TearDown() override {
    if (scripted_pad_) {
      for (const char* name : {"ZEPT_INPUT", "ZEPT_KEYS", "ZEPT_NOGAMEPAD", "ZEPT_DETERMINISTIC"}) unsetenv(name);
      input_reset_for_tests();
      vblank_clock_reset();
    }
    if (!data_dir_.empty()) {
      unsetenv("ZEPT_DATA_DIR");
      data_folder_forget();
      data_set_dreamcast(false);
    }
    EngineTest::TearDown();
  }

  // The shell's screens on the scripted pad: a deterministic clock, no gamepads, the default
  // bindings with nothing scripted yet, the pads as at start, the display on and the idle time
  // reset. Undone at the end of the test.
  void use_scripted_pad() {
    setenv("ZEPT_DETERMINISTIC", "1", 1);
    setenv("ZEPT_NOGAMEPAD", "1", 1);
    unsetenv("ZEPT_KEYS");
    unsetenv("ZEPT_INPUT");
    vblank_clock_reset();
    input_default_bindings();
    input_reset_for_tests();
    Pad_InitAtStart();
    GShellDisplayOn = 1;
    Shell_ResetIdle();
    scripted_pad_ = true;
  }

  // Button words held from the given number of blanks after now on.
  static void script(const std::vector<std::pair<u32, u32>>& entries) {
    std::string text;
    const u32 now = vblank_count();
    for (const auto& [after, word] : entries) {
      char item[32];
      std::snprintf(item, sizeof item, "%s%u:%04x", text.empty() ? "" : ",", now + after, word);
      text += item;
    }
    setenv("ZEPT_INPUT", text.c_str(), 1);
    input_reset_for_tests();
  }

  // A Data folder of the synthetic front end's files and these.
  void use_data_files(const std::vector<pre::File>& extra = {}) {
    if (data_dir_.empty()) data_dir_ = test_temp_dir("Data");
    for (const auto& [name, bytes] : pre::frontend_files()) write_file(data_dir_ + "/" + name, bytes);
    for (const auto& [name, bytes] : extra) write_file(data_dir_ + "/" + name, bytes);
    setenv("ZEPT_DATA_DIR", data_dir_.c_str(), 1);
    setenv("ZEPT_HEADLESS", "1", 1);
    data_folder_forget();
    data_set_dreamcast(false);
    data_index_build();
  }

  static u16 vram(s32 x, s32 y) { return gpu_vram()[y * 1024 + x]; }
  static void set_vram(s32 x, s32 y, u16 v) { gpu_vram()[y * 1024 + x] = v; }
  static u32 heap_free() { return Mem_GetFree(1); }
  // The packets linked at one entry of the current table, head first.
  static std::vector<u32> linked_at(u32 entry) {
    std::vector<u32> packets;
    const u32 next_entry = entry ? psx_addr(&CurDispBuf->ot[entry - 1]) & 0xFFFFFF : 0xFFFFFF;
    for (u32 at = CurDispBuf->ot[entry] & 0xFFFFFF; at != next_entry && at != 0xFFFFFF;
         at = psx_ref<u32>(at | 0x80000000u) & 0xFFFFFF)
      packets.push_back(at | 0x80000000u);
    return packets;
  }
  // A heap block holding these bytes (as a screen's loaded file).
  static void* heap_copy(const std::string& bytes) {
    void* block = Mem_NewX(u32(bytes.size()), 1, 1);
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
  }

  std::string data_dir_;
  bool scripted_pad_ = false;
};
