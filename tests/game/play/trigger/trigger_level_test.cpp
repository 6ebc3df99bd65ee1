// The synthetic game's level end to end: its trigger file and regions from a Data folder through
// the file module and level streaming, then a fake skater's collision passes crossing the
// level's trigger faces, and the restart points it is put on.
#include <gtest/gtest.h>

#include "tests/game/play/trigger/trigger_world.h"
#include "tests/support/streaming_fixture.h"
#include "tools/make_psx_region/psx_region.h"

namespace {

using namespace trigger_test;
using psx_region::checksum_of;

class TriggerLevel : public streaming_test::StreamingTest {
 protected:
  void SetUp() override {
    StreamingTest::SetUp();
    begin_stage();
  }
  void TearDown() override {
    end_stage();
    StreamingTest::TearDown();
  }
  static std::string last_request() {
    const SpoolRequest& q = SpoolRequests[(SpoolWriteIndex + s32(request_count) - 1) % s32(request_count)];
    return q.in_use ? std::string(q.file_name, strnlen(q.file_name, sizeof q.file_name)) : "";
  }
  static std::string region_name(s32 region) { return region < 0 ? "" : SpoolRegions[region].name; }
  // The background of that number.
  static const CBackground* background(s16 number) {
    for (CBody* b = BackgroundList; b; b = next_body(b))
      if (static_cast<const CBackground*>(b)->number == number) return static_cast<const CBackground*>(b);
    return nullptr;
  }
};

TEST_F(TriggerLevel, TheSyntheticLevelPlays) {
  std::vector<std::pair<std::string, std::string>> data;
  for (const auto& f : psx_region::demo_level()) data.emplace_back(f.name + ".PSX", psx_region::write_region(f.region));
  data.emplace_back("LEVEL1_T.TRG", trg::demo_file());
  use_data_files(data);

  Trig_InitialParseTRGFile("LEVEL1_T");
  // The start script loaded the level's regions and the first environment, and waited for them.
  const s32 level = Spool_FindRegion("ZLEVEL"), models = Spool_FindRegion("ZANIM");
  ASSERT_GE(level, 0);
  ASSERT_GE(models, 0);
  EXPECT_EQ(SpoolRegions[level].processed, 1);
  EXPECT_EQ(region_name(EnvRegion[0]), "ZENVA");
  EXPECT_EQ(SpoolRegions[EnvRegion[0]].processed, 1);
  EXPECT_FALSE(Spool_Busy());
  EXPECT_STREQ(psx_ptr<const char>(ObjectModelRegion), "ZANIM");
  EXPECT_EQ(ExtraAnimatedRegion, models);
  EXPECT_EQ(SkyColour, 0x181820);
  EXPECT_GE(Spool_FindRegion("C_TAXI"), 0) << "the taxi's region";
  // The taxi's engine is heard as it is made.
  EXPECT_EQ(take_log(), (Log{"Db_UpdateSky", "Redbook_XAAllow(1)", "SetFoggingParams(10,6000,2048)", "SFX_PlayX(113,0,0)"}));
  EXPECT_EQ(made_objects(), (Log{"CScriptOnlyBaddy(23)", "CPlatform(20)", "CPlatform(7)", "CPowerUp(31)", "CPowerUp(30)",
                                  "CPowerUp(29)", "CPowerUp(28)", "CPowerUp(27)", "CPowerUp(8)", "CCar(13)",
                                  "CTrickOb(33)", "CTrickOb(16)", "CamPt(17)", "CLight(18)"}));
  EXPECT_EQ(count(BackgroundList), 0) << "the skies come with the run's restart point";
  EXPECT_EQ(count(PlatformList), 2);
  EXPECT_EQ(count(PowerUpList), 6);
  EXPECT_EQ(count(SuspendedList), 1) << "the car waits to be woken";
  EXPECT_EQ(count(BaddyList), 1) << "the lift's signaller, awake";
  EXPECT_EQ(RestartNameCount, 4);
  EXPECT_EQ(HorseRestartNameCount, 2);

  // The run starts at the file's first restart point, whose pulse makes the rails: the one over the
  // ramp and the one along the quarter pipes' lips. Its list makes the two skies of the level's
  // region and hides the second; the object-model region is the animated one again.
  CRindo* skater = make_skater();
  skater->sequence_open = 1;  // a combo takes the gaps as its tricks
  Skater1 = skater;
  Trig_ExecuteRestart();
  EXPECT_EQ(CurrentRestart, 2);
  EXPECT_EQ(item_position(skater), units(0, -10, -150));
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(3,8192,0)"}));
  ASSERT_NE(RailList, nullptr);
  ASSERT_NE(RailList->next, nullptr);
  EXPECT_EQ(join({RailList->first_node, RailList->next->first_node}), "34,14");
  ASSERT_EQ(count(BackgroundList), 2);
  EXPECT_TRUE(background(1)->flags & ITEM_HIDDEN_VIEW1) << "the second sky hidden";
  EXPECT_FALSE(background(0)->flags & ITEM_HIDDEN_VIEW1);
  EXPECT_EQ(BackgroundList->region, level) << "the skies are the level region's models";
  EXPECT_STREQ(psx_ptr<const char>(ObjectModelRegion), "ZANIM");

  // The first environment's trigger puts the second sky in place of the first.
  collision_pass(skater, {checksum_of("zenvatrigger")});
  EXPECT_TRUE(take_log().empty());
  EXPECT_TRUE(background(0)->flags & ITEM_HIDDEN_VIEW1);
  EXPECT_FALSE(background(1)->flags & ITEM_HIDDEN_VIEW1);

  // The first environment's wall: the platform again, the second environment asked for, a gap
  // opened; crossing on in the next pass does nothing.
  collision_pass(skater, {checksum_of("zenvawall")});
  EXPECT_TRUE(take_log().empty());
  EXPECT_EQ(PlatformList->trigger_node, 7) << "the platform again";
  EXPECT_EQ(count(PlatformList), 3);
  EXPECT_EQ(last_request(), "ZENVB.psx");
  EXPECT_EQ(skater->gap_count, 1);
  collision_pass(skater, {checksum_of("zenvawall")});
  EXPECT_TRUE(take_log().empty());
  Spool_Sync();
  EXPECT_EQ(region_name(EnvRegion[1]), "ZENVB");

  // A crate of the first environment wakes nothing yet: it makes the script object, asleep.
  collision_pass(skater, {checksum_of("zenvacrate")});
  EXPECT_TRUE(take_log().empty());
  ASSERT_EQ(count(SuspendedList), 2);
  EXPECT_EQ(SuspendedList->trigger_node, 10);
  EXPECT_TRUE(SuspendedList->state_flags & BODY_TRIGGER_MADE);
  EXPECT_FALSE(SuspendedList->state_flags & BODY_SUSPENDABLE);

  // The second environment's floor: the third asked for, the gap awarded, the restart moved.
  queue_a_message();
  collision_pass(skater, {checksum_of("zenvbfloor")});
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(161,8192,0)", "Front_SaveGameState"}));
  ASSERT_EQ(skater->panel.trick_count, 1) << "the gap, the combo's trick";
  EXPECT_STREQ(psx_ptr<const char>(skater->panel.tricks[0].name), "Crate Gap");
  EXPECT_EQ(skater->panel.tricks[0].score, 100);
  EXPECT_TRUE(messages_cleared()) << "a new restart point clears the messages";
  EXPECT_EQ(last_request(), "ZENVC.psx");
  EXPECT_EQ(CurrentRestart, 3);
  EXPECT_STREQ(trig_restart_name(CurrentRestart), "H_North");

  // Started again there in place: every background is killed with the other objects, and the
  // restart point's list makes the run's skies anew, the evening's hidden again.
  DeleteList(BackgroundList);
  ASSERT_EQ(count(BackgroundList), 0);
  Trig_ExecuteRestart();
  ASSERT_EQ(count(BackgroundList), 2);
  EXPECT_FALSE(background(0)->flags & ITEM_HIDDEN_VIEW1);
  EXPECT_TRUE(background(1)->flags & ITEM_HIDDEN_VIEW1);
  EXPECT_EQ(item_position(skater), units(-60, -10, -150));
  EXPECT_EQ(skater->pos_before, units(-60, -10, -150));
  EXPECT_EQ(item_angles(skater).y, 2048);
  const s16 facing[3][3] = {{4096, 0, 0}, {0, -4096, 0}, {0, 0, 4096}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(skater->matrix.m[r][c], facing[r][c]) << r << c;
  EXPECT_EQ(skater->forward.z, 4096);

  // The gap across the rail: crossing its first face opens the rail gap, which ends at the same
  // point; crossing the second (a pass later) hands it to the rail code, which scores it in a grind.
  // The rail and the box beside it stand on the first environment, which the skater went on from.
  Spool_PSX("ZENVA", spool_type_environment, 0);
  Spool_Sync();
  skater->gap_count = 0;
  collision_pass(skater, {checksum_of("zenvagap")});
  ASSERT_EQ(skater->gap_count, 1);
  EXPECT_EQ(skater->gap_ids[0], 20001);
  collision_pass(skater, {});
  collision_pass(skater, {checksum_of("zenvagap")});
  ASSERT_NE(skater->rail_gap, 0u);
  EXPECT_STREQ(psx_ptr<const char>(psx_ref<SGap>(skater->rail_gap).name), "Rail Gap");
  // Each crossing kills the box beside the rail; no gap is awarded at the rail gap's end point.
  EXPECT_TRUE(take_log().empty()) << "a rail gap is not awarded at its end point";

  Trig_DeleteCommandPoints();
  Trig_DeleteTrigFile();
  EXPECT_EQ(TrigFile, 0u);
}

}  // namespace
