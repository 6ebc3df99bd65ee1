// Level streaming: requests and the ring, the loader's steps, preparation in place, the
// environment slots and the world item list, unloading, backups and damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/spool/spool.h"
#include "game/engine/spool/spool_file.h"
#include "game/world/collide/collide.h"
#include "tests/support/regex_matcher.h"
#include "tests/support/streaming_fixture.h"

namespace {

using namespace psx_region;

// Builds the region that most tests load. The texture's checksum comes from the name, so files
// built from the same name share one texture, while the palette is the same for every region.
// Model 0 is given texture index 0 and model 1 is given -1. Items alternate between the two
// models: of three items, 0 and 2 use "m0" and item 1 uses "m1".
Region small_region(const char* name, u32 items = 2) {
  Region r;
  Palette p = gradient_palette(checksum_of("spal"), 256, 2);
  r.palettes = {p};
  r.textures = {checker_texture(checksum_of(name), kind_8bit, 16, 16, p.checksum)};
  r.models.push_back(box_model(checksum_of((std::string(name) + "m0").c_str()), 10, 10, 10, 0));
  r.models.push_back(box_model(checksum_of((std::string(name) + "m1").c_str()), 5, 5, 5, -1));
  for (u32 i = 0; i < items; ++i) r.items.push_back(psx_region::Item{0, {s32(i) << 16, 0, 0}, {0, 0, 0}, u16(i % 2), 0x808080});
  return r;
}

// Follows the next links from the list's head until address 0 and returns the items' addresses in
// list order. The cap of 1000 ends the walk if a broken link ever makes the list circular.
std::vector<u32> world_items() {
  std::vector<u32> out;
  for (u32 at = WorldItemList; at && out.size() < 1000; at = psx_ptr<::Item>(at)->next) out.push_back(at);
  return out;
}
// Computes where a region's items lie in its loaded block: 36 bytes apart behind a 12-byte header,
// so item 2 is at data + 84. The region must be loaded, since the count is read from its header.
std::vector<u32> items_of(s32 region) {
  std::vector<u32> out;
  const PsxFileHeader* h = psx_ptr<PsxFileHeader>(SpoolRegions[region].data);
  for (u32 i = 0; i < h->item_count; ++i) out.push_back(SpoolRegions[region].data + 12 + 36 * i);
  return out;
}
// Joins two address lists for comparison with the world list. A newly loaded environment goes to
// the front, so the newer region is passed first.
std::vector<u32> concat(std::vector<u32> a, const std::vector<u32>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Spool : public streaming_test::StreamingTest {};

// Drives the loader by hand, one Spool_Continue at a time, because Spool_Sync would run past the
// states between the steps.
TEST_F(Spool, ARequestIsLoadedInThreeStepsAndPreparedInPlace) {
  use_region_files({{"LEVEL", small_region("level")}});
  s32 r = Spool_PSX("LEVEL", 0, 0);
  ASSERT_EQ(r, 0);
  EXPECT_STREQ(SpoolRegions[0].name, "LEVEL");
  EXPECT_STREQ(SpoolRequests[0].file_name, "LEVEL.psx");
  EXPECT_TRUE(Spool_Busy());
  Spool_Continue();  // opened and loaded
  EXPECT_EQ(SpoolState, spool_loading);
  EXPECT_NE(SpoolRegions[0].data, 0u);
  Spool_Continue();
  EXPECT_EQ(SpoolState, spool_loaded);
  // The data is in memory at this point but still as the file holds it; only the third step
  // prepares it, so a data address alone does not mean that the region can be used.
  EXPECT_EQ(SpoolRegions[0].processed, 0);
  Spool_Continue();
  EXPECT_EQ(SpoolRegions[0].processed, 1);
  EXPECT_FALSE(Spool_Busy());
  EXPECT_EQ(SpoolReadIndex, 1);

  const SpoolRegion& reg = SpoolRegions[0];
  RegionTables t = region_tables(reg);
  EXPECT_EQ(t.model_count, 2u);
  EXPECT_EQ(t.model_checksums[1], checksum_of("levelm1"));
  // The model checksums begin where Spool_SkipPackets stops, directly behind the chunk list.
  EXPECT_EQ(reg.model_checksums, psx_addr(Spool_SkipPackets(psx_ptr<u8>(reg.data))));
  // The model table holds addresses after the preparation, so its first word can be followed
  // directly to model 0.
  const SModel* m0 = psx_ptr<SModel>(psx_ref<u32>(reg.models));
  EXPECT_EQ(m0->vertex_count, 8);
  // The textured faces of the first model point at the texture's entry.
  const SFace* face = reinterpret_cast<const SFace*>(reinterpret_cast<const u8*>(m0 + 1) + 8 * (8 + 6));
  // The face read here starts 8 * (8 + 6) = 112 bytes behind the model's header. Its texture field
  // holds the address of the shared entry, no longer an index into the file's table.
  EXPECT_EQ(face->texture, psx_addr(Spool_FindTextureEntry(checksum_of("level"))));
  EXPECT_EQ(Spool_GetModel(checksum_of("levelm1"), 0), 1);
  // A checksum that no model has gives 2, which is one past the last index here, so a caller
  // cannot detect a miss by looking for a negative number.
  EXPECT_EQ(Spool_GetModel(0x1234, 0), 2);
  // Without the keep flag the palettes and texture records are gone.
  EXPECT_EQ(reg.texture_data, 0);
  // What remains ends after two model checksums of 4 bytes each and two more words, rounded up to
  // a multiple of 4: 101 bytes would become 104.
  EXPECT_EQ(region_block_size(psx_ptr<void>(reg.data)),
            (reg.model_checksums + 4 * 2 + 4 + 4 - reg.data + 3) & ~3u);
}

// A loaded region is found by its name without regard to case, and asking with another mode queues
// nothing. A waiting environment has no region name yet, so a repeated request has to be matched
// against the waiting requests.
TEST_F(Spool, RequestsFindLoadedAndWaitingRegions) {
  use_region_files({{"LEVEL", small_region("level")}, {"ENV", small_region("env")}});
  EXPECT_EQ(load("LEVEL"), 0);
  EXPECT_EQ(Spool_PSX("level", 0, 0), 0);
  EXPECT_EQ(Spool_PSX("LeVeL", 2, 0), 0);
  EXPECT_FALSE(Spool_Busy());
  s32 env = Spool_PSX("ENV", 1, 0);
  EXPECT_EQ(env, 1);
  EXPECT_EQ(SpoolRegions[1].name[0], 0);  // named when it is opened
  EXPECT_EQ(Spool_PSX("ENV", 1, 0), 1);
  EXPECT_EQ(Spool_PSX("EN", 1, 0), 1);    // another name, given the same unnamed region for now
  Spool_ClearPSX("NOTHERE");
  EXPECT_EQ(SpoolRegions[0].processed, 1);
}

// A waiting request answers for its own name only: "LEVEL" is not "LEVELS.psx".
TEST_F(Spool, AWaitingRequestAnswersForItsWholeName) {
  // The longer name is queued first, so a comparison that stopped at the end of "LEVEL" would
  // match the waiting "LEVELS.psx" and return region 0.
  use_region_files({{"LEVELS", small_region("levels")}, {"LEVEL", small_region("level")}});
  EXPECT_EQ(Spool_PSX("LEVELS", 0, 0), 0);
  EXPECT_EQ(Spool_PSX("LEVEL", 0, 0), 1);
  EXPECT_EQ(Spool_PSX("LEVELS", 0, 0), 0);
  Spool_Sync();
  EXPECT_EQ(Spool_FindRegion("LEVEL"), 1);
  EXPECT_EQ(Spool_FindRegion("LEVELS"), 0);
}

// Fills all 40 regions and asks for one more. The refusal has to leave the ring untouched, or the
// loader would later serve a request that has no region.
TEST_F(Spool, TheFortyFirstRequestGetsNothing) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 41; ++i) files.emplace_back("R" + std::to_string(i) + ".PSX", write_region(small_region("r", 1)));
  use_data_files(files);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(load(("R" + std::to_string(i)).c_str()), i);
  testing::internal::CaptureStderr();
  s32 write = SpoolWriteIndex;
  EXPECT_EQ(Spool_PSX("R40", 0, 0), -1);
  EXPECT_EQ(SpoolWriteIndex, write);
  EXPECT_FALSE(Spool_Busy());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("all 40 regions are taken; R40 is not loaded"), std::string::npos);
}

