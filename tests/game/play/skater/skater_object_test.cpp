// The skater object: construction by game mode and creation order, the attribute record and the
// speeds it sets, the jump's impulse, the small helpers, rumble, the board, the display
// transform, destruction and the AI's early outs.
#include <cstring>

#include "game/engine/heap/heap.h"
#include "game/play/camera/camera.h"
#include "game/play/career/career.h"
#include "game/engine/text/text.h"
#include "game/play/skater/skater_cheats.h"
#include "game/world/render/render.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/play/skater/skater_fixture.h"
#include "tools/game_image/game_tables.h"
#include "tools/game_image/skater_tables.h"

namespace skater_test {
namespace {

class SkaterObject : public SkaterTest {};

TEST_F(SkaterObject, TheRunTimeComesFromTheGameModeAndTheLevel) {
  struct Case {
    s32 mode, level, run_end;
  } cases[] = {{1, 3, 3630}, {1, 0, 7230}, {7, 3, 630}, {3, 3, 7230}, {2, 0, 7230}};
  for (const Case& c : cases) {
    GameMode = c.mode;
    LevelIndex = c.level;
    ASSERT_EQ(synthetic_level_competition(3), true);
    CRindo* s = make_skater();
    EXPECT_EQ(s->run_end_time, c.run_end) << c.mode << " " << c.level;
    vdelete<VTABLE_AT_GAME_OBJECT>(s);
  }
}

TEST_F(SkaterObject, ConstructionSetsTheSkaterUpOnTheSkaterList) {
  CRindo* first = make_skater(0);
  EXPECT_EQ(first->vtable, CRindo_vtable_addr);
  EXPECT_EQ(first->physics_state, STATE_AIR);
  EXPECT_EQ(first->prev_state, STATE_AIR);
  EXPECT_EQ(first->rail_left, -1);
  EXPECT_EQ(first->gravity, (CVector{0, 1000, 0}));
  EXPECT_EQ(first->flags & ITEM_SCALED, ITEM_SCALED);
  EXPECT_EQ(first->scale[0], 4096);
  EXPECT_EQ(first->display_flags & RINDO_ORIENTED, RINDO_ORIENTED);
  EXPECT_EQ(first->state_flags & BODY_SUSPENDABLE, 0);
  EXPECT_EQ(first->triple_b[0], 5);
  EXPECT_EQ(first->triple_b[1], 1);
  EXPECT_EQ(first->triple_b[2], 5);
  EXPECT_EQ(first->field152, 2);
  EXPECT_EQ(first->matrix.m[0][0], -4096);
  EXPECT_EQ(first->matrix.m[2][2], -4096);
  EXPECT_EQ(first->up, (CVector{0, -4096, 0}));
  EXPECT_EQ(first->normal, (CVector{0, -4096, 0}));
  EXPECT_EQ(first->surface_normal[1], -4096);
  EXPECT_EQ(first->physics_normal[1], -4096);
  EXPECT_EQ(first->lighting, &SkaterLighting);
  EXPECT_EQ(first->panel.owner, first);
  EXPECT_EQ(first->decay_timer[0], 30);
  // One player: the two shadow blocks with their first values.
  EXPECT_EQ(first->shadow_count, 1);
  ASSERT_NE(first->shadow_records, nullptr);
  EXPECT_EQ(static_cast<s16*>(first->shadow_records)[1], -4096);
  EXPECT_EQ(static_cast<u8*>(first->shadow_colours)[2], 128);
  // The first skater alive reads pad 1, any later one pad 2, whatever its player number.
  CRindo* second = make_skater(0);
  EXPECT_EQ(first->control, &Controls[0]);
  EXPECT_EQ(second->control, &Controls[1]);
  EXPECT_EQ(SkaterList, second);
  EXPECT_EQ(SkaterCount, 2);
  vdelete<VTABLE_AT_GAME_OBJECT>(first);
  CRindo* third = make_skater(1);
  EXPECT_EQ(third->control, &Controls[1]) << "two alive again";
}

TEST_F(SkaterObject, TheFirstViewsCameraModeIsWrittenOnlyWhenThereIsOne) {
  // Game_CreatePlayers makes the first skater before its camera: nothing to write then.
  CRindo* s = make_skater();
  EXPECT_EQ(CameraList, nullptr);
  CCamera* camera = psx_ptr<CCamera>(0x80001000);
  std::memset(camera, 0, CAMERA_SIZE);
  CameraList = camera;
  camera->mode = 23;
  make_skater();
  EXPECT_EQ(camera->mode, CAMERA_NORMAL);
  (void)s;
}

TEST_F(SkaterObject, DestructionUnlinksAndFreesWhatTheSkaterOwns) {
  CRindo* a = make_skater();
  CRindo* b = make_skater();
  const u32 free_before = Mem_GetFree(1);
  a->loop_voices[LOOP_GRIND] = 0x10;
  a->loop_voices[LOOP_WIND] = 0x20;
  vdelete<VTABLE_AT_GAME_OBJECT>(a);
  EXPECT_EQ(SkaterList, b);
  EXPECT_EQ(b->next, 0u);
  EXPECT_EQ(SkaterCount, 1);
  EXPECT_GT(Mem_GetFree(1), free_before + RINDO_SIZE + 32 + 16);
}

TEST_F(SkaterObject, AttributesSetTheSpeeds) {
  CRindo* s = make_skater();
  Player1Attributes[1] = 3;  // the base 3 + 3: attribute 1 is 6
  EXPECT_EQ(rindo_attribute(s, 1), 6);
  EXPECT_EQ(rindo_attribute_speed(s, 39), 296228) << "cruise";
  EXPECT_EQ(rindo_attribute_speed(s, 17), 151405) << "push";
  EXPECT_EQ(rindo_attribute_speed(s, 50), 368640) << "limit";
  EXPECT_EQ(rindo_attribute_speed(s, 22), 184320) << "crouched push";
  // The special and the all-attributes cheat add 3; the attribute cheat's value replaces them.
  s->special_time = 100;
  EXPECT_EQ(rindo_attribute(s, 1), 9);
  s->special_time = 0;
  GCheatMaxStats = 1;
  EXPECT_EQ(rindo_attribute(s, 1), 9);
  GCheatSkaterOverride = 13;
  for (int k = 0; k < 4; ++k) EXPECT_EQ(rindo_attribute(s, k), 13);
}

TEST_F(SkaterObject, TheConstructorReadsNoAttributeRecordBeforeItIsSet) {
  // Construction comes before the player set-up gives the record: its bytes count 0 then.
  CRindo* s = static_cast<CRindo*>(at::CItem_New(RINDO_SIZE));
  at::CRindo_CRindo(s);
  EXPECT_EQ(s->cruise_speed, (kSyntheticAttributeBase + 39) * 184320 / 28);
  EXPECT_EQ(s->push_speed, (kSyntheticAttributeBase + 17) * 184320 / 28);
}

TEST_F(SkaterObject, GetStatsTakesTheHighestLevelTheTapesReach) {
  struct Case {
    u8 tapes;
    s32 level;
  } cases[] = {{0, 0}, {2, 0}, {3, 1}, {7, 2}, {21, 7}, {255, 7}};
  CRindo* s = make_skater(0, 4);
  for (const Case& c : cases) {
    CareerData.records[4].tapes = c.tapes;
    at::CRindo_GetStats(s, 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Player1Attributes[k], synthetic_level_attribute(c.level, k)) << int(c.tapes);
    EXPECT_EQ(Player1Attributes[4], kSyntheticTurnSetting) << "byte 4 is the turn setting";
  }
  NumPlayers = 2;
  at::CRindo_GetStats(s, 1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Player2Attributes[k], 3);
}

TEST_F(SkaterObject, TheAttributeCheatShowsItsValuesForPlayerOne) {
  Font_Reset();
  CRindo* s = make_skater();
  place(s, {0, -38, -150}, STATE_GROUND);
  GCheatSkaterOverride = 10;
  step();
  // Queued for the sprite font at (420, 200) in (90, 90, 100).
  const FontQueueSlot& slot = FontQueue[0];
  EXPECT_EQ(slot.x, 420);
  EXPECT_EQ(slot.y, 200);
  EXPECT_EQ(slot.text, AttributeText_addr);
  EXPECT_EQ(slot.colour & 0xFFFFFF, 90u | 90u << 8 | 100u << 16);
  EXPECT_STREQ(AttributeText, "10 10 10 10");
}

TEST_F(SkaterObject, TheAIWaitsForThePauseAndTheCompetitionIntro) {
  CRindo* s = make_skater();
  place(s, {0, -200, -150}, STATE_AIR);
  GamePaused = 1;
  step();
  EXPECT_EQ(s->velocity.y, 0) << "paused: no physics";
  GamePaused = 0;
  static s32 intro;
  intro = 1;
  psx_test_redirect(at::CCamera_InCompetitionIntro.address, +[](CCamera*) { return intro; });
  CCamera* camera = psx_ptr<CCamera>(0x80001000);
  std::memset(camera, 0, CAMERA_SIZE);
  CameraList = camera;
  step();
  EXPECT_EQ(s->run_end_time, GameTimeTicks + 3630);
  EXPECT_EQ(s->velocity.y, 0);
  intro = 0;
  step();
  EXPECT_NE(s->velocity.y, 0);
}

TEST_F(SkaterObject, ThePauseTimesAreForgottenOnceOld) {
  CRindo* s = make_skater();
  place(s, {0, -38, -150}, STATE_GROUND);
  s->pause_time = s->pause_time2 = 4;
  // Held with the grind button, the jump button keeps the guard until it is 10 ticks old.
  steps(7, {OLLIE | GRIND});  // clock 14: 10 old
  EXPECT_EQ(s->pause_time, 4);
  EXPECT_EQ(s->pause_time2, 4);
  EXPECT_EQ(s->jump_charging, 0) << "no charging on the ground under the guard";
  steps(1, {OLLIE | GRIND});  // 16: 12
  EXPECT_EQ(s->pause_time, 0);
  EXPECT_EQ(s->pause_time2, 0);
  steps(1, {OLLIE | GRIND});
  EXPECT_EQ(s->jump_charging, 1);
}

// The rail handler runs after the jump: without the grind button it ends the jump's guard at the
// end of the first frame (the rail block, the second time, stays until it is old).
TEST_F(SkaterObject, AReleasedGrindButtonEndsTheJumpsPauseGuard) {
  CRindo* s = make_skater();
  place(s, {0, -38, -150}, STATE_GROUND);
  s->pause_time = s->pause_time2 = 4;
  step({OLLIE});
  EXPECT_EQ(s->jump_charging, 0) << "the guard held this frame's jump";
  EXPECT_EQ(s->pause_time, 0);
  EXPECT_EQ(s->pause_time2, 4);
  step({OLLIE});
  EXPECT_EQ(s->jump_charging, 1);
}

TEST_F(SkaterObject, PingPongAndInterpolateFrame) {
  struct Ping {
    s32 clock, result;
  } pings[] = {{0, 10}, {6, 11}, {24, 14}, {30, 15}, {36, 14}, {54, 11}, {60, 10}, {66, 11}};
  for (const Ping& p : pings) {
    pass_frames_to(p.clock);
    ASSERT_EQ(GameTimeTicks, p.clock);
    EXPECT_EQ(PingPong(10, 15, 10), p.result) << p.clock;  // a step every 6 ticks, period 10
  }
  struct Frame {
    s32 from, to, result;
  } frames[] = {{5, 5, 5}, {5, 6, 6}, {5, 8, 6}, {5, 9, 8}, {5, 17, 8}, {5, 18, 10}, {20, 0, 15}, {3, 1, 2}};
  for (const Frame& f : frames) EXPECT_EQ(InterpolateFrame(f.from, f.to), f.result) << f.from << " " << f.to;
}

TEST_F(SkaterObject, TheJumpsImpulseByChargeAndSlope) {
  struct Case {
    s32 base0, byte0, base2, byte2, charge, up_y, vy;
  } cases[] = {
      {3, 3, 3, 3, 1, -4096, -96597},    // E0 = E2 = 6
      {3, 3, 3, 3, 9, -4096, -132096},   // the cap, 15 - 6
      {0, 2, 0, 8, 10, -4096, -122880},  // E0 2, E2 8 at full charge, flat: E0
      {0, 2, 0, 8, 10, -2000, -135168},  // steep (|up y| < 2500): E2
      {0, 15, 0, 15, 5, -4096, -104448}, // E0 + E2 = 30: the divisor is 0, the charge adds nothing
  };
  for (const Case& c : cases) {
    CRindo* s = make_skater();
    Roster[0].attributes[0] = c.base0;
    Roster[0].attributes[2] = c.base2;
    Player1Attributes[0] = static_cast<u8>(c.byte0);
    Player1Attributes[2] = static_cast<u8>(c.byte2);
    place(s, {0, -38, -150}, STATE_GROUND);
    s->up = {0, c.up_y, 0};
    s->jump_charging = 1;
    s->jump_charge = c.charge;
    CRindo_HandleJump(s);  // the button is up: the jump
    EXPECT_EQ(s->velocity.y, c.vy) << c.charge << " " << c.up_y;
    EXPECT_EQ(s->physics_state, STATE_AIR);
    EXPECT_EQ(s->last_charge, c.charge);
    vdelete<VTABLE_AT_GAME_OBJECT>(s);
  }
}

TEST_F(SkaterObject, TheBoardPartsAndTheStanceFlips) {
  CRindo* s = make_skater();
  CRindo_BoardOff(s);
  EXPECT_EQ(s->hidden_parts, 0xEu);
  CRindo_BoardOn(s);
  EXPECT_EQ(s->hidden_parts, 0u);
  // A pending switch toggles the stance bit, a pending forward flip turns the frame about, when
  // the next animation starts.
  s->pending_switch = s->pending_flip = 1;
  const CVector forward = s->forward;
  CRindo_Debug_RunAnim(s, 4);
  EXPECT_EQ(s->display_flags & RINDO_REGULAR_STANCE, RINDO_REGULAR_STANCE);
  EXPECT_EQ(s->forward, -forward);
  EXPECT_EQ(s->matrix.m[2][2], 4096);
  EXPECT_EQ(s->pending_switch | s->pending_flip, 0);
  EXPECT_EQ(s->anim, 4);
  EXPECT_EQ(s->frame_count, psx_region::skater_anim_frames(4));
  // Moving along +forward beyond 5 units a frame turns the skater about, also toggling the bit.
  s->velocity = {0, 0, 6 * unit};
  CRindo_FlipToVelocity(s);
  EXPECT_EQ(s->forward, forward);
  EXPECT_EQ(s->display_flags & RINDO_REGULAR_STANCE, 0u);
}

TEST_F(SkaterObject, TheDisplayTransformSpinsTheBoardAboutItsPivot) {
  static std::vector<MATRIX> built;
  built.clear();
  psx_test_redirect(at::M3d_BuildTransform.address, +[](CSuper* s) { built.push_back(static_cast<CRindo*>(s)->matrix); });
  CRindo* s = make_skater();
  place(s, {10, -38, 20}, STATE_AIR);
  s->board_spins = 1;
  s->board_spin_angle = 0x1400;  // a quarter turn in the low 12 bits
  const MATRIX m = s->matrix;
  const CVector pos = item_position(s), pivot = pos + CVector{m.m[0][1], m.m[1][1], m.m[2][1]} * 70;
  CRindo_BuildDisplayTransform(s);
  ASSERT_EQ(built.size(), 1u);
  const MATRIX& turned = s->matrix;
  const CVector now = item_position(s) + CVector{turned.m[0][1], turned.m[1][1], turned.m[2][1]} * 70;
  EXPECT_EQ(now, pivot);
  EXPECT_EQ(turned.m[2][1], m.m[2][2]) << "the up column turned into the forward column";
  CRindo_TempRestore(s);
  EXPECT_EQ(item_position(s), pos);
  EXPECT_EQ(std::memcmp(&s->matrix, &m, sizeof m), 0);
}

TEST_F(SkaterObject, SkatersMeetingBailByTheirApproach) {
  NumPlayers = 2;
  // Which of the two bailed: "a", "b" or neither.
  auto bailed = [](const CRindo* a, const CRindo* b) {
    return std::string(a->bails ? "a" : "") + (b->bails ? "b" : "");
  };
  struct Case {
    s32 va, vb;  // velocity z of a (at z 0) and b (at z 40)
    const char* bails;
  } cases[] = {{-unit, unit, ""},     // both away (a <= 0, b > 0): nobody
               {unit, -unit, "b"},    // a > 0, b <= 0, equal speeds: the other
               {unit, 2 * unit, "b"},  // both along +z: the other
               {-unit, -unit, "a"}};  // a <= 0 and b <= 0: this one
  for (const Case& c : cases) {
    CRindo* a = make_skater(0);
    CRindo* b = make_skater(1);
    a->partner = b, b->partner = a;
    place(a, {0, -38, 0}, STATE_GROUND, {0, 0, c.va});
    place(b, {0, -38, 40}, STATE_GROUND, {0, 0, c.vb});
    CRindo_CollideWithOtherSkater(a);
    EXPECT_EQ(bailed(a, b), c.bails) << c.va << " " << c.vb;
    vdelete<VTABLE_AT_GAME_OBJECT>(a);
    vdelete<VTABLE_AT_GAME_OBJECT>(b);
  }
  // The slower of two skaters meeting head on (a > 0, b <= 0) bails.
  CRindo* a = make_skater(0);
  CRindo* b = make_skater(1);
  a->partner = b, b->partner = a;
  place(a, {0, -38, 0}, STATE_GROUND, {0, 0, 2 * unit});
  place(b, {0, -38, 40}, STATE_GROUND, {0, 0, -8 * unit});
  CRindo_CollideWithOtherSkater(a);
  EXPECT_EQ(bailed(a, b), "a");
  // 60 units apart: no contact.
  vdelete<VTABLE_AT_GAME_OBJECT>(a);
  a = make_skater(0);
  a->partner = b, b->partner = a;
  place(a, {0, -38, 0}, STATE_GROUND, {0, 0, 2 * unit});
  place(b, {0, -38, 60}, STATE_GROUND, {0, 0, -8 * unit});
  CRindo_CollideWithOtherSkater(a);
  EXPECT_EQ(bailed(a, b), "");
}

}  // namespace
}  // namespace skater_test
