// Sparks, grind sparks, poly-lines and glows as their constructors make them: the look taken
// from the spark parameters, the flight under gravity, the fading, the floor, death by age, the
// streaks that follow a body (and end when it goes), and the glows' entries and wobble.
#include <gtest/gtest.h>

#include "game/engine/heap/heap.h"
#include "gpu/geom/geom_tables.h"
#include "tests/game/world/effects/effects_fixture.h"

namespace {

// Builds effects and bodies straight on the emulated heap, steps them with Bit_MoveAll and checks
// their fields, lists and drawn packets. The look and direction of a spark come from shared Bit_
// settings that its constructor reads, so a test sets them before making the spark. next_random
// tells the numbers about to be drawn without using them up, so it has to run just before the call
// it predicts, with the ranges in the order that call draws them. Bodies that die are only marked;
// Bit_RemoveDeadBits takes them off their list and frees them.
class Sparks : public EffectWorld {
 protected:
  CSpark* spark(const CVector& at, s32 speed, s32 gravity, s32 lifetime) {
    CSpark* s = new_bit<CSpark>();
    CSpark_CSpark(s, &at, speed, gravity, lifetime);
    return s;
  }
  CGrindSpark* grind_spark(CBody* body, const CVector& offset, s32 speed, s32 gravity, s32 lifetime) {
    CGrindSpark* s = new_bit<CGrindSpark>();
    CGrindSpark_CGrindSpark(s, body, &offset, speed, gravity, lifetime);
    return s;
  }
  // Allocation and construction are separate steps here, and the position is written last so that
  // nothing the constructor stores can replace it.
  CBody* body_at(const CVector& at) {
    auto* b = static_cast<CBody*>(at::CItem_New(sizeof(CBody)));
    at::CBody_CBody(b);
    item_position(b) = at;
    return b;
  }
  static u8 channel(u32 colour, int i) { return static_cast<u8>(colour >> (8 * i)); }
};

}  // namespace

TEST_F(Sparks, TheSizeChoosesOnePixelOrARectangleAndTheParametersGiveTheColours) {
  struct Case {
    u32 size;
    s32 semi;
    u32 code, tag, size_word, words;
  };
  // Sizes 1 and 17 both give the one-pixel code 0x68 with two words, while 2 and 3 give the
  // rectangle code 0x60 with a third word holding width and height, such as 0x00020002.
  // Semi-transparency adds 0x02 to either code, and the tag's top byte is the word count.
  for (const Case& c : {Case{1, 1, 0x6a, 0x02000000, 1, 2}, Case{2, 0, 0x60, 0x03000000, 0x00020002, 3},
                        Case{17, 0, 0x68, 0x02000000, 1, 2}, Case{3, 1, 0x62, 0x03000000, 0x00030003, 3}}) {
    SCOPED_TRACE(c.size);
    Bit_SetSparkSize(c.size);
    Bit_SparkSemiTrans = c.semi;
    Bit_SetSparkRGB(10, 20, 30);
    Bit_SetSparkFadeRGB(1, 2, 3);
    CSpark* s = spark(units(0, 0, 1000), 0, 0, 20);
    EXPECT_EQ(PixelBitList, s);
    // Red sits in the low byte: 10, 20, 30 become 0x0a, 0x14, 0x1e and read as 0x1e140a under the
    // code byte.
    EXPECT_EQ(s->colour, c.code << 24 | 0x1e140a);
    EXPECT_EQ(s->tag_template, c.tag);
    EXPECT_EQ(s->size, c.size_word);
    EXPECT_EQ(s->fade[0] | s->fade[1] << 8 | s->fade[2] << 16, 0x030201);
    EXPECT_EQ(s->floor, 0);
    EXPECT_EQ(s->friction.x | s->friction.y << 8 | s->friction.z << 16, 0x030303);
    // The pixel list draws it as the dot its size says.
    PrimPtr = first_bit_packet_;
    // The packet pointer and the ordering table start afresh for each case, so the single packet
    // counted below can only come from this spark.
    ClearOTagR(ot(), kViewEntries);
    Bit_DisplayAll();
    const std::vector<BitPacket> drawn = packets();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].code(), c.code);
    EXPECT_EQ(drawn[0].count(), c.words);
    vdelete<VTABLE_AT_EFFECT>(s);
  }
  EXPECT_EQ(Bit_LiveCount, 0);
  EXPECT_EQ(PixelBitList, nullptr);
}

