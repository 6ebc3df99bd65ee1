// The commands that reach other modules, run against those modules: the effects' sparks and
// smoke jets, the camera's shake, a power-up's gravity, the goal items (not while player 1's
// replay plays back) and the movie player's stream choice.
#include "game/engine/game/players.h"
#include "game/engine/game/rindo.h"
#include "game/engine/movie/movie.h"
#include "game/play/camera/camera.h"
#include "game/play/career/career.h"
#include "game/world/effects/effects.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/play/script/script_fixture.h"

using namespace trigger_test;

namespace {

// Answers 0 in place of Career_Got, so the goal item test sees the item as not yet held without
// any career data being set up.
s32 not_got(s32) { return 0; }
// Notes the stream number in the log instead of choosing a stream; the test reads it back with
// take_log.
u32 rec_select_stream(s32 n) {
  note("GameFMV_SelectStream(" + std::to_string(n) + ")");
  return 0;
}

std::vector<s32> xyz(const CSVector& v) { return {v.x, v.y, v.z}; }

// Walks the list to its null end through next_bit, so an empty list (a null head) counts 0.
int count_bits(const CBit* list) {
  int n = 0;
  for (; list; list = next_bit(list)) ++n;
  return n;
}

class ScriptReach : public Script {
 protected:
  // The extra modules are seeded before Script::SetUp because that call also makes the bindings,
  // and those need the seeded rows in place.
  void SetUp() override {
    for (const char* module : {"bits", "effects", "camera"}) game_image_seed(module);
    Script::SetUp();
  }
};

TEST_F(ScriptReach, ASparkBurstMakesGreyFadingSparksAlongTheObjectsAnglesUnlessTooManyBitsLive) {
  CBaddy* b = make({0x4292, 3, 0x4100});
  item_angles(b) = {0x100, 0x200, 0x300};
  // The colours, fade and size start at values other than the expected ones, so 128 and 4 below
  // can only come from the command.
  Bit_SparkRGB[0] = Bit_SparkRGB[1] = Bit_SparkRGB[2] = 7;
  Bit_SparkFadeRGB[0] = 9;
  Bit_SparkSize = 5;
  Bit_LiveCount = 0;
  frame(b);
  EXPECT_EQ(count_bits(PixelBitList), 3);
  EXPECT_EQ(Bit_CreationFlag, 1);
  EXPECT_EQ(xyz(Bit_SparkTrajectory), (std::vector<s32>{0x100, 0x200, 0x300}));
  EXPECT_EQ(xyz(Bit_SparkCone), (std::vector<s32>{0x200, 0x1000, 0}));
  EXPECT_EQ(Bit_SparkRGB[0], 128);
  EXPECT_EQ(Bit_SparkRGB[2], 128);
  EXPECT_EQ(Bit_SparkFadeRGB[0], 4);
  for (const CBit* s = PixelBitList; s; s = next_bit(s)) EXPECT_EQ(s->position, item_position(b));

  // The operand 3 must be read even when no sparks are made. Left in the stream, it would be taken
  // for the next token and the write of 1 to user variable 0 would be lost.
  CBaddy* crowded = make({0x4292, 3, 0x2120, 0, 1, 0x4100});
  Bit_LiveCount = 200;
  frame(crowded);
  // The list still holds the first burst, so 3 here means that the second burst added nothing; 6
  // would mean that it had run.
  EXPECT_EQ(count_bits(PixelBitList), 3) << "no more";
  EXPECT_EQ(crowded->user_vars[0], 1) << "the count was still read";
}

TEST_F(ScriptReach, AShakeCommandShakesTheFirstCameraByKind) {
  auto* camera = static_cast<CCamera*>(at::CItem_New(sizeof(CCamera)));
  std::memset(camera, 0, sizeof(CCamera));
  CameraList = camera;
  // Different numbers in the two tables show which one was copied: kind 0 takes ShakeAmplitudes2,
  // kind 1 takes ShakeAmplitudes1.
  ShakeAmplitudes2 = {1, 2, 3};
  ShakeAmplitudes1 = {4, 5, 6};
  frame(make({0x4298, 0, 0x4100}));
  EXPECT_EQ(xyz(camera->shake_amplitude), (std::vector<s32>{1, 2, 3})) << "kind 0 is the strongest shake";
  frame(make({0x4298, 1, 0x4100}));
  EXPECT_EQ(xyz(camera->shake_amplitude), (std::vector<s32>{4, 5, 6}));
  CameraList = nullptr;
}

TEST_F(ScriptReach, APowerUpMadeByAScriptFallsWithItsGravity) {
  frame(make({0x42a0, 4, 0, 10, 3, 0x4100}));
  ASSERT_NE(PowerUpList, nullptr);
  // The last operand, 3, is in whole units; the stored acceleration has 12 fraction bits, hence 3
  // * 4096 = 12288.
  EXPECT_EQ(PowerUpList->acceleration.y, 3 * 4096);
  EXPECT_EQ(PowerUpList->triple_a[1], 5) << "damped by the shift";
}

TEST_F(ScriptReach, AGoalItemIsGivenInACareerUnlessPlayerOnesReplayPlaysBack) {
  psx_test_redirect(at::Career_Got.address, &not_got);
  auto* skater = static_cast<CRindo*>(at::Mem_NewX(RINDO_SIZE, 1, 1));
  std::memset(skater, 0, RINDO_SIZE);
  Skater1 = skater;
  GameMode = GAMEMODE_CAREER;
  // The same script runs twice with just this mode changed in between, so the step from 0 to 1
  // goal items is due to the playback check.
  VideoInfo[0].mode = VIDEO_PLAYBACK;
  frame(make({0x42c0, 2, 0x4100}));
  EXPECT_EQ(skater->panel.goal_items, 0);
  VideoInfo[0].mode = 0;
  frame(make({0x42c0, 2, 0x4100}));
  EXPECT_EQ(skater->panel.goal_items, 1) << "the panel counts the goal item";
  Mess_DeleteAll();
  Skater1 = nullptr;
}

TEST_F(ScriptReach, AStreamCommandChoosesTheMoviePlayersStream) {
  psx_test_redirect(at::GameFMV_SelectStream.address, &rec_select_stream);
  frame(make({0x4299, 7, 0x4100}));
  EXPECT_EQ(take_log(), (Log{"GameFMV_SelectStream(7)"}));
}

// A persistent smoke jet, then a passing one in its place; the object's death takes the last.
TEST_F(ScriptReach, AScriptOnlyObjectsSmokeJetIsARealJetReplacedByTheNextOne) {
  // The object is built by its own constructor, so the script is loaded without make. The two
  // 0x4281 waits hold the script behind each jet command, which lets the test look at one jet at a
  // time.
  const u8* data = load_script({0x429b, 100, 5, 200, 100, 50, 0x103, 0x4281, 0x42a1, 60, 0, 10, 20, 30, 2, 0x4281},
                               {0x4100});
  auto* b = static_cast<CScriptOnlyBaddy*>(at::CItem_New(sizeof(CScriptOnlyBaddy)));
  std::memset(b, 0, sizeof(CScriptOnlyBaddy));
  CScriptOnlyBaddy_CScriptOnlyBaddy(b, data, 2);
  vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI>(b);
  auto* jet = static_cast<CSmokeJet*>(b->jet);
  ASSERT_NE(jet, nullptr);
  EXPECT_EQ(jet->vtable, CSmokeJet_vtable_addr);
  EXPECT_EQ(jet->persistent, 1);
  EXPECT_EQ(jet->length, 100);
  EXPECT_EQ(jet->lifetime, 0xffff);
  EXPECT_EQ(jet->hit, 5);
  // The operand is 0x103, and 0x103 & 0xff = 3.
  EXPECT_EQ(jet->scroll, 3) << "the low byte";
  EXPECT_EQ(count_bits(SpecialDisplayBitList), 1);
  // Sets the input the first wait is held on, so the next AI call goes on to the 0x42a1 command.
  b->input_flags |= 1;
  vcall<VTABLE_AT_GAME_OBJECT, VSLOT_AI>(b);
  // The pointer is read again because the first jet was deleted when the second took its place.
  jet = static_cast<CSmokeJet*>(b->jet);
  ASSERT_NE(jet, nullptr);
  EXPECT_EQ(jet->length, 60);
  EXPECT_EQ(jet->persistent, 0);
  EXPECT_EQ(count_bits(SpecialDisplayBitList), 1) << "the first jet is gone";
  vdelete<VTABLE_AT_GAME_OBJECT>(b);
  EXPECT_EQ(SpecialDisplayBitList, nullptr);
}

}  // namespace
