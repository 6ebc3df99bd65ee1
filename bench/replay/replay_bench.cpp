// Advancing the world to a late highlight: Video_SyncObs over 3,600 recorded frames on the
// synthetic level (its platforms, the car woken, a command point the path crosses back and
// forth, its pick-up), against 3,600 bare decodes of the same records, beside the quarter of a
// second (15 ticks) it must stay well inside of, as it runs within one logic step.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/measure.h"
#include "bench/support/level_world.h"
#include "game/engine/game/game.h"
#include "game/engine/object/object.h"
#include "game/engine/sound/sound.h"
#include "game/engine/spool/spool.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "game/play/pickups/pickups.h"
#include "game/play/replay/replay.h"
#include "game/play/skater/skater.h"
#include "game/play/trigger/executor.h"
#include "game/world/collide/collide.h"
#include "gpu/gte/gte.h"
#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/memory/psx_memory.h"
#include "tools/game_image/game_image.h"
#include "tools/game_image/game_tables.h"
#include "tools/make_psx_region/psx_region.h"
#include "tools/make_trg/trg_writer.h"

#ifdef _WIN32
#include "runtime/host/win32/setenv_shim.h"
#endif

namespace {

using clock_type = std::chrono::steady_clock;
constexpr double tick_ms = 1000.0 / 60;
// Positions are fixed point with 12 fractional bits, so whole coordinates are multiplied by this.
constexpr s32 unit = 4096;
constexpr s32 frames = 3600;

void jump_to(u32 address, void* target) { bindings_redirect(address, target); }
// Counts plays of sound 99, the number the added command point carries; the two must be changed
// together.
s32 crossings = 0;
u32 no_sound(s32 sound, s32, s32) {
  crossings += sound == 99;
  return 0;
}
void no_stop(u32) {}

// The synthetic level's files in a Data folder, with a command point on the first
// environment's trigger face (x 150) that plays sound 99.
bool write_level(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  auto put = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  };
  for (const auto& f : psx_region::demo_level()) put(f.name + ".PSX", psx_region::write_region(f.region));
  put("SKATER1.PSX", psx_region::demo_skater_file({synthetic_board_checksum(0), {0, 0}}));
  std::string text = trg::demo_description();
  const size_t end = text.rfind("node end");
  if (end == std::string::npos) return false;
  // Goes in ahead of the description's last "node end", so the new node comes before the closing
  // one.
  text.insert(end, "node point\nid @zenvatrigger\ncmd 105 99\n");
  std::string error;
  auto file = trg::parse_description(text, &error);
  if (!file) {
    std::fprintf(stderr, "replay_bench: %s\n", error.c_str());
    return false;
  }
  put("LEVEL1_T.TRG", trg::write_file(*file).bytes);
  return true;
}

s32 count(CBody* list) {
  s32 n = 0;
  for (; list; list = next_body(list)) ++n;
  return n;
}

}  // namespace

