// Breaking an item's model: the breakable test and the removal of faces, the six-face limit on
// shards, the blast centre and texture words the shards take, the splitting of a triangle by its
// longest edge, glass slivers over a pane, and the shards' flight and death.
#include <gtest/gtest.h>

#include <vector>

#include "game/engine/heap/heap.h"
#include "tests/game/world/effects/effects_fixture.h"
#include "tests/support/psx_redirect.h"
#include "tests/support/region_builder.h"

namespace {

constexpr u32 kRegionData = 0x801c0000;
constexpr u32 kTextureRecord = 0x80187000;
constexpr s32 kSlot = 5;
constexpr u16 kBreakable = 0x8;
constexpr u16 kClut = 0x7a31, kPage = 0x001c;

s32 count_list(CBit* first) {
  s32 n = 0;
  for (CBit* b = first; b; b = next_bit(b)) ++n;
  return n;
}

struct FaceCall {
  s32 depth, breakable_only, remove, make_pieces;
};
std::vector<FaceCall>& face_calls() {
  static std::vector<FaceCall> calls;
  return calls;
}

class Shatter : public EffectWorld {
 protected:
  void SetUp() override {
    EffectWorld::SetUp();
    psx_test_clear(kRegionData, 0x10000);
    MemLow = 0;
    Shatter_GlassSoundPending = 0;
    face_calls().clear();
  }
  void TearDown() override {
    SpoolRegions[kSlot] = {};
    EffectWorld::TearDown();
  }

  // A square of side 200 units in the x-z plane around the model's origin, normal straight up.
  static ModelSpec& square_model(RegionBuilder& r) {
    ModelSpec& m = r.add_model(0x5ee1);
    m.vertices = {{-100, 0, -100, 0}, {100, 0, -100, 0}, {100, 0, 100, 0}, {-100, 0, 100, 0}};
    m.normals = {{0, -4096, 0, 0}};
    return m;
  }
  static std::vector<u8> textured(u16 collision, u16 extra_flags = 0) {
    const u16 coords[4] = {0x0000, 0x0020, 0x2020, 0x2000};
    return textured_face_bytes(static_cast<u16>(FACE_TEXTURED | extra_flags), {0, 1, 2, 3}, 0x406080,
                               psx_ptr<Texture>(kTextureRecord), coords, collision);
  }
  static std::vector<u8> plain(u16 collision, u16 extra_flags = 0) {
    return face_bytes(extra_flags, 16, {0, 1, 2, 3}, 0x204080, 0, collision);
  }
  Item* build(RegionBuilder& r, s32 x = 1000, s32 y = -50, s32 z = 2000) {
    make_texture(kTextureRecord, 0xabc, 0, 0, kClut, kPage, 0xe2012345u);
    r.add_item(0, x, y, z);
    r.build();
    at::M3dInit_ParsePSX(kSlot);
    return r.item(0);
  }
  // Counts the calls of Shatter_Face and passes them on to the real one.
  static void record_faces() {
    psx_test_redirect(at::Shatter_Face.address,
                      +[](Item* item, u32* face, s32 depth, s32 ignored, s32 breakable, s32 remove, s32 pieces) -> s32 {
                        face_calls().push_back({depth, breakable, remove, pieces});
                        return Shatter_Face(item, face, depth, ignored, breakable, remove, pieces);
                      });
  }
};

}  // namespace

TEST_F(Shatter, OnlyBreakableFacesBreakAndRemovedOnesLeaveTheModel) {
  RegionBuilder r(kSlot, kRegionData);
  square_model(r).faces = {textured(0), plain(0)};
  Item* item = build(r);
  const std::vector<u8> before(r.face(0, 0), r.face(0, 1) + 16);
  EXPECT_EQ(Shatter_Item(item, 1, 1), 0);  // nothing breakable: nothing changes
  EXPECT_EQ(std::vector<u8>(r.face(0, 0), r.face(0, 1) + 16), before);
  EXPECT_EQ(item->flags & ITEM_HIDDEN_VIEW1, 0);
  EXPECT_EQ(ChunkBitList, nullptr);

  // A breakable plain face removed without pieces loses its drawing bits and its collision.
  RegionBuilder r2(kSlot, kRegionData);
  square_model(r2).faces = {plain(kBreakable, FACE_KIND_40 | FACE_KIND_80)};
  Item* item2 = build(r2);
  auto* face = reinterpret_cast<SFace*>(r2.face(0, 0));
  EXPECT_EQ(at::Shatter_Face(item2, reinterpret_cast<u32*>(face), 0, 0, 1, 1, 0), 1);
  EXPECT_EQ(face->collision, FACE_COLLISION_OFF);
  EXPECT_EQ(face->flags & (FACE_KIND_40 | FACE_KIND_80), 0);
  EXPECT_EQ(GlassBitList, nullptr);
  EXPECT_EQ(Shatter_GlassSoundPending, 0);
}

