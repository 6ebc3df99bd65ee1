// The object model: construction and destruction through the classes' tables, the lists, death
// over two passes, suspension by distance, the AI interval and its interpolation, animation
// playback, colour flashes and ground shadows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/engine/spool/spool.h"
#include "game/world/bits/bits.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/bios/static_constructors.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/engine/object/object_world.h"
#include "tests/support/psx_redirect.h"

namespace {

// A test class of bodies on the baddy list: its AI runs what the test asks, its destructor
// takes it off its list as a gameplay class's does.
std::function<void(CBody*)> mover_ai;
// Both counters are bumped through the class table and zeroed in SetUp, so a test reads the calls
// the engine made during that test alone.
int every_frame_calls = 0, delete_stuff_calls = 0;

// An empty std::function throws when called, so the hook is checked first. A test that sets no
// hook gets bodies whose AI does nothing.
void Mover_AI(CBody* self) {
  if (mover_ai) mover_ai(self);
}
void Mover_EveryFrame(CBody* self) { ++every_frame_calls; }
void Mover_DeleteStuff(CBody* self) { ++delete_stuff_calls; }
// The body comes off its list before the base destructor runs, because that may free the block the
// links live in. Passing BaddyList works for a suspended body as well, since CBody_DeleteFrom
// first wakes it to its home list. The flags go on unchanged, so the caller still decides whether
// the memory is freed.
void Mover_Destructor(CBody* self, s32 flags) {
  self->vtable = psx_owned_table("TestMover");
  at::CBody_DeleteFrom(self, &BaddyList);
  at::CBody_Destructor(self, flags);
}
// The table mixes two kinds of row: the test's own functions, which count calls or run the hook,
// and the addresses of the engine's CBody functions for dying, lighting and hits, where a mover
// acts as a plain body.
PSX_OWN_VSLOT("TestMover", 1, "TestMover::~TestMover", Mover_Destructor);
PSX_OWN_VROW("TestMover", 2, at::CBody_Die.address);
PSX_OWN_VSLOT("TestMover", 3, "TestMover::AI", Mover_AI);
PSX_OWN_VSLOT("TestMover", 4, "TestMover::EveryFrame", Mover_EveryFrame);
PSX_OWN_VROW("TestMover", 5, at::CBody_LightingChanged.address);
PSX_OWN_VROW("TestMover", 6, at::CBody_Hit.address);
PSX_OWN_VSLOT("TestMover", 7, "TestMover::DeleteStuff", Mover_DeleteStuff);

class Objects : public ObjectWorld {
 protected:
  void SetUp() override {
    ObjectWorld::SetUp();
    // Tests store lambdas that capture their locals by reference, and the hook is a global that
    // outlives them. Clearing it here keeps one test's hook from running in the next with dangling
    // references.
    mover_ai = nullptr;
    every_frame_calls = delete_stuff_calls = 0;
  }
  // With an interval of n above 1 the AI runs on every n-th update and the updates between are
  // interpolated. The default of 0 is for tests that do not look at the interval.
  static CBody* make_mover(const CVector& position, u8 interval = 0) {
    CBody* body = make_body(&BaddyList, position, psx_owned_table("TestMover"));
    body->ai_interval = interval;
    return body;
  }
  static CBody* make_skater(const CVector& position) { return make_body(&SkaterList, position); }
  // The order matters. The AI pass updates bodies and suspends the far ones, then the second pass
  // wakes those that are near again, so a woken body gets its first update in the following step.
  static void step() {
    at::Ob_AI(&BaddyList);
    at::Ob_MaybeUnSuspendOrCull();
  }
};

}  // namespace

