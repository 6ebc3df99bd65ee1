// The collision probes on a generated floor-and-wall level through the world's own line query:
// the probe cycle, the turns by hit depth, the ground below the camera, the hold, and a skater
// moved along a path past the wall with the camera never behind the wall.
#include <cmath>
#include <vector>

#include "game/engine/utils/utils.h"
#include "tests/game/play/camera/camera_world.h"

namespace {

using namespace camera_test;

// Every world query the camera asks, with the camera switch as it stood during the query.
struct Query {
  CVector start, end;
  s32 camera_switch;
  bool hit;
};
std::vector<Query>& queries() {
  static std::vector<Query> q;
  return q;
}
s32 recording_query(SLineInfo* li, s32 with_platforms) {
  static const auto world = c_implementation(at::M3dZone_LineToItemNotSCached);
  const s32 camera_switch = M3dColij_CameraQuery;
  const s32 hit = world(li, with_platforms);
  queries().push_back({li->start, li->end, camera_switch, li->hit_item != nullptr});
  return hit;
}

class CameraProbes : public CameraWorld {
 protected:
  void SetUp() override {
    CameraWorld::SetUp();
    load_level();
    queries().clear();
    psx_test_redirect(at::M3dZone_LineToItemNotSCached.address, &recording_query);
  }

  // A camera past its first frames, looking along +z (its desired orientation the identity),
  // standing at `at`, its skater standing at the tripod point; probes of one kind only.
  CCamera* probing_camera(CVector at, CVector tripod) {
    CRindo* s = make_skater(tripod);
    CCamera* c = make_camera(s);
    c->frames = 20;
    c->tripod = c->tripod_prev = tripod;
    item_position(c) = at;
    camera::set_identity(c->desired);
    camera::set_identity(c->current);
    CameraFrameDistance = 290;
    return c;
  }
  // One probe of the phase after `phase`, the rest of the turns cleared.
  static void probe(CCamera* c, u8 phase, s32 cycles = 0) {
    for (int i = 0; i < 4; ++i) c->turn[i] = c->turn_prev[i] = 0;
    c->probe_phase = phase;
    c->probe_cycles = cycles;
    queries().clear();
    camera::set_identity(c->desired);
    CCamera_ReactToCollision(c);
  }
};

}  // namespace

// What a query looked for, by its direction.
enum class Kind { left, right, ground, back, other };
Kind kind_of(const Query& q) {
  const CVector d = q.end - q.start;
  if (d.x == 0 && d.z == 0 && d.y == 3000 * unit) return Kind::ground;
  if (d.y == 0 && d.z == 0) return d.x < 0 ? Kind::left : Kind::right;
  if (d.z < 0 && d.y == 0) return Kind::back;
  return Kind::other;
}

TEST_F(CameraProbes, CycleOfRightGroundLeftWithTheBackProbesEveryFrame) {
  CCamera* c = probing_camera(units(0, -50, 600), units(0, -50, 890));
  c->probe_phase = 0;
  c->probe_cycles = 0;
  std::vector<int> phases, cycles;
  for (int i = 0; i < 6; ++i) {
    queries().clear();
    camera::set_identity(c->desired);
    CCamera_ReactToCollision(c);
    phases.push_back(c->probe_phase);
    cycles.push_back(c->probe_cycles);
    const Kind expected = c->probe_phase == 1 ? Kind::right : c->probe_phase == 2 ? Kind::ground : Kind::left;
    ASSERT_EQ(queries().size(), 3u) << i;
    EXPECT_EQ(kind_of(queries()[0]), expected) << i;
    EXPECT_EQ(kind_of(queries()[1]), Kind::back);
    EXPECT_EQ(kind_of(queries()[2]), Kind::back);
    // The camera's own faces only, except for the ground below it; the switch is off after.
    for (const Query& q : queries()) EXPECT_EQ(q.camera_switch, kind_of(q) == Kind::ground ? 0 : 1);
    EXPECT_EQ(M3dColij_CameraQuery, 0);
  }
  EXPECT_EQ(phases, (std::vector<int>{1, 2, 0, 1, 2, 0}));
  EXPECT_EQ(cycles, (std::vector<int>{0, 0, 1, 1, 1, 2}));
}

TEST_F(CameraProbes, NoProbeInTheCamerasFirstThirteenFrames) {
  CRindo* s = make_skater(units(0, -10, 0));
  CCamera* c = make_camera(s);
  frames(13);
  EXPECT_TRUE(queries().empty());
  EXPECT_EQ(c->probe_phase, 0);
  frame();
  EXPECT_EQ(c->probe_phase, 1);
  EXPECT_FALSE(queries().empty());
}

