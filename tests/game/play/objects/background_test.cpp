// Script-switched backgrounds: numbering in creation order, showing and hiding by number through
// the trigger commands, renumbering after a level's backgrounds are gone, and the per-frame turn.
#include "game/play/objects/objects.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/play/trigger/trigger_world.h"

using namespace trigger_test;

namespace {

class Background : public TriggerWorld {
 protected:
  void SetUp() override {
    game_image_seed("objects");
    TriggerWorld::SetUp();
    // New backgrounds take their number from this count, so it must be zero for the first one in a
    // test to be number 0.
    BackgroundCount = 0;
  }
  // Allocates raw item storage and then runs the constructor on it as an ordinary function, which
  // also links the object into BackgroundList and numbers it.
  static CBackground* make() {
    void* object = at::CItem_New(BACKGROUND_SIZE);
    CBackground_CBackground(object, 0x1234, CSVector{1, 2, 3});
    return static_cast<CBackground*>(object);
  }
  // Deletes through the object's own vtable, and the destruction also unlinks it and lowers
  // BackgroundCount.
  static void destroy(CBackground* b) { vdelete<VTABLE_AT_GAME_OBJECT>(b); }
  static bool hidden(const CBackground* b) { return b->flags & ITEM_HIDDEN_VIEW1; }
};

TEST_F(Background, CommandsMakeNumberedBackgroundsAndSwitchThemByNumber) {
  load(R"(
node point
id 1
cmd 171 0x1bcd1234 1 2 -3
cmd 171 0x1bcd1234 4 5 6
cmd 171 0x1bcd1234 7 8 9
cmd 132 1
cmd 132 7
)");
  run(0);
  ASSERT_EQ(count(BackgroundList), 3);
  // New backgrounds go to the head of the list, so walking it yields them in reverse order of
  // creation.
  auto* third = static_cast<CBackground*>(BackgroundList);
  auto* second = static_cast<CBackground*>(next_body(third));
  auto* first = static_cast<CBackground*>(next_body(second));
  EXPECT_EQ(first->number, 0);
  EXPECT_EQ(second->number, 1);
  EXPECT_EQ(third->number, 2);
  EXPECT_EQ(BackgroundCount, 3);
  EXPECT_FALSE(hidden(first));
  EXPECT_TRUE(hidden(second)) << "only the second";
  EXPECT_FALSE(hidden(third)) << "7 is no background's number";
  EXPECT_EQ(first->state_flags & (BODY_SUSPENDABLE | BODY_TRIGGER_MADE), 0);
  EXPECT_EQ(first->flags & ITEM_ANIMATED, 0);
  EXPECT_EQ(first->vtable, CBackground_vtable_addr);
  Backgrnd_On(1);
  EXPECT_FALSE(hidden(second));
}

TEST_F(Background, NumberingRestartsWhenTheBackgroundsAreGoneAndTheNewestOfANumberIsSwitched) {
  CBackground* a = make();
  CBackground* b = make();
  // The count falls from 2 to 1 while b keeps its number, so c is given 1 as well.
  destroy(a);  // out of order: b keeps 1, the count is 1
  CBackground* c = make();
  EXPECT_EQ(b->number, 1);
  EXPECT_EQ(c->number, 1);
  // With the newest at the head of the list, c is met before b, and only that first match is
  // switched.
  Backgrnd_Off(1);
  EXPECT_TRUE(hidden(c));
  EXPECT_FALSE(hidden(b)) << "the older one of the same number";
  destroy(b);
  destroy(c);
  EXPECT_EQ(BackgroundList, nullptr);
  EXPECT_EQ(BackgroundCount, 0);
  EXPECT_EQ(make()->number, 0) << "the next level's first";
}

TEST_F(Background, AFailedAllocationMakesNothingAndTheAnglesTurnOnlyBySpin) {
  // A null object must be neither linked nor counted, or later numbers would shift.
  CBackground_CBackground(nullptr, 0x1234, CSVector{});
  EXPECT_EQ(BackgroundList, nullptr);
  EXPECT_EQ(BackgroundCount, 0);
  CBackground* b = make();
  b->angles[1] = 100;
  for (int i = 0; i < 3; ++i) vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI>(b);
  EXPECT_EQ(b->angles[1], 100) << "no spin from construction";
  // The whole velocity is added on each AI call: 100 + 28672 = 28772 still fits, but the second
  // call reaches 57444, which is stored as -8092.
  b->angular_velocity = {0, 0x7000, 0};
  vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI>(b);
  EXPECT_EQ(b->angles[1], s16(100 + 0x7000));
  vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI>(b);
  EXPECT_EQ(b->angles[1], s16(u16(100 + 2 * 0x7000))) << "wraps as s16";
}

}  // namespace