TEST_F(Objects, ConstructorsSetTablesAndDefaults) {
  CSuper* s = make_super();
  EXPECT_EQ(s->vtable, CSuper_vtable_addr);
  EXPECT_EQ(s->scale[0], 4096);
  EXPECT_EQ(s->scale[2], 4096);
  EXPECT_EQ(s->lighting, &DefaultLighting);
  EXPECT_EQ(s->triple_a[0] + s->triple_a[2] + s->triple_b[1], 3);
  EXPECT_EQ(s->field220, 10);
  EXPECT_EQ(s->trigger_node, -1);
  EXPECT_EQ(s->shadow_size, 50);
  EXPECT_EQ(s->fade_height, 300);
  EXPECT_EQ(s->radius, 50);
  EXPECT_EQ(s->state_flags, BODY_SUSPENDABLE | BODY_CONSTRUCTED);
  EXPECT_EQ(s->rate, 0x10000);
  EXPECT_EQ(s->frame_count, 1);
  EXPECT_EQ(s->finished, 1);
  EXPECT_EQ(s->flags, ITEM_ANIMATED);
  // Each class's table reaches its own destructor; the outermost one frees.
  u32 free = at::Mem_GetFree(1);
  // The free total was read while the object was alive, so deleting it must raise the total by the
  // object and its heap header together.
  psx_delete_virtual(s->vtable, 0, s);
  EXPECT_EQ(at::Mem_GetFree(1), free + sizeof(CSuper) + heap_header_size);
  free = at::Mem_GetFree(1);
  auto* c = static_cast<CClass*>(at::CClass_New(20));
  c->vtable = CClass_vtable_addr;
  // The destructor runs but the block stays allocated, which is why the total remains 20 bytes and
  // a header short. The table pointer is still in place afterwards, and the second, freeing delete
  // below depends on that.
  psx_virtual_destroy(c);  // without freeing
  EXPECT_EQ(c->vtable, CClass_vtable_addr);
  EXPECT_EQ(at::Mem_GetFree(1), free - 20 - heap_header_size);
  vdelete<VTABLE_AT_FRONT_END>(c);
  EXPECT_EQ(at::Mem_GetFree(1), free);
}

TEST_F(Objects, SuperDestructorFreesItsBlocksInOrder) {
  // The list is static because a lambda turned into a plain function pointer cannot capture. It
  // therefore survives a repeated run of the test and has to be emptied by hand.
  static std::vector<u32> freed;
  freed.clear();
  psx_test_redirect(at::Mem_Delete.address, +[](void* p) {
    freed.push_back(psx_addr(p));
    // The recorder still calls the real Mem_Delete, so the blocks go back to the heap as well as
    // being noted.
    Mem_Delete(p);
  });
  CSuper* s = make_super();
  s->block312 = at::Mem_NewX(8, 0, 1);
  s->block316 = at::Mem_NewX(8, 0, 1);
  s->static_parts = at::Mem_NewX(8, 0, 1);
  s->block392 = at::Mem_NewX(8, 0, 1);
  // The addresses are copied while the object is alive, since its fields cannot be read once the
  // delete has freed it. The object's own block comes last, after the four it holds.
  const std::vector<u32> expected = {psx_addr(s->static_parts), psx_addr(s->block392), psx_addr(s->block316),
                                     psx_addr(s->block312), psx_addr(s)};
  vdelete<VTABLE_AT_GAME_OBJECT>(s);
  EXPECT_EQ(freed, expected);
}

TEST_F(Objects, ListsLinkBothWaysAndDeleteFromWakesASuspendedBody) {
  CBody* a = make_mover({});
  CBody* b = make_mover({});
  CBody* c = make_mover({});
  EXPECT_EQ(BaddyList, c);  // newest first
  EXPECT_EQ(b->prev, c);
  EXPECT_EQ(next_body(b), a);
  // Taking out the middle one of three checks both directions: c must now lead to a, and a must
  // point back to c.
  at::CBody_DeleteFrom(b, &BaddyList);
  EXPECT_EQ(next_body(c), a);
  EXPECT_EQ(a->prev, c);
  // Suspending calls the class's DeleteStuff, moves the body to SuspendedList and remembers the
  // address of the list head it came from, which is what lets it be woken later.
  at::CBody_Suspend(c, &BaddyList);
  EXPECT_EQ(delete_stuff_calls, 1);
  EXPECT_EQ(BaddyList, a);
  EXPECT_EQ(SuspendedList, c);
  EXPECT_EQ(c->home_list, &BaddyList);
  EXPECT_TRUE(c->state_flags & BODY_SUSPENDED);
  at::CBody_DeleteFrom(c, &BaddyList);  // woken to its home list first, then taken off
  EXPECT_EQ(SuspendedList, nullptr);
  EXPECT_EQ(BaddyList, a);
  EXPECT_FALSE(c->state_flags & BODY_SUSPENDED);
  at::Ob_ClearInputFlags(nullptr);  // an empty list
  // With all the bits set beforehand, the check shows that clearing leaves BODY_SIGNAL and drops
  // the other fifteen.
  a->input_flags = 0xFFFF;
  at::Ob_ClearInputFlags(a);
  EXPECT_EQ(a->input_flags, BODY_SIGNAL);
}