// Queues every request before the loader runs at all, so the ring has to hold 21 at once. With
// mode 0 each request reserves its own region immediately, which is why the numbers run from 0 to
// 20.
TEST_F(Spool, TwentyOneWaitingRequestsAreAllServed) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 21; ++i) files.emplace_back("Q" + std::to_string(i) + ".PSX", write_region(small_region("q", 1)));
  use_data_files(files);
  for (int i = 0; i < 21; ++i) ASSERT_EQ(Spool_PSX(("Q" + std::to_string(i)).c_str(), 0, 0), i);
  Spool_Sync();
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(SpoolRegions[i].processed, 1) << i;
    EXPECT_EQ(Spool_FindRegion(("q" + std::to_string(i)).c_str()), i);
  }
}

TEST_F(Spool, ANineCharacterAnimatedRegionIsFoundAgain) {
  Region r = small_region("anims");
  r.chunks.push_back(hierarchy_chunk({0, 0}));
  // Two groups of six channels, as many groups as the hierarchy above has entries.
  r.chunks.push_back(animations_chunk({Animation{1, {{Channel{}, Channel{}, Channel{}, Channel{}, Channel{}, Channel{}},
                                                     {Channel{}, Channel{}, Channel{}, Channel{}, Channel{}, Channel{}}}}}));
  use_region_files({{"SKATER123", r}});
  s32 region = load("SKATER123");
  ASSERT_EQ(region, 0);
  EXPECT_EQ(SpoolRegions[0].has_anims, 1);
  // Compares exactly nine characters, so the check does not depend on a terminating zero behind a
  // name of this length.
  EXPECT_EQ(std::string(SpoolRegions[0].name, 9), "SKATER123");
  EXPECT_EQ(Spool_FindRegion("skater123"), 0);
  EXPECT_EQ(Spool_PSX("SKATER123", 0, 0), 0);
  EXPECT_FALSE(Spool_Busy());
  EXPECT_NE(SpoolRegions[0].anim_table, 0u);
  EXPECT_NE(SpoolRegions[0].hierarchy, 0u);
}

