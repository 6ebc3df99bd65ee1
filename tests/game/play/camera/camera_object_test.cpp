// The camera object: what construction fills in and takes from the skater's controller and the
// presets, destruction through the class's table, the trigger setters and the zoom, the script's
// shake with the static initialiser that __main runs, and the competition intro.
#include <cstdlib>

#include "game/play/competition/competition.h"
#include "runtime/bios/static_constructors.h"
#include "tests/game/play/camera/camera_world.h"
#include "tools/game_image/game_tables.h"

namespace {

using namespace camera_test;

class CameraObject : public CameraWorld {};

bool is_identity(const CQuat& q) {
  return q.vtable == CameraQuat_vtable_addr && q.x == 0 && q.y == 0 && q.z == 0 && q.w == 4096;
}

}  // namespace

TEST_F(CameraObject, ConstructionFillsTheFieldsAndTakesTheViewportFromThePad) {
  CameraDistance = CameraPitch = CameraHeight = 0;
  CRindo* one = make_skater(units(10, -20, 30), 0);
  CRindo* two = make_skater(units(-5, 0, 7), 1);
  CCamera* a = make_camera(one, 1);  // the pad wins over the argument
  CCamera* b = make_camera(two, 0);
  EXPECT_EQ(a->viewport, 0);
  EXPECT_EQ(b->viewport, 1);
  two->control = nullptr;  // no pad record: the argument stays
  EXPECT_EQ(make_camera(two, 1)->viewport, 1);
  EXPECT_EQ(CameraCount, 3);
  EXPECT_EQ(CameraList->next, psx_addr(b));

  EXPECT_EQ(a->vtable, CCamera_vtable_addr);
  EXPECT_EQ(a->flags, 1);
  EXPECT_EQ(a->object_type, 99);
  EXPECT_EQ(a->radius, 0);
  EXPECT_EQ(a->state_flags & BODY_SUSPENDABLE, 0);
  EXPECT_EQ(a->followed, one);
  EXPECT_EQ(a->followed2, one);
  EXPECT_EQ(a->tripod, item_position(one));
  EXPECT_EQ(a->tripod_prev, item_position(one));
  EXPECT_EQ(a->focus, item_position(one));
  EXPECT_EQ(a->focus_prev, item_position(one));
  EXPECT_EQ(a->tripod_follow, 1);
  EXPECT_EQ(a->focus_follow, 1);
  EXPECT_EQ(a->zoom, 192);
  EXPECT_EQ(a->ray_lr, -1);
  EXPECT_EQ(a->ray_back, -1);
  EXPECT_EQ(a->angle_lr, 512);
  EXPECT_EQ(a->angle_back, 784);
  EXPECT_EQ(a->back_probes, 1384);
  EXPECT_EQ(a->word1420, 15);
  EXPECT_EQ(a->frames_address, psx_addr(&a->frames));
  EXPECT_EQ(a->since_steep, 1000);
  EXPECT_EQ(a->raw_look, (CVector{0, 0, 4096}));
  for (const CQuat* q : {&a->current, &a->desired, &a->previous, &a->identity1276, &a->held, &a->identity1436,
                         &a->wall_orientation})
    EXPECT_TRUE(is_identity(*q));
  for (const CamPos& p : a->positions) {
    EXPECT_EQ(p.vtable, CamPos_vtable_addr);
    EXPECT_TRUE(is_identity(p.q28) && is_identity(p.q68) && is_identity(p.q120));
  }
  // The "Default" preset.
  EXPECT_EQ(CameraHeight, -140);
  EXPECT_EQ(CameraPitch, 118);
  EXPECT_EQ(CameraDistance, 386);
  EXPECT_EQ(CameraPresetIndex, 2);
  EXPECT_STREQ(psx_ptr<const char>(CameraPresets[CameraPresetIndex].name), "Default");
  EXPECT_EQ(CameraPresets[0].distance, 6786);
}