TEST_F(Objects, DeadObjectIsFlaggedOnTheNextPassAndDestroyedOnTheOneAfter) {
  make_skater({});
  // Read after the skater is made and before the movers, so the closing comparison covers the
  // movers alone.
  u32 free = at::Mem_GetFree(1);
  CBody* dead = make_mover(units(10, 0, 0));
  CBody* other = make_mover(units(20, 0, 0));
  for (int k = 0; k < 3; ++k) step();
  at::CBody_Die(dead);
  at::CBody_Die(dead);  // no further effect
  EXPECT_EQ(dead->state_flags & (BODY_DEAD | BODY_DELETE_NEXT), BODY_DEAD);
  // This pass marks the dead body for deletion but leaves it on the list, so pointers to it stay
  // good for one more pass. The next pass finds the mark and destroys it.
  step();  // k + 1
  EXPECT_TRUE(on(BaddyList, dead));
  EXPECT_TRUE(dead->state_flags & BODY_DELETE_NEXT);
  step();  // k + 2
  EXPECT_FALSE(on(BaddyList, dead));
  EXPECT_TRUE(on(BaddyList, other));
  vdelete<VTABLE_AT_GAME_OBJECT>(other);
  EXPECT_EQ(at::Mem_GetFree(1), free);
  // The same in a quick pass.
  CBody* quick = make_mover({});
  at::CBody_Die(quick);
  at::Ob_QuickAI(&BaddyList);
  EXPECT_TRUE(on(BaddyList, quick));
  at::Ob_QuickAI(&BaddyList);
  EXPECT_EQ(BaddyList, nullptr);
  EXPECT_EQ(at::Mem_GetFree(1), free);
}

TEST_F(Objects, AnAIThatDestroysItsOwnObjectKeepsThePassGoing) {
  make_skater({});
  CBody* first = make_mover({});
  CBody* doomed = make_mover({});
  std::vector<CBody*> ran;
  // The newest body heads the list, so doomed runs first and frees itself inside its own AI call.
  // The pass has to know the next body before that call, because the link would otherwise be read
  // from freed memory.
  mover_ai = [&](CBody* self) {
    ran.push_back(self);
    if (self == doomed) vdelete<VTABLE_AT_GAME_OBJECT>(self);
  };
  at::Ob_AI(&BaddyList);
  EXPECT_EQ(ran, (std::vector<CBody*>{doomed, first}));
  EXPECT_EQ(BaddyList, first);
  // The destroyed body is counted here too, so EveryFrame ran for both.
  EXPECT_EQ(every_frame_calls, 2);
}

TEST_F(Objects, SuspendedBeyondTheDistanceAndWokenAtIt) {
  make_skater({});
  // The limit is exclusive: 13001 units suspends, 13000 does not. The same 13000 is near enough to
  // wake, so there is no gap between the two limits.
  CBody* far = make_mover(units(13001, 0, 0));
  CBody* edge = make_mover(units(0, 0, 13000));
  CBody* pinned = make_mover(units(20000, 0, 0));
  pinned->state_flags &= ~BODY_SUSPENDABLE;
  at::Ob_AI(&BaddyList);
  EXPECT_EQ(far->distance, 13001u);
  EXPECT_EQ(edge->distance, 13000u);
  EXPECT_TRUE(on(SuspendedList, far));
  EXPECT_TRUE(on(BaddyList, edge));
  EXPECT_TRUE(on(BaddyList, pinned));
  // Suspended without being suspendable: stays however near.
  at::CBody_Suspend(pinned, &BaddyList);
  // Now at the skater's own position, the body would be woken if distance alone decided. Without
  // BODY_SUSPENDABLE the waking pass leaves it where it is.
  item_position(pinned) = {};
  item_position(far) = units(13000, 0, 0);
  at::Ob_MaybeUnSuspendOrCull();
  EXPECT_TRUE(on(BaddyList, far));
  EXPECT_FALSE(far->state_flags & BODY_SUSPENDED);
  EXPECT_TRUE(on(SuspendedList, pinned));
  // Two players: the nearer skater counts.
  NumPlayers = 2;
  make_skater(units(20000, 0, 0));
  at::Ob_AI(&BaddyList);
  // The body stands at 13000 with skaters at 0 and 20000, so the nearer one is 20000 - 13000 =
  // 7000 units away.
  EXPECT_EQ(far->distance, 7000u);
}