// A region record that is reused keeps none of the last file's chunk pointers, whether it was
// cleared on the way or only started afresh (a restart forgets the records without clearing them).
TEST_F(Spool, AReusedRegionKeepsNoChunkPointerOfTheLastFile) {
  Region chunked = small_region("c");
  chunked.chunks.push_back(hierarchy_chunk({0, 0}));
  chunked.chunks.push_back(vertex_colours_chunk({0x00102030, 0x00405060}));
  chunked.chunks.push_back(pulse_chunk({PulseRecord{1, {{10, 20, 30, 4}}, 0, 0}}));
  Region plain = small_region("p");
  plain.chunks.push_back(pulse_chunk({PulseRecord{2, {{1, 2, 3, 4}}, 0, 0}}));
  use_region_files({{"CHUNKED", chunked}, {"PLAIN", plain}});
  // Each pass loads CHUNKED and then PLAIN into region 0; only what happens between the two loads
  // differs.
  for (bool cleared : {true, false}) {
    SCOPED_TRACE(cleared ? "cleared" : "started afresh");
    s32 first = load("CHUNKED");
    ASSERT_EQ(first, 0);
    ASSERT_NE(SpoolRegions[0].hierarchy, 0u);
    ASSERT_NE(SpoolRegions[0].vertex_colours, 0u);
    if (cleared) {
      ClearRegion(first, 1, 0);
      EXPECT_EQ(SpoolRegions[0].hierarchy, 0u);
      EXPECT_EQ(SpoolRegions[0].vertex_colours, 0u);
    } else {
      SetUp();  // a new heap and a fresh region table, the records' pointers left as they were
    }
    ASSERT_EQ(load("PLAIN"), 0);
    EXPECT_EQ(SpoolRegions[0].hierarchy, 0u);
    EXPECT_EQ(SpoolRegions[0].vertex_colours, 0u);
    EXPECT_EQ(SpoolRegions[0].anim_table, 0u);
    // PLAIN has a pulse chunk of its own, so the old pointers must be reset before the new file's
    // chunks are read, not after.
    EXPECT_NE(SpoolRegions[0].pulse_list, 0u);
    // Frees region 0 again, because the next pass expects CHUNKED to be loaded there.
    ClearRegion(0, 1, 0);
  }
}

