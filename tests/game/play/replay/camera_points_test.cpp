// Replay camera points on the camera tests' level of a floor and a wall: the level's points come
// from its trigger file; each played frame the nearest point that sees the skater is taken (a
// point that lost the skater for more than 10 frames is passed over, the point used just before
// needs 60 ticks, one farther than 9000 is never taken), with the view of its preset or, fixed,
// the field of view by value or by distance and the fog moved by the distance.
#include <cstring>

#include "game/engine/heap/heap.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "game/play/trigger/executor.h"
#include "tests/game/play/camera/camera_world.h"
#include "tools/make_trg/trg_writer.h"

namespace {

using namespace camera_test;

constexpr s32 kFixed = 1, kFollow = 0;

class CamPt : public CameraWorld {
 protected:
  void SetUp() override {
    CameraWorld::SetUp();
    game_image_seed("replay");
    load_level();
    viewport_ = static_cast<SViewport*>(at::Mem_NewX(sizeof(SViewport), 1, 1));
    std::memset(viewport_, 0, sizeof(SViewport));
    M3d_CurrentViewport = viewport_;
    CamPt_Init();
    GameClock = 1000;
    skater_ = make_skater(units(0, 0, 0));
    camera_ = make_camera(skater_);
    item_position(camera_) = units(0, -100, -100);  // sees the skater
    restart();
  }
  // The point state as a replay's start leaves it.
  static void restart() {
    SVideoInfo& p = VideoInfo[0];
    p.campt_current = -1;
    p.campt_previous = -2;
    p.campt_switch_time = 0;
    p.campt_excluded = -1;
    p.campt_hidden = 0;
  }
  // The level's camera points: a trigger file of camera nodes (whole units; type, preset).
  struct Point {
    s32 x, y, z, type, preset;
  };
  void load_points(const std::vector<Point>& points) {
    CamPt_Reset();
    std::string text = "node start\n";
    for (const Point& p : points)
      text += "node camera\npos " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) +
              "\ndata " + std::to_string(p.type) + " " + std::to_string(p.preset) + "\n";
    text += "node end\n";
    std::string error;
    auto file = trg::parse_description(text, &error);
    ASSERT_TRUE(file) << error;
    use_data_files({{"CAMPTS.TRG", trg::write_file(*file).bytes}});
    Trig_InitialParseTRGFile("CAMPTS");
    ASSERT_EQ(CamPtCount, static_cast<s32>(points.size()));
  }
  void frame(s32 ticks = 2) {
    GameClock += ticks;
    CamPt_SetClosestCamera(skater_);
  }
  static s32 current() { return VideoInfo[0].campt_current; }

  SViewport* viewport_ = nullptr;
  CRindo* skater_ = nullptr;
  CCamera* camera_ = nullptr;
};

}  // namespace

TEST_F(CamPt, WithoutPointsNothingChanges) {
  load_points({});
  CameraDistance = 111;
  viewport_->fov_factor = 1234;
  camera_->mode = CAMERA_NORMAL;
  camera_->orbit = 77;
  const CVector tripod = camera_->tripod;
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(current(), -1);
  EXPECT_EQ(CameraDistance, 111);
  EXPECT_EQ(viewport_->fov_factor, 1234);
  EXPECT_EQ(camera_->orbit, 77);
  EXPECT_EQ(camera_->mode, CAMERA_NORMAL);
  EXPECT_EQ(camera_->tripod, tripod);
  EXPECT_EQ(CamPtFlags[0], 0x532u);
}