TEST_F(Objects, IntervalThreeIsShownOneAIStepBehindInEqualSteps) {
  make_skater({});
  CBody* body = make_mover({}, 3);
  // The hook adds to what it finds in the body, so the results below hold only if the engine puts
  // the AI's own position back before each call. The third call, for instance, must start from 600
  // and not from the interpolated 500.
  mover_ai = [](CBody* self) {
    item_position(self).x += 300;
    item_angles(self).y = static_cast<s16>(item_angles(self).y + 3000);
  };
  std::vector<s32> xs, ys;
  for (int i = 0; i < 9; ++i) {
    at::Ob_UpdateObject(body);
    xs.push_back(item_position(body).x);
    ys.push_back(item_angles(body).y);
  }
  // The AI runs on updates 3, 6 and 9 and reaches 300, 600 and 900. Update 3 still shows 0, then
  // the 300 is spread as 100, 200, 300 over updates 4 to 6 while the AI is already at 600.
  EXPECT_EQ(xs, (std::vector<s32>{0, 0, 0, 100, 200, 300, 400, 500, 600}));
  // 3000 is the shorter way round as -1096: -365 per frame, wrapped into 0..4095.
  EXPECT_EQ(body->angles_step.y, -365);
  // At an AI call the object takes the AI's own angles as they are.
  EXPECT_EQ(ys, (std::vector<s32>{0, 0, 0, 3731, 3366, 3000, 2635, 2270, 6000}));
}

TEST_F(Objects, AnimatedObjectRecordsItsFramesAroundTheAICall) {
  CSuper* s = make_super(&BaddyList);
  // The animated object borrows the mover's table so that its AI call reaches the hook. The hook's
  // cast to CSuper holds because this is the one body it is run on.
  s->vtable = psx_owned_table("TestMover");
  s->frame = 4;
  s->direction = -1;
  s->rate = 0;  // the frame stays where the test put it
  s->anim = 0x1234;
  mover_ai = [](CBody* self) { static_cast<CSuper*>(self)->frame = 9; };
  at::Ob_UpdateObject(s);
  // The frame is noted before the AI call and again after it, so a change the AI makes shows as 4
  // against 9.
  EXPECT_EQ(s->frame_before, 4);
  EXPECT_EQ(s->frame_after, 9);
  // The record keeps the low byte of the animation number: 0x1234 becomes 0x34.
  EXPECT_EQ(s->anim_after, 0x34);
  EXPECT_EQ(s->direction_after, -1);
}

namespace {

class Animation : public Objects {
 protected:
  void SetUp() override {
    Objects::SetUp();
    s = make_super();
  }
  // A region in slot 3 with animations of the given frame counts.
  void give_animations(std::initializer_list<u8> frames) {
    // The table lives at a fixed work address and not on the heap. A later call overwrites the
    // count and the entries from the first one on, so there is one table at a time.
    auto* table = psx_ptr<SAnimTable>(kWork);
    table->count = static_cast<u32>(frames.size());
    u32 i = 0;
    for (u8 f : frames) table->entries[i++].frame_count = f;
    SpoolRegions[3].anim_table = kWork;
    s->region = 3;
  }
  // Frames are noted after each update, so the starting frame is not in the result. At the default
  // rate and frame scale an update moves one whole frame.
  std::vector<s32> play(int steps) {
    std::vector<s32> frames;
    for (int i = 0; i < steps; ++i) {
      at::CSuper_UpdateAnim(s);
      frames.push_back(s->frame);
    }
    return frames;
  }
  CSuper* s = nullptr;
};

}  // namespace

TEST_F(Animation, RunBackwardsFromTheLastFrameAndFinish) {
  give_animations({12});
  // A start of -1 means the last frame, which is 11 of 12. The eleventh update reaches the target
  // 0 and the twelfth stays there.
  at::CSuper_RunAnim(s, 0, -1, 0, 0);
  EXPECT_EQ(s->frame, 11);
  EXPECT_EQ(s->direction, -1);
  EXPECT_EQ(s->finished, 0);
  EXPECT_EQ(play(12), (std::vector<s32>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0}));
  EXPECT_EQ(s->finished, 1);
}

TEST_F(Animation, PingPongBetweenTheNextTargetAndTheTarget) {
  give_animations({12});
  // The last argument is where to go after the target. The run takes 10 updates up to 10, 5 down
  // to 5, 5 up and 5 down again, 25 in all, and never counts as finished. With 0 there, the run
  // simply stops at its target.
  at::CSuper_RunAnim(s, 0, 0, 10, 5);
  std::vector<s32> frames = play(25);
  EXPECT_EQ(frames, (std::vector<s32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5}));
  EXPECT_EQ(s->finished, 0);
  // Half rate at 60 fps frame scale moves a quarter frame per update.
  at::CSuper_RunAnim(s, 0, 0, 10, 0);
  FrameScale = 128;
  s->rate = 0x8000;
  EXPECT_EQ(play(4), (std::vector<s32>{0, 0, 0, 1}));
}

