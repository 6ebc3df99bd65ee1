// Command points fired by crossings, and restart points: their name tables, the current one and
// putting the skaters on it.
#include <gtest/gtest.h>

#include "game/engine/utils/utils.h"
#include "tests/game/play/trigger/trigger_world.h"

namespace {

using namespace trigger_test;

// Each test loads a trigger file described as text, drives it with collision passes or restart
// calls, and reads the effects back. take_log empties the log as it returns it, so an expectation
// covers only what ran since the previous take_log.
class Points : public TriggerWorld {};

// Sound numbers 0, 1 and 2 tell which node's list ran. A pass runs one point of the id, the newest
// first, and skips a point that has run for as long as passes keep touching it. So 1 runs, then 0,
// then nothing, until a pass without the id starts the turn again at 1.
TEST_F(Points, PointsWithOneIdRunInTurnOncePerCrossing) {
  load(R"(
node point   # 0: older
id 0x1234
cmd 105 0
node point   # 1: newer
id 0x1234
cmd 105 1
node point   # 2: same bucket, another id
id 0x5534
cmd 105 2
)");
  CRindo* skater = make_skater();
  Skater1 = skater;
  collision_pass(skater, {0x1234});
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(1,8192,0)"}));
  collision_pass(skater, {0x1234});
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(0,8192,0)"}));
  collision_pass(skater, {0x1234});
  collision_pass(skater, {0x1234});
  EXPECT_TRUE(take_log().empty());
  collision_pass(skater, {});
  collision_pass(skater, {0x1234});
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(1,8192,0)"}));
  collision_pass(skater, {0x34});  // the bucket of the low byte, no point of that id
  EXPECT_TRUE(take_log().empty());
}

TEST_F(Points, EachPlayerHasItsOwnCrossing) {
  load("node point\nid 7\ncmd 105 7\n");
  CRindo* second = make_skater();
  CRindo* first = make_skater();
  Skater1 = first;
  Skater2 = second;
  collision_pass(first, {7});
  collision_pass(second, {7});
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(7,8192,0)", "SFX_PlayX(7,8192,0)"}));
  // Still on the face from its last pass, so this crossing adds no sound.
  collision_pass(first, {7});
  collision_pass(second, {});
  collision_pass(second, {7});
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(7,8192,0)"})) << "player 2 only, after a pass away from it";
  SCommandPoint* point = GetCommandPoint(0);
  // Three crossings: one by each player, then the second player's return. The first player's
  // repeated pass raises neither count.
  EXPECT_EQ(point->touched, 3);
  EXPECT_EQ(point->executed, 3);
}

// Ids 1 and 257 (0x101) share the low byte 1, so one bucket holds a chain of two points, and the
// item node's id 2 fills another. Free memory is read before the load, so the points and the file
// must both be given back for it to match.
TEST_F(Points, DeletingFreesEveryPoint) {
  const u32 free_before = Mem_GetFree(1);
  load("node point\nid 1\nnode point\nid 257\nnode item\nid 2\n");
  Trig_DeleteCommandPoints();
  EXPECT_EQ(CommandPoints, 0u);
  for (u32 bucket : CommandPointHash) EXPECT_EQ(bucket, 0u);
  Trig_DeleteTrigFile();
  EXPECT_EQ(Mem_GetFree(1), free_before);
}

TEST_F(Points, RestartNameTables) {
  std::string file;
  // Names run hx0, Hx1 and so on to Hx21, the odd ones with a capital H. The main table fills at
  // Hx19, while the HORSE table takes the 11 odd ones, Hx21 included, though the main table had no
  // room for it.
  for (int i = 0; i < 22; ++i) file += "node restart\nname " + std::string(i % 2 ? "Hx" : "hx") + std::to_string(i) + "\n";
  testing::internal::CaptureStderr();
  load(file);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(RestartNameCount, 20);
  EXPECT_STREQ(psx_ptr<const char>(RestartNames[19]), "Hx19");
  EXPECT_EQ(HorseRestartNameCount, 11) << "capital H only";
  EXPECT_STREQ(psx_ptr<const char>(HorseRestartNames[0]), "Hx1") << "the table behind is kept";
  EXPECT_STREQ(psx_ptr<const char>(HorseRestartNames[10]), "Hx21");
  EXPECT_NE(err.find("trigger: the restart points hold 20 names; \"hx20\" and any after it are left out"),
            std::string::npos)
      << err;

  // Command 2 replaces the list, as far as it holds.
  std::string names = "cmd 2";
  for (int i = 0; i < 25; ++i) names += " N" + std::to_string(i);
  Trig_DeleteTrigFile();
  load("node start\n" + names + "\nnode restart\nname H_1\n");
  EXPECT_EQ(RestartNameCount, 20);
  EXPECT_STREQ(psx_ptr<const char>(RestartNames[0]), "N0");
  EXPECT_STREQ(psx_ptr<const char>(RestartNames[19]), "N19");
  // H_1 comes from the restart node, not the command's list, and still reaches the HORSE table
  // while the main one is full of N names.
  EXPECT_EQ(HorseRestartNameCount, 1);
  EXPECT_STREQ(psx_ptr<const char>(HorseRestartNames[0]), "H_1");

  Trig_DeleteTrigFile();
  EXPECT_EQ(RestartNameCount, 0);
  EXPECT_EQ(HorseRestartNameCount, 0);
}

TEST_F(Points, SetRestartFindsTheFirstNodeOfAName) {
  load("node restart\nname Re_A\nnode restart\nname RE_B\nnode restart\nname re_b\n");
  // Case is ignored, so nodes 1 and 2 both match and the lower index wins.
  Trig_SetRestart("re_B");
  EXPECT_EQ(CurrentRestart, 1);
  // A prefix is no match, and a failed search clears the current point instead of keeping node 1.
  Trig_SetRestart("Re_");
  EXPECT_EQ(CurrentRestart, NO_NODE);
}

TEST_F(Points, FudgeAnglesTurnsTheSkaterRound) {
  CRindo* skater = make_skater();
  item_angles(skater) = {100, 0, 200};
  FudgeAngles(skater);
  EXPECT_EQ(item_angles(skater).x, 0);
  EXPECT_EQ(item_angles(skater).y, 2048);
  EXPECT_EQ(item_angles(skater).z, 0);
  // 4096 stands for 1.0. The columns are right, up and forward; up is negative because y points
  // down.
  const s16 half_turn[3][3] = {{4096, 0, 0}, {0, -4096, 0}, {0, 0, 4096}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(skater->matrix.m[r][c], half_turn[r][c]) << r << c;
  EXPECT_EQ(skater->forward.z, 4096);
  EXPECT_EQ(skater->up.y, -4096);

  item_angles(skater).y = 3000;
  FudgeAngles(skater);
  // A full turn is 4096, so 3000 + 2048 = 5048 wraps to 952.
  EXPECT_EQ(item_angles(skater).y, 952);
  CVector right, forward;
  // The expected axes are the unturned ones rotated by the final angle, 952, not by the 3000 set
  // before the call.
  Utils_RotateY(right, CVector{-4096, 0, 0}, 952);
  Utils_RotateY(forward, CVector{0, 0, -4096}, 952);
  EXPECT_EQ(skater->matrix.m[0][0], right.x);
  EXPECT_EQ(skater->matrix.m[2][0], right.z);
  EXPECT_EQ(skater->matrix.m[0][2], forward.x);
  EXPECT_EQ(skater->matrix.m[2][2], forward.z);
  EXPECT_EQ(skater->forward.x, forward.x);
  EXPECT_EQ(skater->forward.z, forward.z);
}

TEST_F(Points, SkatersArePutOnTheRestartPoint) {
  const char* file = R"(
node restart    # 0
pos 5 -10 20
angles 7 0 9
name Re_Start
cmd 105 3
node restart    # 1
pos -50 0 0
angles 0 1024 0
name RE_2P
)";
  load(file);
  CRindo* other = make_skater();
  // The skater made last heads the list, which decides who gets the second player's point below.
  CRindo* first = make_skater();
  Trig_SetRestart("Re_Start");
  Trig_ExecuteRestart();
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(3,8192,0)"}));
  for (CRindo* s : {first, other}) {
    EXPECT_EQ(item_position(s), units(5, -10, 20));
    EXPECT_EQ(s->pos_before, units(5, -10, 20));
    EXPECT_EQ(item_angles(s).y, 2048);
    EXPECT_EQ(item_angles(s).x, 0);
  }

  // Two views: the first on the list goes to the second player's point; without one, 100 units
  // along its forward vector.
  NumPlayers = 2;
  Trig_ExecuteRestart();
  EXPECT_EQ(item_position(first), units(-50, 0, 0));
  // The point's 1024 plus the half turn of 2048.
  EXPECT_EQ(item_angles(first).y, 3072);
  EXPECT_EQ(item_position(other), units(5, -10, 20));
  Trig_DeleteTrigFile();
  load("node restart\npos 5 -10 20\nname Re_Start\n");
  // Set by node index, since the file has just been replaced.
  CurrentRestart = 0;
  Trig_ExecuteRestart();
  // Facing 2048 the forward vector is +z, so 20 + 100 = 120. Only the position is moved along;
  // pos_before stays on the point itself.
  EXPECT_EQ(item_position(first), units(5, -10, 120));
  EXPECT_EQ(first->pos_before, units(5, -10, 20));
  EXPECT_EQ(item_position(other), units(5, -10, 20));
  // Not in HORSE.
  GameMode = GAMEMODE_HORSE;
  // NumPlayers is still 2, so the mode alone holds back the 100-unit step.
  Trig_ExecuteRestart();
  EXPECT_EQ(item_position(first), units(5, -10, 20));
}

TEST_F(Points, WithoutACurrentPointTheFirstIsTaken) {
  load("node marker\nnode restart\npos 1 2 3\nname Re_1\nnode restart\npos 4 5 6\nname Re_2\n");
  CRindo* skater = make_skater();
  EXPECT_EQ(CurrentRestart, NO_NODE);
  Trig_SetRestart("Re_3");  // a name the file lacks
  Trig_ExecuteRestart();
  // The marker is node 0, so the first restart node is 1. The fall-back is also stored as the
  // current point.
  EXPECT_EQ(CurrentRestart, 1);
  EXPECT_EQ(item_position(skater), units(1, 2, 3));

  Trig_DeleteTrigFile();
  load("node marker\n");
  // A position no node uses, so that any move by the restart would show.
  item_position(skater) = units(9, 9, 9);
  testing::internal::CaptureStderr();
  Trig_ExecuteRestart();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("trigger: the level has no restart point"), std::string::npos);
  EXPECT_EQ(item_position(skater), units(9, 9, 9));
}

}  // namespace
