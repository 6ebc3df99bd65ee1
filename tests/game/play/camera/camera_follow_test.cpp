// The camera's frame: the turn rate by what the skater does, the speed term, the steep-face look,
// the first frames of each player's camera, a fixed camera point straight above its focus, the
// placement behind the tripod point against a double-precision model, putting the camera behind
// its skater at once, and the trace of the view record.
#include <cstdlib>
#include <random>

#include "game/engine/utils/utils.h"
#include "runtime/core/frame_state.h"
#include "tests/game/play/camera/camera_world.h"

#ifdef _WIN32
#include "runtime/host/win32/setenv_shim.h"
#endif

namespace {

using namespace camera_test;

class CameraFollow : public CameraWorld {
 protected:
  // Whether the last frame turned the camera by this slerp fraction.
  static bool turned_by(const CCamera* c, s32 rate) {
    CQuat q = c->current;
    Quat_Slerp(c->previous, c->desired, rate, q);
    return q.x == c->current.x && q.y == c->current.y && q.z == c->current.z && q.w == c->current.w;
  }
  // Moves the skater along its heading (-forward) by `step` whole units a frame, with that velocity.
  static void skate(CRindo* s, s32 step, int n) {
    for (int i = 0; i < n; ++i) {
      s->velocity = {0, 0, -step * unit};
      item_position(s) += s->velocity;
      frame();
    }
  }
};

bool same(const CQuat& a, const CQuat& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

}  // namespace

TEST_F(CameraFollow, TurnRateFollowsWhatTheSkaterDoes) {
  CRindo* s = make_skater(units(0, -10, 0));
  CCamera* c = make_camera(s);
  frames(30);
  // Each checked frame starts turned away from where the camera wants to look.
  const auto turned_away = [c] { camera::assign(c->current, QFromYRot(600) * QFromXRot(300)); };
  // Standing: the slow turn.
  turned_away();
  frame();
  EXPECT_TRUE(turned_by(c, 151));
  EXPECT_FALSE(turned_by(c, 311));
  // Rolling on the ground with a speed term above 3: the fast turn.
  skate(s, 10, 5);
  turned_away();
  skate(s, 10, 1);
  EXPECT_GT(c->speed_term, 3u);
  EXPECT_TRUE(turned_by(c, 311));
  // In the air (past the camera's 17th frame) the slow one again; the speed term is kept.
  s->physics_state = STATE_AIR;
  turned_away();
  skate(s, 10, 1);
  EXPECT_TRUE(turned_by(c, 151));
  // Bailing: the fast turn, standing or not.
  s->physics_state = STATE_GROUND;
  s->bailing = 1;
  turned_away();
  frame();
  EXPECT_TRUE(turned_by(c, 311));
}

// The slow turn in the air waits for the camera's eighteenth frame.
TEST_F(CameraFollow, InTheAirTheTurnSlowsFromTheCamerasEighteenthFrame) {
  CRindo* s = make_skater(units(0, -10, 0));
  CCamera* c = make_camera(s);
  skate(s, 10, 16);
  ASSERT_EQ(c->frames, 16u);
  ASSERT_GT(c->speed_term, 3u);
  s->physics_state = STATE_AIR;
  for (const s32 rate : {311, 151}) {
    camera::assign(c->current, QFromYRot(600) * QFromXRot(300));
    skate(s, 10, 1);
    EXPECT_TRUE(turned_by(c, rate)) << "frame " << c->frames;
  }
}

TEST_F(CameraFollow, SpeedTermOfTheLastSixGroundFrames) {
  CRindo* s = make_skater(units(0, -10, 0));
  CCamera* c = make_camera(s);
  frames(20);
  EXPECT_EQ(c->speed_term, 0u);
  // Six frames at 100 units a frame give the top term; anything faster counts as 100.
  for (s32 speed : {100, 300}) {
    skate(s, speed, 6);
    EXPECT_EQ(c->speed_term, 60u) << speed;
    EXPECT_EQ(c->speed_history[5], 100 * unit);
  }
  // Off the ground the history stands still; on a rail it counts again.
  s->physics_state = STATE_AIR;
  skate(s, 10, 6);
  EXPECT_EQ(c->speed_term, 60u);
  s->physics_state = STATE_GRIND;
  skate(s, 10, 6);
  EXPECT_EQ(c->speed_history[0], 10 * unit);
  EXPECT_EQ(c->speed_term, 6u);  // ((6 x 40960 / 204) x 108000 / 5278) >> 12
  // The distance behind the tripod point settles at CameraFrameDistance + 4 x the speed term.
  frames(40);
  EXPECT_EQ(c->distance, 290 + 4 * 6);
}

TEST_F(CameraFollow, SteepFaceLooksAlongTheMotionThenStraightDown) {
  CRindo* s = make_skater(units(0, -10, 0));
  CCamera* c = make_camera(s);
  frames(20);
  c->snap = 1;  // the tripod point moves with the skater, unsmoothed
  // On a vertical-ramp face, tilted 45 degrees, rising along -z, in the air for tricks.
  s->physics_state = STATE_VERT;
  s->up = {0, -2896, 2896};
  s->tricks_allowed = 1;
  const CVector step{0, -7 * unit, -7 * unit};
  CSVector angles;
  Utils_CalcAim(angles, CVector{0, 0, 0}, step);
  CVector along;
  Utils_GetVecFromMagDir(along, 4096, angles);
  for (int i = 1; i <= 6; ++i) {
    const CVector before = c->smoothed;
    item_position(s) += step;
    frame();
    const CVector look = i <= 3 ? along : CVector{0, 0x1000000, 0};
    EXPECT_EQ(c->smoothed, (before + look) >> 1) << "frame " << i;
    EXPECT_EQ(c->steep, 1);
    EXPECT_EQ(c->steep_frames, i);
    EXPECT_EQ(c->since_steep, 0);
  }
  EXPECT_EQ(s->steep_air_entries, 1);  // counted once per entry
  // Off the face for a frame, then on again: a second entry.
  s->physics_state = STATE_GROUND;
  item_position(s) += step;
  frame();
  EXPECT_EQ(c->steep, 0);
  EXPECT_EQ(c->steep_frames, 0);
  s->physics_state = STATE_HAND_PLANT;
  item_position(s) += step;
  frame();
  EXPECT_EQ(s->steep_air_entries, 2);
  // Upright the face is no longer steep.
  s->up = {0, -4096, 0};
  item_position(s) += step;
  frame();
  EXPECT_EQ(c->steep, 0);
  EXPECT_EQ(s->steep_air_entries, 2);
}

// The no-big-air mode follows neither a steep face nor, at the start, the skater's heading: it
// looks along the motion throughout, steep mode off and no steep entry counted. Two skaters on
// the same steep face, one camera in each mode.
TEST_F(CameraFollow, TheNoBigAirModeSkipsTheSteepFaceAndTheStart) {
  CRindo* skaters[2] = {make_skater(units(0, -10, 0)), make_skater(units(500, -10, 0), 1)};
  CCamera* cameras[2] = {make_camera(skaters[0]), make_camera(skaters[1])};
  cameras[1]->mode = CAMERA_NO_BIG_AIR;
  const CVector before_start = cameras[1]->smoothed;
  frame();
  EXPECT_EQ(cameras[0]->smoothed, (CVector{0, 0, -0x1000000})) << "the normal mode starts along the heading";
  EXPECT_EQ(cameras[1]->smoothed, before_start) << "the tripod stood still: nothing to look along";
  frames(20);
  const CVector step{0, -7 * unit, -7 * unit};
  CSVector angles;
  Utils_CalcAim(angles, CVector{0, 0, 0}, step);
  CVector along;
  Utils_GetVecFromMagDir(along, 4096, angles);
  for (s32 k = 0; k < 2; ++k) {
    cameras[k]->snap = 1;
    skaters[k]->physics_state = STATE_VERT;
    skaters[k]->up = {0, -2896, 2896};
    skaters[k]->tricks_allowed = 1;
  }
  for (int i = 1; i <= 4; ++i) {
    CVector before[2];
    for (s32 k = 0; k < 2; ++k) {
      before[k] = cameras[k]->smoothed;
      item_position(skaters[k]) += step;
    }
    frame();
    const CVector look = i <= 3 ? along : CVector{0, 0x1000000, 0};
    EXPECT_EQ(cameras[0]->smoothed, (before[0] + look) >> 1) << "frame " << i;
    EXPECT_EQ(cameras[1]->smoothed, (before[1] + along) >> 1) << "frame " << i;
    EXPECT_EQ(cameras[1]->steep, 0);
    EXPECT_EQ(cameras[1]->steep_frames, 0);
  }
  EXPECT_EQ(cameras[0]->steep, 1);
  EXPECT_EQ(skaters[0]->steep_air_entries, 1);
  EXPECT_EQ(skaters[1]->steep_air_entries, 0);
}

// Each camera starts along its own skater's heading (the game took player 1's for both).
TEST_F(CameraFollow, EveryCameraStartsBehindItsOwnSkater) {
  CRindo* one = make_skater(units(0, -10, 0), 0, {0, 0, 4096});
  CRindo* two = make_skater(units(500, -10, 0), 1, {4096, 0, 0});
  CCamera* a = make_camera(one);
  CCamera* b = make_camera(two);
  frame();
  EXPECT_EQ(a->smoothed, (CVector{0, 0, -0x1000000}));
  EXPECT_EQ(b->smoothed, (CVector{-0x1000000, 0, 0}));
  // Behind: the camera stands on the side of its skater's forward vector.
  EXPECT_GT(item_position(a).z, item_position(one).z);
  EXPECT_GT(item_position(b).x, item_position(two).x);
  EXPECT_EQ(SCameras[1].position[0], (item_position(b).x + b->height_offset.x) >> 12);
}

// A camera point looking straight down at its focus keeps the orientation it had; elsewhere it
// turns towards the look (snapping once when asked).
TEST_F(CameraFollow, FixedPointStraightAboveItsFocusKeepsItsOrientation) {
  CRindo* s = make_skater(units(0, -10, 0));
  CCamera* c = make_camera(s);
  c->followed = nullptr;
  c->tripod = units(0, -300, 0);
  c->focus = units(0, 0, 0);
  camera::assign(c->current, QFromYRot(700));
  const CQuat kept = c->current;
  CCamera_MoveToDesiredPos(c, 151);
  EXPECT_TRUE(same(c->current, kept));
  EXPECT_EQ(item_position(c), c->tripod);
  // Looking along +z from the side: the snap takes the look at once and is cleared.
  c->focus = units(0, -300, 500);
  c->snap = 1;
  CCamera_MoveToDesiredPos(c, 151);
  EXPECT_EQ(c->snap, 0);
  const MATRIX m = camera::matrix_of(c->current);
  EXPECT_NEAR(m.m[2][2], 4096, 4);
  EXPECT_NEAR(m.m[1][1], 4096, 4);
  // Without the snap it blends half way.
  c->focus = units(500, -300, 0);
  const CQuat before = c->current;
  CCamera_MoveToDesiredPos(c, 151);
  EXPECT_FALSE(same(c->current, before));
  EXPECT_TRUE(same(c->previous, before));
}

// The camera stands at tripod + R (0, 0, -distance) for its orientation R, and its view matrix is
// a rotation, up to the farthest preset: the 4.12 x 20.12 products do not overflow.
TEST_F(CameraFollow, PlacementAgreesWithADoublePrecisionModel) {
  CRindo* s = make_skater(units(0, -10, 0));
  CCamera* c = make_camera(s);
  CameraFramePitch = 0;
  CurViewport = 0;
  std::mt19937 rng(44);
  std::normal_distribution<double> axis(0, 1);
  std::uniform_int_distribution<s32> place(-20000, 20000);
  double worst = 0, worst_exact = 0, worst_axis = 0;
  for (s32 distance : {0, 1, 202, 290, 946, 6786}) {
    for (int i = 0; i < 60; ++i) {
      // A unit quaternion, rounded to 4.12.
      double v[4], n = 0;
      for (double& e : v) {
        e = axis(rng);
        n += e * e;
      }
      n = std::sqrt(n);
      const CQuat q{CameraQuat_vtable_addr, s32(std::lround(4096 * v[0] / n)), s32(std::lround(4096 * v[1] / n)),
                    s32(std::lround(4096 * v[2] / n)), s32(std::lround(4096 * v[3] / n))};
      camera::assign(c->desired, q);
      c->frames = 1;  // the first frames take the desired orientation as it is
      c->distance = CameraFrameDistance = distance;
      for (s32& h : c->speed_history) h = 0;
      c->tripod = units(place(rng), place(rng), place(rng));
      item_position(s) = c->tripod;
      CCamera_MoveToDesiredPos(c, 151);
      at::CCamera_LoadIntoVarnCamera(c);
      ASSERT_TRUE(same(c->current, q));

      const MATRIX fixed = camera::matrix_of(q);
      const M3 exact = rotation_of(q);
      const s32 got[3] = {item_position(c).x, item_position(c).y, item_position(c).z};
      const s32 tripod[3] = {c->tripod.x, c->tripod.y, c->tripod.z};
      for (int a = 0; a < 3; ++a) {
        const double want = tripod[a] - fixed.m[a][2] / 4096.0 * distance * unit;
        const double model = tripod[a] - exact.m[a][2] * distance * unit;
        worst = std::max(worst, std::abs(got[a] - want) / unit);
        worst_exact = std::max(worst_exact, std::abs(got[a] - model) / unit / std::max(1, distance));
      }
      const s16(&m)[3][3] = SCameras[0].view.m;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
          const double dot = double(m[0][a]) * m[0][b] + double(m[1][a]) * m[1][b] + double(m[2][a]) * m[2][b];
          // Unit columns at right angles: lengths and cosines in 4.12.
          worst_axis = std::max(worst_axis, a == b ? std::abs(std::sqrt(dot) - 4096) : std::abs(dot / 4096));
        }
    }
  }
  EXPECT_LE(worst, 1.0);                  // the products, exact to the unit
  EXPECT_LE(worst_exact, 4.0 / 4096);     // the rotation, to its 4.12 steps
  // QToM's truncating 4.12 products alone leave a unit quaternion's matrix up to 6/4096 from a
  // rotation (a product that overflowed would be thousands off).
  EXPECT_LE(worst_axis, 6.0);
}

