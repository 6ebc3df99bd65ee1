// Script-only objects: death when the script ends, the positional sound's period and volume,
// the smoke jet a second jet command replaces, and the rain round the skater.
#include <algorithm>
#include <vector>

#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/sound/sound.h"
#include "runtime/vcall/psx_vcall.h"
#include "game/world/effects/effects.h"
#include "tests/game/play/script/script_fixture.h"

using namespace trigger_test;

namespace {

u32 rec_play_pos(s32 sound, const CVector*, s32) {
  note("SFX_PlayPos(" + std::to_string(sound) + ")");
  SfxLastBaseVolume = 50;
  return 0x30;
}
void rec_modify_pos(u32 voices, const CVector*, s32) {
  note("SFX_ModifyPos(" + join({s32(voices), LogicSteps, GSfxVolume}) + ")");
}

class ScriptOnly : public Script {
 protected:
  void SetUp() override {
    // The jets' class and what it reads, with the class's rows bound now that they are seeded
    // (the process may have bound the tables before any test seeded them).
    for (const char* module : {"bits", "effects", "camera"}) game_image_seed(module);
    bindings_install();
    Script::SetUp();
    psx_test_redirect(at::SFX_PlayPos.address, &rec_play_pos);
    psx_test_redirect(at::SFX_ModifyPos.address, &rec_modify_pos);
    LogicSteps = 0;
    GSfxVolume = 0x3000;
  }
  static CScriptOnlyBaddy* make_runner(const std::vector<u16>& tokens) {
    const u8* data = load_script(tokens, {0x4100});
    auto* b = static_cast<CScriptOnlyBaddy*>(at::CItem_New(sizeof(CScriptOnlyBaddy)));
    std::memset(b, 0, sizeof(CScriptOnlyBaddy));
    CScriptOnlyBaddy_CScriptOnlyBaddy(b, data, 2);
    take_log();
    return b;
  }
  static void frames(CBody* b, int n) {
    for (int i = 0; i < n; ++i, ++LogicSteps) vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI>(b);
  }
};

TEST_F(ScriptOnly, AScriptThatEndsAtOnceDiesOnTheNextFrameAndPulsesOnce) {
  CScriptOnlyBaddy* b = make_runner({0x4100});
  EXPECT_EQ(BaddyList, b);
  EXPECT_EQ(b->flags & 0x41, 0x41);
  EXPECT_EQ(b->object_type, 203);
  frames(b, 1);
  EXPECT_EQ(b->state_flags & BODY_DEAD, 0);
  frames(b, 3);
  EXPECT_EQ(b->state_flags & BODY_DEAD, BODY_DEAD);
  EXPECT_TRUE(take_log().empty());
  EXPECT_EQ(made_count("CScriptOnlyBaddy(1)"), 1) << "the link's object, made once";
}

TEST_F(ScriptOnly, APeriodOfFiveReplacesTheSoundEveryFifthFrameAtItsVolume) {
  CScriptOnlyBaddy* b = make_runner({0x4508, 9, 5, 0x4281});
  frames(b, 11);
  EXPECT_EQ(take_log(), (Log{"SFX_PlayPos(9)", "SFX_ModifyPos(48,0,6144)", "SFX_ModifyPos(48,5,6144)",
                             "SFX_ModifyPos(48,10,6144)"}));
  EXPECT_EQ(GSfxVolume, 0x3000) << "restored";
}

int count_bits(const CBit* list) {
  int n = 0;
  for (; list; list = next_bit(list)) ++n;
  return n;
}

TEST_F(ScriptOnly, ASecondJetReplacesTheFirstAndTheDestructorDeletesIt) {
  CScriptOnlyBaddy* b = make_runner({0x429b, 1, 2, 3, 4, 5, 0x1ff, 0x42a1, 7, 2, 3, 4, 5, 6, 0x4281});
  frames(b, 1);
  const auto* jet = reinterpret_cast<const CSmokeJet*>(b->jet);
  ASSERT_NE(jet, nullptr);
  EXPECT_EQ(jet->length, 7) << "the second jet's";
  EXPECT_EQ(jet->scroll, 6);
  EXPECT_EQ(count_bits(SpecialDisplayBitList), 1) << "the first is gone";
  vdelete<VTABLE_AT_GAME_OBJECT>(b);
  EXPECT_EQ(SpecialDisplayBitList, nullptr) << "the object's destructor takes its jet";
  EXPECT_EQ(BaddyList, nullptr);
}

// Five streaks, then three in their place; each falls and, below the skater's shadow, starts
// again 801 to 1,200 units above the skater and within 1,200 units across; its tail trails its
// fall by half the camera's motion.
TEST_F(ScriptOnly, RainFallsPastTheShadowAndReappearsAboveTheSkaterASecondRainReplacingTheFirst) {
  CRindo* skater = make_skater();
  item_position(skater) = units(100, -50, 200);
  skater->ground_point = item_position(skater);
  auto* camera = static_cast<CBody*>(at::CItem_New(sizeof(CBody)));
  std::memset(camera, 0, sizeof(CBody));
  camera->velocity = {8192, -4096, 2048};
  CameraList = camera;
  CScriptOnlyBaddy* b = make_runner({0x4503, 5, 0x4503, 3, 0x4281});
  frames(b, 1);
  ASSERT_EQ(b->rain_count, 3);
  EXPECT_EQ(count_bits(GPolyLineBitList), 3) << "the first rain's lines are gone";
  EXPECT_EQ(Bit_CreationFlag, 1);
  const auto* streaks = psx_ptr<SRainStreak>(b->rain);
  const CVector& p = item_position(skater);
  std::vector<CVector> was;
  for (int i = 0; i < 3; ++i) {
    const auto* line = psx_ptr<CGPolyLine>(streaks[i].line);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->persistent, 1);
    EXPECT_EQ(line->start_colour, 0x52504040u) << "(64, 64, 80), semi-transparent";
    EXPECT_EQ(psx_ptr<SPolyPoint>(line->points)->colour, 0x52201010u) << "(16, 16, 32)";
    const CVector& f = streaks[i].fall;
    EXPECT_TRUE(f.y >= 48 * 4096 && f.y < 96 * 4096 && f.x >= -8 * 4096 && f.x < 8 * 4096) << i;
    was.push_back(line->start);
  }
  int reappeared = 0;
  for (int frame = 0; frame < 40; ++frame) {
    frames(b, 1);
    for (int i = 0; i < 3; ++i) {
      const auto* line = psx_ptr<CGPolyLine>(streaks[i].line);
      const CVector& now = line->start;
      const CVector& f = streaks[i].fall;
      if (now.y < was[i].y) {
        ++reappeared;
        EXPECT_TRUE(now.y >= p.y - 1200 * 4096 && now.y <= p.y - 801 * 4096) << now.y;
        EXPECT_TRUE(now.x >= p.x - 1200 * 4096 && now.x < p.x + 1200 * 4096);
        EXPECT_TRUE(now.z >= p.z - 1200 * 4096 && now.z < p.z + 1200 * 4096);
      } else {
        EXPECT_EQ(now, was[i] + f) << "falls by its velocity";
        EXPECT_LE(now.y, p.y) << "never left below the shadow";
      }
      const CVector tail = psx_ptr<SPolyPoint>(line->points)->position;
      EXPECT_EQ(tail, (CVector{now.x - f.x + 4096, now.y - f.y - 2048, now.z - f.z + 1024}));
      was[i] = now;
    }
  }
  EXPECT_GE(reappeared, 3) << "each streak falls 801 units in at most 17 frames";
  vdelete<VTABLE_AT_GAME_OBJECT>(b);
  EXPECT_EQ(GPolyLineBitList, nullptr) << "the destructor deletes the lines";
  CameraList = nullptr;
}

