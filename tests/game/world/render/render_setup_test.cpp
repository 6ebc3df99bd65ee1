// The per-view set-up and the segment test that relies on it, through their PS1 addresses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/spool/spool.h"
#include "game/engine/texture/texture.h"
#include "game/engine/trigger/trigger.h"
#include "game/world/geom/m3d_gte.h"
#include "game/world/render/render.h"
#include "gpu/gl/gl_internal.h"
#include "gpu/libgpu/libgpu.h"
#include "gpu/window/video_settings.h"
#include "tests/game/world/geom/geom_fixture.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/region_builder.h"

namespace {

constexpr u32 kPrims = 0x80190000, kOt = 0x801a0000, kOt2 = 0x801a4000, kTexture = 0x80170000;

struct Recorded {
  const char* what;
  s32 region;
};
std::vector<Recorded> calls;
void record_pulse(s32 region) { calls.push_back({"pulse", region}); }
void record_wibble(s32 region) { calls.push_back({"wibble", region}); }

class RenderSetup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    install_geometry();
    jump_to(at::M3d_PreprocessPulsingColours.address, &record_pulse);
    jump_to(at::M3d_PreprocessWibblyTextures.address, &record_wibble);
  }
  void SetUp() override {
    game_image_seed("render");
    video_default_settings();
    gl.margin = 0;
    at::M3dInit_Init();
    gte_reset();
    calls.clear();
    for (u32 b = 0; b < texture_bucket_count; ++b) TextureBuckets[b] = 0;
    psx_test_clear(SCameras_addr, sizeof SCameras);
    SCamera& c = SCameras[0];
    c.view.m[0][0] = c.view.m[1][1] = c.view.m[2][2] = 4096;
    CurDispBuf = &DisplayBuffers[1];
    CurDispBuf->draw.clip.y = 256;
    PrimPtr = kPrims;
    psx_test_clear(kOt, 4 * DB_VIEW_ENTRIES);
    psx_test_clear(kOt2, 4 * DB_VIEW_ENTRIES);
    ot()[0] = 0x00FFFFFF;
    ot2()[0] = 0x00FFFFFF;
    EnvRegion[0] = 3;
    EnvRegion[1] = -1;
    ExtraAnimatedRegion = 0xff;
    GameClock = 100;
    M3d_LastGameClock = 99;
    M3d_ClockFrameCount = 0;
    WaterLevels[0] = 250 << 12;
  }
  void TearDown() override { gl.margin = 0; }
  static u32* ot() { return psx_ptr<u32>(kOt); }
  static u32* ot2() { return psx_ptr<u32>(kOt2); }
  static SViewport full(s16 fov = 3413) { return {512, 240, 0, 0, 10, 30000, fov, 0, 0, 0}; }
  SViewport* place(const SViewport& v) {
    viewport_ = v;
    return &viewport_;
  }
  void setup(const SViewport& v, u32* table = psx_ptr<u32>(kOt)) { at::M3d_RenderSetup(&SCameras[0], place(v), table); }
  SViewport viewport_{};
};

struct Plane {
  s16 nx, ny, nz, d;
};
void expect_plane(u32 index, const Plane& p) {
  const ViewPlane& v = M3d_ViewPlanes[index];
  EXPECT_EQ(v.nx, p.nx) << "plane " << index;
  EXPECT_EQ(v.ny, p.ny) << "plane " << index;
  EXPECT_EQ(v.nz, p.nz) << "plane " << index;
  EXPECT_EQ(v.distance, p.d) << "plane " << index;
}

}  // namespace