TEST_F(CameraFollow, ResetOrientationPutsTheCameraBehindTheSkaterAtOnce) {
  CRindo* s = make_skater(units(0, -10, 0));
  CCamera* c = make_camera(s);
  frames(20);
  set_heading(s, {4096, 0, 0});
  item_position(s) = units(100, -10, 50);
  CCamera_ResetOrientation(c);
  EXPECT_EQ(c->tripod, item_position(s));
  EXPECT_EQ(c->tripod_prev, item_position(s));
  EXPECT_EQ(c->smoothed, (CVector{-0x1000000, 0, 0}));
  EXPECT_TRUE(same(c->current, c->desired));
  EXPECT_TRUE(same(c->previous, c->desired));
  EXPECT_TRUE(same(c->held, c->desired));
  EXPECT_EQ(c->hold_active, 1);
  // The view looks along -x (the skater's heading).
  EXPECT_LT(SCameras[0].view.m[0][2], -4000);
}

TEST_F(CameraFollow, ViewRecordTraceEveryFiftyFramesWithTheSwitch) {
  CRindo* s = make_skater(units(7, -10, 9));
  CCamera* c = make_camera(s);
  frames(3);
  auto load_at = [&](u32 f) {
    frame_number = f;
    at::CCamera_LoadIntoVarnCamera(c);
  };
  unsetenv("ZEPT_TRACE_CULL");
  testing::internal::CaptureStderr();
  load_at(51);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  setenv("ZEPT_TRACE_CULL", "", 1);  // present at all is enough
  testing::internal::CaptureStderr();
  for (u32 f : {49u, 50u, 151u, 151u, 152u, 201u}) load_at(f);
  const std::string out = testing::internal::GetCapturedStderr();
  unsetenv("ZEPT_TRACE_CULL");
  char line[256];
  const CVector p = item_position(c) >> 12, t = c->tripod >> 12, f = c->focus >> 12;
  std::snprintf(line, sizeof line,
                "camera obj %08x mPos %d %d %d tripod %08x state 0 tripodpos %d %d %d focus %d %d %d\n", psx_addr(c),
                p.x, p.y, p.z, psx_addr(s), t.x, t.y, t.z, f.x, f.y, f.z);
  EXPECT_EQ(out, std::string(line) + line);
  // The game's routine ran each time: the view record holds the camera.
  SCameras[0] = {};
  load_at(7);
  EXPECT_EQ(SCameras[0].position[0], (item_position(c).x + c->height_offset.x) >> 12);
  EXPECT_EQ(SCameras[0].focus[1], (CameraFocusOffset.y + c->focus.y) >> 12);
  frame_number = 0;
}

