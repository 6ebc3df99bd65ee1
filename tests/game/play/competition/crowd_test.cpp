// The crowd of the arenas: where it plays at all, the loop's wandering volumes one side at a
// time, cheers and groans by score, and the noises small bails queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/engine/sound/sound.h"
#include "game/engine/utils/utils.h"
#include "game/play/competition/competition.h"
#include "tests/game/engine/engine_test.h"
#include "tests/support/psx_redirect.h"

namespace {

// The log is at file scope because the redirects install plain functions, which have no fixture to
// write to.
std::vector<std::string> calls;
std::string n(s32 v) { return std::to_string(v); }
// Returns a non-zero voice that differs from the 0x20 of record_play_lr, so a later ModifyVol or
// Stop on 16 shows that the loop's own voice was kept and used.
u32 record_play(s32 sound, s32 volume, s32 variation) {
  calls.push_back("PlayX(" + n(sound) + "," + n(volume) + "," + n(variation) + ")");
  return 0x10;
}
u32 record_play_lr(s32 sound, s32 left, s32 right, s32 variation) {
  calls.push_back("PlayLR(" + n(sound) + "," + n(left) + "," + n(right) + "," + n(variation) + ")");
  return 0x20;
}
void record_volume(u32 voice, s32 left, s32 right) {
  calls.push_back("ModifyVol(" + n(static_cast<s32>(voice)) + "," + n(left) + "," + n(right) + ")");
}
void record_stop(u32 voice) { calls.push_back("Stop(" + n(static_cast<s32>(voice)) + ")"); }
// Answers with a constant and logs nothing, so pitch queries never show up in the expected
// strings.
s32 record_pitch(u32) { return 4096; }

constexpr s32 kArena = 3, kStreet = 0;  // rows with and without the crowd

class Crowd : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    psx_test_redirect(at::SFX_PlayX.address, &record_play);
    psx_test_redirect(at::SFX_PlayLR.address, &record_play_lr);
    psx_test_redirect(at::SFX_ModifyVol.address, &record_volume);
    psx_test_redirect(at::SFX_Stop.address, &record_stop);
    psx_test_redirect(at::SFX_GetVoicePitch.address, &record_pitch);
    calls.clear();
    GameMode = GAMEMODE_CAREER;
    LevelIndex = kArena;
    Redbook_InitialRand(RANDOM_LEVEL_SEED);
  }
  // Empties the log as it reads it, so each expectation covers only the calls made since the
  // previous one.
  static std::string taken() {
    std::string text;
    for (const std::string& c : calls) text += c + ";";
    calls.clear();
    return text;
  }
};

TEST_F(Crowd, NothingPlaysOutsideCareerRunsOnCrowdLevels) {
  // Each case breaks just one of the two conditions: the first has the wrong mode on a crowd
  // level, the second the right mode on a level without a crowd.
  struct Case {
    s32 mode, level;
  } cases[] = {{3, kArena}, {GAMEMODE_CAREER, kStreet}};
  for (const Case& c : cases) {
    GameMode = c.mode;
    LevelIndex = c.level;
    Redbook_InitialRand(RANDOM_LEVEL_SEED);
    // Starting from a non-zero queue shows that neither the updates play from it nor the landing
    // or bail changes it.
    CrowdPendingNoises = 3;
    Crowd_Start();
    for (int i = 0; i < 100; ++i) Crowd_Update();
    Crowd_TrickLanded(9000);
    Crowd_Bail(50);
    Crowd_RandomNoise(8192);
    Crowd_Stop();
    EXPECT_EQ(taken(), "") << c.mode << " " << c.level;
    EXPECT_EQ(CrowdPendingNoises, 3);
    // The generator has not moved.
    const s32 next = Redbook_Rnd(1 << 20);
    // The same seed repeats the same sequence, so equal first draws mean that none of the calls
    // above consumed one.
    Redbook_InitialRand(RANDOM_LEVEL_SEED);
    EXPECT_EQ(next, Redbook_Rnd(1 << 20));
  }
}

