// The skater's golden traces: the scripted runs of tests/data/skater/park.pad, tricks.pad and
// walls.pad over the synthetic park from the level's random seed, one line per logic step (state,
// position, velocity, matrix, animation, frame, charge, the pending trick, the combo list and the
// special meter, the sounds of the step), park.pad at two blanks a frame (the
// frame-time scale 256) and at frames of two and four blanks in turn (the frame loop's measure of
// the last three frames gives the scales 341 and 426 in turn from the second frame). Each is
// compared exactly with the trace kept in tests/data/skater/ (the same files for both programs); a
// difference names the first step and field.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "runtime/vcall/psx_vcall.h"
#include "tests/game/play/skater/skater_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/trace_difference.h"

namespace skater_test {

namespace {

const std::string kData = std::string(ZEPT_TEST_DATA_DIR) + "/skater/";

struct Segment {
  std::string name;
  s32 x = 0, y = 0, z = 0, angle = 0;
  s32 water = 0x7fffffff;  // the water surface (none)
  std::vector<PadStep> pads;
};

std::vector<Segment> read_script(const std::string& path) {
  std::ifstream in(path);
  std::vector<Segment> segments;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "segment") {
      Segment s;
      words >> s.name >> s.x >> s.y >> s.z >> s.angle;
      std::string key;
      s32 level = 0;
      if (words >> key >> level && key == "water") s.water = level * unit;
      segments.push_back(s);
      continue;
    }
    PadStep p;
    std::string word;
    int x = 0, y = 0;
    words >> word >> x >> y;
    p.steps = std::stoi(first);
    p.word = static_cast<u16>(std::stoul(word, nullptr, 16));
    p.stick_x = static_cast<s8>(x);
    p.stick_y = static_cast<s8>(y);
    if (!segments.empty()) segments.back().pads.push_back(p);
  }
  return segments;
}

std::string vector_text(const CVector& v) {
  return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

std::string state_line(s32 step, const CRindo* s, const std::vector<std::string>& calls) {
  std::string m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m += (m.empty() ? "" : ",") + std::to_string(s->matrix.m[i][j]);
  std::string hooks;
  for (const std::string& c : calls) hooks += (hooks.empty() ? "" : ";") + c;
  std::ostringstream out;
  out << step << ": state=" << s->physics_state << " pos=" << vector_text(item_position(s))
      << " vel=" << vector_text(s->velocity) << " mat=" << m << " anim=" << s->anim << " frame=" << s->frame
      << " charge=" << s->jump_charge << " steer=" << s->steer_rate << " spin=" << s->spin_angle << "/"
      << s->half_turns << " terrain=" << s->terrain << " trick=" << std::hex << s->pending_trick << std::dec
      << " in=" << s->in_trick << " combo=" << s->panel.trick_count << "/" << s->panel.points_to_count
      << " meter=" << s->special_meter << "/" << s->special_time << " gaps=" << s->gap_count
      << " hooks=" << (hooks.empty() ? "-" : hooks) << "\n";
  return out.str();
}

class SkaterTrace : public SkaterTest {
 protected:
  // The skater of a segment: made as the player set-up makes it (the fixture's own or the
  // engine's Game_CreatePlayers).
  bool engine = false;
  CRindo* new_skater() {
    if (!engine) return make_skater();
    at::Game_CreatePlayers();
    return Skater1;
  }
  void logic_step(const PadStep& p) {
    if (!engine) return step(p);
    engine_step(p);
  }
  std::string run(const std::vector<Segment>& segments, bool alternate) {
    std::string trace;
    s32 n = 0;
    CRindo* s = nullptr;
    for (const Segment& seg : segments) {
      // A new skater for each segment; the clock and the random numbers go on.
      if (s) vdelete<VTABLE_AT_GAME_OBJECT>(s);
      s = new_skater();
      trace += "# " + seg.name + "\n";
      face(s, seg.angle);
      place(s, {seg.x, seg.y, seg.z}, STATE_GROUND);
      WaterLevels[0] = WaterLevels[1] = seg.water;
      for (const PadStep& p : seg.pads)
        for (s32 i = 0; i < p.steps; ++i, ++n) {
          frame_scale = alternate && (n & 1) ? 512 : 256;
          hook_log().clear();
          logic_step(p);
          trace += state_line(n, s, hook_log());
        }
    }
    return trace;
  }
  void check(const char* name, bool alternate, const char* script = "park.pad") {
    const std::string made = run(read_script(kData + script), alternate);
    std::ifstream in(kData + name, std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    std::string k = kept.str();
    k.erase(std::remove(k.begin(), k.end(), '\r'), k.end());
    const std::string path = test_temp_dir("trace") + "/" + name;
    write_file(path, made);
    const std::string where = trace_difference(k, made);
    EXPECT_TRUE(where.empty()) << name << " differs at " << where << "\nIf the change is meant, copy " << path
                               << " to tests/data/skater/" << name << " and say why in the commit.";
  }
};

}  // namespace

TEST_F(SkaterTrace, TheParkAtOneFrameTimeFollowsTheKeptTrace) { check("park.trace", false); }
TEST_F(SkaterTrace, TheParkAtAlternatingFrameTimesFollowsTheKeptTrace) { check("park_alternating.trace", true); }

TEST_F(SkaterTrace, TheTricksOffTheKickerFollowTheKeptTrace) { check("tricks.trace", false, "tricks.pad"); }
TEST_F(SkaterTrace, TheWallRidesAndWaterFollowTheKeptTrace) { check("walls.trace", false, "walls.pad"); }

TEST_F(SkaterTrace, TheEnginesPlayerSetUpAndLogicStepGiveTheSameTrace) {
  const std::vector<Segment> segments = read_script(kData + "park.pad");
  const std::string own = run(segments, false);
  // Again from the start, through Game_CreatePlayers and Game_Logic.
  TearDown();
  SetUp();
  engine = true;
  const std::string made = run(segments, false);
  const std::string where = trace_difference(own, made);
  EXPECT_TRUE(where.empty()) << where;
  EXPECT_EQ(LogicSteps, static_cast<s32>(std::count(own.begin(), own.end(), '\n') - segments.size()));
}

}  // namespace skater_test