TEST_F(Animation, FramesAreClampedAndEqualEndsFinishAtOnce) {
  give_animations({12});
  const struct {
    // For 12 frames, -1 stands for the last frame, 11. Other negative numbers clamp to 0 and
    // numbers past the end clamp to 11, so -5 to 40 runs from 0 to 11. The direction follows from
    // the clamped ends, and equal ends give direction 0 and a finished run.
    s32 from, to, frame, target, direction, finished;
  } cases[] = {{-5, 40, 0, 11, 1, 0}, {-1, -1, 11, 11, 0, 1}, {3, 3, 3, 3, 0, 1}, {11, -7, 11, 0, -1, 0}};
  for (const auto& c : cases) {
    at::CSuper_RunAnim(s, 0, c.from, c.to, 0);
    EXPECT_EQ(s->frame, c.frame) << c.from << " " << c.to;
    EXPECT_EQ(s->target, c.target);
    EXPECT_EQ(s->direction, c.direction);
    EXPECT_EQ(s->finished, c.finished);
    EXPECT_EQ(s->mode, ANIM_TO_TARGET);
  }
}

TEST_F(Animation, CycleBackwardsWrapsToTheLastFrame) {
  give_animations({12});
  at::CSuper_CycleAnim(s, 0, -1);
  EXPECT_EQ(s->mode, ANIM_LOOP);
  // The cycle starts on frame 0, so the first backward update already wraps to 11.
  EXPECT_EQ(play(4), (std::vector<s32>{11, 10, 9, 8}));
  at::CSuper_CycleAnim(s, 0, 1);
  s->frame = 11;
  // Half a frame is pending at frame 11. One full step goes from 11.5 to 12.5, which wraps to 0.5:
  // frame 0 with the half kept, so wrapping does not lose time.
  s->fraction = 0x8000;
  EXPECT_EQ(play(1), (std::vector<s32>{0}));
  EXPECT_EQ(s->fraction, 0x8000);
}

TEST_F(Animation, NumbersPastTheTableFallBackToAnimation46OrElse0) {
  std::vector<u8> many(47, 5);
  // Animations 46 and 0 get frame counts of their own, 9 and 7 against 5 elsewhere, so the count
  // shows which one the fallback picked.
  many[46] = 9;
  many[0] = 7;
  give_animations({});
  auto* table = psx_ptr<SAnimTable>(kWork);
  table->count = 47;
  for (u32 i = 0; i < 47; ++i) table->entries[i].frame_count = many[i];
  at::CSuper_RunAnim(s, 100, 0, -1, 0);
  EXPECT_EQ(s->anim, 46);
  EXPECT_EQ(s->frame_count, 9);
  // Valid numbers now end at 45, so 46 is itself past the table. The target of -1 then becomes
  // frame 6, the last of animation 0's seven.
  table->count = 46;  // no animation 46: animation 0
  at::CSuper_RunAnim(s, 100, 0, -1, 0);
  EXPECT_EQ(s->anim, 0);
  EXPECT_EQ(s->target, 6);
  at::CSuper_CycleAnim(s, 46, 1);
  EXPECT_EQ(s->anim, 0);
  EXPECT_EQ(s->frame_count, 7);
}

TEST_F(Animation, NoTableOrAnUnloadedRegionPlaysNothing) {
  for (u8 region : {u8(3), u8(0xff)}) {  // a region without animations; one that was not loaded
    s->region = region;
    at::CSuper_RunAnim(s, 2, 0, -1, 5);
    EXPECT_EQ(s->frame, 0);
    EXPECT_EQ(s->finished, 1);
    at::CSuper_CycleAnim(s, 2, -1);
    EXPECT_EQ(s->finished, 1);
    EXPECT_EQ(play(3), (std::vector<s32>{0, 0, 0}));
  }
  // A looping animation of no frames stays on frame 0 instead of -1.
  give_animations({0});
  s->mode = ANIM_LOOP;
  s->direction = -1;
  s->frame_count = 0;
  EXPECT_EQ(play(2), (std::vector<s32>{0, 0}));
}

TEST_F(Objects, InitItemTakesTheRegionSlotAndSaysOnceWhenItIsNotLoaded) {
  // Every slot is cleared first, so slot 7 is the one place a name can be found.
  std::memset(&SpoolRegions[0], 0, sizeof(SpoolRegion) * region_count);
  std::strcpy(SpoolRegions[7].name, "skater");  // a loaded region of that name
  CBody* body = make_body(nullptr, {});
  body->model = 9;
  // The name matches although its case differs from the loaded region's. The model is set to 9
  // above to show that it is reset to 0.
  at::CItem_InitItem(body, "SKATER");
  EXPECT_EQ(body->region, 7);
  EXPECT_EQ(body->model, 0);
  testing::internal::CaptureStderr();
  at::CItem_InitItem(body, "nowhere");
  at::CItem_InitItem(body, "nowhere");
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(body->region, 0xff);
  EXPECT_EQ(out, "object: region \"nowhere\" is not loaded; its objects have no animations\n");
  SpoolRegions[7].name[0] = 0;
  // A value other than 0xff is put back first, so the check below proves that this call wrote the
  // mark for a region that is not loaded.
  body->region = 0;
  at::CItem_InitItem(body, "SKATER");  // cleared: nothing of that name is loaded
  EXPECT_EQ(body->region, 0xff);
}

