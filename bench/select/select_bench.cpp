// The skater selects' frames beside the 1/60 s tick they must fit in, on the synthetic front end:
// the one-player frame with the preview turning (its transform and render, the screen's 2D
// pieces, the flip) beside the same frame on a slot without a model; the two-player frame with
// two different models beside the same frame with both slots' models taken away. The real
// screens run, without a window (the flips walk the tables through the GPU's command processor
// into video memory); the field wait is left out: the bench takes its place and times the frames
// between its calls. The flips' share is given beside each figure.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/support/measure.h"
#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/pack/pack.h"
#include "game/engine/pad/pad.h"
#include "game/engine/palette/palette.h"
#include "game/engine/spool/spool.h"
#include "game/engine/text/text.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/select/select.h"
#include "game/frontend/shell/shell.h"
#include "game/frontend/widgets/widgets.h"
#include "game/play/career/career.h"
#include "gpu/command/gpu.h"
#include "gpu/libgpu/libgpu.h"
#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/input/control_bindings.h"
#include "runtime/input/input.h"
#include "runtime/memory/psx_memory.h"
#include "tools/game_image/game_image.h"
#include "tools/game_image/select_tables.h"
#include "tools/make_pre/pre_writer.h"

#ifdef _WIN32
#include "runtime/host/win32/setenv_shim.h"
#endif

namespace {

using clock_type = std::chrono::steady_clock;
constexpr double tick_us = 1e6 / 60;
constexpr s32 kWarmUpFrames = 200;  // every model spooled, the banner and the staged redraw done
constexpr s32 kTimedFrames = 600;

// The frames timed: between two calls of the field wait, whose place the bench takes.
struct Timing {
  s32 waits_per_frame = 1;
  s32 calls = 0;
  clock_type::time_point start, end;
  double flips_us = 0;
  bool timing = false;
  bool had_skater = false;
};
Timing timing;

void field_wait() {
  ++timing.calls;
  const s32 first = kWarmUpFrames * timing.waits_per_frame, last = (kWarmUpFrames + kTimedFrames) * timing.waits_per_frame;
  if (timing.calls == first) {
    timing.start = clock_type::now();
    timing.timing = true;
    timing.flips_us = 0;
  }
  if (timing.calls == last) {
    timing.end = clock_type::now();
    timing.timing = false;
    timing.had_skater = SkaterList != nullptr;
    GAttractFlag = 1;  // the screen ends at the next frame's start
  }
}

template <void (*Flip)()>
void timed_flip() {
  const auto start = clock_type::now();
  Flip();
  if (timing.timing) timing.flips_us += std::chrono::duration<double, std::micro>(clock_type::now() - start).count();
}

}  // namespace

PSX_OVERRIDE(0x80059018, "Shell_WaitFieldFlip(void)", field_wait);
PSX_OVERRIDE(0x8006b2f4, "Screen_Flip(void)", timed_flip<Screen_Flip>);
PSX_OVERRIDE(0x8006b374, "Screen_FlipFullOT(void)", timed_flip<Screen_FlipFullOT>);

