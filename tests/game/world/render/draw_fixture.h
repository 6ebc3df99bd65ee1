// What the drawing tests start from: the geometry and renderer tables, a view set up through
// M3d_RenderSetup over a cleared ordering table and primitive buffer, the GPU command processor
// with a recording back end, and a double-precision projection to compare screen positions
// with.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/object/object.h"
#include "game/engine/texture/texture.h"
#include "game/engine/trigger/trigger.h"
#include "game/world/geom/m3d_gte.h"
#include "game/world/render/render.h"
#include "gpu/command/gpu.h"
#include "gpu/command/recording_backend.h"
#include "gpu/libgpu/libgpu.h"
#include "gpu/window/video_settings.h"
#include "gpu/window/window_backend.h"
#include "tests/game/world/geom/geom_fixture.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/region_builder.h"

inline constexpr u32 kDrawPrims = 0x80190000, kDrawPrimSize = 0x10000, kDrawOt = 0x801a0000;
inline constexpr u32 kDrawRegion = 0x80180000, kDrawObjects = 0x801b0000;

// A point drawn by the GPU: its screen position (draw offset applied) and colour.
struct DrawnPoint {
  s32 x, y;
  u8 r, g, b;
};

class DrawTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { install_geometry(); }
  void SetUp() override {
    game_image_seed("render");
    video_default_settings();
    video_scalers_reset();
    at::M3dInit_Init();
    gte_reset();
    gpu_reset();
    libgpu_reset_state();
    for (u32 b = 0; b < texture_bucket_count; ++b) TextureBuckets[b] = 0;
    psx_test_clear(SpoolRegions_addr, sizeof SpoolRegions);
    psx_test_clear(SCameras_addr, sizeof SCameras);
    psx_test_clear(kDrawPrims, kDrawPrimSize);
    psx_test_clear(kDrawObjects, 0x8000);
    psx_test_clear(0x1f800000, 0x400);
    EnvRegion[0] = EnvRegion[1] = -1;
    ExtraAnimatedRegion = 0xff;
    WaterLevels[0] = WaterLevels[1] = NO_WATER;
    CurViewport = 0;
    LevelIndex = 0;
    M3d_SortOffsetA = M3d_SortOffsetB = 0;
    SkaterList = BaddyList = PlatformList = PowerUpList = nullptr;
    WorldItemList = 0;
    M3d_WaterTintPass = 0xffff;
    MovieScreenDrawn = 0;
    camera().view.m[0][0] = camera().view.m[1][1] = camera().view.m[2][2] = 4096;
    CurDispBuf = &DisplayBuffers[0];
    CurDispBuf->draw.clip.y = 0;
    ViewSingle = {512, 240, 0, 0, 10, 30000, 3413, 0, 0, 0};
    window_r3d_enabled = nullptr;
    setup();
    rec().calls.clear();
  }
  void TearDown() override { window_r3d_enabled = nullptr; }

  static SCamera& camera() { return SCameras[0]; }
  static u32* ot() { return psx_ptr<u32>(kDrawOt); }
  // A fresh table and primitive buffer, and the view set up again.
  void setup() {
    ClearOTagR(ot(), DB_VIEW_ENTRIES);
    PrimPtr = kDrawPrims;
    PrimLimit = kDrawPrims + kDrawPrimSize;
    at::M3d_RenderSetup(&camera(), &ViewSingle, ot());
  }
  RecordingBackend& rec() { return backend_.recorder; }

  // The table walked by the GPU; the drawn triangles' points in order.
  std::vector<GpuCall> walk() {
    rec().calls.clear();
    DrawOTag(&ot()[DB_VIEW_ENTRIES - 1]);
    std::vector<GpuCall> t;
    for (const GpuCall& c : rec().calls)
      if (c.kind == GpuCall::Triangle) t.push_back(c);
    return t;
  }
  static std::vector<DrawnPoint> points(const std::vector<GpuCall>& triangles) {
    std::vector<DrawnPoint> p;
    for (const GpuCall& c : triangles)
      for (const GpuVertex& v : c.v) p.push_back({v.x, v.y, v.r, v.g, v.b});
    return p;
  }
  // Packets linked at an entry (the walk's order).
  static std::vector<u32> packets_at(u32 entry) {
    std::vector<u32> out;
    u32 link = ot()[entry] & 0xffffff;
    const u32 next_entry = psx_addr(&ot()[entry - 1]) & 0xffffff;
    while (link != next_entry && link != 0xffffff && out.size() < 10000) {
      out.push_back(0x80000000u | link);
      link = psx_ref<u32>(0x80000000u | link) & 0xffffff;
    }
    return out;
  }
  // Entries holding packets, from the last one down.
  static std::vector<u32> used_entries() {
    std::vector<u32> e;
    for (u32 i = DB_VIEW_ENTRIES - 1; i >= 1; --i)
      if (!packets_at(i).empty()) e.push_back(i);
    return e;
  }

  // The screen position of a world point (whole units) by the camera, in doubles.
  static void project(double wx, double wy, double wz, double* sx, double* sy, double* vz = nullptr) {
    const SCamera& c = camera();
    const double rel[3] = {wx - c.position[0], wy - c.position[1], wz - c.position[2]};
    double p[3];
    for (u32 i = 0; i < 3; ++i) p[i] = (c.view.m[0][i] * rel[0] + c.view.m[1][i] * rel[1] + c.view.m[2][i] * rel[2]) / 4096.0;
    p[0] *= M3d_AspectX / 4096.0;
    p[1] *= M3d_AspectY / 4096.0;
    const double h = ViewSingle.projection_distance;
    *sx = h * p[0] / p[2] + ViewSingle.centre_x;
    *sy = h * p[1] / p[2] + ViewSingle.centre_y;
    if (vz) *vz = p[2];
  }
  // Expects a drawn point within a pixel of the projection of a world point.
  static void expect_near(const DrawnPoint& d, double wx, double wy, double wz, const char* what) {
    double sx, sy;
    project(wx, wy, wz, &sx, &sy);
    EXPECT_NEAR(d.x, sx, 1.0) << what;
    EXPECT_NEAR(d.y, sy, 1.0) << what;
  }

 private:
  ScopedRecordingBackend backend_;
};

