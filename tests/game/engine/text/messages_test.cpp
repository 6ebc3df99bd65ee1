// The message queue and falling text: programs of timed steps updated and drawn (stacking,
// blinking, interpolation, colour cycling), deletion, and the falling-text effect's delays.
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/utils/utils.h"
#include "tests/game/engine/text/text_test.h"

namespace {

using text_test::TextTest;

// Runs message programs and falling text against a loaded font and checks the packets they leave.
// A test queues programs with Mess_Message, moves time on with Mess_Update or by writing timer
// itself, and has Mess_Display link glyphs into ordering-table entry 0, where drawn() finds them.
// That entry gathers glyphs until forget_drawn() empties it, so a test that reads a second display
// on its own clears it first.
class Messages : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    load("ingame1.fnt", 2, 2, -1);
    forget_drawn();
  }
  // The glyphs that the messages linked over everything (entry 0), in the order they were linked.
  static std::vector<const POLY_GT4*> drawn() {
    std::vector<const POLY_GT4*> out;
    // packets_at gives the GPU's order, the reverse of linking because a new packet goes in at the
    // head of the entry; inserting at the front turns it back. The codes are the opaque and the
    // semi-transparent POLY_GT4.
    for (u32 p : packets_at(0))
      if (code_of(p) == 0x3C || code_of(p) == 0x3E) out.insert(out.begin(), psx_ptr<const POLY_GT4>(p));
    return out;
  }
  static void forget_drawn() { CurDispBuf->ot[0] = 0; }
  // Test programs live in the primitive area's top, clear of the primitives drawn.
  static SMessageProg* program(std::initializer_list<SMessageProg> steps) {
    static u32 next = 0;
    // The static address lasts from test to test, so it wraps when a program would pass kPrimsEnd.
    // The 0x1000 bytes hold 128 steps of 32 bytes; a wrap overwrites the oldest.
    if (next == 0 || next + 32 * steps.size() > text_test::kPrimsEnd) next = text_test::kPrimsEnd - 0x1000;
    SMessageProg* p = psx_ptr<SMessageProg>(next);
    std::size_t i = 0;
    for (const SMessageProg& s : steps) p[i++] = s;
    next += static_cast<u32>(32 * steps.size());
    return p;
  }
  // Start and end values are equal, so interpolation changes nothing, and 256 is full scale.
  // Fields left at zero mean no movement, blinking or colour cycling.
  static SMessageProg steady(u16 duration, s8 link) {
    SMessageProg s{};
    s.duration = duration;
    s.justify = TEXT_LEFT;
    s.scale[0] = s.scale[1] = 256;
    s.opacity[0] = s.opacity[1] = 1;
    s.link = link;
    return s;
  }
  static u32 count() {
    u32 n = 0;
    for (u32 m = MessageList; m; m = psx_ptr<Message>(m)->next) ++n;
    return n;
  }
  static std::vector<s32> baselines() {
    std::vector<s32> out;
    for (const POLY_GT4* p : drawn()) out.push_back(p->y0 + 6);  // the font's glyphs rise 6
    return out;
  }
};

TEST_F(Messages, ProgramsEndHoldOrJump) {
  // Link 0: gone on the update after the step's duration has run out.
  Message* m = Mess_Message("A", program({steady(2, MESSAGE_DELETE)}), false, 0, 0);
  Mess_Update();
  Mess_Update();
  EXPECT_EQ(m->timer, 2);
  EXPECT_EQ(count(), 1u);
  Mess_Update();
  EXPECT_EQ(count(), 0u);
  // Link 0x7F: kept at the step's end for good; timer and age stop.
  SMessageProg hold = steady(2, MESSAGE_HOLD);
  hold.start_x = 0, hold.end_x = 40;
  m = Mess_Message("A", program({hold}), false, 10, 0);
  for (int i = 0; i < 10; ++i) Mess_Update();
  EXPECT_EQ(m->timer, 2);
  EXPECT_EQ(m->age, 2);
  Mess_Display();
  ASSERT_EQ(drawn().size(), 1u);
  EXPECT_EQ(drawn()[0]->x0, 50);
  Mess_DeleteMessage(m);
  // Another link jumps by that many steps, backwards too.
  SMessageProg* loop = program({steady(1, 1), steady(1, -1)});
  m = Mess_Message("A", loop, false, 0, 0);
  for (int i = 0; i < 4; ++i) Mess_Update();
  EXPECT_EQ(m->step, psx_addr(loop));
  EXPECT_EQ(m->age, 4);
  Mess_Update();
  Mess_Update();
  EXPECT_EQ(m->step, psx_addr(loop + 1));
  Mess_DeleteAll();
  EXPECT_EQ(MessageList, 0u);
}

