// Key-frame in-betweens of an object's part transforms and the world positions of its hooks,
// on a region whose animation table and hooks packet the test lays out in PS1 memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/engine/anim/anim.h"
#include "game/engine/object/object.h"
#include "game/world/geom/geom.h"
#include "tests/game/world/geom/geom_fixture.h"
#include "tests/support/psx_test_memory.h"

namespace {

constexpr s32 kSlot = 9;
constexpr u32 kObject = 0x80160000, kTable = 0x80161000, kHooks = 0x80168000, kStatic = 0x80169000;
constexpr u32 kAfterBuffer = 0x800c4b3c + 720;  // the zone grids

class Animated : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { install_geometry(); }
  void SetUp() override {
    gte_reset();
    psx_test_clear(kObject, sizeof(CSuper));
    psx_test_clear(M3dUtils_InBetweenBuffer_addr, sizeof M3dUtils_InBetweenBuffer);
    std::memset(&SpoolRegions[kSlot], 0, sizeof(SpoolRegion));
    obj()->region = kSlot;
  }
  static CSuper* obj() { return psx_ptr<CSuper>(kObject); }
  static SpoolRegion& region() { return SpoolRegions[kSlot]; }

  // A precomputed animation of `frames` frames with a key every `spacing` frames for `parts`
  // parts; value i (0..11) of key k's part p is k x 1000 + p x 10 + i. The table is the data of
  // its chunk (tag 42), whose size is the word before it.
  void animation(u32 parts, s32 frames, s32 spacing) {
    const u32 keys = static_cast<u32>((frames + spacing - 1) / spacing);
    psx_test_clear(kTable, 12 + keys * parts * 24);
    psx_ref<u32>(kTable - 8) = 42;
    psx_ref<u32>(kTable - 4) = 12 + keys * parts * 24;
    psx_ref<u32>(kTable) = 1;
    SAnimEntry& e = psx_ref<SAnimTable>(kTable).entries[0];
    e.word0 = 12;
    e.frame_count = static_cast<u8>(frames);
    e.in_between = static_cast<s16>(spacing - 1);
    s16* data = psx_ptr<s16>(kTable + 12);
    for (u32 k = 0; k < keys; ++k)
      for (u32 p = 0; p < parts; ++p)
        for (u32 i = 0; i < 12; ++i) data[(k * parts + p) * 12 + i] = static_cast<s16>(k * 1000 + p * 10 + i);
    region().anim_table = kTable;
    region().part_count = static_cast<u16>(parts);
    parts_ = parts;
  }
  s16 key_value(u32 key, u32 part, u32 i) const { return psx_ptr<s16>(kTable + 12)[(key * parts_ + part) * 12 + i]; }
  static s16 in_between(u32 part, u32 i) { return (&M3dUtils_InBetweenBuffer[part].m[0][0])[i]; }
  u32 parts_ = 0;
};

}  // namespace

TEST_F(Animated, InBetweensOnAKeyBetweenKeysLoopingAndPastTheLastKey) {
  animation(3, 10, 4);  // keys at 0, 4, 8
  struct Case {
    s16 frame;
    u8 mode;
    u32 from, to;
    s32 factor;
  };
  const Case cases[] = {
      {4, ANIM_TO_TARGET, 1, 1, 0},        // on a key: a copy
      {5, ANIM_TO_TARGET, 1, 2, 1024},     // between keys
      {7, ANIM_TO_TARGET, 1, 2, 3072},
      {9, ANIM_LOOP, 2, 0, 2048},          // after the last key of a loop: towards key 0 over 10 - 8
      {9, ANIM_TO_TARGET, 1, 2, 5120},     // past the last key: (1 + 4) x 4096 / 4
      {-3, ANIM_TO_TARGET, 0, 1, 0},       // frames outside the animation are clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    obj()->frame = c.frame;
    obj()->mode = c.mode;
    at::M3dUtils_InBetween(obj());
    for (u32 p = 0; p < 3; ++p)
      for (u32 i = 0; i < 12; ++i) {
        const s32 a = key_value(c.from, p, i), b = key_value(c.to, p, i);
        const s16 want = c.factor == 0 ? static_cast<s16>(a) : static_cast<s16>(a + (((b - a) * c.factor) >> 12));
        ASSERT_EQ(in_between(p, i), want) << p << " " << i;
      }
  }
  // A short animation whose only key is 0 copies it.
  animation(2, 3, 4);
  obj()->frame = 2;
  obj()->mode = ANIM_TO_TARGET;
  at::M3dUtils_InBetween(obj());
  EXPECT_EQ(in_between(1, 5), key_value(0, 1, 5));
}