// The trigger-set reactions to vertical motion: the pitch drops while the skater rises (half as
// much while it falls), and the tripod point rises with the climb once the rising frames lead.
TEST_F(CameraFollow, PitchAndHeightReactToVerticalMotion) {
  CRindo* s = make_skater(units(0, -10, 0));
  CCamera* c = make_camera(s);
  frames(20);
  c->vertical_factor[0] = 40;
  for (const auto& [vy, pitch] : {std::pair{-3, 110}, std::pair{3, 130}, std::pair{0, 150}}) {
    s->velocity = {0, vy * unit, 0};
    frame();
    EXPECT_EQ(CameraFramePitch, pitch) << vy;
  }
  c->vertical_factor[0] = 0;
  c->vertical_factor[1] = 3;
  s->idle_frames = 5;
  s->velocity = {0, -2 * unit, 0};
  c->snap = 1;
  frame();
  EXPECT_EQ(c->height_balance, 1);
  EXPECT_EQ(c->height_accum, 6);
  EXPECT_EQ(c->tripod.y, item_position(s).y + 6);
  s->velocity = {0, 4 * unit, 0};
  frame();
  EXPECT_EQ(c->height_balance, 0);
  EXPECT_EQ(c->height_accum, -6);
  EXPECT_EQ(c->tripod.y, item_position(s).y);  // the balance no longer leads
  s->idle_frames = 0;
  frame();
  EXPECT_EQ(c->height_balance, 0);
  EXPECT_EQ(c->height_accum, 0);
}