TEST_F(Messages, TheGamesPopProgramLivesSixtyUpdates) {
  Mess_Message("A", &MessageProgPop[0], false, 0, 0);
  for (int i = 0; i < 59; ++i) Mess_Update();
  EXPECT_EQ(count(), 1u);
  EXPECT_EQ(psx_ptr<Message>(MessageList)->step, psx_addr(&MessageProgPop[4]));
  Mess_Update();
  EXPECT_EQ(count(), 0u);
}

TEST_F(Messages, StackedMessagesSitThirtyTwoApartTheNewestLowest) {
  const SMessageProg* p = program({steady(10, MESSAGE_HOLD)});
  Mess_Message("A", const_cast<SMessageProg*>(p), true, 0, 100);
  Mess_Message("A", const_cast<SMessageProg*>(p), false, 0, 40);  // not stacked: where it says
  Mess_Message("A", const_cast<SMessageProg*>(p), true, 0, 100);
  Mess_Message("A", const_cast<SMessageProg*>(p), true, 0, 100);
  Mess_Display();
  // The three stacked messages asked for y 100 and stand at 68, 100 and 132, centred on it. The
  // one at 40 takes no place in the stack.
  EXPECT_EQ(baselines(), (std::vector<s32>{132, 100, 40, 68}));  // newest first
}

TEST_F(Messages, ABlinkingMessageShowsEveryOtherPeriod) {
  SMessageProg blink = steady(20, MESSAGE_HOLD);
  blink.blink = 4;
  Message* m = Mess_Message("A", program({blink}), false, 0, 0);
  std::vector<int> shown;
  for (int t = 0; t < 12; ++t) {
    forget_drawn();
    // Writing timer without Mess_Update ties visibility to timer alone: with period 4, 0 to 3 is
    // hidden, 4 to 7 shown, 8 to 11 hidden.
    m->timer = static_cast<u16>(t);
    Mess_Display();
    if (!drawn().empty()) shown.push_back(t);
  }
  EXPECT_EQ(shown, (std::vector<int>{4, 5, 6, 7}));
}

TEST_F(Messages, StepsInterpolateScaleColourPlaceAndOpacity) {
  SMessageProg s = steady(4, MESSAGE_HOLD);
  s.scale[0] = 0, s.scale[1] = 256;
  const u8 from[3] = {0, 0, 0}, to[3] = {200, 100, 40};
  std::memcpy(s.rgb[0], from, 3);
  std::memcpy(s.rgb[1], to, 3);
  s.start_x = 0, s.end_x = 40;
  s.start_y = 10, s.end_y = 30;
  s.opacity[0] = 0, s.opacity[1] = 2;
  s.semi_transparent = 1;
  Message* m = Mess_Message("A", program({s}), false, 100, 100);
  // Halfway through 4 updates each value is the mean of its ends: scale 128, colour (100, 50, 20),
  // opacity 1, and 20 added to the message's x and y of 100.
  m->timer = 2;
  Mess_Display();
  EXPECT_EQ(TextScale, 128);
  EXPECT_EQ(Mess_GetScale(), 128);
  EXPECT_EQ(TextColour, 0x2E000000u | 20u << 16 | 50u << 8 | 100u);
  ASSERT_EQ(drawn().size(), 1u);
  EXPECT_EQ(drawn()[0]->x0, 120);
  EXPECT_EQ(drawn()[0]->y0, 120 - (6 * 128 >> 8));
  EXPECT_EQ(drawn()[0]->code, 0x3C) << "opacity 1: opaque";
  // At the step's start the opacity is 0: the glyphs add.
  forget_drawn();
  m->timer = 0;
  Mess_Display();
  ASSERT_EQ(drawn().size(), 1u);
  EXPECT_EQ(drawn()[0]->code, 0x3E);
  // Colour cycling follows the game clock.
  psx_ptr<SMessageProg>(m->step)->cycle = 1;
  // With timer still 0 the step's own colour would be black, so the value below has to come from
  // cycling.
  GameClock = 27;
  Mess_Display();
  EXPECT_EQ(TextColour, 0x2C000000u | 100u << 16 | 100u << 8 | 84u);
}

