// The words of the drawing and display environments.
#include "tests/gpu/libgpu/libgpu_fixture.h"

namespace {

using Environments = LibGpuTest;

// Every call builds at the same address, so a later call overwrites the environment an earlier one
// returned.
DRAWENV* draw_env(int x, int y, int w, int h) {
  DRAWENV* env = work<DRAWENV>(0x400);
  return SetDefDrawEnv(env, x, y, w, h);
}

TEST_F(Environments, DefaultDrawEnvironmentWords) {
  DRAWENV* env = draw_env(0, 240, 320, 240);
  EXPECT_EQ(env->tpage, 10);
  EXPECT_EQ(env->dtd, 1);
  EXPECT_EQ(env->dfe, 0);
  EXPECT_EQ(draw_env(0, 0, 640, 480)->dfe, 1);
  env = draw_env(0, 240, 320, 240);
  DR_ENV* p = work<DR_ENV>(0x800);
  // Seeded link bits: SetDrawEnv must keep them and write only the count, 6 words without a clear.
  p->tag = 0x00ABCDEF;
  SetDrawEnv(p, env);
  EXPECT_EQ(p->tag, 0x06ABCDEFu);
  // The area's corners are inclusive: 240 + 240 - 1 = 479 and 320 - 1 = 319. Their y starts at bit
  // 10, the offset's at bit 11.
  const u32 expected[6] = {0xE3000000 | 240 << 10, 0xE4000000 | 479 << 10 | 319, 0xE5000000 | 240 << 11,
                           0xE1000000 | 1 << 9 | 10, 0xE2000000, 0xE6000000};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p->code[i], expected[i]) << i;
}

TEST_F(Environments, ClearIsAFillOnlyForAreasAlignedTo64) {
  DRAWENV* env = draw_env(0, 0, 330, 240);
  env->isbg = 1;
  env->r0 = 0x10;
  env->g0 = 0x20;
  env->b0 = 0x30;
  env->ofs[0] = 8;
  env->ofs[1] = 4;
  DR_ENV* p = work<DR_ENV>(0x800);
  SetDrawEnv(p, env);
  EXPECT_EQ(p->tag >> 24, 9u);
  EXPECT_EQ(p->code[6], 0x60302010u);  // a rectangle, drawn through the offset
  // The GPU adds the drawing offset to a rectangle, so its position is the clip start minus the
  // offset: 0 - 4 and 0 - 8 land on (0, 0).
  EXPECT_EQ(p->code[7], (static_cast<u32>(-4) << 16) | (static_cast<u32>(-8) & 0xFFFF));
  EXPECT_EQ(p->code[8], 240u << 16 | 330u);
  // 512 is 8 * 64. A fill ignores the drawing offset, so its position is the plain clip start, 0,
  // though ofs is still (8, 4).
  env->clip.w = 512;
  SetDrawEnv(p, env);
  EXPECT_EQ(p->code[6], 0x02302010u);  // a fill
  EXPECT_EQ(p->code[7], 0u);
  EXPECT_EQ(p->code[8], 240u << 16 | 512u);
  env->clip.x = 32;  // the start must be aligned too
  SetDrawEnv(p, env);
  EXPECT_EQ(p->code[6] >> 24, 0x60u);
  env->clip.x = 0;
  env->clip.w = 1024;  // clamped to 1023: not aligned
  SetDrawEnv(p, env);
  EXPECT_EQ(p->code[6] >> 24, 0x60u);
  EXPECT_EQ(p->code[8], 240u << 16 | 1023u);
}

TEST_F(Environments, TextureWindowWord) {
  const RECT window{64, 32, 32, 16};
  DR_MODE* m = work<DR_MODE>(0x800);
  SetDrawMode(m, 1, 0, 0x1FF, &window);
  EXPECT_EQ(m->tag >> 24, 2u);
  EXPECT_EQ(m->code[0], 0xE1000000u | 1 << 10 | 0x1FF);
  // Offsets and masks are in units of 8 texels: x 64 gives 8, y 32 gives 4, and the negated sizes
  // give masks 0x1C and 0x1E. The word is 0xE20223DC.
  EXPECT_EQ(m->code[1], 0xE2000000u | ((32u << 12) & 0xF8000) | ((64u << 7) & 0x7C00) |
                            ((static_cast<u32>(-16) << 2) & 0x3E0) | ((static_cast<u32>(-32 >> 3)) & 0x1F));
  SetDrawMode(m, 0, 1, 0xFFFF, nullptr);
  EXPECT_EQ(m->code[0], 0xE1000000u | 1 << 9 | 0x9FF);
  EXPECT_EQ(m->code[1], 0u);
  DR_TPAGE* t = work<DR_TPAGE>(0x840);
  SetDrawTPage(t, 0, 0, 0x85);
  EXPECT_EQ(t->tag >> 24, 1u);
  EXPECT_EQ(t->code[0], 0xE1000085u);
  DR_AREA* a = work<DR_AREA>(0x880);
  const RECT area{-5, 500, 2000, 100};  // clamped into video memory
  SetDrawArea(a, &area);
  EXPECT_EQ(a->code[0], 0xE3000000u | 500 << 10 | 0);
  EXPECT_EQ(a->code[1], 0xE4000000u | 511 << 10 | 1023);
}