// Faces of 16 bytes (untextured) are whole faces: the walk goes on past them to the next.
TEST_F(Shatter, ThePlainFacesOfAModelDoNotEndItsWalk) {
  RegionBuilder r(kSlot, kRegionData);
  square_model(r).faces = {plain(kBreakable), plain(0), textured(kBreakable)};
  Item* item = build(r);
  record_faces();
  EXPECT_EQ(Shatter_Item(item, 1, 1), 1);
  EXPECT_EQ(face_calls().size(), 3u) << "every face is offered";
  EXPECT_EQ(reinterpret_cast<SFace*>(r.face(0, 2))->collision & kBreakable, 0) << "the textured face broke";
}

// Seven breakable textured faces: pieces are asked of the first six only, every face is removed
// and the item is hidden in the first view.
TEST_F(Shatter, OnlySixTexturedFacesMakeShards) {
  RegionBuilder r(kSlot, kRegionData);
  square_model(r).faces = std::vector<std::vector<u8>>(7, textured(kBreakable));
  Item* item = build(r);
  record_faces();
  EXPECT_EQ(Shatter_Item(item, 1, 1), 1);
  ASSERT_EQ(face_calls().size(), 7u);
  for (s32 f = 0; f < 7; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(face_calls()[f].make_pieces, f < 6 ? 1 : 0);
    EXPECT_TRUE(face_calls()[f].depth == 0 || face_calls()[f].depth == 1);
    EXPECT_EQ(reinterpret_cast<SFace*>(r.face(0, f))->collision, FACE_COLLISION_OFF);
  }
  EXPECT_NE(item->flags & ITEM_HIDDEN_VIEW1, 0);
  // Each square makes two triangles of 2^depth shards, some possibly dead at their centre.
  s32 expected = 0;
  for (s32 f = 0; f < 6; ++f) expected += 2 << face_calls()[f].depth;
  EXPECT_EQ(count_list(ChunkBitList), expected);
}

// The blast centre is the corners' mean in world units; the shards carry the face's palette,
// page, window and colour, and stand off their triangle by 128..223 units.
TEST_F(Shatter, ShardsTakeTheFacesTextureAndTheBlastCentre) {
  RegionBuilder r(kSlot, kRegionData);
  square_model(r).faces = {textured(kBreakable, FACE_WINDOW)};
  Item* item = build(r, 1000, -50, 2000);
  auto* face = reinterpret_cast<u32*>(r.face(0, 0));
  EXPECT_EQ(at::Shatter_Face(item, face, 0, 0, 1, 0, 1), 1);
  EXPECT_EQ(Shatter_Centre.x, 1000 << 12);
  EXPECT_EQ(Shatter_Centre.y, -50 * 4096);
  EXPECT_EQ(Shatter_Centre.z, 2000 << 12);
  EXPECT_EQ(Shatter_Clut, kClut);
  EXPECT_EQ(Shatter_TPage, kPage);
  EXPECT_EQ(Shatter_RGB[0], 0x80);
  EXPECT_EQ(Shatter_RGB[1], 0x60);
  EXPECT_EQ(Shatter_RGB[2], 0x40);
  ASSERT_EQ(count_list(ChunkBitList), 2);
  for (CBit* b = ChunkBitList; b; b = next_bit(b)) {
    auto* shard = static_cast<CShatterBit*>(b);
    EXPECT_EQ(shard->kind, BIT_KIND_CHUNK);
    EXPECT_EQ(shard->uv0_clut >> 16, kClut);
    EXPECT_EQ(shard->uv1_page >> 16, kPage);
    EXPECT_EQ(shard->window, 0xe2012345u);
    EXPECT_EQ(shard->face_colour[0], 0x406080u);
    // The apex stands off the (nearly level) triangle, mostly along y, about 128..223 units
    // (the unit vector of a small cross product is only roughly 4096 long).
    const SChunkCorner& d = shard->local[3];
    const s32 ay = d.y < 0 ? -d.y : d.y;
    EXPECT_GT(ay, d.x < 0 ? -d.x : d.x);
    EXPECT_GT(ay, d.z < 0 ? -d.z : d.z);
    EXPECT_GE(ay, 100);
    EXPECT_LE(ay, 260);
    EXPECT_LE(shard->velocity.y, 0);  // never starts downward
    EXPECT_GE(shard->lifetime, 45);
    EXPECT_LE(shard->lifetime, 74);
  }
}

