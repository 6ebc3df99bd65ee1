// The frame display: view layouts chosen with the select buttons, the pause darkening, the
// black bars' packets, the replay-camera values and the primitive-memory trace.
#include <string>
#include <vector>

#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/frontend/ingame/ingame.h"
#include "game/play/panel/panel.h"
#include "game/play/skater/skater.h"
#include "game/world/bits/bits.h"
#include "game/world/render/render.h"
#include "tests/game/engine/engine_test.h"
#include "tools/game_image/game_tables.h"

namespace {

// Drives Game_Display and the drawing calls under it, then checks what they leave: the layout, the
// camera values, the darkening level, the packets in primitive memory and the order of calls. The
// fixture puts recorders in place of the calls beyond the module. Button state is written straight
// into Controls, and each test starts with two players and a frame already begun, since packets
// are appended at PrimPtr.
class Views : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // EngineTest::SetUp leaves one player, and Db_Init sizes the primitive block by the player
    // count, so this goes between the two calls.
    NumPlayers = 2;
    level_display();
    // What the frame display calls beyond this module draws nothing here.
    calls.watch<at::Ob_AI.address, at::M3d_RenderSetup.address, at::M3d_Render.address,
                at::M3d_RenderBackground.address, at::M3d_SetViewportDrawArea.address, at::Bit_DisplayAll.address,
                at::Panel_Display.address, at::Front_Display.address, at::Display_Viewport.address>();
  }
  CallRecorder calls;
  // Player 1 holds select for one frame, then lets go for one.
  static void tap_select1() {
    // The layout steps when the button goes from up to held, so the second frame, with it
    // released, is needed before another tap can count.
    Controls[0].button[PAD_CAMERA].held = 1;
    Game_Display();
    Controls[0].button[PAD_CAMERA].held = 0;
    Game_Display();
  }
  static void press_select2() {
    Controls[1].button[PAD_CAMERA].pressed = 1;
    Game_Display();
  }
  int viewports_drawn() const {
    int n = 0;
    for (const std::string& c : calls.names()) n += c.rfind("Display_Viewport", 0) == 0;
    return n;
  }
};

TEST_F(Views, EitherSelectCyclesTheTwoPlayerLayouts) {
  Game_Display();
  EXPECT_EQ(SplitLayout, 1) << "two players never get the single view";
  std::vector<s32> seen;
  for (int i = 0; i < 3; ++i) {
    tap_select1();
    seen.push_back(SplitLayout);
  }
  for (int i = 0; i < 3; ++i) {
    press_select2();
    seen.push_back(SplitLayout);
    EXPECT_EQ(Controls[1].button[PAD_CAMERA].pressed, 0);
  }
  EXPECT_EQ(seen, (std::vector<s32>{2, 3, 1, 2, 3, 1}));
  // Held on: one step only.
  Controls[0].button[PAD_CAMERA].held = 1;
  Game_Display();
  Game_Display();
  EXPECT_EQ(SplitLayout, 2);
}

TEST_F(Views, HorseKeepsTheSingleViewAndSelectTogglesItsFraming) {
  GameMode = GAMEMODE_HORSE;
  Game_Display();
  EXPECT_EQ(SplitLayout, 0);
  calls.clear();
  tap_select1();
  EXPECT_EQ(AltSingleView, 1);
  EXPECT_EQ(ReplayCameraValues[0], 386);
  EXPECT_EQ(viewports_drawn(), 2) << "one view per frame";
  tap_select1();
  EXPECT_EQ(AltSingleView, 0);
  press_select2();
  EXPECT_EQ(SplitLayout, 0) << "the second player's select does not split it";
  EXPECT_EQ(ReplayCameraValues[0], 290);
  EXPECT_EQ(ReplayCameraValues[1], 150);
  EXPECT_EQ(ReplayCameraValues[2], -108);
}

TEST_F(Views, LayoutsWriteTheirCameraValuesOutsideMenus) {
  const s32 expected[4][3] = {{290, 150, -108}, {286, 118, -140}, {450, 60, -120}, {642, 32, -172}};
  // With two players layout 0 would not last, so its row could not be checked.
  NumPlayers = 1;
  for (s32 layout = 0; layout < 4; ++layout) {
    SplitLayout = layout;
    Game_Display();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReplayCameraValues[i], expected[layout][i]) << layout;
  }
  // Layout 1 would write 286; the 642 left by layout 3 shows that a menu stops the write.
  InMenu = 1;
  SplitLayout = 1;
  Game_Display();
  EXPECT_EQ(ReplayCameraValues[0], 642);
}

