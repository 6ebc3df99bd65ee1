// Animation decompression: channels against a reference built from their keys, and the part
// transforms of an animated object built through the hierarchy.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "game/engine/anim/anim.h"
#include "game/world/geom/geom.h"
#include "gpu/gte/gte.h"
#include "tests/gpu/geom/geom_test_tables.h"
#include "tests/support/streaming_fixture.h"

namespace {

using namespace psx_region;

struct Decoded {
  std::vector<s16> values;
  u32 consumed = 0;
};

Decoded decode(const std::vector<u8>& bytes, s32 count) {
  std::vector<u8> data = bytes;
  data.resize(bytes.size() + 8, 0xAA);  // the channel must stop where it ends
  Decoded d;
  d.values.assign(count, 0x5555);
  u8* end = DecompressStream(data.data(), d.values.data(), 1, count);
  d.consumed = u32(end - data.data());
  return d;
}

// The frames a channel's keys stand for: each frame between two keys is the earlier key plus
// its distance times the interval's truncated step; the keys themselves are exact.
std::vector<s16> reference_frames(const Channel& c, u32 frames) {
  std::vector<u32> key_frames;
  for (u32 f = 0; f < frames; f += c.n + 1u) key_frames.push_back(f);
  if (key_frames.back() != frames - 1) key_frames.push_back(frames - 1);
  std::vector<s16> out(frames);
  for (std::size_t k = 0; k + 1 < key_frames.size() || k == 0; ++k) {
    if (key_frames.size() == 1) {
      out[0] = c.keys[0];
      break;
    }
    s32 a = key_frames[k], b = key_frames[k + 1], ka = c.keys[k], kb = c.keys[k + 1];
    s32 step = (kb - ka) / (b - a);
    for (s32 f = a; f < b; ++f) out[f] = s16(ka + (f - a) * step);
    out[b] = s16(kb);
  }
  return out;
}

TEST(DecompressStream, TheEdgeCasesOfEachMode) {
  Decoded zeros = decode({0x0F}, 5);
  EXPECT_EQ(zeros.values, std::vector<s16>(5, 0));
  EXPECT_EQ(zeros.consumed, 1u);
  Decoded constant = decode({0x0E, 0x34, 0x12}, 4);
  EXPECT_EQ(constant.values, std::vector<s16>(4, 0x1234));
  EXPECT_EQ(constant.consumed, 3u);
  Decoded raw = decode({0x20, 0, 0, 30, 0, 60, 0}, 7);
  EXPECT_EQ(raw.values, (std::vector<s16>{0, 10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(raw.consumed, 7u);
  Decoded partial = decode({0x20, 0, 0, 30, 0, 50, 0}, 5);  // one full interval and one frame
  EXPECT_EQ(partial.values, (std::vector<s16>{0, 10, 20, 30, 50}));
  Decoded packed = decode({0x13, 0x64, 0x00, 0x4F}, 5);
  EXPECT_EQ(packed.values, (std::vector<s16>{100, 102, 104, 104, 103}));
  EXPECT_EQ(packed.consumed, 4u);
  // Values go to every stride-th place.
  std::vector<u8> data = {0x0E, 0x07, 0x00};
  s16 out[6] = {-1, -1, -1, -1, -1, -1};
  DecompressStream(data.data(), out, 3, 2);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[3], 7);
  EXPECT_EQ(out[1], -1);
}

TEST(DecompressStream, EncodedChannelsDecodeToTheirReference) {
  std::mt19937 rng(77);
  for (int i = 0; i < 2000; ++i) {
    Channel c;
    c.n = u8(rng() % 6);
    u32 frames = 1 + rng() % 40;
    s32 spread = 1 << (rng() % 15);
    s32 k = s32(rng() % 2001) - 1000;
    for (u32 j = 0; j < channel_key_count(c.n, frames); ++j) {
      c.keys.push_back(s16(k));
      k = std::clamp(k + s32(rng() % (2 * spread + 1)) - spread, -32768, 32767);
    }
    s32 mode = rng() % 3 == 0 ? 0 : -1;  // raw keys now and then
    std::string bytes = encode_channel(c, frames, mode);
    Decoded d = decode(std::vector<u8>(bytes.begin(), bytes.end()), s32(frames));
    ASSERT_EQ(d.consumed, bytes.size()) << i;
    if ((u8(bytes[0]) & 15) >= 14) continue;  // constant channels have no interpolation
    ASSERT_EQ(d.values, reference_frames(c, frames)) << "channel " << i << " mode " << (u8(bytes[0]) & 15);
  }
}

TEST(DecompressStream, ABoundedChannelStopsAtItsEnd) {
  std::vector<u8> data = {0x13, 0x64, 0x00, 0x4F};
  s16 out[5];
  EXPECT_EQ(decompress_channel(data.data(), data.data() + 3, out, 1, 5), nullptr);
  EXPECT_EQ(decompress_channel(data.data(), data.data() + 4, out, 1, 5), data.data() + 4);
}

// The rotation the world's geometry makes of three angles: Ry Rx Rz from the sine table.
void fake_rot_matrix(const SVECTOR* a, MATRIX* out) {
  auto sn = [](s16 v) { return s32(SinCosTable[u16(v) & 0xFFF].sin); };
  auto cs = [](s16 v) { return s32(SinCosTable[u16(v) & 0xFFF].cos); };
  s32 sx = sn(a->vx), cx = cs(a->vx), sy = sn(a->vy), cy = cs(a->vy), sz = sn(a->vz), cz = cs(a->vz);
  s32 rx[3][3] = {{4096, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
  s32 ry[3][3] = {{cy, 0, sy}, {0, 4096, 0}, {-sy, 0, cy}};
  s32 rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 4096}};
  s32 t[3][3], r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = (ry[i][0] * rx[0][j] + ry[i][1] * rx[1][j] + ry[i][2] * rx[2][j]) >> 12;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = (t[i][0] * rz[0][j] + t[i][1] * rz[1][j] + t[i][2] * rz[2][j]) >> 12;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out->m[i][j] = s16(r[i][j]);
}

// The transforms a frame's decoded channels give, worked out here from the parents' rotations.
std::vector<::PartTransform> expected(const std::vector<std::array<s16, 6>>& f, const std::vector<u16>& parent,
                                      const std::vector<u16>& order) {
  std::vector<::PartTransform> t(f.size());
  for (u16 p : order) {
    SVECTOR a{f[p][0], f[p][1], f[p][2], 0};
    MATRIX m{};
    fake_rot_matrix(&a, &m);
    std::memcpy(t[p].m, m.m, sizeof t[p].m);
    if (parent[p] == p) {
      for (int i = 0; i < 3; ++i) t[p].t[i] = f[p][3 + i];
      continue;
    }
    const ::PartTransform& q = t[parent[p]];
    for (int i = 0; i < 3; ++i)
      t[p].t[i] = s16(((q.m[i][0] * f[p][3] + q.m[i][1] * f[p][4] + q.m[i][2] * f[p][5]) >> 12) + q.t[i]);
  }
  return t;
}

bool same(const ::PartTransform* a, const std::vector<::PartTransform>& b) {
  return std::memcmp(a, b.data(), b.size() * sizeof(::PartTransform)) == 0;
}

class Animated : public streaming_test::StreamingTest {
 protected:
  void SetUp() override {
    StreamingTest::SetUp();
    write_geom_tables();
    gte_reset();
    streaming_test::jump(at::M3dAsm_RotMatrix.address, reinterpret_cast<void*>(&fake_rot_matrix));
    obj_ = psx_ptr<CSuper>(0x801F1000);
    std::memset(obj_, 0, sizeof(CSuper));
  }
  void TearDown() override {
    bindings_write_jumps();
    StreamingTest::TearDown();
  }
  s32 load_model(const std::vector<u16>& parents, const std::vector<Animation>& anims) {
    Region r;
    for (std::size_t i = 0; i < parents.size(); ++i) r.models.push_back(box_model(u32(i + 1), 4, 4, 4, -1));
    r.chunks.push_back(hierarchy_chunk(parents));
    r.chunks.push_back(animations_chunk(anims));
    use_region_files({{"MODEL", r}});
    s32 region = load("MODEL");
    obj_->region = u8(region);
    return region;
  }
  CSuper* obj_ = nullptr;
};

// The world's interpolation as the tests stand in for it: the object it was asked for.
CSuper* interpolated = nullptr;
void note_in_between(CSuper* obj) { interpolated = obj; }

Channel keys(u8 n, std::vector<s16> k) { return Channel{n, std::move(k)}; }
Channel still(s16 v) { return Channel{0, {v}}; }

// A body (part 1, the root) with a head (part 0) and an arm on the head (part 2).
std::vector<Animation> two_animations() {
  Animation walk{5, {}};
  walk.parts.push_back({keys(1, {0, 400, 800}), still(0), still(0), still(0), still(-300), still(0)});
  walk.parts.push_back({still(0), keys(0, {0, 100, 200, 300, 400}), still(0), still(10), still(20), still(30)});
  walk.parts.push_back({still(0), still(0), keys(3, {0, 1024}), still(200), still(0), still(-50)});
  Animation wave{8, {}};
  wave.parts.push_back({still(100), still(0), still(0), still(0), still(-300), still(0)});
  wave.parts.push_back({still(0), still(1024), still(0), still(0), still(0), still(0)});
  wave.parts.push_back({keys(3, {0, 600, 900}), still(0), still(0), still(200), still(0), still(-50)});
  return {walk, wave};
}

// The six channel values of every part in one frame, decoded by the reference.
std::vector<std::array<s16, 6>> frame_values(const Animation& a, u32 frame) {
  std::vector<std::array<s16, 6>> out;
  for (const auto& part : a.parts) {
    std::array<s16, 6> v{};
    for (int c = 0; c < 6; ++c) v[c] = part[c].keys.size() == 1 ? part[c].keys[0] : reference_frames(part[c], a.frames)[frame];
    out.push_back(v);
  }
  return out;
}

TEST_F(Animated, PartsAreBuiltFromTheirParentsForEachFrame) {
  std::vector<u16> parents = {1, 1, 0};
  std::vector<Animation> anims = two_animations();
  load_model(parents, anims);
  ASSERT_EQ(SpoolRegions[obj_->region].part_count, 3);
  for (u32 frame = 0; frame < 5; ++frame) {
    obj_->frame = s16(frame);
    ::PartTransform* t = Decomp_GetAnimTransform(obj_);
    ASSERT_TRUE(same(t, expected(frame_values(anims[0], frame), parents, {1, 0, 2}))) << frame;
  }
  EXPECT_EQ(obj_->anim_root, 1);
  EXPECT_EQ(psx_ptr<u16>(psx_addr(obj_->block316))[1], 0);
  // Another animation at the same frame number is built from its own channels.
  obj_->frame = 3;
  Decomp_GetAnimTransform(obj_);
  obj_->anim = 1;
  EXPECT_TRUE(same(Decomp_GetAnimTransform(obj_), expected(frame_values(anims[1], 3), parents, {1, 0, 2})));
  // Frames past the end are the last frame, also at 128 and above.
  for (s16 frame : {s16(7), s16(50), s16(200), s16(-4)}) {
    obj_->frame = frame;
    u32 want = frame < 0 ? 0 : 7;
    EXPECT_TRUE(same(Decomp_GetAnimTransform(obj_), expected(frame_values(anims[1], want), parents, {1, 0, 2}))) << frame;
  }
  // An animation number past the table plays the first.
  obj_->anim = 9;
  obj_->frame = 2;
  EXPECT_TRUE(same(Decomp_GetAnimTransform(obj_), expected(frame_values(anims[0], 2), parents, {1, 0, 2})));
}

TEST_F(Animated, AHierarchyWithoutARootOrWithALoopLeavesThePartsAtRest) {
  for (const std::vector<u16>& parents : {std::vector<u16>{1, 0, 1}, std::vector<u16>{0, 2, 1}}) {
    StreamingTest::SetUp();
    std::memset(obj_, 0, sizeof(CSuper));
    load_model(parents, two_animations());
    testing::internal::CaptureStderr();
    ::PartTransform* t = Decomp_GetAnimTransform(obj_);
    Decomp_GetAnimTransform(obj_);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(obj_->block312, nullptr);
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(t[p].m[0][0], 4096);
      EXPECT_EQ(t[p].m[0][1], 0);
      EXPECT_EQ(t[p].t[1], 0);
    }
    if (parents[0] == 1) {  // reported once per animation set
      EXPECT_NE(log.find("its hierarchy has no root part or its parents form a loop"), std::string::npos) << log;
    }
  }
}

// A region record refilled with a model of more parts and longer animations: the cache made for
// the first set is made again for the new one, without writing past it.
TEST_F(Animated, ARefilledRegionGetsACacheOfItsOwnSize) {
  std::vector<Animation> anims = two_animations();
  s32 region = load_model({1, 1, 0}, anims);
  obj_->frame = 2;
  Decomp_GetAnimTransform(obj_);
  u32* after = static_cast<u32*>(at::Mem_NewX(64, 1, 1));  // whatever the heap holds next
  for (u32 i = 0; i < 16; ++i) after[i] = 0x5a5a5a5a;

  ClearRegion(region, 1, 0);
  const std::vector<u16> parents = {5, 0, 1, 2, 3, 5};  // a chain from part 5 to part 4
  Animation longer{40, {}};
  for (u16 p = 0; p < 6; ++p)
    longer.parts.push_back({keys(9, {0, s16(100 * p), s16(300 * p), s16(500 * p), s16(50 * p)}), still(0), still(0),
                            still(s16(p)), still(-20), still(0)});
  Region r;
  for (u32 i = 0; i < 6; ++i) r.models.push_back(box_model(i + 1, 4, 4, 4, -1));
  r.chunks.push_back(hierarchy_chunk(parents));
  r.chunks.push_back(animations_chunk({longer}));
  use_region_files({{"LONGER", r}});
  ASSERT_EQ(load("LONGER"), region);
  ASSERT_EQ(SpoolRegions[region].part_count, 6);
  obj_->anim = 0;
  for (s16 frame : {s16(0), s16(17), s16(39)}) {
    obj_->frame = frame;
    EXPECT_TRUE(same(Decomp_GetAnimTransform(obj_), expected(frame_values(longer, u32(frame)), parents, {5, 0, 1, 2, 3, 4})))
        << frame;
  }
  EXPECT_GE(block_size(block_of(obj_->block312)), (40u * 12 + 24) * 6);
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(after[i], 0x5a5a5a5au) << i;
}

// A region record refilled with a file of the same shape (the same parts, the same animation
// lengths) and other values: the cache still fits, but it holds the old file's channels, so the
// object is drawn with the new file's transforms only when the cache is made again.
TEST_F(Animated, ARegionRefilledWithASameSizeFileDrawsTheNewTransforms) {
  const std::vector<u16> parents = {1, 1, 0};
  s32 region = load_model(parents, two_animations());
  obj_->frame = 2;
  Decomp_GetAnimTransform(obj_);

  ClearRegion(region, 1, 0);
  std::vector<Animation> other = two_animations();
  other[0].parts[0][0] = keys(1, {0, -700, 300});
  other[0].parts[1][4] = still(-90);
  other[0].parts[2][3] = still(120);
  Region r;
  for (u32 i = 0; i < parents.size(); ++i) r.models.push_back(box_model(i + 1, 4, 4, 4, -1));
  r.chunks.push_back(hierarchy_chunk(parents));
  r.chunks.push_back(animations_chunk(other));
  use_region_files({{"OTHER", r}});
  ASSERT_EQ(load("OTHER"), region);
  const std::vector<::PartTransform> want = expected(frame_values(other[0], 2), parents, {1, 0, 2});
  ASSERT_FALSE(same(want.data(), expected(frame_values(two_animations()[0], 2), parents, {1, 0, 2})));
  EXPECT_TRUE(same(Decomp_GetAnimTransform(obj_), want)) << "the same animation at the same frame, from the new file";
}

// A precomputed set whose count runs past its chunk is not read beyond it.
TEST_F(Animated, APrecomputedTableLongerThanItsChunkLeavesThePartsAtRest) {
  Region r;
  for (int i = 0; i < 2; ++i) r.models.push_back(box_model(u32(i + 1), 4, 4, 4, -1));
  PrecomputedAnimation a{2, 0, {}};
  for (int f = 0; f < 2; ++f)
    for (int p = 0; p < 2; ++p) a.transforms.push_back({{{0, 4096, 0}, {4096, 0, 0}, {0, 0, 4096}}, {s16(f + 1), 9, 9}});
  r.chunks.push_back(precomputed_chunk({a}));
  use_region_files({{"PRE", r}});
  obj_->region = u8(load("PRE"));
  psx_ref<u32>(SpoolRegions[obj_->region].anim_table) = 1000;
  obj_->anim = 200;
  testing::internal::CaptureStderr();
  const ::PartTransform* t = Decomp_GetAnimTransform(obj_);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("its animation table runs past its chunk"), std::string::npos) << log;
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(t[p].m[0][0], 4096);
    EXPECT_EQ(t[p].t[0], 0);
  }
}