TEST_F(Animated, AnObjectOfMorePartsThanTheBufferHoldsWritesThirty) {
  animation(32, 8, 2);
  psx_ref<u32>(kAfterBuffer) = 0x5a5a5a5a;
  psx_ref<u32>(kAfterBuffer + 24) = 0x5a5a5a5a;
  obj()->frame = 3;
  testing::internal::CaptureStderr();
  at::M3dUtils_InBetween(obj());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(psx_ref<u32>(kAfterBuffer), 0x5a5a5a5au) << "the zone grids after the buffer are untouched";
  EXPECT_EQ(psx_ref<u32>(kAfterBuffer + 24), 0x5a5a5a5au);
  EXPECT_EQ(in_between(29, 11), static_cast<s16>(key_value(1, 29, 11) + (((key_value(2, 29, 11) - key_value(1, 29, 11)) * 2048) >> 12)));
  EXPECT_NE(log.find("more parts than the buffer holds"), std::string::npos);
  // Nothing to interpolate without in-betweens.
  psx_ref<SAnimTable>(kTable).entries[0].in_between = 0;
  psx_test_clear(M3dUtils_InBetweenBuffer_addr, 24);
  at::M3dUtils_InBetween(obj());
  EXPECT_EQ(in_between(0, 0), 0);
}

namespace {

class Hooks : public Animated {
 protected:
  void SetUp() override {
    Animated::SetUp();
    psx_test_clear(kHooks, 64);
    psx_test_clear(kStatic, 24 * 4);
    // Part 1 of the static table: the identity and a translation of (16, 32, 48) at 16x.
    PartTransform* parts = psx_ptr<PartTransform>(kStatic);
    for (int p = 0; p < 4; ++p) parts[p] = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {16, 32, 48}};
    obj()->static_parts = parts;
    obj()->flags = ITEM_STATIC_PARTS;
    region().part_count = 4;
    // The hooks packet: a 4-byte header, then hook 0 at (160, 0, 0) on part 1 and hook 1 on part 7.
    SHook* hooks = psx_ptr<SHook>(kHooks + 4);
    hooks[0] = {160, 0, 0, 1};
    hooks[1] = {0, 0, 0, 7};
    at::M3dUtils_ReadHooksPacket(obj(), psx_ptr<void>(kHooks));
    // The object at (1000, 2000, 3000) units with the identity.
    item_position(obj()) = {1000 << 12, 2000 << 12, 3000 << 12};
    obj()->matrix = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, 0, {1000, 2000, 3000}};
  }
};

}  // namespace

TEST_F(Hooks, WorldPositionOfAHookMirroredAndMissing) {
  EXPECT_EQ(region().hooks, kHooks + 4);
  VECTOR out{};
  at::M3dUtils_GetHookPosition(&out, obj(), 0);
  // (160 + 16, 32, 48) at 16x: 11, 2 and 3 units from the position.
  EXPECT_EQ(out.vx, (1000 + 11) << 12);
  EXPECT_EQ(out.vy, (2000 + 2) << 12);
  EXPECT_EQ(out.vz, (3000 + 3) << 12);

  // Mirrored: the first column negated for the call, the matrix as it was afterwards.
  obj()->matrix.m[1][0] = 100;
  const MATRIX before = obj()->matrix;
  obj()->display_flags = 0x2;
  at::M3dUtils_GetHookPosition(&out, obj(), 0);
  EXPECT_EQ(out.vx, (1000 - 11) << 12);
  EXPECT_EQ(0, std::memcmp(&obj()->matrix, &before, sizeof before));
  obj()->display_flags = 0;

  // A hook on a part the model does not have, and a region without hooks: the position.
  testing::internal::CaptureStderr();
  at::M3dUtils_GetHookPosition(&out, obj(), 1);
  EXPECT_EQ(out.vx, 1000 << 12);
  EXPECT_EQ(out.vz, 3000 << 12);
  region().hooks = 0;
  out = {};
  at::M3dUtils_GetHookPosition(&out, obj(), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.vy, 2000 << 12);
}