TEST_F(Objects, FlashFadesToNeutralThenRestoresTheSavedColour) {
  CBody* body = make_body(nullptr, {});
  body->colour = 0x102030;
  at::CItem_Flash(body, 10, 255, 0, 0);
  // Red is the lowest byte of a colour, so 255, 0, 0 reads as 0x0000FF.
  EXPECT_EQ(body->colour, 0x0000FFu);
  EXPECT_TRUE(body->flags & ITEM_COLOUR_OVERRIDE);
  EXPECT_EQ(body->saved_colour, 0x102030u | FLASH_SAVED);
  // Ten frames of fading and one more that puts the saved colour back.
  EXPECT_EQ(body->flash_frames, 11);
  std::vector<u32> colours;
  for (int i = 0; i < 11; ++i) {
    at::CItem_FlashUpdate(body);
    colours.push_back(body->colour);
  }
  // Neutral is 128 in each channel. Red moves (128 - 255) / 10 = -12 and the others 128 / 10 = 12,
  // both cut towards zero. After ten steps red is 255 - 120 = 0x87 and the others 0x78, close to
  // neutral but not on it.
  EXPECT_EQ(colours[0], 0x0C0CF3u);  // steps -12, +12, +12
  EXPECT_EQ(colours[9], 0x787887u);
  EXPECT_EQ(colours[10], 0x102030u);
  EXPECT_FALSE(body->flags & ITEM_COLOUR_OVERRIDE);
  EXPECT_EQ(body->saved_colour, 0u);
  // An override that was on stays on; a second flash keeps the first saved colour.
  body->flags |= ITEM_COLOUR_OVERRIDE;
  at::CItem_Flash(body, 2, 0, 0, 0);
  // This flash starts while the first is still on. If it saved the colour it found, it would later
  // restore the first flash's black instead of 0x102030.
  at::CItem_Flash(body, 2, 200, 200, 200);
  for (int i = 0; i < 3; ++i) at::CItem_FlashUpdate(body);
  EXPECT_EQ(body->colour, 0x102030u);
  EXPECT_TRUE(body->flags & ITEM_COLOUR_OVERRIDE);
  // Frames 0: at once; -n: from neutral.
  at::CItem_Flash(body, 0, 1, 2, 3);
  EXPECT_EQ(body->colour, 0x030201u);
  at::CItem_Flash(body, -4, 0, 128, 255);
  EXPECT_EQ(body->colour, 0x808080u);
  EXPECT_EQ(body->flash_frames, 4);
  // Red goes from 128 to 0 in four steps of -32. Blue goes up by (255 - 128) / 4 = 31, cut from
  // 31.75.
  EXPECT_EQ(body->flash_step[0], -32);
  EXPECT_EQ(body->flash_step[2], 31);
}

namespace {

// The shadow's quad bits, with the calls the engine makes recorded.
std::vector<std::string> quad_calls;
// Levels arrive as unsigned bytes, so -1 can only mean that none has been set.
int last_transparency = -1;
// The lowest flag bit asks for the memory to be freed as well. CItem_Delete matches the CItem_New
// that the fixture allocates the quad with.
void Quad_Destructor(CQuadBit* self, s32 flags) {
  quad_calls.push_back("delete");
  if (flags & 1) at::CItem_Delete(self);
}
PSX_OWN_VSLOT("TestQuad", 1, "TestQuad::~TestQuad", Quad_Destructor);

class Shadows : public Objects {
 protected:
  void SetUp() override {
    Objects::SetUp();
    quad_calls.clear();
    last_transparency = -1;
    // The quad still comes from the engine's heap, so the free totals in the test also catch a
    // shadow that is not given back.
    psx_test_redirect(at::CBit_New.address, +[](u32 size) { return at::CItem_New(size); });
    psx_test_redirect(at::CQuadBit_CQuadBit.address, +[](CQuadBit* q) { q->vtable = psx_owned_table("TestQuad"); });
    psx_test_redirect(at::CQuadBit_SetTexture.address, +[](CQuadBit*, const char* name, s32 frame) {
      quad_calls.push_back(std::string("texture ") + name + " " + std::to_string(frame));
    });
    // The bits are really set here, since the test reads them back from the quad.
    psx_test_redirect(at::CQuadBit_FlagOn.address, +[](CQuadBit* q, u8 bits) { q->flags |= bits; });
    psx_test_redirect(at::CQuadBit_SetSemiTransparent.address, +[](CQuadBit*) { quad_calls.push_back("semi"); });
    psx_test_redirect(at::CQuadBit_SetTransparency.address, +[](CQuadBit*, u8 level) { last_transparency = level; });
    psx_test_redirect(at::CQuadBit_OrientUsing.address,
                      +[](CQuadBit*, const CVector* c, const SVECTOR* n, s32 a, s32 b, s32 z) {
                        quad_calls.push_back("orient " + std::to_string(c->y) + " " + std::to_string(n->vy) + " " +
                                             std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(z));
                      });
  }
};

}  // namespace