// A follow point sets the view of its preset each frame; presets 3 and 7 leave it as it was.
TEST_F(CamPt, FollowPointsTakeTheirPresetsView) {
  struct Case {
    s32 preset, distance, pitch, height, fov, yaw;
  };
  const Case cases[] = {{0, 245, 215, -70, 2410, 0},      {1, 175, 50, -17, 2930, 0},
                        {2, 290, 150, -108, 3410, 0},     {4, 245, 215, -70, 2410, 0x800},
                        {5, 195, 50, -17, 2930, 0x800},   {6, 290, 150, -108, 3410, 0x800},
                        {3, 111, 22, -33, 1234, 0},       {7, 111, 22, -33, 1234, 0}};
  for (const Case& c : cases) {
    load_points({{0, -100, 200, kFollow, c.preset}});
    restart();
    CameraDistance = 111, CameraPitch = 22, CameraHeight = -33;
    viewport_->fov_factor = 1234;
    camera_->orbit = 99;
    frame();
    ASSERT_EQ(current(), 0) << c.preset;
    EXPECT_EQ(VideoInfo[0].campt_preset, c.preset);
    EXPECT_EQ(camera_->mode, CAMERA_NORMAL);
    EXPECT_EQ(camera_->tripod_follow, 1);
    EXPECT_EQ(camera_->followed, skater_);
    EXPECT_EQ(camera_->followed2, skater_);
    EXPECT_EQ(CamPtFlags[0] & 0xC00, 0x800u);
    const u32 value = CamPtFlags[0] & 0xFF;
    EXPECT_TRUE(value >= 50 && value <= 90 && value % 10 == 0) << value;
    EXPECT_EQ(CameraDistance, c.distance) << c.preset;
    EXPECT_EQ(CameraPitch, c.pitch) << c.preset;
    EXPECT_EQ(CameraHeight, c.height) << c.preset;
    EXPECT_EQ(viewport_->fov_factor, c.fov) << c.preset;
    EXPECT_EQ(camera_->orbit, c.yaw) << c.preset;
  }
}

// A fixed point: the camera stays at the point looking at the skater, with the field of view
// 2860 - 10 x value, or value x 34130 / d with d kept to 450..2400 after the fog moved by d.
TEST_F(CamPt, FixedPointsFieldOfView) {
  load_points({{0, -50, 1000, kFixed, 0}});
  M3d_FogStartCopy = 300;
  M3d_FogEndCopy = 5000;
  frame();
  ASSERT_EQ(current(), 0);
  EXPECT_EQ(camera_->mode, CAMERA_NO_BIG_AIR);
  EXPECT_EQ(camera_->tripod_follow, 0);
  EXPECT_EQ(camera_->tripod, units(0, -50, 1000));
  EXPECT_EQ(camera_->followed, nullptr);
  EXPECT_EQ(camera_->followed2, skater_);
  EXPECT_EQ(CamPtFlags[0] & 0xC00, 0x400u);

  CamPtFlags[0] = 0x400 | 0x200 | 60;
  frame();
  EXPECT_EQ(viewport_->fov_factor, 2860 - 600);
  struct Case {
    s32 z;     // where the skater is along z
    s32 used;  // the distance the field of view takes (0: the distance itself)
  };
  for (const Case& c : {Case{0, 0}, Case{900, 450}, Case{3600, 2400}}) {
    item_position(skater_) = units(0, 0, c.z);
    item_position(camera_) = units(0, -100, c.z - 100);
    CamPtFlags[0] = 0x400 | 0x100 | 70;
    frame();
    ASSERT_EQ(current(), 0) << c.z;
    const s32 d = Utils_Dist(item_position(skater_), units(0, -50, 1000));
    EXPECT_EQ(M3d_FogStart, d + 300) << c.z;
    EXPECT_EQ(M3d_FogEnd, d + 5000) << c.z;
    if (c.used == 0) {
      EXPECT_TRUE(d > 450 && d < 2400) << d;
    }
    EXPECT_EQ(viewport_->fov_factor, 70 * 34130 / (c.used ? c.used : d)) << c.z;
  }
}

