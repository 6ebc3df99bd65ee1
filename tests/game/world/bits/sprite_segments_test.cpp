// Sprite segments and the shadow quads: their construction and tables, animation steps, tint,
// texture frames, orientation, and the engine's body shadow drawn under a body.
#include <gtest/gtest.h>

#include "gpu/command/gpu.h"
#include "gpu/command/recording_backend.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/world/bits/bits_fixture.h"

namespace {

// Checks sprite bits against a fresh BitWorld for each test. The tests take raw memory from
// allocate, run the engine's constructor on it, then drive the setters, the animation step or the
// orientation and compare the fields exactly. The last test goes the whole way, from a body's
// shadow update through the ordering table to the recorded GPU triangles. Constructors link the
// bit into its list, so the list heads and Bit_LiveCount show whether destruction undid it.
class Sprites : public BitWorld {
 protected:
  template <class T>
  static T* allocate() {
    return static_cast<T*>(at::CBit_New(sizeof(T)));
  }
};

}  // namespace

TEST_F(Sprites, SegmentsAdvanceTheirAnimationAndRestartWithoutTheRemainder) {
  // Taken before the segment exists, so the last check proves that deleting it returned its whole
  // block.
  const u32 free = at::Mem_GetFree(1);
  STextureRecord* r = texture_record();
  // The fixture already registered a one-frame "ribbon"; add_anim puts this one at the head of the
  // list, so the lookup finds it first and frame_count is 4.
  SAnimFrame* first = add_anim("ribbon", {{8, r}, {8, r}, {8, r}, {8, r}});
  auto* seg = allocate<CRibbonBit>();
  CRibbonBit_CRibbonBit(seg);
  EXPECT_EQ(Linked2EndedBitList, seg);
  EXPECT_EQ(Bit_LiveCount, 1);
  EXPECT_EQ(seg->colour, SPRITE_COLOUR);
  EXPECT_EQ(seg->rate, 128);
  EXPECT_EQ(seg->scale, 400);
  EXPECT_EQ(seg->friction.x, 1);
  CFT4Bit_SetAnim(seg, "RIBBON");
  EXPECT_EQ(seg->frame_count, 4);
  EXPECT_EQ(seg->first_frame, psx_addr(first));
  EXPECT_EQ(seg->frame_ptr, psx_addr(first));

  const struct {
    s16 rate;
    s32 scale;
    u8 frame, fraction;
    u8 want_frame, want_fraction;
  } cases[] = {
      {128, 256, 0, 0, 0, 128},   {128, 256, 0, 128, 1, 0},    {128, 128, 1, 0, 1, 64},
      {768, 256, 2, 128, 0, 128}, {1536, 256, 3, 0, 0, 0},     {256, 512, 3, 255, 0, 255},
  };
  // A step adds rate * FrameScale / 256 to the position, counted in 256ths of a frame. From frame
  // 2, fraction 128, a rate of 768 gives 640 + 768 = 1408, or frame 5 and 128 over. That is past
  // the last of four frames, so the segment restarts at frame 0, not at 5 modulo 4 = 1, and the
  // fraction 128 stays.
  for (const auto& c : cases) {
    seg->rate = c.rate;
    FrameScale = c.scale;
    seg->frame = c.frame;
    seg->fraction = c.fraction;
    CFT4Bit_IncFrameWithWrap(seg);
    EXPECT_EQ(seg->frame, c.want_frame) << c.rate << " " << c.scale << " " << int(c.frame);
    EXPECT_EQ(seg->fraction, c.want_fraction) << c.rate << " " << c.scale;
    EXPECT_EQ(seg->frame_ptr, psx_addr(first + c.want_frame));
  }
  // The ribbon segment's Move is the step, through its table.
  FrameScale = 256;
  // One whole frame per step at this FrameScale. The fraction is still 255 from the last case, and
  // 255 + 256 = 511 lands in frame 1.
  seg->rate = 256;
  seg->frame = 0;
  at::Bit_MoveAll();
  EXPECT_EQ(seg->frame, 1);
  vdelete<VTABLE_AT_EFFECT>(seg);
  EXPECT_EQ(Linked2EndedBitList, nullptr);
  EXPECT_EQ(Bit_LiveCount, 0);
  EXPECT_EQ(at::Mem_GetFree(1), free);
}