TEST_F(Shadows, ShadowIsMadeLaidOnTheFloorAndFadesWithHeight) {
  u32 free = at::Mem_GetFree(1);
  CBody* body = make_body(nullptr, {});
  at::CBody_UpdateShadow(body);  // off: nothing
  EXPECT_EQ(body->shadow, nullptr);
  at::CBody_ShadowOn(body);
  body->ground_point = {0, 7, 0};
  // Up is negative y, and -4096 is a full unit length, so this is a level floor.
  body->ground_normal[1] = -4096;
  at::CBody_UpdateShadow(body);
  ASSERT_NE(body->shadow, nullptr);
  EXPECT_EQ(body->shadow->flags, 4);
  EXPECT_EQ(body->shadow->depth_bias, 32);
  EXPECT_EQ(body->shadow->persistent, 1);
  EXPECT_EQ(quad_calls, (std::vector<std::string>{"texture Shadow 0", "semi", "orient 7 -4096 50 50 0"}));
  // At height 0 the level is the full 21. It falls in a line to 0 at the fade height of 300, so
  // 150 gives 10.5, cut to 10, and greater heights stay at 0.
  EXPECT_EQ(last_transparency, 21);
  const struct {
    s16 height, normal_y;
    int transparency;
    // The three calls so far made the shadow and laid it once. Each update over a floor adds one
    // orient call, to 4 and then 5; the texture and blending are not set again.
    size_t calls;
  } cases[] = {{150, -4096, 10, 4}, {300, -4096, 0, 5}, {900, -128, 0, 5}};
  for (const auto& c : cases) {
    body->height = c.height;
    body->ground_normal[1] = c.normal_y;  // -128 is not a floor: not laid again
    at::CBody_UpdateShadow(body);
    EXPECT_EQ(last_transparency, c.transparency) << c.height;
    EXPECT_EQ(quad_calls.size(), c.calls);
  }
  vdelete<VTABLE_AT_GAME_OBJECT>(body);  // the body deletes its shadow
  EXPECT_EQ(quad_calls.back(), "delete");
  EXPECT_EQ(at::Mem_GetFree(1), free);
  // KillShadow, and UpdateShadow once the flag is off, delete it too.
  body = make_body(nullptr, {});
  at::CBody_ShadowOn(body);
  at::CBody_UpdateShadow(body);
  // Killing the shadow also clears the flag, so the next update does not make a new one.
  at::CBody_KillShadow(body);
  EXPECT_EQ(body->shadow, nullptr);
  EXPECT_FALSE(body->state_flags & BODY_SHADOW);
  at::CBody_ShadowOn(body);
  at::CBody_UpdateShadow(body);
  body->state_flags &= ~BODY_SHADOW;
  at::CBody_UpdateShadow(body);
  EXPECT_EQ(body->shadow, nullptr);
  vdelete<VTABLE_AT_GAME_OBJECT>(body);
  EXPECT_EQ(at::Mem_GetFree(1), free);
}

TEST_F(Objects, NoShadowWhenNoBitCanBeMade) {
  // The return type is spelled out because a bare nullptr would give the lambda a type that does
  // not convert to the allocator's signature.
  psx_test_redirect(at::CBit_New.address, +[](u32) -> void* { return nullptr; });
  CBody* body = make_body(nullptr, {});
  at::CBody_ShadowOn(body);
  at::CBody_UpdateShadow(body);
  EXPECT_EQ(body->shadow, nullptr);
}