TEST_F(RenderSetup, FullScreenViewProjectionPlanesAndGte) {
  setup(full());
  EXPECT_EQ(viewport_.projection_distance, 191) << "256 x 4096 / 3413 = 307, then 307 x 4096 / 6553";
  EXPECT_EQ(viewport_.centre_x, 256);
  EXPECT_EQ(viewport_.centre_y, 120);
  EXPECT_EQ(viewport_.far_z, 8048) << "the fog end at the default draw distance";
  expect_plane(PLANE_FAR, {0, 0, -4096, 8048});
  expect_plane(PLANE_NEAR, {0, 0, 4096, -10});
  expect_plane(PLANE_WORLD_TOP, {0, 2452, 3287, 0});
  expect_plane(PLANE_WORLD_BOTTOM, {0, -2452, 3287, 0});
  expect_plane(PLANE_WORLD_LEFT, {3144, 0, 2634, 0});
  expect_plane(PLANE_WORLD_RIGHT, {-3144, 0, 2634, 0});
  expect_plane(PLANE_SCREEN_TOP, {0, 3477, 2184, 0});
  expect_plane(PLANE_SCREEN_BOTTOM, {0, -3477, 2184, 0});
  expect_plane(PLANE_SCREEN_LEFT, {2452, 0, 3287, 0});
  expect_plane(PLANE_SCREEN_RIGHT, {-2452, 0, 3287, 0});
  // The identity camera: world planes are the view planes' normals.
  EXPECT_EQ(M3d_WorldPlanesA[2][1], 2452);
  EXPECT_EQ(M3d_WorldPlanesB[1][0], 3144);
  EXPECT_EQ(M3d_WorldPlanesB[0][1], -2452);
  // The GTE projection the native renderer reads back.
  EXPECT_EQ(gte_cfc2(26), 191u);
  EXPECT_EQ(gte_cfc2(24), 256u << 16);
  EXPECT_EQ(gte_cfc2(25), 120u << 16);
  EXPECT_EQ(M3d_CurrentCamera, &SCameras[0]);
  EXPECT_EQ(M3d_CurrentViewport, &viewport_);
  EXPECT_EQ(M3d_CurrentOT, ot());

  // Widescreen margins widen the left and right planes of a view that spans the screen.
  gl.margin = 64;
  setup(full());
  expect_plane(PLANE_WORLD_LEFT, {2831, 0, 2965, 0});
  expect_plane(PLANE_WORLD_RIGHT, {-2831, 0, 2965, 0});
  expect_plane(PLANE_SCREEN_LEFT, {2103, 0, 3523, 0});
  expect_plane(PLANE_SCREEN_RIGHT, {-2103, 0, 3523, 0});
  expect_plane(PLANE_WORLD_TOP, {0, 2452, 3287, 0});
  expect_plane(PLANE_SCREEN_TOP, {0, 3477, 2184, 0});
  EXPECT_EQ(viewport_.projection_distance, 191);

  // A split-screen view gets none.
  setup({254, 240, 0, 0, 10, 30000, 2275, 0, 0, 0});
  EXPECT_EQ(viewport_.projection_distance, 142);
  EXPECT_EQ(viewport_.centre_x, 127);
  const u32 a = 254 * 2048, b = 142 * 6553, l = at::M3dAsm_SquareRoot((a >> 12) * (a >> 12) + (b >> 12) * (b >> 12));
  expect_plane(PLANE_WORLD_LEFT, {static_cast<s16>(b / l), 0, static_cast<s16>(a / l), 0});

  // A zero field-of-view factor is the MIPS quotient, not a trap.
  setup(full(0));
  EXPECT_EQ(viewport_.projection_distance, 0);

  video_settings().draw_distance = 200;
  setup(full());
  EXPECT_EQ(viewport_.far_z, video_scale_draw_distance(8048));
  EXPECT_NE(viewport_.far_z, 8048);
  expect_plane(PLANE_FAR, {0, 0, -4096, viewport_.far_z});
}

TEST_F(RenderSetup, ViewMatricesAndTheWaterPlane) {
  SCamera& c = SCameras[0];
  const SVECTOR angles{300, -700, 1200, 0};
  at::M3dAsm_RotMatrix(&angles, &c.view);
  c.position[1] = -40;
  c.gte_rotation.t[0] = 77;
  setup(full());
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(c.transposed.m[i][j], c.view.m[j][i]);
      const s32 aspect = i == 0 ? 6553 : 4096;
      EXPECT_EQ(c.gte_rotation.m[i][j], i < 2 ? static_cast<s16>((c.transposed.m[i][j] * aspect) >> 12)
                                              : c.transposed.m[i][j]);
    }
  EXPECT_EQ(c.gte_rotation.t[0], 77) << "the translation is not the set-up's";
  EXPECT_EQ(M3d_WaterPlane[0], -c.view.m[1][0]);
  EXPECT_EQ(M3d_WaterPlane[1], -c.view.m[1][1]);
  EXPECT_EQ(M3d_WaterPlane[2], -c.view.m[1][2]);
  EXPECT_EQ(M3d_WaterPlane[3], 290) << "water height 250 minus camera y -40";
  // World planes: the view planes' normals turned by the orientation.
  for (u32 i = 0; i < 6; ++i) {
    const ViewPlane& p = M3d_ViewPlanes[i];
    const s16* row = i < 3 ? M3d_WorldPlanesA[i] : M3d_WorldPlanesB[i - 3];
    for (int k = 0; k < 3; ++k) {
      const s64 want = (s64{c.view.m[k][0]} * p.nx + s64{c.view.m[k][1]} * p.ny + s64{c.view.m[k][2]} * p.nz) >> 12;
      EXPECT_EQ(row[k], want) << i << " " << k;
    }
  }
}