// Follows the two environment slots and the world list through two replacements. A replaced
// environment's items leave the list and the new one's go to its front, whichever slot is used.
TEST_F(Spool, ThreeEnvironmentsShareTwoSlots) {
  use_region_files({{"ENVA", small_region("a", 3)}, {"ENVB", small_region("b", 2)}, {"ENVC", small_region("c", 4)}});
  s32 a = load("ENVA", 1), b = load("ENVB", 1);
  EXPECT_EQ(EnvRegion[0], a);
  EXPECT_EQ(EnvRegion[1], b);
  EXPECT_STREQ(SpoolRegions[b].name, "ENVB");
  EXPECT_EQ(world_items(), concat(items_of(b), items_of(a)));
  EXPECT_EQ(EnvModelChecksums[1], SpoolRegions[b].model_checksums);
  EXPECT_EQ(Spool_GetEnvIndex(b), 1);
  EXPECT_EQ(Spool_GetEnvIndex(-1), -1);
  // The items' models by checksum, through the world list.
  EXPECT_EQ(Spool_FindEnviroItem(checksum_of("am1")), psx_ptr<::Item>(items_of(a)[1]));
  // Item i uses model i % 2, so the first item of ENVB has model "bm0". In the lookup above, item
  // 1 is the only one of ENVA's three items with "am1".
  EXPECT_EQ(Spool_GetItemModel(psx_ptr<::Item>(items_of(b)[0])), checksum_of("bm0"));
  EXPECT_EQ(Spool_FindEnviroItem(0x1234), nullptr);

  // With both slots taken, EnvReplaceSlot chooses which environment the next load pushes out.
  EnvReplaceSlot = 0;
  load("ENVC", 1);
  EXPECT_EQ(EnvRegion[0], a);  // region a's record was reused for ENVC
  EXPECT_STREQ(SpoolRegions[a].name, "ENVC");
  // items_of(a) now reads ENVC's block, so the list is ENVC's four items followed by ENVB's two.
  EXPECT_EQ(world_items(), concat(items_of(a), items_of(b)));
  EXPECT_EQ(Spool_FindRegion("ENVA"), -1);

  EnvReplaceSlot = 1;
  load("ENVA", 1);
  EXPECT_EQ(EnvRegion[1], b);
  EXPECT_STREQ(SpoolRegions[b].name, "ENVA");
  EXPECT_EQ(world_items(), concat(items_of(b), items_of(a)));

  Spool_ClearEnvironmentRegions();
  EXPECT_EQ(WorldItemList, 0u);
  EXPECT_EQ(EnvRegion[0], -1);
  EXPECT_EQ(EnvRegion[1], -1);
  EXPECT_EQ(SpoolRegions[a].name[0], 0);
}

