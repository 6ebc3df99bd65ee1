// The display double buffer: table sizes, the sky colour, the primitive block, the buffers'
// states from queueing to the screen with a scripted draw-done, and the front end's flips.
#include <string>
#include <vector>

#include "runtime/core/frame_state.h"
#include "tests/game/engine/engine_test.h"
#include "tools/game_image/game_tables.h"

namespace {

// The packets DrawOTag is handed, walked from the entry it starts at.
std::vector<u32> drawn;
void record_draw(const u32* list) {
  for (u32 at = psx_addr(list); (at & 0xFFFFFF) != 0xFFFFFF;) {
    const u32 tag = psx_ref<u32>(at);
    if (tag >> 24) drawn.push_back(at);
    at = (tag & 0xFFFFFF) | 0x80000000u;
  }
}

int count_lines(const std::string& text, const std::string& start) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(start, at)) != std::string::npos; at += start.size())
    if (at == 0 || text[at - 1] == '\n') ++n;
  return n;
}

class DoubleBuffer : public EngineTest {
 protected:
  SDisplayBuffer& b0 = DisplayBuffers[0];
  SDisplayBuffer& b1 = DisplayBuffers[1];
  void SetUp() override {
    EngineTest::SetUp();
    drawn.clear();
    psx_test_redirect(at::DrawOTag.address, &record_draw);
  }
  static void frame() {
    Db_BeginFrame();
    Db_Render();
  }
  // One vertical blank, with the drawing started so far finished first when `done`.
  static void blank(bool done) {
    if (done) Db_CallBack();
    Db_Vblank();
  }
};

TEST_F(DoubleBuffer, TableLengthFollowsTheViews) {
  EXPECT_EQ(Db_GetOTLength(), 4098);
  NumPlayers = 2;
  EXPECT_EQ(Db_GetOTLength(), 8194);
}

TEST_F(DoubleBuffer, SkyColourClearsBothBackgrounds) {
  level_display();
  SkyColour = -1;
  Db_UpdateSky();
  EXPECT_EQ(b0.draw.isbg, 0);
  EXPECT_EQ(b1.draw.isbg, 0);
  SkyColour = 0x102030;
  Db_UpdateSky();
  for (const SDisplayBuffer& b : DisplayBuffers) {
    EXPECT_EQ(b.draw.isbg, 1);
    EXPECT_EQ(b.draw.r0, 0x10);
    EXPECT_EQ(b.draw.g0, 0x20);
    EXPECT_EQ(b.draw.b0, 0x30);
  }
}

TEST_F(DoubleBuffer, PrimitiveBlockIsTakenOnceAfterEachReset) {
  const u32 free_before = Mem_GetFree(1);
  Db_Init();
  const u32 size = 2 * kSyntheticAllowance1P + 194560;
  EXPECT_EQ(free_before - Mem_GetFree(1), size + 8);
  EXPECT_EQ(b1.prim_start, b0.prim_start + kSyntheticAllowance1P + 97280);
  const u32 start = b0.prim_start;
  Db_Init();
  EXPECT_EQ(b0.prim_start, start);
  EXPECT_EQ(free_before - Mem_GetFree(1), size + 8);
  Db_Reset();
  NumPlayers = 2;
  Db_Init();
  EXPECT_NE(b0.prim_start, start);
  EXPECT_EQ(b1.prim_start, b0.prim_start + kSyntheticAllowance2P + 97280);
  EXPECT_EQ(b0.draw_row, 0);
  EXPECT_EQ(b1.draw_row, 256);
  EXPECT_EQ(b0.disp.disp.y, 256) << "a buffer's picture is shown with the other record";
  EXPECT_EQ(b1.draw.clip.y, 256);
}

TEST_F(DoubleBuffer, AnAllowanceOutsideReasonReadsNone) {
  for (s32 allowance : {-4, 0x40000000}) {
    GLevelTable[0].prim_allowance[0] = allowance;
    Db_Reset();
    Db_Init();
    EXPECT_EQ(b1.prim_start, b0.prim_start + 97280) << allowance;
  }
}

// The largest allowance is what heap 1 holds twice over with the base, in 2 MB of RAM as in 8:
// that much is taken, four bytes more read as none.
TEST_F(DoubleBuffer, TheLargestAllowanceIsWhatHeapOneHolds) {
  for (u32 ram : {0x80200000u, 0x80800000u}) {
    SCOPED_TRACE(ram == 0x80200000u ? "2 MB" : "8 MB");
    psx_ram_end = ram;
    Init_ResetMemory(16);
    const s32 largest = static_cast<s32>(((HeapTable[1].end - HeapTable[1].start - 8) / 2 - 97280) & ~3u);
    GLevelTable[0].prim_allowance[0] = largest + 4;
    EXPECT_EQ(level_prim_allowance(), 0);
    GLevelTable[0].prim_allowance[0] = largest;
    EXPECT_EQ(level_prim_allowance(), largest);
    Db_Reset();
    Db_Init();
    EXPECT_EQ(b1.prim_start, b0.prim_start + static_cast<u32>(largest) + 97280);
    EXPECT_LE(b1.prim_start + static_cast<u32>(largest) + 97280, HeapTable[1].end);
  }
}

TEST_F(DoubleBuffer, AFrameDoesNotWaitForBlanksThatCannotCome) {
  Db_Init();
  frame();
  frame();
  frame();  // buffer 1 is queued again and no vertical blank runs (no callback is registered)
  EXPECT_EQ(CurDispBuf, &b0);
  Db_BeginFrame();
  EXPECT_EQ(b0.Queued, 1);
}