// A shard's start velocity: away from the blast centre at a random speed, along the face's normal,
// up by a random amount; one shard in twenty flies twice as fast.
TEST_F(Shatter, OneShardInTwentyFliesTwiceAsFast) {
  SVertex* normal = work<SVertex>();
  *normal = {0, -4096, 0, 0};
  Shatter_Normal = psx_addr(normal);
  Shatter_Centre = units(1000, -50, 2000);
  const CVector p = units(1030, -50, 2040);
  const CVector d{p.x - Shatter_Centre.x, p.y - Shatter_Centre.y, p.z - Shatter_Centre.z};
  const s32 length = CVector_Length(&d);
  auto* shard = work<CShatterBit>();
  bool doubled = false, single = false;
  for (int n = 0; n < 400 && !(doubled && single); ++n) {
    const std::vector<s32> r = next_random({48, 45, 175, 20});
    CVector v{d.x * r[0] / length, d.y * r[0] / length - r[1] * 4096 - r[2] * 4096, d.z * r[0] / length};
    if (r[3] == 0) v = {2 * v.x, 2 * v.y, 2 * v.z};
    if (v.y >= 1) v.y = 0;
    std::memset(shard, 0, sizeof *shard);
    CShatterBit_SetPos(shard, &p);
    EXPECT_EQ(shard->velocity, v) << n;
    (r[3] == 0 ? doubled : single) = true;
  }
  EXPECT_TRUE(doubled);
  EXPECT_TRUE(single);
}

// The longest edge is cut at k/8 of its way (ties: B-C, then A-C), into two triangles that keep
// the far corner first.
TEST_F(Shatter, SplitCutsTheLongestEdge) {
  struct SplitCall {
    CVector a, b, c;
    s32 ua, ub, uc, depth;
  };
  static std::vector<SplitCall> calls;
  calls.clear();
  psx_test_redirect(at::Split.address, +[](const CVector* a, const CVector* b, const CVector* c, s32 ua, s32, s32 ub,
                                           s32, s32 uc, s32, u32, s32 depth) {
    calls.push_back({*a, *b, *c, ua, ub, uc, depth});
  });
  auto units = [](s32 x, s32 z) { return CVector{x << 12, 0, z << 12}; };
  struct Case {
    CVector a, b, c;
    char edge;  // 'a' A-B, 'b' B-C, 'c' A-C
  };
  const Case cases[] = {
      {units(0, 0), units(400, 0), units(200, 100), 'a'},   // A-B strictly longest
      {units(0, 0), units(300, 0), units(0, 300), 'b'},     // B-C longest
      {units(0, 0), units(100, 100), units(0, 400), 'c'},   // A-C longest
      {units(0, 0), units(300, 0), units(150, 300), 'b'},   // B-C ties A-C: B-C
      {units(0, 0), units(300, 0), units(260, 150), 'c'},   // A-C ties A-B: A-C
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    calls.clear();
    const s32 k = next_random({9})[0];
    Split(&c.a, &c.b, &c.c, 10, 0, 20, 0, 30, 0, 0, 1);
    ASSERT_EQ(calls.size(), 2u);
    const CVector& x = c.edge == 'a' ? c.a : c.edge == 'b' ? c.b : c.a;
    const CVector& y = c.edge == 'a' ? c.b : c.c;
    const CVector& far = c.edge == 'a' ? c.c : c.edge == 'b' ? c.a : c.b;
    const CVector p{x.x + ((y.x - x.x) * k >> 3), x.y + ((y.y - x.y) * k >> 3), x.z + ((y.z - x.z) * k >> 3)};
    for (const SplitCall& s : calls) {
      EXPECT_EQ(s.depth, 0);
      EXPECT_EQ(s.a.x, far.x);
      EXPECT_EQ(s.a.z, far.z);
      EXPECT_EQ(s.c.x, p.x);
      EXPECT_EQ(s.c.z, p.z);
    }
    EXPECT_EQ(calls[0].b.x, x.x);
    EXPECT_EQ(calls[1].b.x, y.x);
  }
}