// Unloading the environment whose items head the world list leaves the other's items alone on it.
TEST_F(Spool, ClearingTheNewestEnvironmentLeavesTheOthersItems) {
  use_region_files({{"ENVA", small_region("a", 3)}, {"ENVB", small_region("b", 2)}});
  s32 a = load("ENVA", 1), b = load("ENVB", 1);
  ASSERT_EQ(world_items(), concat(items_of(b), items_of(a)));
  const std::vector<u32> kept = items_of(a);
  ClearRegion(b, 0, 0);
  EXPECT_EQ(world_items(), kept);
  EXPECT_EQ(EnvRegion[1], -1);
  ClearRegion(a, 0, 0);
  EXPECT_EQ(WorldItemList, 0u);
}

// An environment request reserves a region without naming it, so two queued together are given the
// same number. The clash is settled when the files are opened.
TEST_F(Spool, TwoEnvironmentsQueuedTogetherGetRegionsOfTheirOwn) {
  use_region_files({{"ENVA", small_region("a", 3)}, {"ENVB", small_region("b", 2)}});
  EXPECT_EQ(Spool_PSX("ENVA", 1, 0), 0);
  EXPECT_EQ(Spool_PSX("ENVB", 1, 0), 0);  // both reserved the free region 0
  Spool_Sync();
  // The numbers returned by the requests cannot be used here, since both were 0; the regions are
  // looked up by name once loading is done.
  s32 a = Spool_FindRegion("ENVA"), b = Spool_FindRegion("ENVB");
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(world_items(), concat(items_of(b), items_of(a)));
}

// The recorders below replace game functions by address, so they are plain functions that capture
// nothing and must store their calls in globals. The chunk's first word is enough to tell the
// grids apart: -4096 for ENV and -8192 for PLAIN.
std::vector<std::pair<s32, u32>> zones;
void record_zone(s32 slot, const u32* chunk) { zones.emplace_back(slot, chunk[0]); }
std::vector<s32> cleared_zones;
void record_clear(s32 slot) { cleared_zones.push_back(slot); }

TEST_F(Spool, ZoneGridsBelongToEnvironmentSlots) {
  Region env = small_region("e", 3), plain = small_region("p", 1);
  env.chunks.push_back(zone_chunk(-4096, -4096, 4096, 4096, 1, 1, {{0, 1, 2}}));
  plain.chunks.push_back(zone_chunk(-8192, -8192, 8192, 8192, 1, 1, {{0}}));
  use_region_files({{"ENV", env}, {"PLAIN", plain}});
  // The globals outlive a single run of the test, so entries from an earlier run have to go first.
  zones.clear();
  cleared_zones.clear();
  streaming_test::jump(at::M3dZone_SetZone.address, reinterpret_cast<void*>(&record_zone));
  streaming_test::jump(at::M3dZone_ClearZone.address, reinterpret_cast<void*>(&record_clear));
  load("ENV");  // not as an environment: its grid is not installed
  EXPECT_EQ(zones, (std::vector<std::pair<s32, u32>>{}));
  load("PLAIN", 1);
  EXPECT_EQ(zones, (std::vector<std::pair<s32, u32>>{{0, u32(-8192)}}));
  // ENV is still loaded as an ordinary region, and a request would only find it again. Unloading
  // everything makes the next load read the file anew, this time as an environment.
  Spool_ClearAllPSXs();
  load("ENV", 1);
  EXPECT_EQ(zones, (std::vector<std::pair<s32, u32>>{{0, u32(-8192)}, {0, u32(-4096)}}));
  Spool_ClearEnvironmentRegions();
  EXPECT_EQ(cleared_zones, (std::vector<s32>{0, 0}));
  // Replaces the jumps to the recorders; without this, later tests in the process would still call
  // them.
  bindings_write_jumps();
}

