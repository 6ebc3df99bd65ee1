// What the camera tests start from: the game heap and the streaming loader (tests/support), the
// executable's tables of every module the camera runs through, the bindings, empty object lists,
// a skater record that the tests move themselves, and a generated level of a floor and a wall
// (the region writer's faces, streamed in as an environment with its zone grid) that the camera's
// line queries hit.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/game/game.h"
#include "game/engine/pad/pad.h"
#include "game/play/camera/camera.h"
#include "game/play/camera/camera_internal.h"
#include "game/play/replay/replay.h"
#include "game/world/collide/collide.h"
#include "game/world/render/render.h"
#include "gpu/gte/gte.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/support/object_lists.h"
#include "tests/support/psx_redirect.h"
#include "tests/support/streaming_fixture.h"
#include "tools/game_image/game_image.h"
#include "tools/make_psx_region/psx_region.h"

namespace camera_test {

inline constexpr s32 unit = 4096;
inline CVector units(s32 x, s32 y, s32 z) { return {x * unit, y * unit, z * unit}; }

// The level: a floor at y = 0 from -2000 to 2000 in x and z, and a wall at x = kWallX across
// z = -kWallHalf..kWallHalf up to kWallHeight, seen from both sides. Every face counts for the
// camera's queries.
inline constexpr s16 kFloorHalf = 2000;
inline constexpr s16 kWallX = 300, kWallHalf = 400, kWallHeight = 400;
inline constexpr u16 kCameraFaces = COLLIDE_CAMERA >> 16;

inline psx_region::Region floor_and_wall() {
  using psx_region::Polygon;
  psx_region::Region r;
  const s16 f = kFloorHalf;
  r.models.push_back(psx_region::polygon_model(
      psx_region::checksum_of("zcamfloor"), {Polygon{{{-f, 0, -f}, {f, 0, -f}, {f, 0, f}, {-f, 0, f}}, {0, -1, 0}, kCameraFaces}}));
  const std::vector<std::array<s16, 3>> wall = {
      {kWallX, 0, -kWallHalf}, {kWallX, 0, kWallHalf}, {kWallX, -kWallHeight, kWallHalf}, {kWallX, -kWallHeight, -kWallHalf}};
  r.models.push_back(psx_region::polygon_model(psx_region::checksum_of("zcamwall"),
                                               {Polygon{wall, {-1, 0, 0}, kCameraFaces}, Polygon{wall, {1, 0, 0}, kCameraFaces}}));
  r.items = {psx_region::Item{}, psx_region::Item{}};
  r.items[1].model = 1;
  r.chunks.push_back(psx_region::zone_chunk(-f * unit, -f * unit, f * unit, f * unit, 1, 1, {{0, 1}}));
  return r;
}

// Calls of Video_Start (the replay recorder is not written yet).
struct VideoStartCall {
  CRindo* skater;
  s32 mode, first, last;
};
inline std::vector<VideoStartCall>& video_starts() {
  static std::vector<VideoStartCall> calls;
  return calls;
}
inline void record_video_start(CRindo* skater, s32 mode, s32 first, s32 last) {
  video_starts().push_back({skater, mode, first, last});
}

class CameraWorld : public streaming_test::StreamingTest {
 protected:
  void SetUp() override {
    StreamingTest::SetUp();
    use_world_fix_up();
    for (const char* module : {"libgeom", "geom", "utils", "object_model", "math", "render", "collide", "game", "camera"})
      game_image_seed(module);
    bindings_install();
    gte_reset();
    forget_object_lists();
    Skater1 = Skater2 = nullptr;
    CameraCount = 0;
    M3dColij_CameraQuery = M3dColij_PhysicsQuery = M3dColij_InAirQuery = M3dColij_SightQuery = 0;
    at::M3dZone_ClearAll();
    at::M3dColij_ResetCache();
    GamePaused = InMenu = RunOver = 0;
    NumPlayers = 1;
    GameMode = 2;
    LevelIndex = 0;
    LogicSteps = 0;
    M3d_CurrentViewport = nullptr;
    std::memset(&Controls[0], 0, sizeof(SControl) * 2);
    video_starts().clear();
    psx_test_redirect(at::Video_Start.address, &record_video_start);
  }

  void load_level() {
    use_region_files({{"ZCAMLV", floor_and_wall()}});
    Spool_PSX("ZCAMLV", spool_type_environment, 0);
    Spool_Sync();
    ASSERT_EQ(M3dZone_Grids[0].active, 1);
  }

  // A skater record standing upright at a position (whole units), heading along -forward as the
  // skater's own code moves it, on the skater list, bound to a pad.
  CRindo* make_skater(CVector position, s32 pad = 0, CVector forward = {0, 0, 4096}) {
    auto* s = static_cast<CRindo*>(at::CItem_New(RINDO_SIZE));
    at::CBody_CBody(s);
    s->state_flags &= static_cast<u16>(~BODY_SUSPENDABLE);
    item_position(s) = position;
    set_heading(s, forward);
    s->control = &Controls[pad];
    at::CBody_AttachTo(s, &SkaterList);
    if (!Skater1) Skater1 = s;
    else Skater2 = s;
    return s;
  }
  // Up (0, -4096, 0) and the given horizontal forward vector (4.12), in the matrix too.
  static void set_heading(CRindo* s, CVector forward) {
    s->up = {0, -4096, 0};
    s->forward = forward;
    s->right = {-forward.z, 0, forward.x};  // up x forward, the matrix's column 0
    const CVector* columns[3] = {&s->right, &s->up, &s->forward};
    for (int c = 0; c < 3; ++c) {
      s->matrix.m[0][c] = static_cast<s16>(columns[c]->x);
      s->matrix.m[1][c] = static_cast<s16>(columns[c]->y);
      s->matrix.m[2][c] = static_cast<s16>(columns[c]->z);
    }
  }

  CCamera* make_camera(CRindo* skater, u16 viewport = 0) {
    auto* c = static_cast<CCamera*>(at::CItem_New(CAMERA_SIZE));
    at::CCamera_CCamera(c, skater, viewport);
    c->mode = CAMERA_NORMAL;
    if (skater) skater->camera = c;
    return c;
  }
  // One displayed frame of the cameras, as the display step runs them, then sets the view
  // settings of one full-screen view for the next frame.
  static void frame() {
    at::Ob_AI(&CameraList);
    CameraDistance = 290;
    CameraPitch = 150;
    CameraHeight = -108;
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
};

// A quaternion's rotation in doubles, as QToM lays it out (rows of the matrix).
struct M3 {
  double m[3][3];
};
inline M3 rotation_of(const CQuat& q) {
  const double n = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
  const double x = q.x / n, y = q.y / n, z = q.z / n, w = q.w / n;
  return {{{1 - 2 * (z * z + y * y), 2 * (w * z + x * y), 2 * (x * z - w * y)},
           {2 * (x * y - w * z), 1 - 2 * (z * z + x * x), 2 * (y * z + w * x)},
           {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (y * y + x * x)}}};
}

}  // namespace camera_test