TEST_F(RenderSetup, DrawAreaPacketAtEntryZeroOfTheTablePassedIn) {
  setup(full());
  const u32 packet = kPrims;
  EXPECT_EQ(PrimPtr, kPrims + 12);
  EXPECT_EQ(ot()[0], packet & 0x00FFFFFF);
  const DR_AREA* p = psx_ptr<DR_AREA>(packet);
  EXPECT_EQ(p->tag & 0x00FFFFFF, 0x00FFFFFFu) << "the packet takes entry 0's link";
  EXPECT_EQ(p->tag >> 24, 2u);
  DR_AREA want{};
  const RECT area{0, 256, 512, 240};
  SetDrawArea(&want, &area);
  EXPECT_EQ(p->code[0], want.code[0]);
  EXPECT_EQ(p->code[1], want.code[1]);

  // The second view: entry 0 of its own table, after the first view's packet.
  ot2()[0] = 0x12345678;
  at::M3d_RenderSetup(&SCameras[1], place(full()), ot2());
  EXPECT_EQ(ot2()[0], 0x12000000u | ((kPrims + 12) & 0x00FFFFFF));
  EXPECT_EQ(psx_ptr<DR_AREA>(kPrims + 12)->tag & 0x00FFFFFF, 0x345678u);
  EXPECT_EQ(ot()[0], packet & 0x00FFFFFF);
  EXPECT_EQ(M3d_CurrentCamera, &SCameras[1]);
  EXPECT_EQ(M3d_CurrentOT, ot2());
}

TEST_F(RenderSetup, TheClockCountsOncePerGameClockChange) {
  setup(full());
  EXPECT_EQ(M3d_ClockFrameCount, 1);
  EXPECT_EQ(M3d_PreviousGameClock, 99);
  EXPECT_EQ(M3d_LastGameClock, 100);
  setup(full());  // the second view of the same frame
  EXPECT_EQ(M3d_ClockFrameCount, 1);
  EXPECT_EQ(M3d_PreviousGameClock, 100);
  EXPECT_EQ(M3d_LastGameClock, 100);
  GameClock = 102;
  setup(full());
  EXPECT_EQ(M3d_ClockFrameCount, 2);
  EXPECT_EQ(M3d_PreviousGameClock, 100);
}

TEST_F(RenderSetup, ReflectionMapWordsAndAnimatedTexturePasses) {
  M3d_ReflectClut = 0x11110000;
  M3d_ReflectPage = 0x22220000;
  M3d_ReflectUV = 0x3333;
  setup(full());
  EXPECT_EQ(M3d_ReflectClut, 0x11110000u) << "no reflection texture (a front-end screen): the words stay";
  EXPECT_EQ(M3d_ReflectPage, 0x22220000u);
  EXPECT_EQ(M3d_ReflectUV, 0x3333u);

  Texture* t = make_texture(kTexture, texture_checksum_reflection, 0x40, 0x80, 0x7c31, 0x001d);
  TextureBuckets[texture_checksum_reflection & (texture_bucket_count - 1)] = psx_addr(t);
  setup(full());
  EXPECT_EQ(M3d_ReflectClut, 0x7c310000u);
  EXPECT_EQ(M3d_ReflectPage, 0x001d0000u);
  EXPECT_EQ(M3d_ReflectUV, 0x8040u);

  // Pulsing colours for both environment slots and the extra region, then its wibbles; a
  // region byte of 40 or more (0xff while its region is not loaded) is no region.
  struct Case {
    u8 extra;
    s32 passed;
  };
  for (const Case& c : {Case{0xff, -1}, Case{40, -1}, Case{39, 39}, Case{0, 0}}) {
    calls.clear();
    ExtraAnimatedRegion = c.extra;
    setup(full());
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_STREQ(calls[0].what, "pulse");
    EXPECT_EQ(calls[0].region, 3);
    EXPECT_EQ(calls[1].region, -1);
    EXPECT_STREQ(calls[2].what, "pulse");
    EXPECT_EQ(calls[2].region, c.passed) << int(c.extra);
    EXPECT_STREQ(calls[3].what, "wibble");
    EXPECT_EQ(calls[3].region, c.passed);
  }
}