TEST_F(Sprites, NoAnimationNoFramesAndTheColourWord) {
  auto* seg = allocate<CLinked2EndedBit>();
  CLinked2EndedBit_CLinked2EndedBit(seg);
  CFT4Bit_SetAnim(seg, "nothing");
  EXPECT_EQ(seg->frame_count, 0);
  EXPECT_EQ(seg->first_frame, 0u);
  EXPECT_EQ(seg->frame_ptr, 0u);
  // With no frames the step must leave frame_ptr at zero instead of deriving an address from a
  // null first frame.
  CFT4Bit_IncFrameWithWrap(seg);
  EXPECT_EQ(seg->frame, 0);
  EXPECT_EQ(seg->frame_ptr, 0u);
  CFT4Bit_SetTint(seg, 1, 2, 3);
  // The word holds the code in its top byte, then blue, green and red downwards.
  EXPECT_EQ(seg->colour, 0x2c030201u);
  CFT4Bit_SetSemiTransparent(seg);
  CFT4Bit_SetTint(seg, 9, 8, 7);
  EXPECT_EQ(seg->colour, 0x2e070809u) << "the code byte kept";
  CFT4Bit_SetScale(seg, 1200);
  EXPECT_EQ(seg->scale, 1200);
  // The segment's and the sprite's destructors at their addresses: off the list, one bit fewer.
  at::CLinked2EndedBit_Destructor(seg, 0);
  EXPECT_EQ(Linked2EndedBitList, nullptr);
  EXPECT_EQ(Bit_LiveCount, 0);
  EXPECT_EQ(seg->vtable, CBit_vtable_addr);
}

TEST_F(Sprites, QuadsTakeAFrameOfAnAnimationAndKeepTheirCode) {
  STextureRecord* r0 = texture_record(0, 0);
  STextureRecord* r1 = texture_record(64, 0);
  add_anim("Shadow", {{32, r0}, {32, r1}});
  auto* q = allocate<CQuadBit>();
  at::CQuadBit_CQuadBit(q);
  EXPECT_EQ(QuadBitList, q);
  EXPECT_EQ(q->colour, SPRITE_COLOUR);
  // Case is ignored but the whole name must match, and only frames 0 and 1 exist. The failing
  // cases come after r1 was set, so they also show that a failed lookup clears the old texture.
  const struct {
    const char* name;
    s32 frame;
    STextureRecord* want;
  } cases[] = {{"SHADOW", 0, r0}, {"shadow", 1, r1}, {"Shadow", 2, nullptr}, {"Shadow", -1, nullptr},
               {"Shade", 0, nullptr}};
  for (const auto& c : cases) {
    at::CQuadBit_SetTexture(q, c.name, c.frame);
    EXPECT_EQ(q->texture, psx_addr(c.want)) << c.name << " " << c.frame;
  }
  at::CQuadBit_FlagOn(q, QUAD_SUBTRACTIVE);
  at::CQuadBit_FlagOn(q, 1);
  // The second FlagOn adds bit 0 and keeps what the first one set.
  EXPECT_EQ(q->flags, 5);
  at::CQuadBit_SetSemiTransparent(q);
  at::CQuadBit_SetTransparency(q, 21);
  // The level 21 is 0x15, written to all three colour bytes below the semi-transparent code 0x2e.
  EXPECT_EQ(q->colour, 0x2e151515u);
  at::CQuadBit_SetTransparency(q, 0);
  EXPECT_EQ(q->colour, 0x2e000000u);
}

TEST_F(Sprites, AQuadLaidFlatIsASquareAroundItsCentre) {
  auto* q = allocate<CQuadBit>();
  at::CQuadBit_CQuadBit(q);
  // Y grows downwards, so a normal of -4096 in y is one unit straight up.
  const SVECTOR up{0, -4096, 0, 0};
  const struct {
    s32 a, b;
  } sizes[] = {{50, 50}, {200, 300}, {1, 1}};
  // The sizes are half sides: 200 and 300 around (100, 300) span z 100 to 500 and x -200 to 400.
  // The same quad is reused, so each call must overwrite all four corners.
  for (const auto& s : sizes) {
    const CVector centre = units(100, 7, 300);
    at::CQuadBit_OrientUsing(q, &centre, &up, s.a, s.b, 0);
    // Size A along z, size B along x (the sides' 64-bit products keep sizes of 128 and more).
    EXPECT_EQ(q->position, units(100 - s.b, 7, 300 + s.a)) << s.a;
    EXPECT_EQ(q->corners[0], units(100 - s.b, 7, 300 - s.a));
    EXPECT_EQ(q->corners[1], units(100 + s.b, 7, 300 + s.a));
    EXPECT_EQ(q->corners[2], units(100 + s.b, 7, 300 - s.a));
  }
}