TEST_F(Messages, DeletingUnlinksAndGivesTheMemoryBack) {
  const u32 free_before = Mem_GetFree(1);
  SMessageProg* p = program({steady(1, MESSAGE_HOLD)});
  Message* a = Mess_Message("A", p, false, 0, 0);
  Message* b = Mess_Message("B", p, false, 0, 0);
  Message* c = Mess_Message("C", p, false, 0, 0);
  // The list runs c, b, a. Removing b joins two neighbours, while removing c, the head, must move
  // MessageList and clear the new head's prev.
  Mess_DeleteMessage(b);
  EXPECT_EQ(c->next, psx_addr(a));
  EXPECT_EQ(a->prev, psx_addr(c));
  Mess_DeleteMessage(c);
  EXPECT_EQ(MessageList, psx_addr(a));
  EXPECT_EQ(a->prev, 0u);
  Mess_Message("D", p, false, 0, 0);
  Mess_DeleteAll();
  EXPECT_EQ(MessageList, 0u);
  EXPECT_EQ(Mem_GetFree(1), free_before);
}

TEST_F(Messages, FallingTextTakesItsDelaysFromTheGamesRandomNumbers) {
  FallingTextEffect* fx = psx_ptr<FallingTextEffect>(text_test::kPrimsEnd - 0x2000);
  Redbook_InitialRand(0x1234);
  FallingTextEffect_FallingTextEffect(fx);
  // The same seed replays the constructor's numbers, so the loop must draw once per delay, in
  // array order. Redbook_Rnd(30) gives 0 to 29, hence delays of 15 to 44.
  Redbook_InitialRand(0x1234);
  for (s16 d : fx->delay) {
    EXPECT_EQ(d, Redbook_Rnd(30) + 15);
    EXPECT_GE(d, 15);
    EXPECT_LE(d, 44);
  }
  EXPECT_EQ(fx->bottom, 280);
  EXPECT_EQ(fx->clip, 240);
  const s16 first = fx->delay[0];
  FallingTextEffect_Update(fx);
  EXPECT_EQ(fx->delay[0], first - 1);
  FallingTextEffect_SetScale(fx, 300);
  FallingTextEffect_Enable(fx, true);
  EXPECT_EQ(CurrentFallingText, psx_addr(fx));
  EXPECT_EQ(Mess_GetScale(), 300);
  EXPECT_EQ(TextColour, 0x2C000000u | 48u << 16 | 48u << 8 | 255u);
  // Every character fallen onto the bottom line: none is still falling.
  for (s16& d : fx->delay) d = -100;
  Mess_DrawText(0, 50, "ABC", 1, 0, 0, false);
  EXPECT_EQ(FallingTextEffect_CharsFalling(fx), 0);
  FallingTextEffect_Enable(fx, false);
  EXPECT_EQ(CurrentFallingText, 0u);
  // Enabled again so that Destroy meets the current effect; otherwise CurrentFallingText would be
  // 0 beforehand and the check would prove nothing.
  FallingTextEffect_Enable(fx, true);
  FallingTextEffect_Destroy(fx, 0);
  EXPECT_EQ(CurrentFallingText, 0u) << "a destroyed effect is not used again";
}

}  // namespace
