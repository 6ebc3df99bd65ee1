// Scripted platforms: movement to a target, scale changes, hits, the halt command and the
// positional sound's period.
#include "game/engine/game/game.h"
#include "game/engine/sound/sound.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/play/script/script_fixture.h"

using namespace trigger_test;

namespace {

void rec_flash(CItem*, s32 frames, u8 r, u8 g, u8 b) { note("Flash(" + join({frames, r, g, b}) + ")"); }
void rec_shatter(CBody*, s32 a, s32 b) { note("Shatter(" + join({a, b}) + ")"); }
u32 rec_play_pos(s32 sound, const CVector*, s32) {
  note("SFX_PlayPos(" + std::to_string(sound) + ")");
  return 0x30;
}
void rec_modify_pos(u32 voices, const CVector*, s32) { note("SFX_ModifyPos(" + std::to_string(voices) + ")"); }

class Platform : public Script {
 protected:
  void SetUp() override {
    Script::SetUp();
    psx_test_redirect(at::CItem_Flash.address, &rec_flash);
    psx_test_redirect(at::SFX_PlayPos.address, &rec_play_pos);
    psx_test_redirect(at::SFX_ModifyPos.address, &rec_modify_pos);
    objects_hook_shatter_item = &rec_shatter;
    LogicSteps = 0;
  }
  void TearDown() override {
    objects_hook_shatter_item = nullptr;
    Script::TearDown();
  }
  static CPlatform* make_platform(const std::vector<u16>& tokens) {
    const u8* data = load_script(tokens, {0x4100});
    auto* p = static_cast<CPlatform*>(at::CItem_New(sizeof(CPlatform)));
    std::memset(p, 0, sizeof(CPlatform));
    CPlatform_CPlatform(p, data, 2);
    take_log();
    return p;
  }
  static void frames(CPlatform* p, int n) {
    for (int i = 0; i < n; ++i) {
      vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI>(p);
      ++LogicSteps;
    }
  }
};

// Node 2's position is (1, 2, 3); the target lies 100 units along x (the script starts 2 bytes
// past a multiple of 4, so the longs follow 0x4220 at once).
TEST_F(Platform, AtSpeed32ItStopsExactlyOnTheTargetAndStandsStill) {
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
  frames(p, 10);
  for (s16 s : p->scale) EXPECT_EQ(s, 4096 + 11 * 204);
  frames(p, 1);
  for (s16 s : p->scale) EXPECT_EQ(s, 4096 + 11 * 204);
}

TEST_F(Platform, ADestructiblePlatformFlashesUntilItsLastHitPointAndShatters) {
  CPlatform* p = make_platform({0x2125, 1, 1, 0x2100, 3, 0x4300});
  frames(p, 1);
  for (int i = 0; i < 3; ++i) vcall<VTABLE_AT_GAME_OBJECT, VSLOT_HIT, s32>(p, s16(1), &ZeroVector, 0);
  EXPECT_EQ(take_log(), (Log{"Flash(3,255,255,255)", "Flash(3,255,255,255)", "CScriptOnlyBaddy(1)", "Shatter(0,1)"}))
      << "the death pulse makes the linked node's object";
  EXPECT_EQ(p->state_flags & BODY_DEAD, BODY_DEAD);
  EXPECT_EQ(p->script_byte, 3);
  // A hit larger than the points left destroys as well.
  CPlatform* q = make_platform({0x2125, 1, 1, 0x2100, 1, 0x4300});
  frames(q, 1);
  vcall<VTABLE_AT_GAME_OBJECT, VSLOT_HIT, s32>(q, s16(5), &ZeroVector, 0);
  EXPECT_EQ(take_log(), (Log{"CScriptOnlyBaddy(1)", "Shatter(0,1)"}));
}

TEST_F(Platform, TheHaltCommandHoldsTheScriptForGood) {
  CPlatform* p = make_platform({0x4300, 0x2120, 0, 1, 0x4100});
  const u32 at = p->script_pos;
  frames(p, 3);
  EXPECT_EQ(p->script_pos, at);
  EXPECT_EQ(p->user_vars[0], 0);
  EXPECT_EQ(p->running, 1);
}

TEST_F(Platform, ASoundPeriodOfZeroReplacesTheSoundAtFrameZeroOnly) {
  CPlatform* p = make_platform({0x4508, 7, 0, 0x4300});
  frames(p, 3);
  EXPECT_EQ(take_log(), (Log{"SFX_PlayPos(7)", "SFX_ModifyPos(48)"}));
  CPlatform* q = make_platform({0x4508, 7, 5, 0x4300});
  LogicSteps = 0;
  frames(q, 11);
  EXPECT_EQ(take_log(), (Log{"SFX_PlayPos(7)", "SFX_ModifyPos(48)", "SFX_ModifyPos(48)", "SFX_ModifyPos(48)"}));
}

}  // namespace