// ---- the segment test ---------------------------------------------------------------------

namespace {

class SegmentTest : public RenderSetup {
 protected:
  void SetUp() override {
    RenderSetup::SetUp();
    setup(full());
    load_view();
  }
  // What the effects' line lists do before the test: the view's drawing rotation, no translation.
  static void load_view() {
    m3d_gte::load_matrix(m3d_gte::RT, SCameras[0].gte_rotation.m);
    m3d_gte::load_vector(m3d_gte::TR, 0, 0, 0);
  }
  static SSegmentTest segment(s32 ax, s32 ay, s32 az, s32 bx, s32 by, s32 bz) {
    SSegmentTest t{};
    t.a = {ax << 12, ay << 12, az << 12};
    t.b = {bx << 12, by << 12, bz << 12};
    for (s32& v : t.planes_a) v = 0x5a5a5a5a;
    return t;
  }
};

}  // namespace

TEST_F(SegmentTest, ShortSegmentsAreUsedUnclippedAndLongOnesArePlaneTested) {
  // Depth 191 = H: one screen pixel per unit of view x (x stretched by 1.6).
  SSegmentTest s = segment(-320, 0, 191, 320, 0, 191);
  EXPECT_EQ(at::M3dAsm_SegmentVisibility(&s), 191 >> 2);
  EXPECT_EQ(static_cast<s16>(s.screen_start), 256 - 512);
  EXPECT_EQ(static_cast<s16>(s.screen_end), 256 + 511) << "1023 pixels apart";
  EXPECT_EQ(s.t_start, 0);
  EXPECT_EQ(s.t_end, 4096);
  EXPECT_EQ(s.depth_start, 191);
  EXPECT_EQ(s.depth_end, 191);
  EXPECT_EQ(s.planes_a[0], 0x5a5a5a5a) << "no plane tests";

  s = segment(-319, 0, 191, 321, 0, 191);  // 1024 pixels apart
  EXPECT_EQ(at::M3dAsm_SegmentVisibility(&s), 191 >> 2);
  EXPECT_NE(s.planes_a[0], 0x5a5a5a5a) << "plane tests";
  EXPECT_EQ(s.planes_a[1], 181) << "the near plane's value: z - 10";
  EXPECT_EQ(s.t_start, 0);
  EXPECT_EQ(s.t_end, 4096);
  EXPECT_NEAR(static_cast<s16>(s.screen_start), 256 - 511, 1);
  EXPECT_NEAR(static_cast<s16>(s.screen_end), 256 + 513, 1);
}

TEST_F(SegmentTest, FarEndsAreNotDrawnAndNearEndsAreClipped) {
  // One end beyond the far plane: not drawn, even with the other in view.
  SSegmentTest s = segment(-100, 0, 20, 0, 0, 9000);
  EXPECT_EQ(at::M3dAsm_SegmentVisibility(&s), -1);
  s = segment(-100, 0, 20, 0, 0, 4000);
  EXPECT_EQ(at::M3dAsm_SegmentVisibility(&s), 20 >> 2) << "off screen sideways: only top and bottom are tested";
  EXPECT_EQ(s.t_start, 0);
  EXPECT_EQ(s.t_end, 4096);
  EXPECT_NEAR(s.depth_end, 4000, 1);
  // Within the far plane but beyond 4095 units the interpolation's 16 bits wrap to a negative
  // depth: not drawn, never an entry before the table.
  s = segment(-100, 0, 20, 0, 0, 8000);
  testing::internal::CaptureStderr();
  EXPECT_EQ(at::M3dAsm_SegmentVisibility(&s), -1);
  testing::internal::GetCapturedStderr();

  // One end behind the camera: clipped at the near plane.
  s = segment(0, 0, 500, 0, 0, -100);
  EXPECT_EQ(at::M3dAsm_SegmentVisibility(&s), 2);
  EXPECT_EQ(s.t_start, 0);
  EXPECT_EQ(s.t_end, 490 * 4096 / 600);
  EXPECT_NEAR(s.depth_end, 10, 1);
  EXPECT_EQ(s.depth_start, 500);
  // Both behind: nothing.
  s = segment(0, 0, -50, 0, 0, -100);
  EXPECT_EQ(at::M3dAsm_SegmentVisibility(&s), -1);
}

