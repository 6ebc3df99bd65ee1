// What the selection screens' tests share: the front end's set-up with the synthetic Data
// folder, the shell's sounds recorded, a scripted pad, and a hook on every flip.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/frontend/select/select.h"
#include "game/frontend/shell/shell.h"
#include "game/play/career/career.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/input/control_bindings.h"
#include "runtime/input/input.h"
#include "tests/game/frontend/frontend_test.h"

// Lets a test drive a selection screen from inside the screen's own loop. Each redirected flip
// counts a frame and calls the test's hook, which can press buttons or read state at a chosen
// frame, while redirected sounds are collected in order for comparison. This state is static and
// outlives a fixture object, so SetUp resets it before each test.
class SelectTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    use_data_files();
    use_scripted_pad();
    sounds().clear();
    on_flip() = nullptr;
    frames() = 0;
    psx_test_redirect(at::SFX_PlayX.address, &record_sound);
    psx_test_redirect(at::Screen_FlipWithHook.address, &flip);
    PREMgr_Create();
    Career_Init();
    Mess_LoadFont(const_cast<char*>("mainf.fnt"), -1, -1, -1);
  }
  // Static because the redirects take plain functions, which have no fixture object to reach.
  static std::vector<s32>& sounds() {
    static std::vector<s32> s;
    return s;
  }
  static std::function<void()>& on_flip() {
    static std::function<void()> f;
    return f;
  }
  static s32& frames() {
    static s32 n = 0;
    return n;
  }
  static constexpr u32 kUp = 0x10, kRight = 0x20, kDown = 0x40, kLeft = 0x80, kTriangle = 0x1000, kCross = 0x4000;

 private:
  static u32 record_sound(s32 sound, s32, s32) {
    sounds().push_back(sound);
    return 0;
  }
  // The count rises first, so the hook sees 1 at the first flip. The hook runs before the real
  // flip, so what it changes is in place when the screen's loop resumes.
  static void flip() {
    ++frames();
    if (on_flip()) on_flip()();
    Screen_FlipWithHook();
  }
};