// Angles run 4096 to the turn and speeds are in units of 4096, so pitch 1024 at speed 8 gives y =
// 32768, straight down. A negative magnitude reverses the direction: -3 along heading 0 gives z =
// +12288.
TEST_F(Sparks, TheVelocityIsTheTrajectorySpreadByTheConeAtTheSpeed) {
  struct Case {
    CSVector trajectory;
    s32 magnitude;
    CVector velocity;
  };
  // No cone: exactly the direction (y grows downwards; heading 0 looks along -z).
  for (const Case& c : {Case{{0, 0, 0}, 8, {0, 0, -32768}}, Case{{1024, 0, 0}, 8, {0, 32768, 0}},
                        Case{{0, 1024, 0}, 5, {-20480, 0, 0}}, Case{{0, 0, 0}, -3, {0, 0, 12288}}}) {
    const CSVector none{0, 0, 0};
    Bit_SetSparkTrajectory(&c.trajectory);
    Bit_SetSparkTrajectoryCone(&none);
    const s32 before = RandomState[0];
    CVector v{};
    Bit_CalculateSparkVelocity(&v, c.magnitude);
    EXPECT_EQ(v, c.velocity);
    EXPECT_EQ(RandomState[0], before);  // no random number drawn
  }
  // A cone spreads each axis whose spread is non-zero by a random -s/2 .. s/2 - 1, x first.
  const CSVector trajectory{100, 200, 0}, cone{512, 0, 64};
  Bit_SetSparkTrajectory(&trajectory);
  Bit_SetSparkTrajectoryCone(&cone);
  // Only two numbers are predicted because the y spread is zero, and an axis without spread must
  // not draw; an extra draw would shift the z value.
  const std::vector<s32> r = next_random({512, 64});
  CVector v{}, expected{};
  Bit_CalculateSparkVelocity(&v, 12);
  // Each draw is centred by taking off half its spread: 512 gives offsets -256..255 on x, so the
  // pitch runs from -156 to 355, and 64 gives -32..31 on z.
  Utils_GetVecFromMagDir(expected, 12, CSVector{static_cast<s16>(100 + r[0] - 256), 200, static_cast<s16>(r[1] - 32)});
  EXPECT_EQ(v, expected);
}

TEST_F(Sparks, ASparkFliesDampedUnderGravityFadesWithWrappingAndDiesByAge) {
  Bit_SparkSemiTrans = 0;
  Bit_SetSparkRGB(2, 200, 10);
  Bit_SetSparkFadeRGB(4, 0, 1);
  const s32 lifetime = next_random({20})[0];  // no cone: the lifetime is the first number drawn
  CSpark* s = spark(units(1, 2, 3), 8, 4096, 20);
  EXPECT_EQ(s->lifetime, lifetime);
  EXPECT_EQ(s->velocity, (CVector{0, 0, -32768}));
  Bit_MoveAll();
  // The position advances by the velocity as it was before this step's gravity and damping, which
  // is why y is still at its starting 8192. It also lies below height 0 although the spark's floor
  // is 0, so a zero floor does not stop anything.
  EXPECT_EQ(s->position, (CVector{4096, 8192, 12288 - 32768}));
  // Gravity is added first and the sum then loses an eighth: y becomes 4096 - 512 = 3584. Damping
  // before gravity would leave the full 4096.
  EXPECT_EQ(s->velocity, (CVector{0, 4096 - 512, -32768 + 4096}));
  // Each channel fades within its own byte, so red going below zero does not borrow from green.
  EXPECT_EQ(s->colour, 0x68000000u | 9 << 16 | 200 << 8 | 254);  // 2 - 4 wraps to 254
  // One move has already been made, so this loop brings the total to the lifetime: a draw of 5
  // means four more moves, with death on the fifth. A draw of 0 skips the loop, and the first move
  // alone has killed the spark.
  for (s32 step = 1; step < lifetime; ++step) {
    EXPECT_FALSE(s->dead) << step;
    Bit_MoveAll();
  }
  EXPECT_TRUE(s->dead);
  Bit_RemoveDeadBits();
  EXPECT_EQ(PixelBitList, nullptr);
  EXPECT_EQ(Bit_LiveCount, 0);
}

