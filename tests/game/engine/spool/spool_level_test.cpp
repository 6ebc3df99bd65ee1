// The synthetic game's level streamed as the game does it: one loader step per frame, an
// environment swapped by EnvReplaceSlot, an animated model, everything cleared at the end;
// the world item list, video memory and the texture counts are checked at every step.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "game/engine/anim/anim.h"
#include "game/engine/spool/spool_file.h"
#include "game/world/geom/geom.h"
#include "tests/support/streaming_fixture.h"

namespace {

using namespace psx_region;

// Streams a made-up level through the real loader and compares the game's own tables with the
// level's description after each step. The fixture hands the region files to the loader and keeps
// them by name, so the helpers can work out what textures, palettes and world items ought to exist
// for whichever regions are loaded. The single test then loads four regions, poses an animated
// model, swaps environments twice and clears everything, ending with heap, palettes and video
// memory back where they began.
class StreamedLevel : public streaming_test::StreamingTest {
 protected:
  void SetUp() override {
    StreamingTest::SetUp();
    use_world_fix_up();  // the world renderer's own fix-up
    level_ = demo_level();
    use_region_files(level_);
    // The map points into level_, so level_ must not be resized or reassigned after this.
    for (const LevelFile& f : level_) by_name_[f.name] = &f.region;
  }

  // Runs frames until the loader is idle; the number of frames it took.
  int run_loader() {
    int frames = 0;
    // The cap ends the loop if the loader never goes idle; callers then see 1000 frames instead of
    // a hang.
    while (Spool_Busy() && frames < 1000) {
      Spool_Continue();
      at::FileIO_Continue();
      ++frames;
    }
    return frames;
  }

  // The loaded regions as the level describes them.
  std::vector<std::string> loaded() const {
    std::vector<std::string> names;
    // The name may fill its field with no terminator, so its length is bounded at 9.
    for (const SpoolRegion& r : SpoolRegions)
      if (r.name[0] && r.processed) names.push_back(std::string(r.name, strnlen(r.name, 9)));
    return names;
  }

  // Rebuilds the expected texture list from the loaded regions, then walks the game's list against
  // it. A checksum listed by two loaded regions must have a usage of 2, and one listed by none
  // must be gone.
  void check_textures() {
    std::map<u32, s32> uses;
    std::map<u32, std::pair<const psx_region::Texture*, const Palette*>> art;
    for (const std::string& name : loaded()) {
      const Region& r = *by_name_.at(name);
      for (const psx_region::Texture& t : r.textures) {
        ++uses[t.checksum];
        for (const Palette& p : r.palettes)
          if (p.checksum == t.palette) art[t.checksum] = {&t, &p};
      }
    }
    u32 entries = 0;
    GotoStartOfTextureList();
    while (::Texture* t = NextTexture()) {
      ++entries;
      // Must come before uses is indexed below: operator[] would add a missing checksum and spoil
      // the final size comparison.
      ASSERT_TRUE(uses.count(t->checksum)) << std::hex << t->checksum << " should be gone";
      EXPECT_EQ(t->usage, uses[t->checksum]) << std::hex << t->checksum;
      ASSERT_EQ(t->state & texture_state_mask, texture_in_vram);
      auto [tex, pal] = art.at(t->checksum);
      std::vector<u16> words = vram_words(*tex);
      // Video memory is addressed in 16-bit words, two 8-bit or four 4-bit texels each, rounded
      // up: a 4-bit texture 10 texels wide takes 3 words a row.
      u32 row = tex->kind == kind_8bit ? (tex->width + 1u) / 2 : (tex->width + 3u) / 4;
      for (u32 i = 0; i < words.size(); ++i)
        ASSERT_EQ(vram(t->x + s32(i % row), t->y + s32(i / row)), words[i]) << std::hex << t->checksum;
      std::vector<u16> colours = keyed_colours(pal->colours);
      // The clut word holds x / 16 in its low six bits and y above them; 0x7C03 would mean x 48, y
      // 496.
      for (u32 i = 0; i < colours.size(); ++i) ASSERT_EQ(vram((t->clut & 63) * 16 + s32(i), t->clut >> 6), colours[i]);
    }
    EXPECT_EQ(entries, uses.size());
  }