TEST_F(Views, PauseDarkensInStepsOfFourUpToForty) {
  GamePaused = 1;
  std::vector<s32> levels;
  u32 at = 0;
  for (int i = 0; i < 11; ++i) {
    // Beginning a frame puts PrimPtr back at the buffer's start, so `at` ends on the eleventh
    // frame's quad.
    level_display();
    at = PrimPtr + 24;  // after the bar of layout 1
    Game_Display();
    levels.push_back(DarkenLevel);
  }
  EXPECT_EQ(levels, (std::vector<s32>{4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 40}));
  // A subtracting grey quad over everything, its draw mode in front of it.
  const POLY_F4* quad = psx_ptr<POLY_F4>(at);
  EXPECT_EQ(quad->r0, 40);
  EXPECT_EQ(quad->b0, 40);
  EXPECT_EQ(quad->code, 0x2A);
  // Entry 1 points at the draw mode packet, 24 bytes after the quad, so the GPU takes the
  // subtracting mode before it draws the quad.
  EXPECT_EQ(CurDispBuf->ot[1] & 0xFFFFFF, (at + 24) & 0xFFFFFF);
  EXPECT_EQ(psx_ref<u32>(at + 28), 0xE1000640u);
  // The darkening goes from 40 to 0 in one frame, although GamePaused is still set.
  PausedStatus = 33;  // the HORSE turn start
  Game_Display();
  EXPECT_EQ(DarkenLevel, 0);
  PausedStatus = 0;
  GamePaused = 0;
  Game_Display();
  EXPECT_EQ(DarkenLevel, 0);
}

TEST_F(Views, BlackBarsAreOpaqueFlatQuadsAtEntryTwo) {
  const u32 at = PrimPtr;
  BlackOut(254, 0, 4, 240);
  EXPECT_EQ(PrimPtr, at + 24);
  const u32* w = psx_ptr<u32>(at);
  EXPECT_EQ(w[0] >> 24, 5u);
  EXPECT_EQ(w[1], 0x28000000u);
  const s16* xy = psx_ptr<s16>(at + 8);
  // Corners go top left, top right, bottom left, bottom right, with one added to the far edges:
  // 254 + 4 + 1 = 259 and 0 + 240 + 1 = 241.
  EXPECT_EQ(std::vector<s16>(xy, xy + 8), (std::vector<s16>{254, 0, 259, 0, 254, 241, 259, 241}));
  EXPECT_EQ(CurDispBuf->ot[2] & 0xFFFFFF, at & 0xFFFFFF);
}

TEST_F(Views, TracingPrintsOnePolybufLinePerFrame) {
  setenv("ZEPT_TRACE_CULL", "1", 1);
  testing::internal::CaptureStderr();
  Game_Display();
  SplitLayout = 3;
  Game_Display();  // two bars: 48 bytes
  const std::string err = testing::internal::GetCapturedStderr();
  int lines = 0;
  for (std::size_t at = 0; (at = err.find("polybuf f", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 2) << err;
  // No new frame is begun between the two displays, so the count carries on: 24 bytes for layout
  // 1's bar, then 48, makes 72. The cap leaves out the 256 bytes kept free at the end of the
  // buffer's half.
  EXPECT_NE(err.find(" used=72 cap=" + std::to_string(kSyntheticAllowance2P + 97280 - 256) + " remaining="),
            std::string::npos)
      << err;
  EXPECT_EQ(PrimBytesUsed, 72);
}

// Puts the shading word into the recorded name, so one list shows both the order of the draws and
// the value each one saw.
void render_noting_shading(Item*) { CallRecorder::note("M3d_Render " + std::to_string(M3d_SortOffsetA)); }

TEST_F(Views, AViewDrawsTheWorldThenObjectsThenEffects) {
  // SetUp put a recorder here; this brings the real function back, while the calls it makes are
  // still recorded.
  psx_test_redirect(at::Display_Viewport.address, &Display_Viewport);
  psx_test_redirect(at::M3d_Render.address, &render_noting_shading);
  calls.watch<at::CRindo_BuildDisplayTransform.address, at::CRindo_TempRestore.address>();
  CRindo* skater = test_record<CRindo>();
  skater->physics_state = 3;  // in the air: the skaters are drawn with the shading words at 128
  Skater1 = skater;
  M3d_SortOffsetA = 7;
  SplitLayout = 3;
  calls.clear();
  Display_Viewport(&ViewsQuarters[1], 1);
  EXPECT_EQ(CurViewport, 1);
  // Two entries come before the views' tables of 4096 each, so view 1 starts at entry 4098.
  EXPECT_EQ(CurDispBuf->view_ot, psx_addr(&CurDispBuf->ot[2 + 4096]));
  EXPECT_EQ(calls.names(), (std::vector<std::string>{
                               "M3d_RenderSetup", "M3d_Render 7", "M3d_Render 7", "CRindo::BuildDisplayTransform",
                               "M3d_Render 128", "CRindo::TempRestore", "Bit_DisplayAll", "M3d_Render 7",
                               "M3d_Render 7", "M3d_SetViewportDrawArea"}));
  EXPECT_EQ(M3d_SortOffsetA, 7) << "the shading words are put back";
  SplitLayout = 0;
  calls.clear();
  Display_Viewport(&ViewSingle, 0);
  EXPECT_EQ(calls.names().at(calls.names().size() - 2), "M3d_RenderBackground") << "the single view only";
}

}  // namespace