TEST_F(Spool, TheBitsRegionPacksWithBothOptions) {
  use_region_files({{"BITS", small_region("bits")}, {"OTHER", small_region("other")}});
  load("bits");
  ::Texture* t = Spool_FindTextureEntry(checksum_of("bits"));
  // The head of the used list is the latest placement; comparing x with the texture entry confirms
  // that it belongs to this texture.
  const TSPack* placed = psx_ptr<TSPack>(PackUsedList);
  EXPECT_EQ(placed->x, t->x);
  EXPECT_EQ(placed->group, 1);
  // The options must be back at 0 after the load, or OTHER would be packed with them too and would
  // not get group 0.
  EXPECT_EQ(PackOptionA, 0);
  EXPECT_EQ(PackOptionB, 0);
  load("OTHER");
  EXPECT_EQ(psx_ptr<TSPack>(PackUsedList)->group, 0);
}

// Compares block sizes to see what each load keeps. A block loaded with the keep flag retains its
// full size, rounded up to 2048 bytes: a 5000-byte file takes 6144.
TEST_F(Spool, KeepingAndTextureAnimationsDecideWhatStaysOfTheBlock) {
  Region plain = small_region("k");
  Region animated = small_region("t");
  animated.chunks.push_back(texture_anims_chunk({{"Shadow", {{0, 0}}}}));
  std::string plain_file = write_region(plain);
  use_region_files({{"KEEP", plain}, {"ANIMS", animated}, {"ANIMSK", animated}});
  s32 keep = load("KEEP", 0, 1);
  EXPECT_EQ(region_block_size(psx_ptr<void>(SpoolRegions[keep].data)), (plain_file.size() + 2047) / 2048 * 2048);
  EXPECT_EQ(SpoolRegions[keep].texture_data, 1);
  // A chunk 69 does not cut the block before its model checksums and texture table.
  s32 anims = load("ANIMS");
  RegionTables t = region_tables(SpoolRegions[anims]);
  u32 end = psx_addr(t.textures + t.texture_count);
  EXPECT_EQ(region_block_size(psx_ptr<void>(SpoolRegions[anims].data)), ((end - SpoolRegions[anims].data) + 3) & ~3u);
  s32 kept = load("ANIMSK", 0, 1);
  EXPECT_EQ(SpoolRegions[kept].texture_data, 1);
  ::Texture* shared = Spool_FindTextureEntry(checksum_of("t"));
  // ANIMS and ANIMSK were built from the same region, so both count on one texture entry, and
  // clearing one of them must leave the entry to the other.
  EXPECT_EQ(shared->usage, 2);
  ClearRegion(anims, 1, 0);
  EXPECT_EQ(shared->usage, 1);
}

TEST_F(Spool, ClearingWithTheRecordKeptOnlyLowersTheCounts) {
  use_region_files({{"LEVEL", small_region("level")}});
  s32 r = load("LEVEL");
  ::Texture* t = Spool_FindTextureEntry(checksum_of("level"));
  ClearRegion(r, 0, 1);
  // A count of 0 does not remove the entry here: the lookup below still finds the same one.
  EXPECT_EQ(t->usage, 0);
  EXPECT_EQ(Spool_FindTextureEntry(checksum_of("level")), t);
  EXPECT_EQ(SpoolRegions[r].processed, 1);
  EXPECT_STREQ(SpoolRegions[r].name, "LEVEL");
  EXPECT_NE(SpoolRegions[r].data, 0u);
  // Numbers outside the 40 regions, below or above, must be ignored; the test only needs these
  // calls to return.
  ClearRegion(-1, 1, 0);
  ClearRegion(255, 1, 0);
}