TEST_F(CameraObject, DestructionLeavesTheListAndFreesThroughTheTable) {
  CRindo* s = make_skater(units(0, 0, 0));
  CCamera* a = make_camera(s);
  CCamera* b = make_camera(s);
  const u32 free_before = heap_free();
  vdelete<VTABLE_AT_GAME_OBJECT>(a);
  EXPECT_EQ(CameraCount, 1);
  EXPECT_EQ(CameraList, b);
  EXPECT_EQ(b->next, 0u);
  EXPECT_GT(heap_free(), free_before);
  // The position records were destroyed down to the root class.
  EXPECT_EQ(a->positions[0].vtable, CClass_vtable_addr);
  EXPECT_EQ(a->positions[3].q120.vtable, CClass_vtable_addr);
}

TEST_F(CameraObject, TriggerSettersAndZoomSteps) {
  CRindo* s = make_skater(units(0, 0, 0));
  CCamera* c = make_camera(s);
  CCamera_SetCollisionRayLR(c, s16(0));
  CCamera_SetCollisionRayBack(c, s16(-3));
  CCamera_SetCollisionAngLR(c, s16(300));
  CCamera_SetCollisionAngBack(c, s16(200));
  EXPECT_EQ(c->ray_lr, 0);
  EXPECT_EQ(c->ray_back, -3);
  EXPECT_EQ(c->angle_lr, 300);
  EXPECT_EQ(c->angle_back, 200);

  SViewport viewport{};
  M3d_CurrentViewport = &viewport;
  CCamera_SetZoom(c, u16(400), u16(0));
  EXPECT_EQ(c->zoom, 400);
  EXPECT_EQ(CCamera_GetFreeCamValue(c), 400);
  // 400 -> 300 in 7 steps of (300 - 400) / 7 = -14: the remainder is lost.
  CCamera_SetZoom(c, u16(300), u16(7));
  std::vector<s32> seen;
  for (int i = 0; i < 9; ++i) {
    frame();
    seen.push_back(c->zoom);
  }
  EXPECT_EQ(seen, (std::vector<s32>{386, 372, 358, 344, 330, 316, 302, 302, 302}));
  EXPECT_EQ(viewport.projection_distance, 302);
}

