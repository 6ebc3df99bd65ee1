// The set-up the skater selects' tests share: the front end's display and files with the
// synthetic roster's front-end models, a scripted pad (directions held through the input layer,
// accept and back pressed at once) run from a frame callback at each flip, the sounds played and
// the packets each frame links.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/game/rindo.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/frontend/select/select.h"
#include "game/frontend/shell/shell.h"
#include "game/play/career/career.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/input/control_bindings.h"
#include "runtime/input/input.h"
#include "tests/game/frontend/frontend_test.h"
#include "tools/game_image/select_tables.h"

namespace skater_select_test {

inline std::vector<s32>& sounds() {
  static std::vector<s32> s;
  return s;
}
inline std::function<void(s32)>& on_frame() {
  static std::function<void(s32)> f;
  return f;
}
inline s32& frame() {
  static s32 n = 0;
  return n;
}
inline s32& frame_limit() {
  static s32 n = 0;
  return n;
}
inline u32 record_sound(s32 sound, s32, s32) {
  sounds().push_back(sound);
  return 0;
}
// A drawing packet linked in the frame: its code and first colour and corner, and (for a
// textured one) what it shows: the palette, the first corner's texture place and the page.
struct Packet {
  u8 code, r, g, b;
  s16 x, y;
  u8 u, v;
  u16 clut, tpage;
  bool textured_quad() const { return (code & 0xFC) == 0x2C || (code & 0xFC) == 0x3C; }
  bool colour(u8 red, u8 green, u8 blue) const { return r == red && g == green && b == blue; }
};
inline std::vector<Packet>& packets() {
  static std::vector<Packet> p;
  return p;
}
inline void record_add_prim(u32* entry, void* packet) {
  const auto* q = static_cast<const POLY_FT4*>(packet);
  // The page word's place differs between flat and shaded quads (+22, +26).
  const u16 page = (q->code & 0xFC) == 0x3C ? static_cast<const POLY_GT4*>(packet)->tpage : q->tpage;
  packets().push_back({q->code, q->r0, q->g0, q->b0, q->x0, q->y0, q->u0, q->v0, q->clut, page});
  AddPrim(entry, packet);
}
inline void next_frame() {
  ++frame();
  if (frame() > frame_limit()) {
    ADD_FAILURE() << "the screen was still running after " << frame_limit() << " frames";
    GAttractFlag = 1;
    return;
  }
  if (on_frame()) on_frame()(frame());
  packets().clear();
}
inline void flip() {
  next_frame();
  Screen_Flip();
}
inline void flip_full() {
  next_frame();
  Screen_FlipFullOT();
}

}  // namespace skater_select_test

class SkaterSelectTest : public FrontEndTest {
 protected:
  static constexpr u32 kLeft = 0x80, kRight = 0x20;  // pad words of the menu directions

  void SetUp() override {
    FrontEndTest::SetUp();
    std::vector<pre::File> models;
    for (s32 slot = 0; slot < ROSTER_ROWS; ++slot) {
      const std::string name = synthetic_frontend_model(slot);
      if (name.empty()) continue;
      models.emplace_back(name + ".PSX", synthetic_frontend_model_file(slot));
    }
    use_data_files(models);
    use_scripted_pad();
    hold(0);
    skater_select_test::sounds().clear();
    skater_select_test::on_frame() = nullptr;
    psx_test_redirect(at::SFX_PlayX.address, &skater_select_test::record_sound);
    psx_test_redirect(at::Screen_Flip.address, &skater_select_test::flip);
    psx_test_redirect(at::Screen_FlipFullOT.address, &skater_select_test::flip_full);
    skater_select_test::packets().clear();
    psx_test_redirect(at::AddPrim.address, &skater_select_test::record_add_prim);
    PREMgr_Create();
    Mess_LoadFont(const_cast<char*>("mainf.fnt"), -1, -1, -1);
    std::memset(CareerData.records, 0, sizeof CareerData.records);
    std::memset(CareerData.skater, 0, 9);
    CareerData.trucks[0] = CareerData.trucks[1] = TRUCKS_MEDIUM;
    GHiddenSlotBefore = GHiddenSlotBefore2P = 0;
    SkaterList = nullptr;
    GameMode = GAMEMODE_FREE_SKATE;
  }
  void TearDown() override {
    skater_select_test::on_frame() = nullptr;
    FrontEndTest::TearDown();
  }

  // Runs a screen with `on_frame` called at each flip (frame 1 first); a screen still running
  // after `limit` frames is left through the attract flag (and the test fails).
  static s32 run(s32 (*screen)(), std::function<void(s32)> on_frame, s32 limit = 900) {
    skater_select_test::frame() = 0;
    skater_select_test::frame_limit() = limit;
    skater_select_test::on_frame() = std::move(on_frame);
    const s32 result = screen();
    skater_select_test::on_frame() = nullptr;
    return result;
  }
  // The pad word held from now on (the pads see it at the next blank).
  static void hold(u32 word) {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%04x", vblank_count(), word);
    setenv("ZEPT_INPUT", text, 1);
    input_reset_for_tests();
  }
  static void press(s32 pad, int button) { Controls[pad].button[button].pressed = 1; }
  // The skaters on the skater list, newest first.
  static std::vector<CRindo*> previews() {
    std::vector<CRindo*> v;
    for (CBody* b = SkaterList; b; b = next_body(b)) v.push_back(static_cast<CRindo*>(b));
    return v;
  }
  static std::vector<s32>& sounds() { return skater_select_test::sounds(); }
  // The packets linked so far in the frame (at the flip: all of the frame's 2D pieces).
  static const std::vector<skater_select_test::Packet>& packets() { return skater_select_test::packets(); }
};