namespace {

void write_data_folder(const std::string& dir) {
  std::filesystem::create_directories(dir);
  auto put = [&](const std::string& name, const std::string& bytes) {
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  for (const auto& [name, bytes] : pre::frontend_files()) put(name, bytes);
  for (s32 slot = 0; slot < ROSTER_ROWS; ++slot) {
    const std::string name = synthetic_frontend_model(slot);
    if (name.empty()) continue;
    put(name + ".PSX", synthetic_frontend_model_file(slot));
  }
}

void front_end() {
  psx_ram_end = 0x80200000;
  game_image_seed_all();
  libgpu_reset_state();
  vblank_callback = 0;
  NumPlayers = 1;
  Init_ResetMemory(16);
  gpu_reset();
  PackOptionA = PackOptionB = 0;
  Pack_Init640x480();
  Pal_Init();
  Spool_Init();
  GPREManager = 0;
  FileIO_Init();
  Screen_Init(0);
  Screen_ClearOT();
  Gfx2D_ResetDepth();
  data_folder_forget();
  data_set_dreamcast(false);
  data_index_build();
  vblank_clock_reset();
  input_default_bindings();
  Pad_InitAtStart();
  GShellDisplayOn = 1;
  PREMgr_Create();
  Mess_LoadFont(const_cast<char*>("mainf.fnt"), -1, -1, -1);
  std::memset(CareerData.records, 0, sizeof CareerData.records);
  CareerData.trucks[0] = CareerData.trucks[1] = TRUCKS_MEDIUM;
  std::memset(CareerData.skater, 0, sizeof CareerData.skater);
  GameMode = GAMEMODE_FREE_SKATE;
  GHiddenSlotBefore = GHiddenSlotBefore2P = 0;
  SkaterList = nullptr;
}

struct Frame {
  double us, flips_us;
  bool had_skater;
};

// The screen from a fresh front end (as the shell reaches it from the main menu), `prepare`
// setting the stored skaters and the roster.
// The median of five visits.
template <class Prepare>
Frame run(s32 (*screen)(), s32 waits_per_frame, Prepare prepare) {
  BenchRuns frame_us, flip_us;
  bool had_skater = false;
  for (int round = 0; round < 5; ++round) {
    front_end();
    prepare();
    timing = {};
    timing.waits_per_frame = waits_per_frame;
    Shell_ResetIdle();
    screen();
    const double us = std::chrono::duration<double, std::micro>(timing.end - timing.start).count() / kTimedFrames;
    frame_us.add(us);
    flip_us.add(timing.flips_us / kTimedFrames);
    had_skater = timing.had_skater;
  }
  return {frame_us.median(), flip_us.median(), had_skater};
}

void report(const char* what, const Frame& f, bool skater_expected) {
  std::printf("select: %s: %.1f us (%.2f %% of a tick), of which the flips %.1f us%s\n", what, f.us,
              100 * f.us / tick_us, f.flips_us, f.had_skater == skater_expected ? "" : " (NOT AS MEANT: preview skaters?)");
}

}  // namespace

int main() {
  for (const char* name : {"ZEPT_FAST", "ZEPT_DETERMINISTIC", "ZEPT_HEADLESS", "ZEPT_NOGAMEPAD"}) setenv(name, "1", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ZEPT_INPUT", "", 1);
  if (!psx_memory_map().kseg0) {
    std::fprintf(stderr, "select_bench: cannot map PS1 memory\n");
    return 1;
  }
  const std::string dir = (std::filesystem::temp_directory_path() / "zept_select_bench").string();
  write_data_folder(dir);
  setenv("ZEPT_DATA_DIR", dir.c_str(), 1);
  setenv("XDG_DATA_HOME", (dir + "/home").c_str(), 1);  // no settings file of the user's
  bindings_install();

  const Frame one = run(&Shell_SkaterSelect, 1, [] { CareerData.skater[0] = 2; });
  const Frame one_empty = run(&Shell_SkaterSelect, 1, [] { CareerData.skater[0] = u8(kSyntheticNoPreviewSlot); });
  report("one-player frame, the preview turning", one, true);
  report("the same frame on a slot without a model", one_empty, false);

  const auto two_players = [] {
    NumPlayers = 2;
    CareerData.skater[0] = 3;
    CareerData.skater[1] = 5;
  };
  const Frame two = run(&Shell_SkaterSelect2P, 2, two_players);
  // The same slots with their models taken away (the slot without one lends its empty name).
  const Frame two_empty = run(&Shell_SkaterSelect2P, 2, [&] {
    two_players();
    for (s32 slot : {3, 5}) Roster[slot].frontend_model = Roster[kSyntheticNoPreviewSlot].frontend_model;
  });
  report("two-player frame, two different models turning", two, true);
  report("the same frame with both slots' models taken away", two_empty, false);
  std::filesystem::remove_all(dir);
  return 0;
}