TEST_F(DoubleBuffer, FrameLimitKeepsTheLastBytesOfEachHalfFree) {
  level_display();
  EXPECT_EQ(PrimLimit, (CurDispBuf->prim_start + kSyntheticAllowance1P + 97280 - 256) | 0x80000000u);
  EXPECT_EQ(PrimPtr, CurDispBuf->prim_start | 0x80000000u);
}

TEST_F(DoubleBuffer, QueuedFrameIsDrawnThenShownAtTheNextBlank) {
  Db_Init();
  EXPECT_EQ(CurDispBuf, &b1);
  setenv("ZEPT_TRACE_CULL", "1", 1);
  testing::internal::CaptureStderr();
  frame();
  EXPECT_EQ(b1.Queued, 1);
  EXPECT_EQ(CurDispBuf, &b0);
  EXPECT_EQ(OtherDispBuf, &b1);
  EXPECT_EQ(b1.ot[1] & 0xFFFFFF, psx_addr(&b1.area_packet) & 0xFFFFFF) << "the draw area at entry 1";
  blank(false);
  EXPECT_EQ(b1.Rendering, 1);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0], psx_addr(&b1.area_packet));
  blank(true);
  EXPECT_EQ(b1.Visible, 1);
  EXPECT_EQ(b1.Drawn, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_lines(err, "db_render f"), 1) << err;
  EXPECT_EQ(count_lines(err, "d24_fired f"), 1) << err;
  EXPECT_EQ(count_lines(err, "d24_blocked"), 0) << err;
}

TEST_F(DoubleBuffer, ABufferQueuedWhileOnTheScreenWaitsUntilTheOtherIsShown) {
  Db_Init();
  frame();       // buffer 1
  blank(false);  // drawing
  blank(true);   // shown
  frame();       // buffer 0
  blank(false);  // drawing, draw-done not yet
  frame();       // buffer 1 again, while its picture is on the screen
  ASSERT_EQ(b1.Queued, 1);
  ASSERT_EQ(b1.Visible, 1);
  setenv("ZEPT_TRACE_CULL", "1", 1);
  testing::internal::CaptureStderr();
  blank(false);
  blank(false);
  EXPECT_EQ(b1.Queued, 1);
  blank(true);  // buffer 0 is shown, then buffer 1 starts
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(b0.Visible, 1);
  EXPECT_EQ(b1.Visible, 0);
  EXPECT_EQ(b1.Rendering, 1);
  EXPECT_EQ(count_lines(err, "d24_blocked f"), 2) << err;
  EXPECT_NE(err.find("d24_blocked f" + std::to_string(frame_number) + " buf=1 Rendering=0,1 Visible=1\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(count_lines(err, "d24_fired f"), 1) << err;
}

// A queued buffer starts only when neither buffer is drawing and its own picture is not on the
// screen: each of the three alone keeps it queued.
TEST_F(DoubleBuffer, EachOfTheThreeStatesAloneKeepsAQueuedBufferWaiting) {
  struct Case {
    u32 rendering, other_rendering, visible;
    bool starts;
  } cases[] = {{0, 0, 0, true}, {1, 0, 0, false}, {0, 1, 0, false}, {0, 0, 1, false}};
  Db_Init();
  for (const Case& c : cases) {
    for (SDisplayBuffer* b : {&b0, &b1}) b->Queued = b->Rendering = b->Drawn = b->Visible = 0;
    b1.Queued = 1;
    b1.Rendering = c.rendering;
    b0.Rendering = c.other_rendering;
    b1.Visible = c.visible;
    Db_KickPending();
    EXPECT_EQ(b1.Queued, c.starts ? 0 : 1) << c.rendering << c.other_rendering << c.visible;
  }
}

TEST_F(DoubleBuffer, BeginFrameFinishesADrawingBufferAndClearsItsTable) {
  Db_Init();
  frame();
  blank(false);
  frame();
  blank(true);
  blank(false);  // buffer 0 drawing; buffer 1 on the screen
  CurDispBuf = &b0;
  b0.Queued = 0;
  b0.ot[5] = 0x12345678;
  Db_BeginFrame();
  EXPECT_EQ(b0.Rendering, 0);
  EXPECT_EQ(b0.Drawn, 1);
  EXPECT_EQ(b0.ot[5], psx_addr(&b0.ot[4]) & 0xFFFFFF);
}

TEST_F(DoubleBuffer, FrontEndFlipDrawsTheFirstViewsEntriesOnly) {
  Screen_Init(0);
  EXPECT_EQ(b1.prim_start, b0.prim_start + 40960);
  EXPECT_EQ(PrimLimit, 0xffffffffu);
  EXPECT_EQ(FrameScale, 128);
  // Two one-word packets in the buffer's primitive memory.
  u32* low = psx_ptr<u32>(PrimPtr);
  u32* high = low + 2;
  low[0] = 1u << 24, low[1] = 0;
  high[0] = 1u << 24, high[1] = 0;
  auto link = [](u32* entry, u32* packet) { AddPrim(entry, packet); };
  for (int flip = 0; flip < 2; ++flip) {
    Screen_ClearOT();
    SDisplayBuffer* cur = CurDispBuf;
    link(&cur->ot[100], low);
    link(&cur->ot[8000], high);
    drawn.clear();
    if (flip == 0)
      Screen_Flip();
    else
      Screen_FlipFullOT();
    EXPECT_NE(CurDispBuf, cur);
    const std::vector<u32> expected =
        flip == 0 ? std::vector<u32>{psx_addr(low)} : std::vector<u32>{psx_addr(high), psx_addr(low)};
    EXPECT_EQ(drawn, expected);
  }
}

}  // namespace