int main() {
  if (!psx_memory_map().kseg0) {
    std::fprintf(stderr, "replay_bench: cannot map PS1 memory\n");
    return 1;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zept_replay_bench";
  if (!write_level(dir)) return 1;
  // The folder is already written and is named here before the index is built, so that the index
  // is made from the synthetic level.
  setenv("ZEPT_DATA_DIR", dir.string().c_str(), 1);
  setenv("ZEPT_HEADLESS", "1", 1);
  data_folder_forget();
  data_set_dreamcast(false);
  data_index_build();

  game_image_seed_all();
  bindings_install();
  gte_reset();
  bench_world_restart();
  FileIO_Init();
  // Sound calls made through these addresses now land in the two functions above, so nothing is
  // played and the command point's firings can be counted.
  jump_to(at::SFX_PlayX.address, reinterpret_cast<void*>(&no_sound));
  jump_to(at::SFX_Stop.address, reinterpret_cast<void*>(&no_stop));
  NumPlayers = 1;
  GameMode = 2;
  FrameScale = FrameScaleSquared = 256;
  Redbook_InitialRand(RANDOM_LEVEL_SEED);
  SuspendDistance = SUSPEND_DISTANCE_DEFAULT;
  GItemsRegion = static_cast<u8>(Spool_PSX("ITEMS", spool_type_region, 0));
  Spool_Sync();
  Trig_InitialParseTRGFile("LEVEL1_T");
  Spool_PSX("SKATER1", spool_type_region, 0);
  Spool_Sync();
  for (CBody *b = SuspendedList, *next; b; b = next) {
    // The next body is fetched first, because waking this one can take it off the list being
    // walked.
    next = next_body(b);
    at::CBody_UnSuspend(b);
  }
  // An empty level would still give a time, but one that left out the work being measured, so the
  // run stops here.
  if (!M3dZone_Grids[0].active || count(PlatformList) == 0 || count(BaddyList) == 0) {
    std::fprintf(stderr, "replay_bench: the level did not load (grid %d, %d platforms, %d baddies)\n",
                 M3dZone_Grids[0].active, count(PlatformList), count(BaddyList));
    return 1;
  }

  // The skater is allocated and constructed through the game's own routines by address, not with
  // C++ new, and has to be initialised before its stats are read.
  auto* s = static_cast<CRindo*>(at::CItem_New(RINDO_SIZE));
  at::CRindo_CRindo(s);
  at::CRindo_InitItem(s, "SKATER1");
  s->attributes = Player1Attributes;
  at::CRindo_GetStats(s, 0);
  Skater1 = s;
  at::Video_InitOnce();

  // The recording: rolling to and fro across the trigger face, 3 units a frame, turning at
  // each end.
  GameClock = 100;
  at::Video_Start(s, VIDEO_RECORD, 1, WHOLE_REPLAY);
  s32 x = 100, dx = 3;
  for (s32 f = 0; f < frames; ++f) {
    // The turn is tested before the step, so x overshoots a little: it swings between 97 and 202,
    // 35 frames each way. It passes the face at 150 once a leg, stepping between 148 and 151 and
    // never landing on it.
    if (x > 200 || x < 100) dx = -dx;
    x += dx;
    item_position(s) = {x * unit, -38 * unit, -150 * unit};
    // The animation changes every 40 frames and repeats after eight, while the frame counts 0 to
    // 39 within it. Frame 330 gives animation 0, frame 10.
    s->anim = static_cast<u16>(f / 40 % 8);
    s->frame = static_cast<s16>(f % 40);
    GameClock += 2;
    Video_Record(s);
  }
  Video_Stop(s);
  // A shorter recording would make both timings cover fewer frames than the report claims.
  if (VideoInfo[0].frame_count != frames) {
    std::fprintf(stderr, "replay_bench: %d frames recorded, not %d\n", VideoInfo[0].frame_count, frames);
    return 1;
  }

  BenchRuns sync_runs, bare_runs;
  s32 fired = 0;
  for (int round = 0; round < 5; ++round) {
    crossings = 0;
    // Playback is started afresh before each of the two timings, since the run before has already
    // consumed the records. The start itself is not timed.
    at::Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
    auto start = clock_type::now();
    Video_SyncObs(frames);
    sync_runs.add(std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
    // Saved before the bare decodes; the report shows the last round's count.
    fired = crossings;

    at::Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
    // Set only around the bare decodes and cleared afterwards, so that the next round's
    // Video_SyncObs runs unmuted.
    VideoMuted = 1;
    start = clock_type::now();
    for (s32 f = 0; f < frames; ++f) GetDataChunk(s, -1);
    bare_runs.add(std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
    VideoMuted = 0;
  }
  const double sync_ms = sync_runs.median(), bare_ms = bare_runs.median();
  std::printf("replay: Video_SyncObs(%d) on the synthetic level (platforms %d, baddies %d, the command point fired %d times): %.2f ms\n",
              frames, count(PlatformList), count(BaddyList), fired, sync_ms);
  // The bare decodes are the floor, so what the ratio shows above 1 is the cost of advancing the
  // world.
  std::printf("replay: %d bare GetDataChunk decodes: %.2f ms; Video_SyncObs takes %.2f times as long\n", frames,
              bare_ms, sync_ms / bare_ms);
  // The goal is 15 ticks, 250 ms. A run of 25 ms would print as 1.50 ticks and 10.0% of the goal.
  std::printf("replay: goal: well inside 15 ticks (%.0f ms); it takes %.2f ticks (%.1f%% of the goal)\n",
              15 * tick_ms, sync_ms / tick_ms, 100 * sync_ms / (15 * tick_ms));
  std::filesystem::remove_all(dir);
  return 0;
}
