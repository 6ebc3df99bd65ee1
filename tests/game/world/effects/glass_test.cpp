// Glass slivers falling, bouncing twice on their floor, glinting, fading and dying; and the
// glass sound, once per logic step.
#include <gtest/gtest.h>

#include "game/engine/game/game.h"
#include "game/engine/sound/sound.h"
#include "tests/game/world/effects/effects_fixture.h"
#include "tests/support/psx_redirect.h"

namespace {

// A function-local static lets the sound hook below reach the list, since a lambda turned into a
// plain function pointer cannot capture. The list outlives each test, so SetUp empties it.
std::vector<std::vector<s32>>& sounds() {
  static std::vector<std::vector<s32>> calls;
  return calls;
}

class Glass : public EffectWorld {
 protected:
  void SetUp() override {
    EffectWorld::SetUp();
    sounds().clear();
    psx_test_redirect(at::SFX_PlayX.address, +[](s32 sound, s32 volume, s32 pitch) -> u32 {
      sounds().push_back({sound, volume, pitch});
      return 0;
    });
  }
  // The colour (200, 100, 8) is stored at a quarter, as (50, 25, 2). The 100 on each axis spreads
  // the corners from -100 to +100 units round the position.
  CGlassBit* sliver(const CVector& at, const CVector& velocity, s32 floor) {
    CGlassBit* g = new_bit<CGlassBit>();
    CGlassBit_CGlassBit(g, &at, &velocity, floor, 200, 100, 8, 100, 100, 100);
    return g;
  }
};

}  // namespace

TEST_F(Glass, OneSoundPerStepWhateverBrokeAndItsNumberByLevel) {
  struct Case {
    s32 level, sound;
  };
  for (const Case& c : {Case{0, 42}, Case{1, 58}, Case{2, 42}, Case{4, 58}}) {
    sounds().clear();
    LevelIndex = c.level;
    Shatter_GlassSoundPending = 1;
    // The pending value is a flag, not a count: setting it twice still yields one sound, and the
    // first call clears it, so the second call adds nothing to the list.
    Shatter_GlassSoundPending = 1;  // two panes
    at::Shatter_MaybeMakeGlassShatterSound();
    at::Shatter_MaybeMakeGlassShatterSound();  // the next step: nothing broke
    EXPECT_EQ(sounds(), (std::vector<std::vector<s32>>{{c.sound, 8192, 0}})) << c.level;
    EXPECT_EQ(Shatter_GlassSoundPending, 0);
  }
}

TEST_F(Glass, ASliverLiesRoundItsPositionInAQuarterOfItsColour) {
  // The draws must be predicted before the sliver is made, because its constructor takes them from
  // the same sequence: x, y and z for each of three corners, then the lifetime.
  const std::vector<s32> r = next_random({201, 201, 201, 201, 201, 201, 201, 201, 201, 30});
  const CVector at = units(10, 20, 30);
  CGlassBit* g = sliver(at, units(1, 2, 3), 5000);
  EXPECT_EQ(GlassBitList, g);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(g->corners[k], units(10 + r[3 * k] - 100, 20 + r[3 * k + 1] - 100, 30 + r[3 * k + 2] - 100)) << k;
  EXPECT_EQ(g->position, at);
  EXPECT_EQ(g->velocity, units(1, 2, 3));
  EXPECT_EQ(g->floor, 5000);
  EXPECT_EQ(g->base_rgb[0] | g->base_rgb[1] << 8 | g->base_rgb[2] << 16, 50 | 25 << 8 | 2 << 16);
  EXPECT_EQ(g->rgb[0] | g->rgb[1] << 8 | g->rgb[2] << 16, 50 | 25 << 8 | 2 << 16);
  EXPECT_EQ(g->lifetime, r[9] + 30);
  EXPECT_EQ(g->fade_step, 4);
}

TEST_F(Glass, ASliverBouncesTwiceOnItsFloorThenLiesFadesAndDies) {
  const s32 floor = 300 * 4096;
  CGlassBit* g = sliver(units(0, 0, 500), {8192, 0, 4096}, floor);
  const s32 lifetime = g->lifetime;
  s32 bounces_seen = 0, step = 0;
  // The cap of 400 steps ends the loop if the sliver never dies.
  while (!g->dead && step < 400) {
    // The bounce overwrites the velocity and counter, so both are kept from before the move to
    // work out the expected rebound.
    const CVector v = g->velocity;
    const u16 bounces = g->counter;
    ++step;
    Bit_MoveAll();
    if (g->counter != bounces) {
      ++bounces_seen;
      SCOPED_TRACE(step);
      for (const CVector& c : g->corners) {
        // y grows downwards, so "not below the floor" means at most the floor's y. The step that
        // bounces must also lift the corners out of it.
        EXPECT_LE(c.y, floor);
        EXPECT_GT(c.y, floor - 50 * 4096);
      }
      // The step adds its 10000 of gravity first, then reverses and quarters the sum: 150000
      // becomes 160000 and rebounds at -40000.
      EXPECT_EQ(g->velocity.y, (-10000 - v.y) >> 2);
      EXPECT_EQ(g->velocity.x, v.x >> 1);
    }
    if (g->counter == 2 && g->corners[0].y > floor) {
      EXPECT_EQ(g->velocity.y, 0) << step;
    }
    if (step < lifetime) {
      EXPECT_EQ(g->base_rgb[0], 50) << step;
    }
  }
  EXPECT_EQ(bounces_seen, 2);
  // Fading starts on the step the count runs out: 50 down by 4 is black after 13 steps.
  EXPECT_EQ(step, lifetime + 12);
  // Moving only marks a spent sliver dead. It stays allocated until this call, which is why the
  // loop above can still read it after its last step.
  Bit_RemoveDeadBits();
  EXPECT_EQ(GlassBitList, nullptr);
  EXPECT_EQ(Bit_LiveCount, 0);
}

TEST_F(Glass, WithoutAFloorASliverFallsForItsWholeLife) {
  CGlassBit* g = sliver(units(0, 0, 500), {0, 0, 0}, GLASS_NO_FLOOR);
  // Twenty steps stay within the shortest lifetime of 30, yet carry the sliver about 512 units
  // down, well past the 300-unit floor of the bounce test.
  for (s32 step = 1; step <= 20; ++step) {
    Bit_MoveAll();
    EXPECT_EQ(g->velocity.y, 10000 * step);
  }
  EXPECT_EQ(g->counter, 0);
}