// Heap 0 taken down to about `left` free bytes by blocks the caller frees.
std::vector<void*> fill_heap_to(u32 left) {
  std::vector<void*> fillers;
  while (at::Mem_GetFree(1) > left + 64) {
    const u32 want = std::min(Mem_LargestFree(1), at::Mem_GetFree(1) - left - heap_header_size);
    fillers.push_back(at::Mem_NewX(want, 1, 1));
  }
  return fillers;
}
void free_all(const std::vector<void*>& blocks) {
  for (void* b : blocks)
    if (b) at::Mem_Delete(b);
}

constexpr u32 kStreak = 16 + (100 + 8) + (16 + 8);  // record, line and point blocks
constexpr u32 kRainMost = 128;

// The largest count a trigger file can give: the rain has the most streaks a level affords, said
// once, and leaves the heap room for what the level does next: a smoke jet and a second rain of
// that size in place of the first.
TEST_F(ScriptOnly, TheLargestRainFallsWithTheMostStreaksALevelAffords) {
  CRindo* skater = make_skater();
  item_position(skater) = units(100, -50, 200);
  CScriptOnlyBaddy* b = make_runner({0x4503, 0xffff, 0x429b, 1, 2, 3, 4, 5, 0x1ff, 0x4503, 0xffff, 0x4281});
  const u32 before = at::Mem_GetFree(1);
  testing::internal::CaptureStderr();
  frames(b, 1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(b->rain_count, kRainMost);
  EXPECT_EQ(count_bits(GPolyLineBitList), s32(kRainMost)) << "the first rain's lines are gone";
  EXPECT_NE(b->jet, nullptr);
  EXPECT_LE(before - at::Mem_GetFree(1), kRainMost * kStreak + 4096) << "the rain and the jet";
  const std::string said = "objects: a rain of 65535 streaks is more than the 128 a level affords; 128 fall";
  const size_t first = log.find(said);
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(said, first + 1), std::string::npos) << "said for each rain: " << log;
  vdelete<VTABLE_AT_GAME_OBJECT>(b);
  EXPECT_EQ(GPolyLineBitList, nullptr);

  // The most a level affords, asked for, is no cut.
  b = make_runner({0x4503, 128, 0x4281});
  testing::internal::CaptureStderr();
  frames(b, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(b->rain_count, kRainMost);
  vdelete<VTABLE_AT_GAME_OBJECT>(b);
}

// A rain the game heap cannot hold: it is cut to what leaves the heap its 10,000-byte reserve,
// said once, and the game goes on.
TEST_F(ScriptOnly, ARainTheHeapCannotHoldIsCutToWhatItHolds) {
  CRindo* skater = make_skater();
  item_position(skater) = units(100, -50, 200);
  CScriptOnlyBaddy* b = make_runner({0x4503, 100, 0x4281});
  const std::vector<void*> fillers = fill_heap_to(10000 + 8 + 20 * kStreak + 100);
  testing::internal::CaptureStderr();
  frames(b, 1);
  const std::string log = testing::internal::GetCapturedStderr();
  const u32 free = at::Mem_GetFree(1);
  EXPECT_EQ(b->rain_count, 20);
  EXPECT_EQ(count_bits(GPolyLineBitList), b->rain_count);
  EXPECT_GE(free, 10000u) << "the reserve is kept";
  EXPECT_LT(free, 10000u + kStreak) << "no room was left for one streak more";
  EXPECT_NE(log.find("objects: a rain of 100 streaks is more than the game heap holds; 20 fall"), std::string::npos)
      << log;
  vdelete<VTABLE_AT_GAME_OBJECT>(b);
  EXPECT_EQ(GPolyLineBitList, nullptr);
  free_all(fillers);
}

// A heap with free bytes enough for many streaks in all, but cut into blocks too small for one
// streak's line: the records fit, no line does, and the rain falls with none (the heap's failure
// would end the game).
TEST_F(ScriptOnly, AFragmentedHeapWithNoBlockForALineGivesARainOfNone) {
  CRindo* skater = make_skater();
  item_position(skater) = units(100, -50, 200);
  CScriptOnlyBaddy* b = make_runner({0x4503, 2, 0x4281});
  std::vector<void*> blocks;
  while (void* block = at::Mem_NewX(40, 1, 0)) blocks.push_back(block);
  std::vector<void*> kept;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (i % 2 && i + 1 < blocks.size()) at::Mem_Delete(blocks[i]);
    else kept.push_back(blocks[i]);
  }
  ASSERT_GT(at::Mem_GetFree(1), 10000u + 8 + 2 * kStreak) << "enough in all";
  ASSERT_LT(Mem_LargestFree(1), 100u + 8 + 16) << "no block holds a line and its point";
  testing::internal::CaptureStderr();
  frames(b, 1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(b->rain_count, 0);
  EXPECT_EQ(GPolyLineBitList, nullptr);
  EXPECT_NE(log.find("objects: a rain of 2 streaks is more than the game heap holds; 0 fall"), std::string::npos)
      << log;
  frames(b, 2);  // the rain's step with no streaks
  vdelete<VTABLE_AT_GAME_OBJECT>(b);
  free_all(kept);
}

}  // namespace
