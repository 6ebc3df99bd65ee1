// The synthetic game's level objects run by the engine's logic step for 600 frames, headless: the
// lift moving between its marker nodes on the signals of a script runner that counts them, the
// taxi driving its four-node loop, and the two skies switched by the first environment's trigger
// face when the skater crosses it at frame 300. Positions at fixed frames are golden values,
// recorded once from this run; a change to them is a change of behaviour to explain.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/engine/game/rindo.h"
#include "game/engine/trigger/trigger.h"
#include "game/play/objects/objects.h"
#include "game/play/trigger/executor.h"
#include "game/world/render/render.h"
#include "game/world/render/render_internal.h"
#include "gpu/geom/geom.h"
#include "tests/game/play/skater/skater_fixture.h"
#include "tools/make_psx_region/psx_region.h"
#include "tools/make_trg/trg_writer.h"

namespace skater_test {
namespace {

class LevelObjectsRun : public SkaterTest {
 protected:
  void SetUp() override {
    level_trigger = "LEVEL1_T";
    SkaterTest::SetUp();
    SuspendDistance = SUSPEND_DISTANCE_DEFAULT;  // as a level's clean-up leaves it: the taxi wakes
  }

  static CBody* made_by(CBody* list, s16 node) {
    for (CBody* b = list; b; b = next_body(b))
      if (b->trigger_node == node) return b;
    return nullptr;
  }
  static CBody* car() {
    for (CBody* list : {BaddyList, SuspendedList})
      if (CBody* b = made_by(list, 13)) return b;
    return nullptr;
  }
  // The frame's line: the lift's position, the taxi's position and segment, whether the runner
  // still counts, and which skies are shown.
  static std::string line(s32 frame) {
    std::string out = std::to_string(frame) + ":";
    const CBody* lift = made_by(PlatformList, 20);
    out += " lift=" + (lift ? position(lift) : std::string("none"));
    const CBody* taxi = car();
    out += " taxi=" + (taxi ? position(taxi) + " from " + std::to_string(static_cast<const CCar*>(taxi)->last_node) : "none");
    out += std::string(" runner=") + (made_by(BaddyList, 23) ? "1" : "0");
    out += " skies=";
    for (const CBody* b = BackgroundList; b; b = next_body(b))
      out += static_cast<const CBackground*>(b)->number + '0', out += b->flags & ITEM_HIDDEN_VIEW1 ? '-' : '+';
    return out;
  }
  static std::string position(const CBody* b) {
    const CVector& p = item_position(b);
    return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
  }
};

TEST_F(LevelObjectsRun, TheLiftTheTaxiAndTheSkiesFollowTheirGoldenValues) {
  at::Game_CreatePlayers();
  ASSERT_NE(Skater1, nullptr);
  Trig_ExecuteRestart();
  std::string made;
  for (s32 frame = 0; frame <= 600; ++frame) {
    if (frame == 300) {
      ActiveSkater = Skater1;
      Trig_ResetCPCollisionFlags(1);
      Trig_HitCommandPoint(psx_region::checksum_of("zenvatrigger"));
      Trig_ResetCPExecutedFlags(1);
      ActiveSkater = nullptr;
    }
    if (frame % 100 == 0) made += line(frame) + "\n";
    engine_step();
  }
  // Recorded once from this run: the lift between its markers (y -10 and -130 units) as the
  // runner's signals move it, the runner gone after its sixth signal, the taxi round its loop
  // 11, 12, 24, 25 and on, the evening sky in place of the day's from the crossing on.
  const std::string golden =
      "0: lift=491520,-40960,0 taxi=-2457600,-471040,-614400 from 11 runner=1 skies=1-0+\n"
      "100: lift=491520,-532480,0 taxi=-2402411,-471040,614400 from 24 runner=1 skies=1-0+\n"
      "200: lift=491520,-532480,0 taxi=-1228800,-471040,154681 from 12 runner=1 skies=1-0+\n"
      "300: lift=491520,-532480,0 taxi=-2097448,-471040,-614400 from 11 runner=1 skies=1+0-\n"
      "400: lift=491520,-40960,0 taxi=-2437975,-471040,614400 from 24 runner=0 skies=1+0-\n"
      "500: lift=491520,-40960,0 taxi=-1228800,-471040,214116 from 12 runner=0 skies=1+0-\n"
      "600: lift=491520,-40960,0 taxi=-2030520,-471040,-614400 from 11 runner=0 skies=1+0-\n";
  EXPECT_EQ(made, golden);
}

// A restart in place (end code 7) as the frame loop takes it: the level's world kept but its
// environments, the objects made again from the trigger file, the players made again and put on
// the restart point, whose commands load the environment again before the skater moves: the
// skater lands on the same floor as in the first run.
TEST_F(LevelObjectsRun, ARestartInPlaceLandsTheSkaterOnTheFloorAgain) {
  at::Game_CreatePlayers();
  Trig_ExecuteRestart();
  for (s32 frame = 0; frame < 30; ++frame) engine_step();
  ASSERT_EQ(Skater1->physics_state, STATE_GROUND);
  const s32 floor = item_position(Skater1).y;

  at::Init_Cleanup(1);
  Trig_ParseTRGFile();
  at::Game_CreatePlayers();
  Trig_ExecuteRestart();
  EXPECT_EQ(item_position(Skater1), units(0, -10, -150));
  for (s32 frame = 0; frame < 30; ++frame) engine_step();
  EXPECT_EQ(Skater1->physics_state, STATE_GROUND);
  EXPECT_EQ(item_position(Skater1).y, floor);
  EXPECT_NE(made_by(PlatformList, 20), nullptr) << "the lift made again";
}

// The taxi of the synthetic disc is drawn as an animated object, its parts' vertices at 16 times
// whole units, and collides with the whole-unit box of its body (model 4): the body the renderer
// draws spans that box, and a skater reaching it within the collision's 20 units is knocked over
// at the drawn side and not a unit beyond.
TEST_F(LevelObjectsRun, TheTaxiIsDrawnAsLargeAsTheBoxItKnocksSkatersOverWith) {
  at::Game_CreatePlayers();
  Trig_ExecuteRestart();
  engine_step();
  auto* taxi = static_cast<CCar*>(car());
  ASSERT_NE(taxi, nullptr);
  SModel* body = spool_region_model(spool_region(taxi->region), 4);
  ASSERT_NE(body, nullptr);
  const s16 bounds[3][2] = {{24, -24}, {80, 40}, {60, -60}};
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(body->box[a][0], bounds[a][0]) << "axis " << a;
    EXPECT_EQ(body->box[a][1], bounds[a][1]) << "axis " << a;
  }