  std::vector<u32> world_items() const {
    std::vector<u32> out;
    // Stops at 100 items so that a list linked into a loop fails the comparison instead of running
    // forever.
    for (u32 at = WorldItemList; at && out.size() < 100; at = psx_ptr<::Item>(at)->next) out.push_back(at);
    return out;
  }
  std::vector<u32> items_of(const char* name) const {
    s32 region = Spool_FindRegion(name);
    std::vector<u32> out;
    // Items lie in the region's data after a 12-byte head, 36 bytes apart, so item 2 is at data +
    // 84.
    for (u32 i = 0; i < by_name_.at(name)->items.size(); ++i) out.push_back(SpoolRegions[region].data + 12 + 36 * i);
    return out;
  }
  std::vector<u32> concat(std::vector<u32> a, const std::vector<u32>& b) const {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  std::vector<LevelFile> level_;
  std::map<std::string, const Region*> by_name_;
};

// Copies the three angles into separate off-diagonal cells, so poses with different angles give
// different matrices without any trigonometry.
void fake_rot_matrix(const SVECTOR* a, MATRIX* out) {
  std::memset(out->m, 0, sizeof out->m);
  out->m[0][0] = out->m[1][1] = out->m[2][2] = 4096;
  out->m[0][1] = a->vx;
  out->m[1][2] = a->vy;
  out->m[2][0] = a->vz;
}

TEST_F(StreamedLevel, LoadsSwapsAnimatesAndClears) {
  u32 start_free = heap_free();
  u32 start_rects = 0;
  for (u32 at = PackUsedList; at; at = psx_ptr<TSPack>(at)->next) ++start_rects;

  Spool_PSX("ZLEVEL", 0, 0);
  Spool_PSX("ZANIM", 0, 0);
  Spool_PSX("ZENVA", 1, 0);
  Spool_PSX("ZENVB", 1, 0);
  // One step a frame: open and load, wait, prepare.
  for (int step = 0; step < 12; ++step) {
    ASSERT_TRUE(Spool_Busy());
    Spool_Continue();
    at::FileIO_Continue();
    // Each region takes three frames, so the count first rises at step 2 and reaches 4 at step 11.
    EXPECT_EQ(loaded().size(), u32((step + 1) / 3)) << step;
    check_textures();
  }
  EXPECT_FALSE(Spool_Busy());
  // New items go to the front of the list, so the environment loaded last comes first.
  EXPECT_EQ(world_items(), concat(items_of("ZENVB"), items_of("ZENVA")));
  EXPECT_EQ(EnvModelChecksums[0], SpoolRegions[Spool_FindRegion("ZENVA")].model_checksums);

  // The animated model moves from frame to frame.
  streaming_test::jump(at::M3dAsm_RotMatrix.address, reinterpret_cast<void*>(&fake_rot_matrix));
  CSuper* skater = psx_ptr<CSuper>(0x801F1000);
  std::memset(skater, 0, sizeof(CSuper));
  skater->region = u8(Spool_FindRegion("ZANIM"));
  skater->anim = 1;
  std::set<std::vector<s16>> poses;
  for (s16 frame = 0; frame < 12; ++frame) {
    skater->frame = frame;
    const s16* t = &Decomp_GetAnimTransform(skater)[0].m[0][0];
    poses.insert(std::vector<s16>(t, t + 36));
  }
  // The set drops repeated poses, so 12 entries mean that no two frames gave the same one.
  EXPECT_EQ(poses.size(), 12u);
  streaming_test::jump(at::M3dAsm_RotMatrix.address, bindings_find(at::M3dAsm_RotMatrix.address));

  // Crossing into the third environment replaces the first.
  EnvReplaceSlot = 0;
  Spool_PSX("ZENVC", 1, 0);
  EXPECT_EQ(run_loader(), 3);
  EXPECT_EQ(Spool_FindRegion("ZENVA"), -1);
  EXPECT_EQ(EnvRegion[0], Spool_FindRegion("ZENVC"));
  EXPECT_EQ(world_items(), concat(items_of("ZENVC"), items_of("ZENVB")));
  check_textures();
  EnvReplaceSlot = 1;
  Spool_PSX("ZENVA", 1, 0);
  EXPECT_EQ(run_loader(), 3);
  EXPECT_EQ(world_items(), concat(items_of("ZENVA"), items_of("ZENVC")));
  check_textures();

  // Leaving the level: nothing stays but the palettes' reserved areas.
  Mem_Delete(skater->block312);
  Mem_Delete(skater->block316);
  Spool_ClearAllPSXs();
  EXPECT_TRUE(loaded().empty());
  EXPECT_EQ(WorldItemList, 0u);
  check_textures();
  u32 rects = 0;
  for (u32 at = PackUsedList; at; at = psx_ptr<TSPack>(at)->next) ++rects;
  EXPECT_EQ(rects, start_rects);
  Pal_RemoveUnusedPalettes();
  EXPECT_EQ(PalList, 0u);
  EXPECT_EQ(heap_free(), start_free);
  // With both palette areas released and neighbours merged, the free space is two 512 x 256
  // blocks, the right half of video memory.
  Pack_Unpack(s16(Pal256X), s16(Pal256Y));
  Pack_Unpack(s16(Pal16X), s16(Pal16Y));
  Pack_DefragmentFully();
  const TSPack* top = psx_ptr<TSPack>(PackFreeList);
  const TSPack* bottom = psx_ptr<TSPack>(top->next);
  EXPECT_EQ((std::vector<s32>{top->x, top->y, top->w, top->h}), (std::vector<s32>{512, 0, 512, 256}));
  EXPECT_EQ((std::vector<s32>{bottom->x, bottom->y, bottom->w, bottom->h}), (std::vector<s32>{512, 256, 512, 256}));
  EXPECT_EQ(bottom->next, 0u);
}

}  // namespace