// A normal tilted toward -z: u = (0, -n.z, n.y) and w = n x u, each scaled by its size over its
// whole-unit length (1 for u, whose components are below a unit; 4095 for w).
TEST_F(Sprites, AQuadOnATiltedNormalLiesAcrossIt) {
  auto* q = allocate<CQuadBit>();
  at::CQuadBit_CQuadBit(q);
  const SVECTOR tilted{0, -2896, -2896, 0};
  const CVector centre = units(100, 7, 300);
  at::CQuadBit_OrientUsing(q, &centre, &tilted, 100, 50, 0);
  // u is 289600, about 70.7 units, in both y and z, which makes 100 along the slope. The cross
  // product's x is 2 * 2896 * 2896, and scaling by 50 / 4095 gives 204806, just over 50 units
  // (204800), so the expected values need this same truncating division.
  const CVector u{0, 2896 * 100, -2896 * 100};
  const CVector w{2 * 2896 * 2896 * 50 / 4095, 0, 0};
  EXPECT_EQ(q->position, (CVector{centre.x - u.x - w.x, centre.y - u.y - w.y, centre.z - u.z - w.z}));
  EXPECT_EQ(q->corners[0], (CVector{centre.x + u.x - w.x, centre.y + u.y - w.y, centre.z + u.z - w.z}));
  EXPECT_EQ(q->corners[1], (CVector{centre.x - u.x + w.x, centre.y - u.y + w.y, centre.z - u.z + w.z}));
  EXPECT_EQ(q->corners[2], (CVector{centre.x + u.x + w.x, centre.y + u.y + w.y, centre.z + u.z + w.z}));
}

TEST_F(Sprites, TheBodyShadowIsASubtractiveQuadUnderTheBody) {
  ScopedRecordingBackend backend;
  gpu_reset();
  STextureRecord* r = texture_record();
  add_anim("Shadow", {{32, r}});
  auto* body = static_cast<CBody*>(at::CItem_New(sizeof(CBody)));
  at::CBody_CBody(body);
  at::CBody_ShadowOn(body);
  body->ground_point = units(0, 50, 1000);
  body->ground_normal[1] = -4096;
  body->shadow_size = 20;
  body->height = 0;
  body->fade_height = 100;
  // The body is on no list here, so the update is called directly; it creates the quad that
  // ShadowOn asked for.
  at::CBody_UpdateShadow(body);
  CQuadBit* shadow = body->shadow;
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(QuadBitList, shadow);
  EXPECT_EQ(shadow->texture, psx_addr(r));
  EXPECT_EQ(shadow->colour, 0x2e151515u) << "128 / 6 = 21: how much it darkens";
  // Position is the corner at minus x and plus z, 20 units from the ground point each way.
  EXPECT_EQ(shadow->position, units(-20, 50, 1020));

  at::Bit_DisplayAll();
  const std::vector<BitPacket> p = packets();
  ASSERT_EQ(p.size(), 1u);
  // The farthest corners lie at depth 1020, and (1020 - 32) / 4 = 247, nearer than the 255 the
  // depth alone would give.
  EXPECT_EQ(p[0].slot, (1020u - 32) >> 2) << "the shadow's depth bias";
  at::DrawOTag(&ot()[kViewEntries - 1]);
  const std::vector<GpuCall> drawn = backend.recorder.drawn();
  // The GPU splits the one quad packet into two triangles.
  ASSERT_EQ(drawn.size(), 2u);
  for (const GpuCall& c : drawn) {
    EXPECT_TRUE(c.state.textured);
    EXPECT_TRUE(c.state.semi);
    // Blend mode 2 subtracts the sprite from the background, so a colour of 21 darkens it.
    EXPECT_EQ(c.state.abr, 2);
    EXPECT_EQ(c.v[0].r, 21);
  }

  // The level's tear-down leaves it to the body, whose destructor deletes it.
  at::Bit_DeleteAll();
  EXPECT_EQ(QuadBitList, shadow);
  vdelete<VTABLE_AT_GAME_OBJECT>(body);
  EXPECT_EQ(QuadBitList, nullptr);
  EXPECT_EQ(Bit_LiveCount, 0);
}