TEST_F(Environments, PutDrawEnvSendsItsPacketAndPreparesASurface) {
  DRAWENV* env = draw_env(0, 256, 320, 240);
  PutDrawEnv(env);
  EXPECT_EQ(env->dr_env.tag & 0xFFFFFF, 0xFFFFFFu);
  ASSERT_FALSE(rec().calls.empty());
  EXPECT_EQ(rec().calls[0].kind, GpuCall::PrepareSurface);
  EXPECT_EQ(rec().calls[0].y, 256);
  EXPECT_EQ(rec().calls[0].w, 320);
  // Index 3 reads back the area's top-left corner, index 5 the offset.
  gpu_write_gp1(0x10000003);
  EXPECT_EQ(gpu_read_gpuread(), 256u << 10);
  gpu_write_gp1(0x10000005);
  EXPECT_EQ(gpu_read_gpuread(), 256u << 11);
}

// A screen rectangle and the display range expected from it: x1 to x2 in GPU clocks, 10 per screen
// unit from 608, and y1 to y2 in lines from 16. A zero size stands for 2560 clocks or 240 lines.
struct DispCase {
  s16 sx, sy, sw, sh;
  u32 x1, x2, y1, y2;
};

TEST_F(Environments, DisplayRangesFromTheScreenRectangle) {
  const DispCase cases[] = {
      {0, 0, 0, 0, 608, 3168, 16, 256},
      {300, 0, 0, 0, 3290, 3290, 16, 256},  // both ends at the limit
      {0, 0, 5, 0, 608, 688, 16, 256},      // a narrow screen: start + 80
      {-20, -10, 0, 0, 500, 2968, 16, 246},
      {0, 250, 0, 0, 608, 3168, 262, 264},
      {0, 0, 0, 1, 608, 3168, 16, 18},  // a short screen: start + 2
  };
  for (const DispCase& c : cases) {
    DISPENV* env = SetDefDispEnv(work<DISPENV>(0x200), 0, 0, 320, 240);
    env->screen = RECT{c.sx, c.sy, c.sw, c.sh};
    PutDispEnv(env);
    gpu_write_gp1(0x08000000);  // mode 0: the width comes from the range alone
    DisplayGeometry g;
    gpu_display_geometry(&g);
    // Clocks become pixels at 10 each, rounded to a multiple of 4: 500 to 2968 is 2468 clocks, so
    // 246, and (246 + 2) / 4 * 4 = 248.
    const s32 width = std::min(256, static_cast<s32>(((c.x2 - c.x1) / 10 + 2) / 4 * 4));
    if (c.x2 > c.x1) {
      EXPECT_EQ(g.width, width) << c.sx << "," << c.sw;
    }
    const s32 h = static_cast<s32>(c.y2 - c.y1);
    EXPECT_EQ(g.height, h >= 1 && h <= 256 ? h : 240) << c.sy << "," << c.sh;
  }
}

TEST_F(Environments, DisplayModeAndSurface) {
  // Width 368 reads back as 364: 2560 clocks at 7 per pixel are 365, and (365 + 2) / 4 * 4 is 364.
  // Interlacing comes from the height of 480, as inter is 0 in every row.
  struct Case {
    s16 w, h;
    u8 inter, rgb24;
    s32 width, height;
    bool interlaced;
  } cases[] = {
      {256, 240, 0, 0, 256, 240, false}, {320, 240, 0, 0, 320, 240, false}, {368, 240, 0, 0, 364, 240, false},
      {512, 240, 0, 0, 512, 240, false}, {640, 480, 0, 0, 640, 480, true},  {320, 240, 0, 1, 320, 240, false},
  };
  for (const Case& c : cases) {
    rec().calls.clear();
    DISPENV* env = SetDefDispEnv(work<DISPENV>(0x200), 0, 16, c.w, c.h);
    env->isinter = c.inter;
    env->isrgb24 = c.rgb24;
    EXPECT_EQ(PutDispEnv(env), env);
    DisplayGeometry g;
    gpu_display_geometry(&g);
    EXPECT_EQ(g.width, c.width) << c.w;
    EXPECT_EQ(g.height, c.height) << c.w;
    EXPECT_EQ(g.interlaced, c.interlaced);
    EXPECT_EQ(g.rgb24, c.rgb24 != 0);
    EXPECT_EQ(g.y, 16);
    EXPECT_EQ(rec().count(GpuCall::PrepareSurface), c.rgb24 ? 0u : 1u);
  }
}

TEST_F(Environments, TexturePageAndClutWords) {
  // An x of 640 is page column 10 and a y of 256 sets bit 4; a y of 512 sets bit 11.
  EXPECT_EQ(GetTPage(2, 1, 640, 256), (2 << 7) | (1 << 5) | 10 | 0x10);
  EXPECT_EQ(GetTPage(0, 0, 0, 512), 0x800);
  EXPECT_EQ(GetClut(320, 481), (320 >> 4) | 481 << 6);
}

}  // namespace