// A wall hit at the start of a side ray turns the camera by the full angle, half way in by a
// quarter (the depth squared), at the far end hardly at all. The rays are 2 x 290 units long.
TEST_F(CameraProbes, SideTurnsByTheSquareOfTheHitDepth) {
  CCamera* c = probing_camera(units(0, -50, 0), units(0, -50, -290));
  c->back_probes = 0;
  struct Case {
    s32 distance;  // from the wall to the camera
    s16 turn;
  };
  for (const Case& k : {Case{0, 512}, Case{290, 128}, Case{579, 0}}) {
    item_position(c) = units(kWallX + k.distance, -50, 0);
    probe(c, 2, 0);  // phase 0 looks left (-x) from the camera (odd cycle)
    EXPECT_EQ(c->turn[TURN_LEFT], k.turn) << k.distance;
    item_position(c) = units(kWallX - k.distance, -50, 0);
    probe(c, 0, 1);  // phase 1 looks right
    EXPECT_EQ(c->turn[TURN_RIGHT], -k.turn) << k.distance;
  }
  // The default angle scales them.
  c->angle_lr = 256;
  item_position(c) = units(kWallX + 290, -50, 0);
  probe(c, 2, 0);
  EXPECT_EQ(c->turn[TURN_LEFT], 64);
  // On even cycles the rays start half way between the tripod point and the camera.
  c->tripod = units(kWallX + 400, -50, 0);
  item_position(c) = units(kWallX + 200, -50, 0);
  probe(c, 2, 1);
  EXPECT_EQ(queries()[0].start, units(kWallX + 300, -50, 0));
  // With the rays off nothing looks sideways.
  c->ray_lr = 0;
  probe(c, 2, 0);
  EXPECT_TRUE(queries().empty());
  EXPECT_EQ(c->turn[TURN_LEFT], 0);
}

TEST_F(CameraProbes, GroundBelowTheCameraTipsItUpWhenNear) {
  CCamera* c = probing_camera(units(0, -50, 0), units(0, -50, -290));
  c->back_probes = 0;
  struct Case {
    s32 height;  // of the camera above the floor
    s32 ground;  // the query's distance
    s16 turn;
  };
  for (const Case& k : {Case{0, 0, 512}, Case{61, 60, 128}, Case{120, 119, 0}, Case{500, 499, 0}}) {
    item_position(c) = units(0, -k.height, 0);
    probe(c, 1);
    EXPECT_EQ(c->ground_distance, k.ground) << k.height;
    EXPECT_EQ(c->turn[TURN_VERTICAL], k.turn) << k.height;
  }
  // Nothing below within 3000 units: the last turn stays, in the air the camera tips up fully.
  item_position(c) = units(kFloorHalf + 100, -50, 0);
  probe(c, 1);
  c->turn[TURN_VERTICAL] = 77;
  c->probe_phase = 1;
  CCamera_ReactToCollision(c);
  EXPECT_EQ(c->ground_distance, -1);
  EXPECT_EQ(c->turn[TURN_VERTICAL], 77);
  camera::tripod_skater(c)->physics_state = STATE_AIR;
  c->probe_phase = 1;
  CCamera_ReactToCollision(c);
  EXPECT_EQ(c->turn[TURN_VERTICAL], 512);
}

