/*
 * Builds a fresh world for each skater test and runs it one step at a time. SetUp clears the
 * game's memory, loads the level and the skater's model, resets the globals, and then redirects
 * four sound calls and the collision query to recorders. Those recorders fill two logs shared by
 * the whole process, which the helpers at the top search. A test then makes a skater, places it
 * and calls step, which moves the clock, writes the pads and runs the skater list, in that order.
 */
#include "game/play/trigger/executor.h"
#include "tests/game/play/skater/skater_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "game/engine/object/object.h"
#include "game/engine/sound/sound.h"
#include "gpu/geom/geom_tables.h"
#include "game/play/camera/camera.h"
#include "gpu/gte/gte.h"
#include "runtime/input/control_bindings.h"
#include "tests/game/engine/game/pass_frames.h"
#include "tests/support/player_skater.h"
#include "tests/support/psx_redirect.h"
#include "tools/game_image/game_tables.h"

#ifdef _WIN32
#include "runtime/host/win32/setenv_shim.h"
#endif

namespace skater_test {

std::vector<std::string>& hook_log() {
  static std::vector<std::string> log;
  return log;
}

s32 count_logged(const std::string& entry) {
  return static_cast<s32>(std::count(hook_log().begin(), hook_log().end(), entry));
}
bool logged(const std::string& entry) { return count_logged(entry) > 0; }

std::vector<std::string> combo(const CRindo* s) {
  std::vector<std::string> out;
  const CPanelData& p = s->panel;
  for (s32 i = 0; i < p.trick_count; ++i)
    out.push_back(std::string(psx_ptr<const char>(p.tricks[i].name)) + "," + std::to_string(p.tricks[i].score));
  return out;
}

// The comma belongs to the prefix, so "SFX_PlayX(28," matches sound 28 but not 280.
bool grunted() {
  for (const std::string& c : hook_log())
    for (s32 voice = 28; voice <= 31; ++voice)
      if (c.rfind("SFX_PlayX(" + std::to_string(voice) + ",", 0) == 0) return true;
  return false;
}

std::vector<SLineInfo>& query_log() {
  static std::vector<SLineInfo> log;
  return log;
}

std::vector<CSpark*> live_sparks() {
  std::vector<CSpark*> out;
  // The cast is unchecked: it relies on the pixel list holding nothing but sparks.
  for (CBit* b = PixelBitList; b; b = next_bit(b)) out.push_back(static_cast<CSpark*>(b));
  return out;
}

namespace {

struct Tilt {
  bool on = false;
  std::array<s16, 3> to{};
  std::optional<std::array<s16, 3>> from;
} tilt;

// The query's address is redirected here, so the real one is fetched through c_implementation and
// called directly. Misses are logged too, and the copy is taken after any tilt, so an entry shows
// the normal the skater was given.
s32 logged_query(SLineInfo* line, s32 platforms) {
  static const auto real = c_implementation(at::M3dZone_LineToItemNotSCached);
  const s32 hit = real(line, platforms);
  if (hit && tilt.on && (!tilt.from || std::equal(tilt.from->begin(), tilt.from->end(), line->hit_normal)))
    std::copy(tilt.to.begin(), tilt.to.end(), line->hit_normal);
  query_log().push_back(*line);
  return hit;
}

}  // namespace

// SetUp switches the tilt off, so call this from the test body. Without `from`, every hit is
// changed; with it, all three components must match exactly.
void tilt_hits(std::array<s16, 3> to, std::optional<std::array<s16, 3>> from) { tilt = {true, to, from}; }

namespace {
std::string number(s32 v) { return std::to_string(v); }

// Each sound gets the next of the 24 voices, so that the loops see it playing.
u32 next_voice = 0;
// Returns a mask with one bit set, as the voice: the first sound gets 1, the second 2, the 24th
// 0x800000 and the 25th 1 again.
u32 record_sound(s32 sound, s32 volume, s32 pitch) {
  hook_log().push_back("SFX_PlayX(" + number(sound) + "," + number(volume) + "," + number(pitch) + ")");
  return 1u << (next_voice++ % 24);
}
}  // namespace

void restart_voices() { next_voice = 0; }

namespace {

// The mask is logged in decimal, so voice bit 0x10 reads "SFX_Stop(16)".
void record_stop(u32 voices) { hook_log().push_back("SFX_Stop(" + number(static_cast<s32>(voices)) + ")"); }
void record_volume(u32 voices, s32 left, s32 right) {
  hook_log().push_back("SFX_ModifyVol(" + number(static_cast<s32>(voices)) + "," + number(left) + "," + number(right) + ")");
}
void record_pitch(u32 voices, s32 pitch) {
  hook_log().push_back("SFX_SetVoicePitch(" + number(static_cast<s32>(voices)) + "," + number(pitch) + ")");
}
}  // namespace

void SkaterTest::SetUp() {
  psx_ram_end = 0x80200000;
  // Cleared before the seeding, since clearing afterwards would wipe whatever was seeded in this
  // range.
  psx_test_clear(game_data_start, game_data_end - game_data_start);
  game_image_seed_all();
  StreamingTest::SetUp();
  use_world_fix_up();  // the renderer's own fix-up
  install_geometry();
  gte_reset();
  setenv("ZEPT_NOGAMEPAD", "1", 1);
  input_default_bindings();
  Pad_InitAtStart();
  // Long released, so that the grind button does not count as let go just now.
  for (SControl& c : Controls) c.button[PAD_GRIND].frames_released = 1000;

  std::vector<std::pair<std::string, std::string>> data;
  for (const auto& f : psx_region::demo_level()) data.emplace_back(f.name + ".PSX", psx_region::write_region(f.region));
  data.emplace_back("SKATER1.PSX", psx_region::demo_skater_file(
                                       {synthetic_board_checksum(0), {synthetic_wheel_checksum(0, 0), synthetic_wheel_checksum(0, 1)}}));
  data.emplace_back("PARK.TRG", park_trigger_file());
  data.emplace_back("LEVEL1_T.TRG", trg::demo_file());
  // own_files and level_trigger are read during SetUp, so a test must fill them before it runs.
  data.insert(data.end(), own_files.begin(), own_files.end());
  use_data_files(data);
  at::M3dZone_ClearAll();
  at::M3dColij_ResetCache();
  Trig_InitialParseTRGFile(level_trigger);
  // The park's trigger file already names SKATER1; this covers a level_trigger that does not bring
  // it in.
  if (Spool_FindRegion("SKATER1") < 0) Spool_PSX("SKATER1", spool_type_region, 0);
  Spool_Sync();

  NumPlayers = 1;
  GameMode = 3;
  LevelIndex = 0;
  // The frame loop's first frame after its reset counts the reset's two blanks (the scale 256):
  // from then on each frame's time is its own blanks. The run's clock starts at 0 after it.
  Game_ResetFrameTimes();
  pass_game_frames(1, 0);
  GameTime = GameTimeTicks = 0;
  Redbook_InitialRand(RANDOM_LEVEL_SEED);
  SkaterList = nullptr;
  CameraList = nullptr;
  Skater1 = Skater2 = nullptr;
  // The count decides which pad a new skater reads, so it must be 0 for the first one to get pad
  // 1.
  SkaterCount = 0;
  RunOver = 0;
  GamePaused = 0;
  WaterLevels[0] = WaterLevels[1] = 0x7fffffff;  // no water, as the level clean-up leaves it

  hook_log().clear();
  restart_voices();
  psx_test_redirect(at::SFX_PlayX.address, &record_sound);
  psx_test_redirect(at::SFX_Stop.address, &record_stop);
  psx_test_redirect(at::SFX_ModifyVol.address, &record_volume);
  psx_test_redirect(at::SFX_SetVoicePitch.address, &record_pitch);
  query_log().clear();
  tilt = {};
  psx_test_redirect(at::M3dZone_LineToItemNotSCached.address, &logged_query);
}

void SkaterTest::TearDown() {
  // The variables are unset before the input reset, the same order as in write_pads, so no script
  // carries over to the next test.
  bindings_write_jumps();
  unsetenv("ZEPT_INPUT");
  unsetenv("ZEPT_NOGAMEPAD");
  input_reset_for_tests();
  StreamingTest::TearDown();
}

CRindo* SkaterTest::make_skater(s32 player, s32 row) { return make_player_skater(player, row); }

void SkaterTest::face(CRindo* s, s32 angle) {
  // Upright: up (0, -1, 0); forward -z turned by the angle about y; right = forward x up.
  const SinCosEntry e = sin_cos_of(angle);
  s->forward = {-e.sin, 0, -e.cos};
  s->up = {0, -unit, 0};
  // The cross product of two vectors scaled by 4096 is scaled by 4096 twice; the shift takes one
  // off. With sin 0 and cos 4096, forward is (0, 0, -4096) and right comes out as (-4096, 0, 0).
  s->right = {(s->forward.y * s->up.z - s->forward.z * s->up.y) >> 12, (s->forward.z * s->up.x - s->forward.x * s->up.z) >> 12,
              (s->forward.x * s->up.y - s->forward.y * s->up.x) >> 12};
  CRindo_RotMatrixFromFRUVectors(s);
  s->start_matrix = s->matrix;
}

// The position is in whole units but the velocity is already scaled: y -38 becomes -155648, while
// a speed of one unit must be passed as 4096. The earlier positions are set to the same point, so
// the jump there does not look like movement.
void SkaterTest::place(CRindo* s, CVector position, s32 state, CVector velocity) {
  const CVector p = {position.x * unit, position.y * unit, position.z * unit};
  item_position(s) = p;
  s->pos_before = s->prev_start_pos = s->safe_pos = p;
  s->physics_state = s->prev_state = state;
  s->velocity = velocity;
}

// The division drops the remainder: 256 gives 2 blanks, 300 also 2, and anything below 128 gives
// 0.
void SkaterTest::advance_clock() { pass_game_frames(1, frame_scale / 128); }

// Does nothing if the clock has already reached `tick`; it cannot go back.
void SkaterTest::pass_frames_to(s32 tick) {
  while (GameTimeTicks < tick) pass_game_frames(1, 1);
}

void SkaterTest::step(const PadStep& pad) {
  advance_clock();
  write_pads(pad);
  at::Ob_AI(&SkaterList);
}

void SkaterTest::engine_step(const PadStep& pad) {
  advance_clock();
  write_pads(pad);
  at::Game_Logic();
  at::Game_Logic();
}

void SkaterTest::write_pads(const PadStep& pad) {
  char text[32];
  std::snprintf(text, sizeof text, "0:%x", pad.word);
  // Input is reset only when the word changes, so a button held over several steps stays held
  // instead of starting afresh each time.
  if (pad_script != text) {
    pad_script = text;
    setenv("ZEPT_INPUT", text, 1);
    input_reset_for_tests();
  }
  vblank_counter = ++vblank;
  Pad_Update();
  // Written after Pad_Update so that these bytes are the ones the step reads. The vertical byte
  // comes first, and a negative value wraps: -1 is stored as 255.
  Controls[0].analog[0] = static_cast<u8>(pad.stick_y);
  Controls[0].analog[1] = static_cast<u8>(pad.stick_x);
}

}  // namespace skater_test