// A four-cornered glass pane makes 30 slivers, a triangle 15, all inside the parallelogram of
// the first three corners; with nothing below they fall for good; one glass sound is pending.
TEST_F(Shatter, GlassPanesMakeSliversOverTheirParallelogram) {
  for (const bool triangle : {false, true}) {
    SCOPED_TRACE(triangle);
    while (GlassBitList) CGlassBit_Destructor(static_cast<CGlassBit*>(GlassBitList), 1);
    Shatter_GlassSoundPending = 0;
    RegionBuilder r(kSlot, kRegionData);
    square_model(r).faces = {plain(kBreakable, triangle ? FACE_TRIANGLE : 0)};
    Item* item = build(r, 0, 0, 0);
    EXPECT_EQ(at::Shatter_Face(item, reinterpret_cast<u32*>(r.face(0, 0)), 0, 0, 1, 1, 1), 2);
    EXPECT_EQ(count_list(GlassBitList), triangle ? 15 : 30);
    EXPECT_EQ(Shatter_GlassSoundPending, 1);
    for (CBit* b = GlassBitList; b; b = next_bit(b)) {
      auto* g = static_cast<CGlassBit*>(b);
      EXPECT_EQ(g->floor, 0x7fffffff);
      // Corners 0, 1, 2 at (-100, -100), (100, -100), (100, 100): the parallelogram spans
      // x from -100 to 300 and z from -100 to 100.
      EXPECT_GE(g->position.x, -100 * 4096);
      EXPECT_LT(g->position.x, 300 * 4096);
      EXPECT_GE(g->position.z, -100 * 4096);
      EXPECT_LT(g->position.z, 100 * 4096);
      EXPECT_EQ(g->position.x & 0xfff, 0);
    }
    // In low memory the face still goes but nothing is made.
    while (GlassBitList) CGlassBit_Destructor(static_cast<CGlassBit*>(GlassBitList), 1);
    RegionBuilder r2(kSlot, kRegionData);
    square_model(r2).faces = {plain(kBreakable, triangle ? FACE_TRIANGLE : 0)};
    Item* item2 = build(r2, 0, 0, 0);
    MemLow = 1;
    EXPECT_EQ(at::Shatter_Face(item2, reinterpret_cast<u32*>(r2.face(0, 0)), 0, 0, 1, 1, 1), 1);
    EXPECT_EQ(GlassBitList, nullptr);
    EXPECT_EQ(reinterpret_cast<SFace*>(r2.face(0, 0))->collision, FACE_COLLISION_OFF);
    MemLow = 0;
  }
}

// A shard spins and falls under its gravity, and dies in the step that finds its count at 0,
// taking its trail with it; one made at the blast centre dies before it moves.
TEST_F(Shatter, ShardsFlyTheirCountAndDieWithTheirTrails) {
  const CSVector a{-50, 0, -50}, b{50, 0, -50}, c{0, 0, 50};
  Shatter_Normal = psx_addr(at::CBit_New(8));
  psx_ref<SVertex>(Shatter_Normal) = {0, -4096, 0, 0};
  Shatter_Centre = {0, 0, 0};
  for (s32 attempt = 0; attempt < 8; ++attempt) {
    auto* shard = new_bit<CShatterBit>();
    const CVector at_centre{0, 0, 0};
    CShatterBit_CShatterBit(shard, &a, &b, &c, &at_centre, 0);
    EXPECT_EQ(shard->dead, 1);
    EXPECT_EQ(shard->velocity.x, 0);
  }
  Bit_RemoveDeadBits();
  EXPECT_EQ(ChunkBitList, nullptr);
  EXPECT_EQ(NonRenderedBitList, nullptr);  // the trails went with their shards

  const u32 free_before = free_bytes();
  auto* shard = new_bit<CShatterBit>();
  const CVector away{100 << 12, 0, 0};
  CShatterBit_CShatterBit(shard, &a, &b, &c, &away, 0);
  ASSERT_EQ(shard->dead, 0);
  EXPECT_GT(shard->velocity.x, -1);
  const s32 steps = shard->lifetime + 1;
  const CVector v0 = shard->velocity;
  s32 moved = 0;
  while (ChunkBitList && moved < 100) {
    Bit_MoveAll();
    Bit_RemoveDeadBits();
    ++moved;
    if (moved == 1 && ChunkBitList) {
      EXPECT_EQ(shard->velocity.y, v0.y + 20500);
      EXPECT_EQ(shard->position.x, away.x + v0.x);
    }
  }
  EXPECT_EQ(moved, steps);
  EXPECT_GE(moved, 46);
  EXPECT_LE(moved, 75);
  EXPECT_EQ(NonRenderedBitList, nullptr);
  EXPECT_EQ(free_bytes(), free_before);
}
