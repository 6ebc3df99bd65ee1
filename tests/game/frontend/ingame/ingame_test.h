// The in-game menus' test world: the engine's and the front end's, pads 1 and 2 connected, a
// recorder of the sounds played, a font, free skate with one bare skater, the menus made; the
// tape hooks as the program filled them are put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/flash/flash.h"
#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/engine/trigger/trigger.h"
#include "game/frontend/cheats/cheats.h"
#include "game/frontend/ingame/ingame.h"
#include "game/play/career/career.h"
#include "game/play/pickups/pickups.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/clock/game_vblank_count.h"
#include "tests/game/frontend/frontend_test.h"
#include "tools/game_image/game_image.h"
#include "tools/make_fnt/fnt_writer.h"

namespace ingame_test {

struct Sound {
  s32 id, volume;
};

class InGame : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    std::memset(Controls, 0, sizeof(SControl) * 2);
    Controls[0].connection = Controls[1].connection = PAD_CONNECTED;
    sounds.clear();
    psx_test_redirect(at::SFX_PlayX.address, +[](s32 id, s32 volume, s32) -> u32 {
      sounds.push_back({id, volume});
      return 1;
    });
    Mess_LoadFont(const_cast<char*>("mainf.fnt"), static_cast<char*>(heap_copy(fnt_build(fnt_test_font(60)))), -1,
                  -1, -1);
    GameMode = 2;
    NumPlayers = 1;
    IdleCountdown = 100;
    Skater1 = test_record<CRindo>();
    Skater2 = nullptr;
    Front_CreateMenus();
  }
  static void press(int pad, int button) { Controls[pad].button[button].pressed = 1; }
  static void hold(int pad, int button, bool on = true) { Controls[pad].button[button].held = on; }
  // One step of a menu code past its ignored steps, accepting the line of a text.
  static void choose(s32 code, u32 menu, u32 text) {
    Front_SelectLine(menu, text);
    PausedStatus = code;
    GamePaused = 1;
    GMenuIgnoreFrames = 11;
    press(0, PAD_ACCEPT);
    Front_Update();
  }
  // A new frame: an empty table and primitive buffer.
  static void frame() {
    Screen_ClearOT();
    PrimPtr = CurDispBuf->prim_start | 0x80000000u;
  }
  static std::vector<std::string> shown_lines(u32 menu) {
    std::vector<std::string> out;
    const CMenu* m = Front_Menu(menu);
    for (u32 i = 0; i < m->count; ++i)
      if (m->lines[i].shown) out.push_back(m->lines[i].text);
    return out;
  }
  static inline std::vector<Sound> sounds;
};

}  // namespace ingame_test