TEST_F(Sparks, ALifetimeOfZeroOrOneMovesOnceAndDies) {
  for (s32 lifetime : {0, 1}) {
    CSpark* s = spark(units(0, 0, 0), 1, 0, lifetime);
    // A requested lifetime of 1 can only draw 0, and a request of 0 ends up the same. The spark
    // still makes its one move of 4096 before it is marked dead.
    EXPECT_EQ(s->lifetime, 0);
    Bit_MoveAll();
    EXPECT_TRUE(s->dead);
    EXPECT_EQ(s->position.z, -4096);
    Bit_RemoveDeadBits();
  }
  EXPECT_EQ(Bit_LiveCount, 0);
}

TEST_F(Sparks, AFloorStopsTheFallAtItsHeightAndTheSparkKeepsItsVelocity) {
  const CSVector down{1024, 0, 0};
  Bit_SetSparkTrajectory(&down);
  CSpark* s = spark(units(7, 0, 0), 10, 0, 100);
  // The first step reaches 40960, short of the floor. The second would reach 40960 + 35840 = 76800
  // and is held at 50000; from then on the velocity is no longer damped either.
  s->floor = 50000;
  Bit_MoveAll();
  EXPECT_EQ(s->position, (CVector{7 * 4096, 40960, 0}));
  EXPECT_EQ(s->velocity.y, 40960 - 5120);
  for (int step = 0; step < 2; ++step) {
    Bit_MoveAll();
    EXPECT_EQ(s->position, (CVector{7 * 4096, 50000, 0}));
    EXPECT_EQ(s->velocity.y, 40960 - 5120);
  }
}

TEST_F(Sparks, AGrindSparkStreaksFromWhereItWasToWhereItIsAroundItsBody) {
  CBody* body = body_at(units(100, 0, 1000));
  const CVector offset = units(1, 2, 3);
  // Magnitude, (no cone), lifetime, green.
  const std::vector<s32> r = next_random({40, 5, 159});
  CGrindSpark* s = grind_spark(body, offset, 40, 4096, 5);
  EXPECT_EQ(GLineBitList, s);
  // The speed asked for is the range of the draw, not the result: 40 gives 20..59.
  const s32 magnitude = r[0] + 20;
  EXPECT_EQ(s->velocity, (CVector{0, 0, -magnitude * 4096}));
  EXPECT_EQ(s->lifetime, r[1] + 1);
  // The draw of 0..158 is cut to five levels of green, 32 to 96 in steps of 16; a draw of 100
  // gives (3 + 2) * 16 = 80. Red stays at 0x80, and the other end of the line is black.
  EXPECT_EQ(s->colour0, 0x52000080u | static_cast<u32>(((r[2] >> 5) + 2) * 16) << 8);
  EXPECT_EQ(s->colour1, 0x55000000u);
  // The spark's own position is relative to the body, while the two ends are in world space.
  // Before the first move both ends coincide, so the streak has no length yet.
  EXPECT_EQ(s->end1, offset + item_position(body));
  EXPECT_EQ(s->end2, s->end1);

  item_position(body) = units(110, 0, 1000);  // the body moves on
  Bit_MoveAll();
  EXPECT_EQ(s->previous, offset);
  EXPECT_EQ(s->position, (CVector{4096, 8192, 12288 - magnitude * 4096}));
  // The tail is the previous relative position added to the body's new position, not the old world
  // point. The streak therefore travels with the body and shows only the spark's own motion.
  EXPECT_EQ(s->end2, offset + units(110, 0, 1000));
  EXPECT_EQ(s->end1, s->position + units(110, 0, 1000));
  EXPECT_EQ(s->velocity, (CVector{0, 4096 - 512, (-magnitude * 4096) - ((-magnitude * 4096) >> 3)}));

  // Drawn by the line list as one gouraud line, semi-transparent.
  Bit_DisplayAll();
  const std::vector<BitPacket> drawn = packets();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].code(), 0x52);
}