TEST_F(CameraProbes, HoldNeedsGroundBelowAndCreepsTowardsTheDesiredOrientation) {
  CCamera* c = probing_camera(units(0, -80, 0), units(0, -50, -290));
  c->back_probes = 0;
  c->ray_lr = 0;
  // Ground below: the hold starts part way to the desired orientation. Turned far from it, so
  // that a creep by one part in 4096 more or less a frame would show.
  camera::assign(c->current, QFromYRot(1900));
  probe(c, 1);
  ASSERT_EQ(c->hold_active, 1);
  // Held, with no turn: it creeps by 0x5E7 a frame, and the desired orientation is the held one.
  for (int i = 0; i < 3; ++i) {
    for (int t = 0; t < 4; ++t) c->turn[t] = c->turn_prev[t] = 0;
    camera::set_identity(c->desired);
    CQuat expected = c->held;
    Quat_Slerp(c->current, c->desired, 0x5E7, expected);
    c->probe_phase = 0;  // a side probe (off): no turn
    CCamera_ReactToCollision(c);
    EXPECT_EQ(c->held.y, expected.y);
    EXPECT_EQ(c->held.w, expected.w);
    EXPECT_EQ(c->desired.y, expected.y);
    camera::assign(c->current, c->held);
  }
  // A turn still averaged in from behind (the last cycle's) stops the creep: the held
  // orientation stays.
  for (int t = 0; t < 4; ++t) c->turn[t] = c->turn_prev[t] = 0;
  c->turn_prev[TURN_BACK] = 200;
  camera::set_identity(c->desired);
  const CQuat kept = c->held;
  c->probe_phase = 0;
  CCamera_ReactToCollision(c);
  EXPECT_EQ(c->held.y, kept.y);
  EXPECT_EQ(c->held.w, kept.w);
  camera::assign(c->current, c->held);
  // No ground within 3000 units: an active hold ends and none can start.
  item_position(c) = units(kFloorHalf + 100, -80, 0);
  probe(c, 1);
  EXPECT_EQ(c->hold_active, 0);
  probe(c, 1);
  EXPECT_EQ(c->hold_active, 0);
  // Moving fast ends it too.
  item_position(c) = units(0, -80, 0);
  probe(c, 1);
  EXPECT_EQ(c->hold_active, 1);
  c->speed_term = 10;
  c->tripod = c->tripod + units(0, 0, -5);
  probe(c, 0);
  EXPECT_EQ(c->hold_active, 0);
}

namespace {

// Where the segment from a to b (whole units) crosses the wall's plane inside the wall, if it
// does: the wall's rectangle in doubles.
bool crosses_wall(const double a[3], const double b[3]) {
  const double da = a[0] - kWallX, db = b[0] - kWallX;
  if ((da > 0) == (db > 0) || da == db) return false;
  const double t = da / (da - db);
  const double y = a[1] + t * (b[1] - a[1]), z = a[2] + t * (b[2] - a[2]);
  return z > -kWallHalf && z < kWallHalf && y < 0 && y > -kWallHeight;
}

}  // namespace

// A skater moved by the test along a path that runs past the wall, turns round its end and
// stops behind it: 300 frames of the whole camera (probes, hold and view record).
TEST_F(CameraProbes, FollowingASkaterPastTheWall) {
  CRindo* s = make_skater(units(150, -10, 700));
  CCamera* c = make_camera(s);
  // The path: down -z beside the wall, round its far end, back along its other side, then still.
  std::vector<CVector> path;
  auto leg = [&](CVector to, int steps) {
    const CVector from = path.empty() ? item_position(s) : path.back();
    for (int i = 1; i <= steps; ++i) path.push_back(from + (to - from) * i / steps);
  };
  leg(units(200, -10, -500), 120);
  leg(units(450, -10, -550), 40);
  leg(units(450, -10, 0) + CVector{2048, 2048, 2048}, 60);  // half-unit place: see the focus below
  while (path.size() < 300) path.push_back(path.back());

  int crossings = 0, side_turns = 0, held_standing = 0, focus_right = 0;
  for (std::size_t f = 0; f < path.size(); ++f) {
    const CVector d = path[f] - item_position(s);
    s->velocity = d;
    if (d != CVector{0, 0, 0}) set_heading(s, [&] {
      CVector dir;
      Utils_CalcUnit(dir, -d);
      return dir;
    }());
    item_position(s) = path[f];
    frame();
    const double tripod[3] = {c->tripod.x / 4096.0, c->tripod.y / 4096.0, c->tripod.z / 4096.0};
    const double view[3] = {double(SCameras[0].position[0]), double(SCameras[0].position[1]),
                            double(SCameras[0].position[2])};
    const double body[3] = {item_position(c).x / 4096.0, item_position(c).y / 4096.0, item_position(c).z / 4096.0};
    crossings += crosses_wall(tripod, view) + crosses_wall(tripod, body);
    side_turns += c->turn[TURN_LEFT] != 0 || c->turn[TURN_RIGHT] != 0 || c->turn[TURN_BACK] != 0;
    if (f >= 240) {
      // Standing: held, and looking at the skater's focus point (smoothed in integer steps, the
      // focus stops a fraction of a unit short of a whole-unit place: the path ends between).
      held_standing += c->hold_active;
      const CVector focus = (item_position(s) + CameraFocusOffset) >> 12;
      focus_right += SCameras[0].focus[0] == focus.x && SCameras[0].focus[1] == focus.y && SCameras[0].focus[2] == focus.z;
    }
  }
  EXPECT_EQ(crossings, 0);    // (21 frames cross with the probes off)
  EXPECT_GT(side_turns, 0);  // the wall bent the camera
  EXPECT_EQ(held_standing, 60);
  EXPECT_EQ(focus_right, 60);
}