TEST_F(Hooks, AHookOnAnAnimatedPartTakesItsInBetween) {
  obj()->flags = 0;
  animation(4, 8, 2);
  region().hooks = kHooks + 4;
  // Key 1 and key 2 of part 1: rotation entries 1010.. and 2010..; make them the identity
  // and translations (16, 0, 0) and (48, 0, 0), so frame 3 lies halfway: (32, 0, 0).
  for (u32 k = 1; k <= 2; ++k) {
    PartTransform* t = psx_ptr<PartTransform>(kTable + 12) + k * 4 + 1;
    *t = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {static_cast<s16>(k == 1 ? 16 : 48), 0, 0}};
  }
  obj()->frame = 3;
  VECTOR out{};
  at::M3dUtils_GetHookPosition(&out, obj(), 0);
  EXPECT_EQ(out.vx, (1000 + 12) << 12) << "(160 + 32) / 16";
  EXPECT_EQ(M3dUtils_InBetweenBuffer[1].t[0], 32);
}

// A damaged precomputed table is not read beyond its chunk: keys placed behind it, or an entry
// behind it (the count says more animations than the chunk holds, and the memory there names
// keys behind the chunk); nor keys at an odd offset. The in-betweens are not made; they were
// made of whatever lay there.
TEST_F(Animated, InBetweensOfADamagedTableAreNotReadBeyondItsChunk) {
  constexpr u32 kChunk = 12 + 4 * 4 * 24;  // animation(4, 8, 2): four keys of four parts
  constexpr u16 kBeyond = 0x200;           // an entry at +4 + 8 x 0x200, behind the chunk
  struct Case {
    const char* what;
    u16 anim;
    u32 word0;
    // What the interpolation says, once: an entry it cannot read has no in-betweens to make.
    const char* log;
  } cases[] = {
      {"keys behind the chunk", 0, kChunk, "in-betweens of keys that the animation table's chunk does not hold"},
      {"an entry behind the chunk", kBeyond, kChunk, ""},
      {"keys at an odd offset", 0, 13, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    animation(4, 8, 2);
    for (u32 at = kChunk; at < kChunk + 4 * 4 * 24; at += 4) psx_ref<u32>(kTable + at) = 0x5a5a5a5a;
    SAnimTable& table = psx_ref<SAnimTable>(kTable);
    table.count = kBeyond + 1;
    table.entries[c.anim] = {c.word0, 8, 0, 1};
    obj()->anim = c.anim;
    obj()->frame = 3;
    testing::internal::CaptureStderr();
    at::M3dUtils_InBetween(obj());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
    for (u32 i = 0; i < 4 * 12; ++i) ASSERT_EQ(in_between(i / 12, i % 12), 0) << i;
  }
}

// A negative in-between count is a damaged entry: every frame is a key. A hook on a part past
// the buffer's 30 took its key frame by a division by the count + 1, which was zero.
TEST_F(Hooks, ANegativeInBetweenCountMakesEveryFrameAKey) {
  obj()->flags = 0;
  animation(32, 4, 1);
  psx_ref<SAnimTable>(kTable).entries[0].in_between = -1;
  psx_ptr<PartTransform>(kTable + 12)[3 * 32 + 30] = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {16, 0, 0}};
  psx_ptr<SHook>(kHooks + 4)[2] = {160, 0, 0, 30};
  region().hooks = kHooks + 4;
  obj()->frame = 3;
  VECTOR out{};
  at::M3dUtils_GetHookPosition(&out, obj(), 2);
  EXPECT_EQ(out.vx, (1000 + 11) << 12) << "(160 + 16) / 16, from frame 3's key";
  EXPECT_EQ(out.vy, 2000 << 12);
}

// A damaged region that claims more parts than an animation holds (256), without animation data:
// a hook on a part past those has no transform to take (it read past the rest transforms), and
// stays at the object's position; one on a part within them takes the rest transform.
TEST_F(Hooks, AHookPastThePartsAnAnimationHoldsIsAtThePosition) {
  obj()->flags = 0;
  region().anim_table = 0;
  region().part_count = 300;
  psx_ptr<SHook>(kHooks + 4)[2] = {160, 0, 0, 280};
  psx_ptr<SHook>(kHooks + 4)[3] = {160, 0, 0, 200};
  region().hooks = kHooks + 4;
  VECTOR out{};
  testing::internal::CaptureStderr();
  at::M3dUtils_GetHookPosition(&out, obj(), 2);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.vx, 1000 << 12);
  EXPECT_EQ(out.vy, 2000 << 12);
  EXPECT_EQ(out.vz, 3000 << 12);
  EXPECT_NE(log.find("past the 256 parts an animation holds"), std::string::npos) << log;
  at::M3dUtils_GetHookPosition(&out, obj(), 3);
  EXPECT_EQ(out.vx, (1000 + 10) << 12) << "160 / 16 from the rest transform";
}