TEST_F(Sparks, GrindSparkGreensAndNegativeSpeeds) {
  CBody* body = body_at(units(0, 0, 0));
  for (int i = 0; i < 40; ++i) {
    const std::vector<s32> r = next_random({40});
    CGrindSpark* s = grind_spark(body, units(0, 0, 0), -40, 0, 5);
    const u32 green = (s->colour0 >> 8) & 0xff;
    EXPECT_TRUE(green == 32 || green == 48 || green == 64 || green == 80 || green == 96) << green;
    // The draw uses the size of the speed and its sign is applied afterwards, so -40 gives the
    // same 20..59 but along +z.
    EXPECT_EQ(s->velocity, (CVector{0, 0, (r[0] + 20) * 4096}));  // opposite the trajectory
    vdelete<VTABLE_AT_EFFECT>(s);
  }
}

TEST_F(Sparks, AGrindSparkWhoseBodyIsGoneOrDeadEndsWhereItWas) {
  for (bool freed : {true, false}) {
    SCOPED_TRACE(freed ? "freed" : "dead");
    // A freed block the heap can tell from a live one: it links to another free block.
    void* freed_before = at::Mem_NewX(64, 0, 1);
    void* kept = at::Mem_NewX(64, 0, 1);
    CBody* body = body_at(units(5, 0, 5));
    CGrindSpark* s = grind_spark(body, units(1, 0, 0), 40, 0, 5);
    const CVector end1 = s->end1, end2 = s->end2, position = s->position;
    at::Mem_Delete(freed_before);
    if (freed) {
      vdelete<VTABLE_AT_GAME_OBJECT>(body);
      ASSERT_EQ(at::Mem_IsValidBlock(body), nullptr);
    } else {
      at::CBody_Die(body);
    }
    // The body is checked before anything moves, so the spark dies with both ends and its position
    // exactly as saved above.
    Bit_MoveAll();
    EXPECT_TRUE(s->dead);
    EXPECT_EQ(s->end1, end1);
    EXPECT_EQ(s->end2, end2);
    EXPECT_EQ(s->position, position);
    Bit_RemoveDeadBits();
    // A body that merely died still owns its memory and is released here, after its spark has
    // gone; the freed one was given back earlier and must not be deleted twice.
    if (!freed) vdelete<VTABLE_AT_GAME_OBJECT>(body);
    at::Mem_Delete(kept);
  }
  EXPECT_EQ(GLineBitList, nullptr);
}

TEST_F(Sparks, PolyLinesAreWhitePointsOfTheirOwnThatTheDestructorFrees) {
  const u32 before = free_bytes();
  CPolyLine* flat = new_bit<CPolyLine>();
  CPolyLine_CPolyLine(flat, 3);
  CGPolyLine* gouraud = new_bit<CGPolyLine>();
  CGPolyLine_CGPolyLine(gouraud, 2);
  EXPECT_EQ(PolyLineBitList, flat);
  EXPECT_EQ(GPolyLineBitList, gouraud);
  auto colours = [](u32 points, s32 n) {
    std::vector<u32> out;
    for (s32 i = 0; i < n; ++i) {
      const SPolyPoint& p = psx_ptr<SPolyPoint>(points)[i];
      EXPECT_EQ(p.position, (CVector{0, 0, 0}));
      out.push_back(p.colour);
    }
    return out;
  };
  EXPECT_EQ(colours(flat->points, 3), (std::vector<u32>{0x40ffffff, 0x40ffffff, 0x40ffffff}));
  EXPECT_EQ(colours(gouraud->points, 2), (std::vector<u32>{0x50ffffff, 0x50ffffff}));
  EXPECT_EQ(gouraud->start_colour, 0x50ffffffu);
  // Making a line semi-transparent has to set 0x02 in every point's code. The gouraud line also
  // keeps its starting colour outside the point array, and that copy must change too.
  CPolyLine_SetSemiTransparent(flat);
  CGPolyLine_SetSemiTransparent(gouraud);
  EXPECT_EQ(colours(flat->points, 3), (std::vector<u32>{0x42ffffff, 0x42ffffff, 0x42ffffff}));
  EXPECT_EQ(colours(gouraud->points, 2), (std::vector<u32>{0x52ffffff, 0x52ffffff}));
  EXPECT_EQ(gouraud->start_colour, 0x52ffffffu);
  Bit_DeleteAll();
  EXPECT_EQ(free_bytes(), before);
  EXPECT_EQ(Bit_LiveCount, 0);
}