  // The body through the animated parts' transform at normal range, unrotated at the view's
  // origin: its view-space corners are the box's corners, in whole units.
  MATRIX identity{};
  identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 4096;
  SetRotMatrix(&identity);
  SetTransMatrix(&identity);
  M3d_SharedVertexTop = psx_addr(M3d_BigVertexBuffer) + 3192;
  at::M3dAsm_TransformSuperScaled(model_vertices(body), body->vertex_count, nullptr, 0);
  s32 lo[2] = {1 << 20, 1 << 20}, hi[2] = {-(1 << 20), -(1 << 20)};
  for (u32 i = 0; i < body->vertex_count; ++i) {
    const u32 xy = m3d::extras()[i].view_xy;
    const s32 v[2] = {static_cast<s16>(xy), static_cast<s16>(xy >> 16)};
    for (int a = 0; a < 2; ++a) lo[a] = std::min(lo[a], v[a]), hi[a] = std::max(hi[a], v[a]);
  }
  EXPECT_EQ(hi[0] - lo[0], 48) << "drawn as wide as its box";
  EXPECT_EQ(lo[1], 40);
  EXPECT_EQ(hi[1], 80) << "drawn 40 units high, as its box";

  // Skaters standing beside the body's side (x 24 in the car's frame, halfway up the body), the
  // car turned to face along z so that its frame is the world's.
  CRindo* s = static_cast<CRindo*>(Skater1);
  for (const s32 gap : {20, 21}) {
    taxi->angles[0] = taxi->angles[1] = taxi->angles[2] = 0;
    at::M3d_BuildTransform(taxi);
    s->last_car = nullptr;
    s->bailing = 0;
    s->physics_state = STATE_GROUND;
    item_position(s) = item_position(taxi) + units(24 + gap, 60, 0);
    s->pos_before = item_position(s);
    CollideWithSkaters(taxi);
    EXPECT_EQ(s->last_car == taxi, gap == 20) << gap << " units from the drawn side";
  }
}

// The synthetic level with one more script runner, made at load: the largest rain a trigger
// file can ask for, a smoke jet, and a second such rain in place of the first. The level goes on:
// the skater's crossings of the first environment's wall and the second's floor load the second
// and third environments, and the engine runs on with the rain falling.
class RainyLevelRun : public SkaterTest {
 protected:
  void SetUp() override {
    std::string error;
    const auto file = trg::parse_description(std::string(trg::demo_description()) + R"(
node object
class 203
value 1
flags 1 2 4
pos 0 -20 -100
angles 0 0 0
data 0x4503 0xffff 0x4280 100 0x429b 10 20 30 40 50 1 0x4280 100 0x4503 0xffff 0x4280 900 0x4100
)",
                                             &error);
    ASSERT_TRUE(file) << error;
    own_files = {{"RAIN_T.TRG", trg::write_file(*file).bytes}};
    level_trigger = "RAIN_T";
    SkaterTest::SetUp();
    SuspendDistance = SUSPEND_DISTANCE_DEFAULT;
  }
  static const CScriptOnlyBaddy* rain_runner() {
    for (const CBody* b = BaddyList; b; b = next_body(b))
      if (b->object_type == CLASS_SCRIPT_ONLY && static_cast<const CScriptOnlyBaddy*>(b)->rain_count)
        return static_cast<const CScriptOnlyBaddy*>(b);
    return nullptr;
  }
  static void cross(const char* point) {
    ActiveSkater = Skater1;
    Trig_ResetCPCollisionFlags(1);
    Trig_HitCommandPoint(psx_region::checksum_of(point));
    Trig_ResetCPExecutedFlags(1);
    ActiveSkater = nullptr;
  }
};

TEST_F(RainyLevelRun, ALevelWithTheLargestRainGoesOnToLoadAndRun) {
  at::Game_CreatePlayers();
  Trig_ExecuteRestart();
  std::vector<s32> rains;
  for (s32 frame = 0; frame <= 400; ++frame) {
    if (frame == 250) cross("zenvawall");
    if (frame == 300) cross("zenvbfloor");
    engine_step();
    const CScriptOnlyBaddy* runner = rain_runner();
    const s32 count = runner ? runner->rain_count : 0;
    if (rains.empty() || rains.back() != count) rains.push_back(count);
  }
  EXPECT_EQ(rains, (std::vector<s32>{128})) << "each rain has the most streaks a level affords";
  ASSERT_NE(rain_runner(), nullptr);
  EXPECT_NE(rain_runner()->jet, nullptr);
  EXPECT_GE(Spool_FindRegion("ZENVB"), 0) << "the second environment loaded";
  EXPECT_GE(Spool_FindRegion("ZENVC"), 0) << "and the third";
  EXPECT_GT(at::Mem_GetFree(1), 100000u) << "the heap keeps room for what the level does next";
}

}  // namespace
}  // namespace skater_test