TEST_F(SegmentTest, ClipParametersAgreeWithAFloatClipper) {
  std::mt19937 rng(99);
  auto any = [&](s32 lo, s32 hi) { return std::uniform_int_distribution<s32>(lo, hi)(rng); };
  const u32 planes[6] = {PLANE_FAR, PLANE_NEAR, PLANE_WORLD_TOP, PLANE_WORLD_BOTTOM, PLANE_SCREEN_TOP,
                         PLANE_SCREEN_BOTTOM};
  int tested = 0;
  for (int n = 0; n < 20000 && tested < 2000; ++n) {
    // Within the range whose view coordinates x 8 fit the interpolation's 16 bits.
    SSegmentTest s = segment(any(-2000, 2000), any(-3000, 3000), any(-600, 4000), any(-2000, 2000),
                             any(-3000, 3000), any(-600, 4000));
    const s32 got = at::M3dAsm_SegmentVisibility(&s);
    if (s.planes_a[0] == 0x5a5a5a5a) continue;  // short on screen: no plane tests
    // The ends in view space, as the GTE rotation gives them (x stretched).
    auto view = [](const CVector& p, double out[3]) {
      const MATRIX& r = SCameras[0].gte_rotation;
      const double w[3] = {double(p.x >> 12), double(p.y >> 12), double(p.z >> 12)};
      for (int i = 0; i < 3; ++i) out[i] = (r.m[i][0] * w[0] + r.m[i][1] * w[1] + r.m[i][2] * w[2]) / 4096.0;
    };
    double va[3], vb[3];
    view(s.a, va);
    view(s.b, vb);
    if (va[2] < 0 && vb[2] < 0) {
      EXPECT_EQ(got, -1);
      continue;
    }
    double t0 = 0, t1 = 1, span0 = 1e9, span1 = 1e9;
    bool hidden = false, borderline = false;
    for (u32 p : planes) {
      const ViewPlane& pl = M3d_ViewPlanes[p];
      const double fa = (pl.nx * va[0] + pl.ny * va[1] + pl.nz * va[2]) / 4096.0 + pl.distance;
      const double fb = (pl.nx * vb[0] + pl.ny * vb[1] + pl.nz * vb[2]) / 4096.0 + pl.distance;
      if (std::fabs(fa) < 3 || std::fabs(fb) < 3 || fa > 32000 || fb > 32000) borderline = true;
      if (fa < 0 && fb < 0) hidden = true;
      if ((fa < 0 || fb < 0) && p == PLANE_FAR) hidden = true;
      if (fa < 0 && fb >= 0 && fa / (fa - fb) > t0) {
        t0 = fa / (fa - fb);
        span0 = std::fabs(fa - fb);
      }
      if (fb < 0 && fa >= 0 && fa / (fa - fb) < t1) {
        t1 = fa / (fa - fb);
        span1 = std::fabs(fa - fb);
      }
    }
    if (borderline) continue;
    if (!hidden && t0 >= t1 - 4.0 / 4096 && t0 <= t1 + 4.0 / 4096) continue;
    ++tested;
    if (hidden || t0 >= t1) {
      EXPECT_EQ(got, -1) << n;
      continue;
    }
    ASSERT_GE(got, 0) << n;
    // The game's plane values are whole units of truncated view coordinates: each within 3 of
    // the exact one, so a parameter is within 4096 x 6 / (the plane's span) of the float one.
    EXPECT_NEAR(s.t_start, t0 * 4096, 2 + 4096 * 6 / span0) << n;
    EXPECT_NEAR(s.t_end, t1 * 4096, 2 + 4096 * 6 / span1) << n;
  }
  EXPECT_GE(tested, 500);
}

TEST_F(RenderSetup, ARegionParsedAndAViewSetUpThenTheGamesLength) {
  // A generated region fixed up and a view set up through their PS1 addresses; the length
  // then takes the renderer's square root: the game's 31621 for (30000, 10000, 0) units, not
  // the exact 31622.
  RegionBuilder r(7);
  ModelSpec& m = r.add_model(0x55);
  m.vertices = {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}};
  m.faces.push_back(face_bytes(FACE_KIND_40 | FACE_TRIANGLE, 16, {0, 1, 2, 0}, 0x808080, 0, 0));
  r.add_item(0, 10, 20, 30);
  r.build();
  at::M3dInit_ParsePSX(7);
  EXPECT_EQ(SpoolRegions[7].part_count, 1);
  EXPECT_EQ(r.item(0)->region, 7);
  setup(full());
  EXPECT_EQ(gte_cfc2(26), 191u);
  const CVector v{30000 << 12, 10000 << 12, 0};
  EXPECT_EQ(CVector_Length(&v), 31621);
}