TEST_F(Spool, ABackupHoldsTheWholeFileAndPutsItBack) {
  // The items alone take 900 * 36 = 32,400 bytes, which already passes the 30,000 checked below.
  Region r = small_region("b", 900);  // a file longer than 30,000 bytes
  std::string file = write_region(r);
  ASSERT_GT(file.size(), 30000u);
  use_region_files({{"BIG", r}});
  s32 region = load("BIG", 2, 1);  // raw (loaded, not prepared), kept whole when prepared
  u8* data = psx_ptr<u8>(SpoolRegions[region].data);
  // Compares the block with the original file byte by byte. The data pointer is taken once and
  // stays usable because both the preparation and the restore work on the block in place.
  auto holds_file = [&] { return std::string(reinterpret_cast<char*>(data), file.size()) == file; };
  ASSERT_TRUE(holds_file());
  PSX_Backup(region);
  ProcessNewPSX(region);
  EXPECT_FALSE(holds_file());
  PSX_Restore(region);
  EXPECT_TRUE(holds_file());
  EXPECT_EQ(PSXBackups[region], 0u);
  // An unchanged amount of free heap shows that a second restore releases nothing.
  u32 free = heap_free();
  PSX_Restore(region);  // no backup: nothing
  EXPECT_EQ(heap_free(), free);
}

// GoogleTest runs suites whose names end in DeathTest before the others, so the child processes
// start before other tests have run.
class SpoolDeathTest : public Spool {};

TEST_F(SpoolDeathTest, EveryKindOfDamageStopsWithWhatToDo) {
  // Structures that overlap would be read after the preparation rewrote them in place; words at
  // unaligned offsets cannot be read as words; the zeros behind a file's end are not the file's.
  const std::pair<const char*, const char*> faults[] = {
      {"face-size-0", "a face has size 0"},
      // The walks over a model's faces stop at such a face; the check refuses it.
      {"face-size-12", "a face is not a whole number of words of at least 16 bytes"},
      {"face-size-unaligned", "a face is not a whole number of words of at least 16 bytes"},
      {"index-past-table", "a face names a texture past the texture table"},
      {"no-end-tag", "the chunk list has no end tag"},
      {"offset-past-file", "a model lies past the file"},
      {"two-models-one-offset", "model 1 overlaps model 0"},
      {"vertices-over-chunk-list", "the chunk list overlaps model [0-9]+"},
      {"model-in-texture-records", "model 0 overlaps texture record 0"},
      {"chunk-list-over-items", "the chunk list overlaps the items"},
      {"unaligned-model-offset", "model 0 lies at the unaligned offset [0-9]+"},
      {"unaligned-chunk", "chunk 0 \\(tag 127\\) is 2 bytes long, not a whole number of words"},
      {"model-in-padding", "a model lies past the file"},
  };
  // For each fault, the tool program writes a damaged ZENVA.PSX, and a child process then tries to
  // load it.
  for (auto [fault, reason] : faults) {
    std::string dir = test_temp_dir(std::string("fault-") + fault);
    ProgramRun run = run_program({tool_program("make_psx_region"), "--region", "ZENVA", dir + "/ZENVA.PSX", "--fault", fault});
    // The tool has to succeed, or there would be no damaged file and the load would fail for
    // another reason.
    ASSERT_EQ(run.exit_code, 0) << run.output;
    use_data_files({{"ZENVA.PSX", read_file(dir + "/ZENVA.PSX")}});
    // The block runs in a child process, so neither its exit nor the environment variable reaches
    // the later rounds. The reasons go into a regular expression, which is why literal parentheses
    // are escaped and offsets are written as [0-9]+.
    EXPECT_EXIT(
        {
          setenv("ZEPT_HEADLESS", "1", 1);
          StreamingTest::SetUp();  // PS1 memory is shared with the earlier children
          load("ZENVA", 1);
        },
        testing::ExitedWithCode(1),
        contains_regex(std::string("ZENVA.psx is damaged \\(") + reason + "\\). Delete .*Manifest.txt to extract"))
        << fault;
  }
}

}  // namespace