// The nearest point that sees the skater; the next one when the nearest is behind the wall, and
// the current one kept when neither sees it. Never one farther than 9000; past 4000 the working
// word's value falls with the distance.
TEST_F(CamPt, TheNearestPointThatSeesTheSkater) {
  // 0: in the open; 1: nearer but behind the wall (x 300), so the one it displaced is taken;
  // 2: far off.
  load_points({{0, -50, 500, kFollow, 2}, {400, -50, 0, kFollow, 2}, {0, -50, -9500, kFollow, 2}});
  frame();
  EXPECT_EQ(current(), 0);
  // Where the nearest is behind the wall and the one it displaced is the current one, it stays.
  item_position(skater_) = units(0, 0, -300);
  item_position(camera_) = units(0, -100, -400);
  frame(100);
  EXPECT_EQ(current(), 0);

  // Only the far one is left: at 9000 or more it is never taken; nearer it is, with the value
  // max(0, 10000 - d) / 200 + 10 in the working word when d > 4000.
  load_points({{0, -50, -9500, kFollow, 2}});
  restart();
  item_position(skater_) = units(0, 0, 0);
  item_position(camera_) = units(0, -100, -100);
  frame(100);
  EXPECT_EQ(current(), -1);
  item_position(skater_) = units(0, 0, -4500);
  item_position(camera_) = units(0, -100, -4600);
  frame(100);
  ASSERT_EQ(current(), 0);
  const s32 d = Utils_CrapDist(item_position(skater_), units(0, -50, -9500));
  ASSERT_GT(d, 4000);
  EXPECT_EQ(CamPtFlags[0] & 0xFF, static_cast<u32>((10000 - d) / 200 + 10));
  EXPECT_EQ(CamPtFlags[0] & 0xF00, 0x800u | (0x532u & 0x300));
}

// A point whose camera lost the skater for more than 10 frames is passed over; the point used
// just before is taken again only 60 ticks after the last switch.
TEST_F(CamPt, HiddenPointsAreExcludedAndThePreviousWaits) {
  load_points({{0, -50, 200, kFollow, 2}, {0, -50, -600, kFollow, 2}});
  frame();
  ASSERT_EQ(current(), 0);
  item_position(camera_) = units(600, -100, 0);  // behind the wall
  for (int i = 1; i <= 10; ++i) {
    frame();
    ASSERT_EQ(current(), 0) << i;
  }
  frame();
  EXPECT_EQ(VideoInfo[0].campt_excluded, 0);
  EXPECT_EQ(current(), 1);

  // From the start again: point 0, then point 1 at once when the skater comes near it; back at
  // point 0, which is now the previous one, the switch waits until 60 ticks after the last.
  restart();
  item_position(camera_) = units(0, -100, -100);
  frame();
  ASSERT_EQ(current(), 0);
  item_position(skater_) = units(0, 0, -500);
  frame();
  ASSERT_EQ(current(), 1);
  const s32 switched = VideoInfo[0].campt_switch_time;
  EXPECT_EQ(switched, GameClock);
  EXPECT_EQ(VideoInfo[0].campt_previous, 0);
  item_position(skater_) = units(0, 0, 0);
  while (GameClock + 2 - switched < 60) {
    frame();
    ASSERT_EQ(current(), 1);
  }
  frame();
  EXPECT_EQ(GameClock - switched, 60);
  EXPECT_EQ(current(), 0);
  EXPECT_EQ(VideoInfo[0].campt_previous, 1);
}

// The tables hold 70 points: the 71st and later are left out with one line.
TEST_F(CamPt, PointsPastSeventyAreLeftOut) {
  CamPt_Reset();
  testing::internal::CaptureStderr();
  for (s32 n = 0; n < 73; ++n) CamPt_New(100 + n);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CamPtCount, 70);
  EXPECT_EQ(CamPtNodes[69], 169);
  EXPECT_EQ(CamPtFlags[0], 0x532u);  // the flags after the nodes are untouched
  size_t lines = 0;
  for (size_t at = log.find("camera points"); at != std::string::npos; at = log.find("camera points", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << log;
  EXPECT_NE(log.find("node 170"), std::string::npos) << log;
}