TEST_F(Sparks, GlowsAreMadeWithTheirEntriesAndTheSettersWriteThem) {
  const u32 before = free_bytes();
  CGlow* g = new_bit<CGlow>();
  // The first count is doubled, so 3 gives 6 points, each turning 4096 / 6 = 682 after truncation.
  // The ring entries follow the radial ones directly at 8 bytes each, ordered ring by ring: point
  // i of ring 1 is rings[6 + i].
  CGlow_CGlow(g, 3, 2);
  EXPECT_EQ(GlowBitList, g);
  EXPECT_EQ(g->count, 6u);
  EXPECT_EQ(g->ring_count, 2u);
  EXPECT_EQ(g->angle_step, 682);
  EXPECT_EQ(g->centre_colour, 0x32000000u);
  EXPECT_EQ(g->segment_mask, 0xffffffffu);
  EXPECT_EQ(g->rings, g->radial + 6 * 8);
  const SGlowEntry* radial = psx_ptr<SGlowEntry>(g->radial);
  const SGlowEntry* rings = psx_ptr<SGlowEntry>(g->rings);
  for (u32 i = 0; i < 12; ++i) EXPECT_EQ(rings[i].colour, 0x3a000000u) << i;

  CGlow_SetRadius(g, 30);
  CGlow_SetFringeWidth(g, 1, 7);
  CGlow_SetCentreRGB(g, 1, 2, 3);
  CGlow_SetRGB(g, 4, 5, 6);
  CGlow_SetFringeRGB(g, 0, 7, 8, 9);
  // This writes point 2 in the radial array and in both rings, so it has to come after SetRGB and
  // SetFringeRGB, which would otherwise overwrite it.
  CGlow_SetRadialRGB(g, 2, 10, 11, 12);
  // Valid points are 0..5. Because the rings start right after the radial entries, a write to
  // point 6 would land on the first entry of ring 0.
  CGlow_SetRadialRGB(g, 6, 1, 1, 1);  // no such point: nothing
  CGlow_SetFringeWidth(g, 2, 99);     // no such ring: nothing
  EXPECT_EQ(g->centre_colour, 0x32030201u);
  for (u32 i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(radial[i].radius, 30);
    EXPECT_EQ(radial[i].colour, i == 2 ? 0x3a0c0b0au : 0x00060504u);
    EXPECT_EQ(rings[i].radius, 0);
    EXPECT_EQ(rings[i].colour, i == 2 ? 0x3a0c0b0au : 0x3a090807u);
    EXPECT_EQ(rings[6 + i].radius, 7);
    EXPECT_EQ(rings[6 + i].colour, i == 2 ? 0x3a0c0b0au : 0x3a000000u);
  }

  // A glow asked for no points would divide its turn by zero: it gets two.
  CGlow* none = new_bit<CGlow>();
  CGlow_CGlow(none, 0, 1);
  EXPECT_EQ(none->count, 2u);
  EXPECT_EQ(none->angle_step, 2048);
  vdelete<VTABLE_AT_EFFECT>(none);

  CGlow* at = new_bit<CGlow>();
  const CVector where = units(0, 0, 800);
  CGlow_CGlowAt(at, &where, 40, 12, 200, 100, 50, 20, 30, 40);
  EXPECT_EQ(at->count, 8u);
  EXPECT_EQ(at->ring_count, 1u);
  EXPECT_EQ(at->angle_step, 512);
  EXPECT_EQ(at->position, where);
  EXPECT_EQ(at->centre_colour, 0x323264c8u);
  for (u32 i = 0; i < 8; ++i) {
    EXPECT_EQ(psx_ptr<SGlowEntry>(at->radial)[i].radius, 40);
    EXPECT_EQ(psx_ptr<SGlowEntry>(at->radial)[i].colour, 0x281e14u);
    EXPECT_EQ(psx_ptr<SGlowEntry>(at->rings)[i].radius, 12);
    EXPECT_EQ(psx_ptr<SGlowEntry>(at->rings)[i].colour, 0x3a000000u);
  }
  // It is drawn: the page, then a triangle and a ring quad per point (the other glow sits on the
  // camera and is not).
  Bit_DisplayAll();
  EXPECT_EQ(packets().size(), 1u + 8 + 8);
  Bit_DeleteAll();
  EXPECT_EQ(free_bytes(), before);
}