// The scratchpad words the emitters read, as a plain model leaves them: every face flag kept,
// fog from depth 6000 (shift 1), no sort offsets, no mirroring, no fade.
inline void emitter_scratch_defaults() {
  Scratch_FaceFlagMask = 0xffff0000u;
  Scratch_FogStart = 6000;
  Scratch_FogShift = 1;
  Scratch_SortOffsetA = Scratch_SortOffsetB = 0;
  Scratch_MirrorWinding = 0;
  Scratch_EmitterFlags = 0x80000000u;
}

// A quad model: four corners (whole units) in the quad order top-left, top-right, bottom-left,
// bottom-right, one face of that colour and face flags (file form).
inline ModelSpec& add_quad(RegionBuilder& r, u32 checksum, const s16 (&c)[4][3], u32 colour, u16 flags = 0,
                           s32 radius_units = 0) {
  ModelSpec& m = r.add_model(checksum);
  for (u32 i = 0; i < 4; ++i) m.vertices.push_back({c[i][0], c[i][1], c[i][2], 0});
  m.normals.push_back({0, 0, -4096, 0});
  m.faces.push_back(face_bytes(flags, 16, {0, 1, 2, 3}, colour, 0, 0));
  s32 r2 = 0;
  for (u32 a = 0; a < 3; ++a) {
    m.box[a][0] = m.box[a][1] = c[0][a];
    for (u32 i = 0; i < 4; ++i) {
      m.box[a][0] = std::max(m.box[a][0], c[i][a]);
      m.box[a][1] = std::min(m.box[a][1], c[i][a]);
    }
  }
  for (u32 i = 0; i < 4; ++i) r2 = std::max(r2, c[i][0] * c[i][0] + c[i][1] * c[i][1] + c[i][2] * c[i][2]);
  m.radius = (radius_units ? radius_units : static_cast<s32>(std::ceil(std::sqrt(double(r2))))) << 12;
  return m;
}
