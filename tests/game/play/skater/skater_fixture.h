// The world the skater tests skate in: the synthetic executable's data, the synthetic level's
// first environment with its skate park and the skater's model region streamed by the loader
// from a Data folder through a small trigger file (the real collision answers every query), the
// game clock and frame-time scale as the frame loop sets them, pads written into the controller
// records from scripted PS1 pad words, and recorders on the sound calls; tricks, bails, the
// heads-up display's combo list, sparks and ripples are their modules' own.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/engine/game/game.h"
#include "game/engine/pad/pad.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "game/play/skater/skater.h"
#include "game/world/collide/collide.h"
#include "game/world/effects/effects.h"
#include "runtime/core/frame_state.h"
#include "runtime/input/input.h"
#include "tests/game/world/geom/geom_fixture.h"
#include "tests/support/psx_jumps.h"
#include "tests/support/streaming_fixture.h"
#include "tools/make_psx_region/skate_park.h"
#include "tools/make_trg/trg_writer.h"

namespace skater_test {

inline constexpr s32 unit = 4096;
inline constexpr u32 game_data_start = 0x8009e000, game_data_end = 0x800dc950;
namespace park = psx_region::park;

inline CVector units(s32 x, s32 y, s32 z) { return {x * unit, y * unit, z * unit}; }

// PS1 pad bits of a scripted pad word (ZEPT_INPUT).
inline constexpr u16 PS1_UP = 0x10, PS1_RIGHT = 0x20, PS1_DOWN = 0x40, PS1_LEFT = 0x80, PS1_L2 = 0x100,
                     PS1_R2 = 0x200, PS1_L1 = 0x400, PS1_R1 = 0x800, PS1_TRIANGLE = 0x1000, PS1_CIRCLE = 0x2000,
                     PS1_X = 0x4000, PS1_SQUARE = 0x8000;
// The skater's controls on them.
inline constexpr u16 OLLIE = PS1_X, KICK = PS1_SQUARE, GRAB = PS1_CIRCLE, GRIND = PS1_TRIANGLE, UP = PS1_UP,
                     DOWN = PS1_DOWN, LEFT = PS1_LEFT, RIGHT = PS1_RIGHT, SPIN_L = PS1_L2, SPIN_R = PS1_R2,
                     TURN_L = PS1_L1, TURN_R = PS1_R1;

// One step of a pad script: the pad word and the stick's bytes, held for `steps` steps.
struct PadStep {
  u16 word = 0;
  s8 stick_x = 0, stick_y = 0;
  s32 steps = 1;
};

// The sound calls, recorded in order as text at their PS1 bindings ("SFX_PlayX(2,8192,0)").
std::vector<std::string>& hook_log();
// How often an entry stands in the log; whether it does.
s32 count_logged(const std::string& entry);
bool logged(const std::string& entry);
// The heads-up display's running combo, one "NAME,score" for each trick of its list.
std::vector<std::string> combo(const CRindo* s);
// A grunt's voice (sounds 28 to 31) among the logged sounds.
bool grunted();
// The recorded sounds take voices 1, 2, 4, ... again from the first.
void restart_voices();
// Every world query of the skater's since the log was cleared (the real query answers them).
std::vector<SLineInfo>& query_log();
// From now on the hits of the real query report the normal `to` for the face they find: every
// hit, or only those whose face has the normal `from` (SetUp ends it).
void tilt_hits(std::array<s16, 3> to, std::optional<std::array<s16, 3>> from = std::nullopt);
// The sparks on the pixel list, as the effects made them.
std::vector<CSpark*> live_sparks();

// The trigger file of the tests' level: the park's environment and the skater's model, and a
// command point on the environment's trigger face that plays sound 99.
inline std::string park_trigger_file() {
  std::string error;
  auto file = trg::parse_description(R"(node start
cmd 128 ZENVA
cmd 126 SKATER1
cmd 129
node point
id @zenvatrigger
cmd 105 99
node end
)",
                                      &error);
  EXPECT_TRUE(file) << error;
  return trg::write_file(*file).bytes;
}

class SkaterTest : public streaming_test::StreamingTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A skater as the player set-up makes one (its constructor, roster row, model, attributes).
  CRindo* make_skater(s32 player = 0, s32 row = 0);
  // Put on the park at a position (whole units) facing +z (forward -z: the skater rolls along
  // -forward), in a state, with a velocity.
  void place(CRindo* s, CVector position, s32 state, CVector velocity = {0, 0, 0});
  // A turn about y of the skater's frame (4096 per turn).
  void face(CRindo* s, s32 angle);
  // One logic step as Game_Logic takes it: clock and scale, pads from the word, then the
  // skaters' object pass.
  void step(const PadStep& pad = {});
  // The same step as the frame loop takes it: the clock and the scale, the pads, then the engine's
  // logic step (effective every second call, so called twice).
  void engine_step(const PadStep& pad = {});
  // The clock and the frame scale of one step: a frame of frame_scale / 128 blanks through the
  // blank handler and the frame loop's time step, which measures the frame times of the last
  // three frames (two blanks a frame: the scale 256 and two ticks a frame).
  void advance_clock();
  // Frames of one blank each through the blank handler and the frame loop's time step until the
  // clock reads `tick`: from SetUp's clock a tick a frame.
  void pass_frames_to(s32 tick);
  // The pads of a step: player 1's from the scripted word, the stick bytes into its record.
  void write_pads(const PadStep& pad);
  void steps(s32 n, const PadStep& pad = {}) {
    for (s32 i = 0; i < n; ++i) step(pad);
  }
  // The frame scale a step's frame times give when they stay the same for three frames.
  s32 frame_scale = 256;
  u32 vblank = 0;
  // The level's trigger file SetUp parses: the park's, or the synthetic game's ("LEVEL1_T"), or
  // one of the test's own files, which SetUp adds to the Data folder (name, contents).
  const char* level_trigger = "PARK";
  std::vector<std::pair<std::string, std::string>> own_files;
  std::string pad_script;
};

}  // namespace skater_test