// Precomputed frames: an animation of four, and one of six with two in-between frames between
// its keys (frames 0 and 3, the only ones stored). Translation x is the frame, y the part.
Region precomputed_region(int parts) {
  Region r;
  for (int i = 0; i < parts; ++i) r.models.push_back(box_model(u32(i + 1), 4, 4, 4, -1));
  PrecomputedAnimation a{4, 0, {}};
  PrecomputedAnimation keyed{6, 2, {}};
  for (int f = 0; f < 4; ++f)
    for (int p = 0; p < parts; ++p) {
      psx_region::PartTransform t{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {s16(f), s16(p), 7}};
      a.transforms.push_back(t);
      if (f % 3 == 0) keyed.transforms.push_back(t);
    }
  r.chunks.push_back(precomputed_chunk({a, keyed}));
  return r;
}

TEST_F(Animated, PrecomputedTransformsAreReadInPlace) {
  use_region_files({{"PRE", precomputed_region(2)}, {"BIG", precomputed_region(anim_in_between_parts + 1)}});
  streaming_test::jump(at::M3dUtils_InBetween.address, reinterpret_cast<void*>(&note_in_between));
  interpolated = nullptr;
  obj_->region = u8(load("PRE"));
  obj_->frame = 2;
  EXPECT_EQ(Decomp_GetAnimTransform(obj_)[1].t[0], 2);
  EXPECT_EQ(Decomp_GetAnimTransform(obj_)[1].t[1], 1);
  obj_->frame = 9;
  EXPECT_EQ(Decomp_GetAnimTransform(obj_)[0].t[0], 3);  // the last frame
  EXPECT_EQ(interpolated, nullptr);
  // With in-between frames the world interpolates the object's parts into its buffer.
  obj_->anim = 1;
  obj_->frame = 5;
  EXPECT_EQ(Decomp_GetAnimTransform(obj_), psx_ptr<::PartTransform>(anim_in_between_buffer));
  EXPECT_EQ(interpolated, obj_);
  // More parts than the buffer holds: the key at or before the frame, read in place (the
  // second key, not a fourth one past the keys).
  interpolated = nullptr;
  obj_->region = u8(load("BIG"));
  const ::PartTransform* t = Decomp_GetAnimTransform(obj_);
  EXPECT_EQ(t[0].t[0], 3);
  EXPECT_EQ(t[anim_in_between_parts].t[1], s16(anim_in_between_parts));
  EXPECT_EQ(interpolated, nullptr);
}

}  // namespace