TEST_F(Objects, TriggerDataReadersAndStaticInit) {
  CBody* body = make_body(nullptr, {});
  const s32 pos[4] = {3, -2, 1000, 99};
  // The reader takes three values and returns a pointer just past them, so that reading can go on
  // from there; the 99 is not consumed. Positions are whole units scaled by 4096, while the angles
  // below are taken unscaled.
  EXPECT_EQ(at::CBody_SquirtPos(body, pos), &pos[3]);
  EXPECT_EQ(item_position(body), units(3, -2, 1000));
  EXPECT_EQ(body->start_pos, units(3, -2, 1000));
  const s16 angles[4] = {10, -20, 4095, 7};
  EXPECT_EQ(at::CBody_SquirtAngles(body, angles), &angles[3]);
  EXPECT_EQ(item_angles(body).y, -20);
  EXPECT_EQ(at::CBody_Hit(body, 5, nullptr, 0x1f), 1);
  // The static constructors run the object module's initialiser from the executable's table.
  ZeroVector = {1, 2, 3};
  ZeroAngles = {4, 5, 6};
  // Nonzero values and a cleared flag make the constructors run again and leave visible work,
  // since the vectors could otherwise be zero already.
  StaticConstructorsDone = 0;
  psx::builtin_main();
  EXPECT_EQ(ZeroVector, (CVector{0, 0, 0}));
  EXPECT_EQ(ZeroAngles.z, 0);
}

// 40 bodies with AI intervals 1 to 4, each moving a fixed step per AI call, and a skater going
// out to 20,000 units and back: each step the suspended set is the one the distance rule gives,
// positions follow the interpolation, and destroying everything gives the heap back.
TEST_F(Objects, FortyBodiesFollowTheSkaterTheDistanceRuleAndTheInterpolation) {
  CBody* skater = make_skater({});
  u32 free = at::Mem_GetFree(1);
  struct Model {
    CBody* body;
    CVector start;
    s32 interval, velocity;
    // Counts the updates the body really got. Suspended steps are left out, because interpolation
    // resumes where it stopped.
    int updates = 0;
  };
  std::vector<Model> model;
  for (int j = 0; j < 40; ++j) {
    s32 interval = 1 + j % 4;
    CBody* body = make_mover(units(600 * j, 0, 100 * (j % 5)), static_cast<u8>(interval));
    // The AI step is a multiple of the interval, so each interpolated part is exactly 1 to 3 units
    // and no rounding enters the prediction.
    model.push_back({body, item_position(body), interval, 4096 * interval * (1 + j % 3)});
  }
  mover_ai = [&](CBody* self) {
    for (const Model& m : model)
      if (m.body == self) item_position(self).x += m.velocity;
  };
  // The distance is an estimate: the largest axis difference, half the middle one and a quarter of
  // the smallest, in whole units. A body at 1800, 0, 300 from the skater counts as 1800 + 150 =
  // 1950. The 64-bit sums cannot overflow.
  auto crap = [](const CVector& a, const CVector& b) {
    s64 d[3] = {std::abs(s64(a.x) - b.x), std::abs(s64(a.y) - b.y), std::abs(s64(a.z) - b.z)};
    std::sort(d, d + 3);
    return (d[2] + d[1] / 2 + d[0] / 4) >> 12;
  };
  // Apart from interval 1, the shown position trails the AI by one call. With interval 3, a step
  // of 9 units and 7 updates, two calls have run: one whole step and a third of the next, 9 + 3 =
  // 12 units.
  auto shown = [](const Model& m) {
    s32 n = m.interval, ai_calls = m.updates / n;
    if (n == 1) return m.start.x + m.updates * m.velocity;
    if (ai_calls == 0) return m.start.x;
    return m.start.x + (ai_calls - 1) * m.velocity + (m.updates % n) * (m.velocity / n);
  };
  for (int t = 0; t < 200; ++t) {
    item_position(skater).x = 4096 * 200 * (t <= 100 ? t : 200 - t);
    std::vector<bool> far;
    for (Model& m : model) {
      // The prediction is made before the step, from the positions the engine will measure. A far
      // body is suspended without being updated.
      far.push_back(crap(item_position(m.body), item_position(skater)) > 13000);
      if (!far.back() && on(BaddyList, m.body)) ++m.updates;  // a woken body moves from the next step
    }
    step();
    for (size_t j = 0; j < model.size(); ++j) {
      ASSERT_EQ(on(SuspendedList, model[j].body), far[j]) << "step " << t << " body " << j;
      ASSERT_EQ(item_position(model[j].body).x, shown(model[j])) << "step " << t << " body " << j;
    }
  }
  // The skater is back near the start, so the distant bodies are still suspended and the deletes
  // below have to work from both lists.
  EXPECT_GT(length(SuspendedList), 0);
  for (Model& m : model) vdelete<VTABLE_AT_GAME_OBJECT>(m.body);
  EXPECT_EQ(BaddyList, nullptr);
  EXPECT_EQ(SuspendedList, nullptr);
  EXPECT_EQ(at::Mem_GetFree(1), free);
}