TEST_F(CameraObject, ShakeOfEachTypeFromTheStaticInitialiserThatMainRuns) {
  // __main runs the initialiser after the constructor table.
  for (u32 a = ShakeFrequencies_addr; a < ShakeAmplitudes0_addr + 8; a += 4) psx_ref<u32>(a) = 0;
  StaticConstructorsDone = 0;
  psx::builtin_main();
  EXPECT_EQ(ShakeAmplitudes0.x, 25);
  EXPECT_EQ(ShakeAmplitudes0.z, 50);
  EXPECT_EQ(ShakeAmplitudes1.z, 30);
  EXPECT_EQ(ShakeAmplitudes2.z, 25);
  EXPECT_EQ(ShakeDecays.x, 3);
  EXPECT_EQ(ShakeFrequencies.z, 600);

  CRindo* s = make_skater(units(0, 0, 0));
  CCamera* c = make_camera(s);
  auto body = [] { return static_cast<CBody*>(at::CItem_New(sizeof(CBody))); };
  CBody* baddies[2] = {body(), body()};
  CBody* platform = body();
  for (CBody* b : baddies) at::CBody_AttachTo(b, &BaddyList);
  at::CBody_AttachTo(platform, &PlatformList);

  // An unknown type changes nothing but still marks both lists.
  CCamera_Shake(c, units(1, 2, 3), 7);
  EXPECT_EQ(c->shake_amplitude.x | c->shake_amplitude.y | c->shake_amplitude.z, 0);
  for (CBody* b : {baddies[0], baddies[1], platform}) EXPECT_EQ(b->input_flags, BODY_SHAKEN);

  frames(20);  // settled
  CCamera_Shake(c, units(1, 2, 3), 0);
  EXPECT_EQ(c->shake_decay.x, 3);
  EXPECT_EQ(c->shake_decay.y, 0);
  EXPECT_EQ(c->shake_frequency.x, 600);
  std::vector<s32> x, z;
  for (int i = 0; i < 18; ++i) {
    LogicSteps = i + 1;
    frame();
    x.push_back(c->shake_amplitude.x);
    z.push_back(c->shake_amplitude.z);
  }
  EXPECT_EQ(x, (std::vector<s32>{22, 19, 16, 13, 10, 7, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(z, (std::vector<s32>{47, 44, 41, 38, 35, 32, 29, 26, 23, 20, 17, 14, 11, 8, 5, 2, 0, 0}));
  EXPECT_EQ(c->shake_amplitude.y, 0);
}

// The intro flies from the level's intro point to behind the skater over 130 frames; accept
// pressed once makes it six times faster for the rest; at the end recording starts.
TEST_F(CameraObject, CompetitionIntroFliesInAndEndsOnTheFirstFrameAbove130) {
  LevelIndex = 3;  // a competition level
  CRindo* s = make_skater(units(0, -10, 0));
  CCamera* c = make_camera(s);
  CompetitionState.heat = 1;
  CompetitionState.marquee_text = 0;
  CompetitionState.marquee_pos = 99;
  at::CCamera_StartCompetitionIntro(c);
  // The marquee of the heat is set up anew.
  EXPECT_EQ(CompetitionState.marquee_text, psx_addr(CompetitionState.marquee));
  EXPECT_NE(std::string(CompetitionState.marquee).find(" - HEAT 2"), std::string::npos) << CompetitionState.marquee;
  EXPECT_EQ(CompetitionState.marquee_pos, 0u);
  EXPECT_EQ(c->mode, CAMERA_COMPETITION_INTRO);
  EXPECT_EQ(at::CCamera_InCompetitionIntro(c), 1);

  frame();
  // The first frame settled the camera behind the skater ten times over, then stands at the
  // intro point.
  EXPECT_EQ(c->frames, 11u);
  EXPECT_EQ(c->intro_frame, 1u);
  EXPECT_EQ(s->velocity, (CVector{0, 0, 0}));
  const CVector from{kSyntheticIntroCamera[0] * unit + 300 * unit, kSyntheticIntroCamera[1] * unit,
                     kSyntheticIntroCamera[2] * unit};
  const CVector step = (from - c->intro_end) / 130;
  EXPECT_EQ(item_position(c), c->intro_end + step * 130);
  frames(9);
  EXPECT_EQ(c->intro_frame, 10u);
  EXPECT_EQ(item_position(c), c->intro_end + (step * 130 - step * 9));
  Controls[1].button[PAD_ACCEPT].held = 1;
  frame();
  Controls[1].button[PAD_ACCEPT].held = 0;
  EXPECT_EQ(c->intro_frame, 16u);
  std::vector<u32> seen;
  while (c->mode == CAMERA_COMPETITION_INTRO && seen.size() < 40) {
    frame();
    seen.push_back(c->intro_frame);
  }
  // 16, 22, ... 130 draws its last frame at 130 and steps to 136, which ends the intro.
  EXPECT_EQ(seen.back(), 136u);
  EXPECT_EQ(seen.size(), 21u);
  EXPECT_EQ(CompetitionState.marquee_pos, 31u * 5) << "drawn on each of the intro's 31 frames, 5 pixels on";
  EXPECT_EQ(c->mode, CAMERA_NORMAL);
  // The frame that ended it (136 > 130) blended no further than the skater's orientation.
  const GLevelRecord& level = GLevelTable[3];
  const CQuat start = QFromYRot(level.intro_angles[1]) * QFromXRot(level.intro_angles[0]) * QFromZRot(level.intro_angles[2]);
  CQuat end = c->current;
  Quat_Slerp(start, c->desired, 4096, end);
  EXPECT_EQ(c->current.x, end.x);
  EXPECT_EQ(c->current.y, end.y);
  EXPECT_EQ(c->current.z, end.z);
  EXPECT_EQ(c->current.w, end.w);
  ASSERT_EQ(video_starts().size(), 1u);
  EXPECT_EQ(video_starts()[0].skater, s);
  EXPECT_EQ(video_starts()[0].mode, VIDEO_RECORD);
  EXPECT_EQ(video_starts()[0].first, 1);
  EXPECT_EQ(video_starts()[0].last, 0x7FFFFFFF);
}
