// The front end's costs beside the tick they must fit in: one menu frame (the table cleared, a
// 7-entry VerticalMenu drawn with its highlight, the flip's walk of the table), with a plain copy
// of the frame's primitive bytes beside it; and a 640x240 background loaded with LoadBMPToScreen
// (palette, line doubling, upload), with a plain copy of the same frame into video memory; and
// the in-game menus' step and drawing (Front_Update and Front_Display) during play and on the
// results screen.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/support/measure.h"
#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"
#include "game/engine/pad/pad.h"
#include "game/engine/palette/palette.h"
#include "game/engine/text/text.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/widgets/widgets.h"
#include "gpu/command/gpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/memory/psx_memory.h"
#include "tools/game_image/game_image.h"
#include "tools/make_pre/pre_writer.h"

#ifdef _WIN32
#include "runtime/host/win32/setenv_shim.h"
#endif

namespace {

using clock_type = std::chrono::steady_clock;
constexpr double tick_us = 1e6 / 60;

void front_end_memory() {
  std::memset(psx_ptr(0x80100000), 0, 0xF0000);
  HeapTable[0] = {0x80100000, 0x80100010};
  HeapTable[1] = {0x80100010, 0x801F0000};
  Mem_Init();
  gpu_reset();
  Pack_Init640x480();
  Pal_Init();
}

// The median of `rounds` rounds of `runs` calls, in microseconds a call.
template <class F>
double median_of(int rounds, int runs, F f) {
  BenchRuns figures;
  for (int r = 0; r < rounds; ++r) {
    const auto start = clock_type::now();
    for (int i = 0; i < runs; ++i) f();
    figures.add(std::chrono::duration<double, std::micro>(clock_type::now() - start).count() / runs);
  }
  return figures.median();
}

std::string frontend_file(const char* name) {
  for (auto& [n, bytes] : pre::frontend_files())
    if (n == name) return bytes;
  return {};
}

}  // namespace

int main() {
  setenv("ZEPT_FAST", "1", 1);  // the loader's VSync does not wait for the clock
  if (!psx_memory_map().kseg0) {
    std::fprintf(stderr, "frontend_bench: cannot map PS1 memory\n");
    return 1;
  }
  bindings_install();
  game_image_seed_all();
  front_end_memory();

  const std::string background = frontend_file("main_h.bmp");
  Screen_Init(0);
  {
    void* block = Mem_NewX(u32(background.size()), 1, 1);
    std::memcpy(block, background.data(), background.size());
    LoadBMPToScreen(block);
  }
  const std::string font = frontend_file("mainf.fnt");
  char* font_block = static_cast<char*>(Mem_NewX(u32(font.size()), 1, 1));
  std::memcpy(font_block, font.data(), font.size());
  Mess_LoadFont(const_cast<char*>("mainf.fnt"), font_block, -1, -1, -1);
  Mess_SetFontScale(200);
  const char* texts[7] = {"CAREER", "SINGLE SESSION", "FREE SKATE", "TWO PLAYERS", "OPTIONS", "VIEW VIDEOS", "QUIT"};
  VerticalMenu* menu = VerticalMenu_VerticalMenu(static_cast<VerticalMenu*>(Mem_NewX(sizeof(VerticalMenu), 1, 1)), 100,
                                                 398, 15, texts, 7, nullptr, nullptr, 0);
  VerticalMenu_setSprites(menu, Sprite_NewCapture(0, 0, 24, 40, 1, 32, 128), Sprite_NewCapture(30, 0, 24, 40, 1, 32, 128));
  u32 bytes = 0;
  const double menu_frame = median_of(5, 120, [&] {
    Screen_ClearOT();
    Gfx2D_ResetDepth();
    const u32 start = PrimPtr;
    VerticalMenu_draw(menu);
    bytes = PrimPtr - start;
    Screen_Flip();
  });
  static u8 primitives[81920], copied[81920];
  const double prim_copy = median_of(5, 120, [&] { std::memcpy(copied, primitives, bytes); });
  std::printf("frontend: one menu frame (7 entries with the highlight, %u primitive bytes): %.1f us (%.2f %% of a "
              "tick); a plain copy of its primitive bytes %.2f us\n",
              bytes, menu_frame, 100 * menu_frame / tick_us, prim_copy);
  const double load = median_of(5, 20, [&] {
    void* block = Mem_NewX(u32(background.size()), 1, 1);
    std::memcpy(block, background.data(), background.size());
    LoadBMPToScreen(block);
  });
  static u16 frame[640 * 480];
  std::memset(frame, 0x5a, sizeof frame);
  const double copy = median_of(5, 20, [&] {
    for (int y = 0; y < 480; ++y) std::memcpy(gpu_vram() + y * 1024, frame + y * 640, 640 * 2);
  });
  std::printf("frontend: LoadBMPToScreen of 640x240: %.1f us (%.2f %% of a tick); a plain copy of its 640x480 frame "
              "into video memory %.1f us (%.2f %%)\n",
              load, 100 * load / tick_us, copy, 100 * copy / tick_us);

  // The in-game menus: one player on a level, the pad connected, nothing pressed.
  Controls[0].connection = PAD_CONNECTED;
  NumPlayers = 1;
  GameMode = 2;
  IdleCountdown = 100;
  auto* skater = static_cast<CRindo*>(Mem_NewX(sizeof(CRindo), 1, 1));
  std::memset(skater, 0, sizeof(CRindo));
  skater->panel.score = 12345;
  Skater1 = skater;
  Front_CreateMenus();
  const auto menu_step = [] {
    Screen_ClearOT();
    PrimPtr = CurDispBuf->prim_start | 0x80000000u;
    Front_Update();
    Front_Display();
  };
  PausedStatus = PAUSED_NO;
  const double play = median_of(5, 200, menu_step);
  PausedStatus = PAUSED_RESULTS;
  GamePaused = 1;
  GMenuIgnoreFrames = 11;
  const double results = median_of(5, 200, menu_step);
  std::printf("frontend: in-game menus' step and drawing: in play %.2f us (%.3f %% of a tick), on the results screen "
              "%.1f us (%.3f %%)\n",
              play, 100 * play / tick_us, results, 100 * results / tick_us);
  return 0;
}