TEST_F(Crowd, TheLoopsSidesMoveOneAtATimeTowardsTheirTargets) {
  Crowd_Start();
  EXPECT_EQ(taken(), "PlayX(44,0,0);");
  EXPECT_EQ(CrowdVoice, 0x10u);
  // The five updates fit steps of at most 100 sent on at two thirds: left goes 100, 200, 250 and
  // is heard as 66, 133, 166. Only then does right go 100, 150, heard as 66, 100.
  CrowdTargetL = 250;
  CrowdTargetR = 150;
  for (int i = 0; i < 5; ++i) Crowd_Update();
  EXPECT_EQ(taken(), "ModifyVol(16,66,0);ModifyVol(16,133,0);ModifyVol(16,166,0);ModifyVol(16,166,66);ModifyVol(16,166,100);");
  EXPECT_EQ(Crowd_MoveTowards(CrowdVolumeL, 250, 100), 0);

  // At their targets, a 1-in-30 draw picks new ones, left then right.
  Redbook_InitialRand(RANDOM_LEVEL_SEED);
  // The draws are rehearsed here in the order Crowd_Update makes them. The misses are counted in
  // frames, so the replay needs frames + 1 updates to include the hit, and that last one only sets
  // targets without sending a volume.
  s32 frames = 0, left = 0, right = 0;
  while (Redbook_Rnd(30) != 0) ++frames;
  left = Redbook_Rnd(8192), right = Redbook_Rnd(8192);
  Redbook_InitialRand(RANDOM_LEVEL_SEED);
  for (int i = 0; i <= frames; ++i) Crowd_Update();
  EXPECT_EQ(taken(), "");
  EXPECT_EQ(CrowdTargetL, left);
  EXPECT_EQ(CrowdTargetR, right);

  Crowd_Stop();
  EXPECT_EQ(taken(), "Stop(16);");
  EXPECT_EQ(CrowdVoice, 0u);
}

TEST_F(Crowd, LandingsCheerAndBailsGroanByTheirScore) {
  // Volumes follow score * 16384 / 1000, with the score capped at 1000: a landing of 126 gives
  // 2064. A bail's sound 47 does not drop below 4096, which is why 249 and 250 match, and sound 46
  // joins from 250 at half the volume.
  struct Case {
    bool landing;
    s32 score;
    const char* sounds;
  } cases[] = {
      {true, 0, ""},
      {true, 125, ""},
      {true, 126, "PlayX(48,2064,0);PlayX(46,2064,0);"},
      {true, 1000, "PlayX(48,16384,0);PlayX(46,16384,0);"},
      {true, 1001, "PlayX(48,16384,0);PlayX(46,16384,0);"},
      {true, 8000, "PlayX(48,16384,0);PlayX(46,16384,0);PlayX(49,16384,0);"},
      {false, 249, "PlayX(47,4096,0);"},
      {false, 250, "PlayX(46,2048,0);PlayX(47,4096,0);"},
      {false, 1000, "PlayX(46,8192,0);PlayX(47,16384,0);"},
      {false, 1001, "PlayX(46,8192,0);PlayX(47,16384,0);"},
  };
  for (const Case& c : cases) {
    if (c.landing) Crowd_TrickLanded(c.score);
    else Crowd_Bail(c.score);
    EXPECT_EQ(taken(), c.sounds) << c.landing << " " << c.score;
  }
}

TEST_F(Crowd, SmallBailsQueueNoisesThatLandingsClear) {
  // A bail under 100 adds two noises and a landing under 100 takes one away, while a score of 100
  // or more empties the queue in either case.
  Crowd_Bail(50);
  EXPECT_EQ(CrowdPendingNoises, 2);
  Crowd_Bail(99);
  EXPECT_EQ(CrowdPendingNoises, 4);
  Crowd_TrickLanded(99);
  EXPECT_EQ(CrowdPendingNoises, 3);
  Crowd_TrickLanded(100);
  EXPECT_EQ(CrowdPendingNoises, 0);
  Crowd_Bail(50);
  Crowd_Bail(100);
  EXPECT_EQ(CrowdPendingNoises, 0);

  // A queued noise plays on a 1-in-50 draw at the queue's volume, its sides drawn left first.
  Crowd_Bail(50);
  // Drops what the earlier bails and landings logged, so that only the queued noise is compared
  // below.
  taken();
  Redbook_InitialRand(RANDOM_LEVEL_SEED);
  s32 frames = 0;
  while (Redbook_Rnd(50) != 0) ++frames;
  // The factor 2 is the queue length at that moment, so a longer queue plays louder. A draw of 0
  // gives 90 * 2 * 8192 / 100 = 14745.
  const s32 left = (90 + Redbook_Rnd(20)) * 2 * 8192 / 100, right = (90 + Redbook_Rnd(20)) * 2 * 8192 / 100;
  Redbook_InitialRand(RANDOM_LEVEL_SEED);
  for (int i = 0; i <= frames; ++i) Crowd_Update();  // no loop playing: only the queue draws
  EXPECT_EQ(taken(), "PlayLR(50," + n(left) + "," + n(right) + ",0);");
  EXPECT_EQ(CrowdPendingNoises, 1);
}

}  // namespace