TEST_F(Sparks, AWobblyGlowSwingsEachRadiusOnItsOwnSine) {
  struct Case {
    s32 radius, wobble, amplitude;
  };
  // The amplitude is radius * wobble / 256 rounded towards zero: 100 * -3 = -300 gives -1, where a
  // right shift would give -2. It may exceed the radius, as 7 * 300 / 256 = 8 shows.
  for (const Case& c : {Case{100, 64, 25}, Case{100, -3, -1}, Case{7, 300, 8}}) {
    CWobblyGlow* g = new_bit<CWobblyGlow>();
    // Phase and speed are drawn in turn for each point, and speeds come out as 50..99.
    const std::vector<s32> r = next_random({4096, 50, 4096, 50});
    const CVector where = units(0, 0, 500);
    CWobblyGlow_CWobblyGlow(g, &where, c.radius, 10, c.wobble, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(g->amplitude, c.amplitude);
    EXPECT_EQ(g->base_radius, c.radius);
    EXPECT_EQ(g->phase[0], r[0]);
    EXPECT_EQ(g->speed[0], r[1] + 50);
    EXPECT_EQ(g->phase[1], r[2]);
    EXPECT_EQ(g->speed[1], r[3] + 50);
    vdelete<VTABLE_AT_EFFECT>(g);
  }
  CWobblyGlow* g = new_bit<CWobblyGlow>();
  const CVector where = units(0, 0, 500);
  CWobblyGlow_CWobblyGlow(g, &where, 100, 10, 64, 1, 2, 3, 4, 5, 6);
  // Phases that land on a quarter, three quarters, a whole turn and past 4096 (masked).
  const s32 phases[8] = {1000, 3000, -24, 4096 + 1000, 0, 0, 0, 0};
  const s32 speeds[8] = {24, 72, 24, 24, 512, 0, 0, 0};
  // The phase advances by the speed before the sine is taken: 1000 + 24 = 1024 is a quarter turn
  // and gives 100 + 25, 3000 + 72 = 3072 gives 100 - 25, and 5096 + 24 = 5120 wraps to 1024.
  const s32 expected[8] = {125, 75, 100, 125, 100 + 25 * SinCosTable[512].sin / 4096, 100, 100, 100};
  for (int i = 0; i < 8; ++i) g->phase[i] = phases[i], g->speed[i] = speeds[i];
  Bit_MoveAll();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(psx_ptr<SGlowEntry>(g->radial)[i].radius, expected[i]) << i;
}

TEST_F(Sparks, TheRailPhysicsSparksAreNineFromTheBoardAndLeaveTheCreationFlagAlone) {
  CBody* body = body_at(units(100, -25, 1000));
  const CVector offset = units(0, 25, 0);
  const s32 live = Bit_LiveCount;
  Bit_CreationFlag = 0;
  // As the rail physics asks: nine from the board, along the body's own angles.
  CGrindSpark_Burst(body, &item_angles(body), &offset, 9, false);
  EXPECT_EQ(Bit_LiveCount, live + 9);
  EXPECT_EQ(Bit_CreationFlag, 0);
  s32 sparks = 0;
  for (auto* s = static_cast<CGrindSpark*>(GLineBitList); s; s = psx_ptr<CGrindSpark>(s->next)) {
    EXPECT_EQ(s->position, offset);
    // The body's y of -25 and the offset's 25 cancel, so each streak starts at height 0, while the
    // spark's position remains the bare offset.
    EXPECT_EQ(s->end1, units(100, 0, 1000));
    EXPECT_EQ(psx_ptr<CBody>(s->body), body);
    ++sparks;
  }
  EXPECT_EQ(sparks, 9);
}
