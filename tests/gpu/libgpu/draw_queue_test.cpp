// Ordering tables, DrawOTag's queue and the draw-done callback.
#include <vector>

#include "runtime/clock/tick_steps.h"
#include "tests/gpu/libgpu/libgpu_fixture.h"

namespace {

using DrawQueue = LibGpuTest;

// Builds a 1x1 tile whose x serves as its identity, since drawn_x reports x values in drawing
// order. Callers space the offsets so that no packet overlaps another.
TILE* tile(u32 offset, s16 x) {
  TILE* t = work<TILE>(offset);
  SetTile(t);
  t->x0 = x;
  t->w = t->h = 1;
  return t;
}

std::vector<s32> drawn_x(const RecordingBackend& r) {
  std::vector<s32> xs;
  for (const GpuCall& c : r.drawn()) xs.push_back(c.x);
  return xs;
}

TEST_F(DrawQueue, ClearOTagRLinksBackwardsAndAddPrimPutsTheNewestFirst) {
  u32* ot = work(0);
  ot[0] = ot[1] = 0xDEAD;
  ClearOTagR(ot, 0);
  EXPECT_EQ(ot[0], 0xDEADu);  // n = 0 writes nothing
  ClearOTagR(ot, 1);
  EXPECT_EQ(ot[0], 0xFFFFFFu);
  EXPECT_EQ(ot[1], 0xDEADu);
  EXPECT_EQ(ClearOTagR(ot, 4), ot);
  EXPECT_EQ(ot[3], (WORK + 8) & 0xFFFFFF);
  EXPECT_EQ(ot[1], WORK & 0xFFFFFF);
  // Both tiles hang on entry 2, the second in front of the first. The walk from entry 3 gives 30,
  // then 21 and 20, passes empty entry 1 and ends with 0.
  AddPrim(&ot[2], tile(0x100, 20));
  AddPrim(&ot[2], tile(0x120, 21));
  AddPrim(&ot[0], tile(0x140, 0));
  AddPrim(&ot[3], tile(0x160, 30));
  DrawOTag(&ot[3]);
  EXPECT_EQ(drawn_x(rec()), (std::vector<s32>{30, 21, 20, 0}));
  EXPECT_EQ(TermPrim(work(0x140)), work(0x140));
  EXPECT_EQ(*work(0x140) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(DrawQueue, PrimitiveSettersWriteCountAndCode) {
  POLY_F4* p = work<POLY_F4>(0);
  // The link bits are seeded to show that SetPolyF4 writes only the top byte, the 5-word count,
  // and keeps 0x123456.
  p->tag = 0x00123456;
  SetPolyF4(p);
  EXPECT_EQ(p->tag, 0x05123456u);
  EXPECT_EQ(p->code, 0x28);
  SetSemiTrans(p, 1);
  EXPECT_EQ(p->code, 0x2A);
  SetSemiTrans(p, 0);
  EXPECT_EQ(p->code, 0x28);
  SPRT_8* s = work<SPRT_8>(0x40);
  SetSprt8(s);
  EXPECT_EQ(s->tag >> 24, 3u);
  EXPECT_EQ(s->code, 0x74);
  DrawPrim(tile(0x80, 9));
  EXPECT_EQ(drawn_x(rec()), (std::vector<s32>{9}));
}

// A packet hook that calls DrawOTag while a list is being walked. The hook is a plain function
// pointer, so its input is static, and each test must set lists and done before installing it.
struct Reentry {
  static inline std::vector<u32> lists;  // DrawOTag'ed from inside the walk, in this order
  static inline bool done = false;
  static int offer(u32 packet, u32 count) {
    if (!done && count > 0) {
      // Set before the loop: a list drawn at once brings its own packets back through offer, which
      // would otherwise start the loop again.
      done = true;
      for (u32 l : lists) DrawOTag(psx_ptr<u32>(l));
    }
    return 0;
  }
};

TEST_F(DrawQueue, ListsFromInsideAWalkAreDrawnAfterItInOrder) {
  u32* a = work(0);
  u32* b = work(0x10);
  u32* c = work(0x20);
  for (u32* ot : {a, b, c}) ClearOTagR(ot, 1);
  AddPrim(&a[0], tile(0x100, 1));
  AddPrim(&b[0], tile(0x120, 2));
  AddPrim(&c[0], tile(0x140, 3));
  Reentry::lists = {WORK + 0x10, WORK + 0x20};
  Reentry::done = false;
  gpu_hook_offer_packet = &Reentry::offer;
  DrawOTag(a);
  gpu_hook_offer_packet = nullptr;
  EXPECT_EQ(drawn_x(rec()), (std::vector<s32>{1, 2, 3}));
}

TEST_F(DrawQueue, TheThirtyThirdListFromInsideAWalkIsDrawnAtOnce) {
  u32* outer = work(0);
  ClearOTagR(outer, 1);
  AddPrim(&outer[0], tile(0x100, 100));
  Reentry::lists.clear();
  for (int i = 0; i < 33; ++i) {
    u32* ot = work(0x1000 + 0x20 * i);
    ClearOTagR(ot, 1);
    AddPrim(&ot[0], tile(0x1010 + 0x20 * i, static_cast<s16>(i)));
    Reentry::lists.push_back(psx_addr(ot));
  }
  Reentry::done = false;
  gpu_hook_offer_packet = &Reentry::offer;
  DrawOTag(outer);
  gpu_hook_offer_packet = nullptr;
  // Lists 0 to 31 wait in the queue. List 32 finds it full and is drawn inside the hook, before
  // the outer packet that triggered it, hence 32, 100, then 0 to 31.
  std::vector<s32> expected{32, 100};
  for (int i = 0; i < 32; ++i) expected.push_back(i);
  EXPECT_EQ(drawn_x(rec()), expected);
}

int callback_runs = 0;
void count_callback() { ++callback_runs; }

TEST_F(DrawQueue, DrawDoneCallbackRunsOnceAtTheNextTick) {
  EXPECT_EQ(tick_draw_done, &libgpu_run_drawsync_callback);
  u32* ot = work(0);
  ClearOTagR(ot, 2);
  DrawOTag(&ot[1]);
  EXPECT_FALSE(libgpu_drawdone_pending());  // no callback: nothing pending
  callback_runs = 0;
  EXPECT_EQ(DrawSyncCallback(&count_callback), nullptr);
  // Two lists and a null one leave a single pending run: the first call below uses it up and the
  // second does nothing.
  DrawOTag(&ot[1]);
  DrawOTag(&ot[1]);
  DrawOTag(nullptr);
  EXPECT_EQ(callback_runs, 0);
  EXPECT_TRUE(libgpu_drawdone_pending());
  libgpu_run_drawsync_callback();
  libgpu_run_drawsync_callback();
  EXPECT_EQ(callback_runs, 1);
  EXPECT_EQ(DrawSyncCallback(nullptr), &count_callback);
}

TEST_F(DrawQueue, FontFlushListIsAnEmptyDrawableList) {
  callback_runs = 0;
  DrawSyncCallback(&count_callback);
  testing::internal::CaptureStderr();
  // The flush returns a list with nothing to draw, yet walking it still leaves the callback
  // pending.
  DrawOTag(FntFlush(-1));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "");
  EXPECT_TRUE(rec().drawn().empty());
  EXPECT_TRUE(libgpu_drawdone_pending());
  DrawSyncCallback(nullptr);
}

TEST_F(DrawQueue, ResetGraphModes) {
  gpu_write_gp0(0xE5000000 | 5);
  gpu_write_gp0(0xA0000000);  // a partly received command
  ResetGraph(1);              // command reset only: the environment stays
  EXPECT_EQ(gpu_pending_transfer_text(), nullptr);
  // GP1 0x10 with index 5 reads back the drawing offset: the 5 survives mode 1 and becomes 0 after
  // mode 3.
  gpu_write_gp1(0x10000005);
  EXPECT_EQ(gpu_read_gpuread(), 5u);
  ResetGraph(3);  // full reset
  gpu_write_gp1(0x10000005);
  EXPECT_EQ(gpu_read_gpuread(), 0u);
  EXPECT_EQ(SetGraphDebug(1), 0);
  testing::internal::CaptureStderr();
  ResetGraph(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[libgpu] ResetGraph(0)\n");
  // The 1 returned is the previous level, so ResetGraph(0) left the debug setting alone.
  EXPECT_EQ(SetGraphDebug(0), 1);
}

TEST_F(DrawQueue, DisplayMaskAndWaits) {
  SetDispMask(1);
  DisplayGeometry g;
  gpu_display_geometry(&g);
  EXPECT_TRUE(g.enabled);
  SetDispMask(0);
  gpu_display_geometry(&g);
  EXPECT_FALSE(g.enabled);
  EXPECT_EQ(DrawSync(0), 0);
  EXPECT_EQ(GetVideoMode(), 0);
}

}  // namespace
