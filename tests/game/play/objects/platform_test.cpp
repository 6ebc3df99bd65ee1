// Scripted platforms: movement to a target, scale changes, hits, the halt command and the
// positional sound's period.
#include "game/engine/game/game.h"
#include "game/engine/sound/sound.h"
#include "game/world/effects/effects.h"
#include "game/world/render/render.h"
#include "runtime/vcall/psx_vcall.h"
#include "game/world/collide/collide.h"
#include "tests/game/play/script/script_fixture.h"

using namespace trigger_test;

namespace {

// The recorders write their arguments as text into the fixture's log, so a test can check both the
// calls and their order by comparing one list.
void rec_flash(CItem*, s32 frames, u8 r, u8 g, u8 b) { note("Flash(" + join({frames, r, g, b}) + ")"); }
// A shattered platform breaks face by face: its first face is noted, with whether only the
// breakable faces break and whether the item goes.
s32 rec_shatter_face(Item* item, u32* face, s32, s32, s32 breakable_only, s32 remove, s32) {
  // The shatter reaches this recorder face by face. Comparing against the start of the model's
  // face list gives one log entry per shattered platform, however many faces the model has.
  SModel* model = spool_region_model(spool_region(item->region), item->model);
  if (model && reinterpret_cast<u8*>(face) == model_faces(model)) note("Shatter(" + join({breakable_only, remove}) + ")");
  return 1;
}
u32 rec_play_pos(s32 sound, const CVector*, s32) {
  note("SFX_PlayPos(" + std::to_string(sound) + ")");
  // 0x30 is the voice mask the platform has to keep and pass on: it comes back as the 48 in
  // "SFX_ModifyPos(48)".
  return 0x30;
}
void rec_modify_pos(u32 voices, const CVector*, s32) { note("SFX_ModifyPos(" + std::to_string(voices) + ")"); }

// Runs a scripted platform without the frame loop: tests call its AI directly, while sound, flash
// and shatter calls go to the recorders above.
class Platform : public Script {
 protected:
  void SetUp() override {
    Script::SetUp();
    psx_test_redirect(at::CItem_Flash.address, &rec_flash);
    psx_test_redirect(at::SFX_PlayPos.address, &rec_play_pos);
    psx_test_redirect(at::SFX_ModifyPos.address, &rec_modify_pos);
    psx_test_redirect(at::Shatter_Face.address, &rec_shatter_face);
    LogicSteps = 0;
  }
  static CPlatform* make_platform(const std::vector<u16>& tokens) {
    const u8* data = load_script(tokens, {0x4100});
    auto* p = static_cast<CPlatform*>(at::CItem_New(sizeof(CPlatform)));
    // The constructor runs on this raw block, so zeroing it first makes any field it leaves alone
    // read 0.
    std::memset(p, 0, sizeof(CPlatform));
    CPlatform_CPlatform(p, data, 2);
    // Drops what construction logged, so that a test compares only the calls it causes itself.
    take_log();
    return p;
  }
  // LogicSteps goes up after the AI call, so the first frame of a fresh test runs at step 0. The
  // counter is global and carries on from one platform to the next.
  static void frames(CPlatform* p, int n) {
    for (int i = 0; i < n; ++i) {
      vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI>(p);
      ++LogicSteps;
    }
  }
  // A bouncy box of kind `kind` at rest: 0x4309 makes it bouncy, 0x4300 holds its script.
  CPlatform* make_box(u16 kind) {
    CPlatform* p = make_platform({0x4309, kind, 0x4300});
    frames(p, 1);
    take_log();
    return p;
  }
};

// Node 2's position is (1, 2, 3); the target lies 100 units along x (the script starts 2 bytes
// past a multiple of 4, so the longs follow 0x4220 at once).
TEST_F(Platform, AtSpeed32ItStopsExactlyOnTheTargetAndStandsStill) {
  // Each coordinate takes two tokens, low half first, so 101, 0 is x = 101. From x = 1 at 32 units
  // a frame, three frames cover 96 of the 100 units, and the fourth has only 4 left and must not
  // overshoot.
  CPlatform* p = make_platform({0x4220, 101, 0, 2, 0, 3, 0, 0x4300});
  EXPECT_EQ(p->params[PLATFORM_SLOT_SPEED], 32);
  frames(p, 3);
  EXPECT_LT(p->pos[0], 101 * 4096);
  EXPECT_NE(p->script_flags & PLATFORM_MOVING, 0u);
  frames(p, 1);
  EXPECT_EQ(p->pos[0], 101 * 4096);
  EXPECT_EQ(p->pos[1], 2 * 4096);
  EXPECT_EQ(p->pos[2], 3 * 4096);
  EXPECT_EQ(p->velocity.x, 0);
  EXPECT_EQ(p->script_flags & PLATFORM_MOVING, 0u);
  frames(p, 2);
  EXPECT_EQ(p->pos[0], 101 * 4096) << "stays";
}

TEST_F(Platform, AScaleChangeAddsItsRateAtOnceAndOnEachOfItsFrames) {
  CPlatform* p = make_platform({0x4304, 50, 10, 0x4300});
  frames(p, 1);
  EXPECT_NE(p->flags & ITEM_SCALED, 0);
  for (s16 s : p->scale) EXPECT_EQ(s, 4096 + 204);
  // The rate of 204 is added in the command's own frame and in the 10 after it: 4096 + 11 * 204 =
  // 6340. The frame after that must add nothing.
  frames(p, 10);
  for (s16 s : p->scale) EXPECT_EQ(s, 4096 + 11 * 204);
  frames(p, 1);
  for (s16 s : p->scale) EXPECT_EQ(s, 4096 + 11 * 204);
}

// The platform's model: one face, in a region slot of its own.
void give_model(CPlatform* p) {
  // The slot is shared: a second call replaces the model of the platform set up before, so finish
  // with that one first.
  constexpr u8 kSlot = 9;
  auto* model = static_cast<SModel*>(at::Mem_NewX(sizeof(SModel) + sizeof(SFace), 1, 1));
  std::memset(model, 0, sizeof(SModel) + sizeof(SFace));
  model->face_count = 1;
  reinterpret_cast<SFace*>(model_faces(model))->size = sizeof(SFace);
  u32* table = static_cast<u32*>(at::Mem_NewX(8, 1, 1));
  table[0] = 1;  // the model count before the table
  table[1] = psx_addr(model);
  std::memset(&SpoolRegions[kSlot], 0, sizeof(SpoolRegion));
  // The region points past the count, so model 0 is table[1] and the count sits just before the
  // first entry.
  SpoolRegions[kSlot].models = psx_addr(table + 1);
  p->region = kSlot;
  p->model = 0;
}

TEST_F(Platform, ADestructiblePlatformFlashesUntilItsLastHitPointAndShatters) {
  CPlatform* p = make_platform({0x2125, 1, 1, 0x2100, 3, 0x4300});
  give_model(p);
  // The script has to run once before the hits, since its commands set up the hit points.
  frames(p, 1);
  for (int i = 0; i < 3; ++i) vcall<VTABLE_AT_GAME_OBJECT, VSLOT_HIT, s32>(p, s16(1), &ZeroVector, 0);
  // With 3 points and hits of 1, the first two hits flash and the third shatters without a flash.
  EXPECT_EQ(take_log(), (Log{"Flash(3,255,255,255)", "Flash(3,255,255,255)", "Shatter(0,1)"}));
  EXPECT_EQ(made_count("CScriptOnlyBaddy(1)"), 1) << "the death pulse makes the linked node's object";
  EXPECT_EQ(p->state_flags & BODY_DEAD, BODY_DEAD);
  EXPECT_EQ(p->script_byte, 3);
  // A hit larger than the points left destroys as well.
  CPlatform* q = make_platform({0x2125, 1, 1, 0x2100, 1, 0x4300});
  give_model(q);
  frames(q, 1);
  vcall<VTABLE_AT_GAME_OBJECT, VSLOT_HIT, s32>(q, s16(5), &ZeroVector, 0);
  EXPECT_EQ(take_log(), (Log{"Shatter(0,1)"}));
  // made_count adds up over the whole test and take_log does not reset it, so the second
  // platform's pulse brings it to 2.
  EXPECT_EQ(made_count("CScriptOnlyBaddy(1)"), 2);
}

TEST_F(Platform, TheHaltCommandHoldsTheScriptForGood) {
  CPlatform* p = make_platform({0x4300, 0x2120, 0, 1, 0x4100});
  const u32 at = p->script_pos;
  frames(p, 3);
  EXPECT_EQ(p->script_pos, at);
  EXPECT_EQ(p->user_vars[0], 0);
  // A halted script still counts as running; it is held at the halt, not ended, so the 0x2120
  // behind it is never reached.
  EXPECT_EQ(p->running, 1);
}

TEST_F(Platform, ASoundPeriodOfZeroReplacesTheSoundAtFrameZeroOnly) {
  CPlatform* p = make_platform({0x4508, 7, 0, 0x4300});
  frames(p, 3);
  EXPECT_EQ(take_log(), (Log{"SFX_PlayPos(7)", "SFX_ModifyPos(48)"}));
  CPlatform* q = make_platform({0x4508, 7, 5, 0x4300});
  // The first platform left the counter at 3. Steps 3 to 13 would hold only two multiples of 5,
  // while 0 to 10 hold three: 0, 5 and 10.
  LogicSteps = 0;
  frames(q, 11);
  EXPECT_EQ(take_log(), (Log{"SFX_PlayPos(7)", "SFX_ModifyPos(48)", "SFX_ModifyPos(48)", "SFX_ModifyPos(48)"}));
}

// Every line query hits the floor under its start, facing up.
s32 fake_floor(SLineInfo* line, s32) {
  line->hit_point = line->start;
  // Y grows downward and 4096 is 1.0, so this is a unit normal pointing up.
  line->hit_normal[0] = 0, line->hit_normal[1] = -4096, line->hit_normal[2] = 0;
  return 1;
}
s32 fake_nothing(SLineInfo*, s32) { return 0; }

TEST_F(Platform, AKindOneBoxHitSlowlyRisesGentlyAndAimsUpright) {
  CPlatform* p = make_box(1);
  ASSERT_NE(p->script_flags & PLATFORM_BOUNCY, 0u);
  CRindo* s = make_skater();
  const CVector v{10 * 4096, 0, 0};
  CPlatform_Bounce(p, s, &v);
  EXPECT_EQ(p->velocity.x, 10 * 4096);
  // 0x20000 is 32 units a frame upward; the fast hit below gives 0x40000, which is 64.
  EXPECT_EQ(p->velocity.y, -0x20000);
  EXPECT_EQ(p->velocity.z, 0);
  EXPECT_EQ(p->target_angles[0], 0) << "upright";
  EXPECT_EQ(p->target_angles[2], 0);
  // The yaw is only bounded: 512 of 4096 to a turn is 45 degrees either way.
  EXPECT_LE(std::abs(p->target_angles[1] - p->angles[1]), 512);
  EXPECT_NE(p->script_flags & PLATFORM_KNOCKED, 0u);
  EXPECT_NE(p->flags & ITEM_NOT_COLLIDABLE, 0);
  const Log knocked = take_log();
  EXPECT_EQ(std::count(knocked.begin(), knocked.end(), "SFX_PlayX(104,8192,0)"), 1);
  // Knocked already: a second bounce does nothing.
  const CVector fast{100 * 4096, 0, 0};
  CPlatform_Bounce(p, s, &fast);
  EXPECT_EQ(p->velocity.y, -0x20000);
  // A fast hit throws it higher.
  CPlatform* q = make_box(1);
  CPlatform_Bounce(q, s, &fast);
  EXPECT_EQ(q->velocity.y, -0x40000);
}

TEST_F(Platform, AKnockedBoxFliesFreeAndDiesTenFramesAfterItsNineteenthBounce) {
  CPlatform* p = make_box(6);  // above 5: thrown without a sound
  CRindo* s = make_skater();
  const CVector v{50 * 4096, 0, 0};
  CPlatform_Bounce(p, s, &v);
  EXPECT_EQ(p->velocity.y, -0x40000);
  psx_test_redirect(at::M3dZone_LineToItemNotSCached.address, &fake_nothing);
  const CVector before = item_position(p);
  frames(p, 1);
  // The velocity is read after the frame, so this also fixes the order: gravity changes the
  // velocity first, then the box moves by it.
  EXPECT_EQ(p->pos[1], before.y + p->velocity.y) << "nothing in the way: it moves";
  EXPECT_GT(p->velocity.y, -0x40000) << "gravity";
  psx_test_redirect(at::M3dZone_LineToItemNotSCached.address, &fake_floor);
  int frame = 0;
  while (p->bounces <= 18) {
    frames(p, 1);
    // Allows 19 passes, enough for 19 bounces at one a frame, and ends the test if the bounces
    // stop counting.
    ASSERT_LT(++frame, 20);
  }
  EXPECT_EQ(p->bounces, 19);
  EXPECT_EQ(p->script_flags & PLATFORM_KNOCKED, 0u) << "settled";
  EXPECT_EQ(p->death_timer, 10);
  frames(p, 9);
  EXPECT_EQ(p->state_flags & BODY_DEAD, 0);
  frames(p, 1);
  EXPECT_EQ(p->state_flags & BODY_DEAD, BODY_DEAD);
}

TEST_F(Platform, ASkaterTouchingARestingBoxKnocksIt) {
  CPlatform* p = make_box(6);  // above 5: thrown without a sound
  const s16 box[3][2] = {{10, -10}, {0, -20}, {10, -10}};
  give_model_box(p, box);
  CRindo* s = make_skater();
  item_position(s) = item_position(p) + units(40, 0, 0);  // 30 units beside: 20 more than the skater's reach
  // The previous position moves along too, so the skater has no motion this frame that could cross
  // the box.
  s->pos_before = item_position(s);
  s->velocity = {-5 * 4096, 0, 0};
  Platform_HandleBounce();
  EXPECT_EQ(p->script_flags & PLATFORM_KNOCKED, 0u);
  EXPECT_NE(p->flags & ITEM_NOT_COLLIDABLE, 0) << "tested";
  // Now 15 units from the box's side instead of 30. The flag left by the first call must not keep
  // the box from being tested again.
  item_position(s) = item_position(p) + units(25, 0, 0);
  Platform_HandleBounce();
  EXPECT_NE(p->script_flags & PLATFORM_KNOCKED, 0u);
  EXPECT_EQ(p->velocity.x, -5 * 4096);
  EXPECT_EQ(p->velocity.y, -0x40000);
}

TEST_F(Platform, InModeOneAtSpeed32ItStopsExactlyOnTheTargetAndStandsStill) {
  CPlatform* p = make_platform({0x4220, 301, 0, 2, 0, 3, 0, 0x2125, 2, 1, 0x4300});
  int frame = 0;
  // The script starts the move in this frame; without it the loop below would find PLATFORM_MOVING
  // clear and end at once.
  frames(p, 1);
  while (p->script_flags & PLATFORM_MOVING) {
    frames(p, 1);
    ASSERT_LT(++frame, 100);
  }
  EXPECT_EQ(p->pos[0], 301 * 4096);
  EXPECT_EQ(p->pos[1], 2 * 4096);
  EXPECT_EQ(p->pos[2], 3 * 4096);
  EXPECT_EQ(p->velocity.x, 0);
  frames(p, 3);
  EXPECT_EQ(p->pos[0], 301 * 4096) << "stays";
  EXPECT_EQ(p->angles[2], 0) << "level";
}

}  // namespace
