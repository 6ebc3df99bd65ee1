// A replay (the card's format: for each player a 24,576-byte image, the card header, the replay
// header and the frame-record stream) played back frame by frame on the synthetic level: loaded
// as the attract demo loads one (Card_LoadReplayFromCD), its header's set-up taken as the run
// takes it (a set-up the run refuses is not played), its skaters made and put on the skater
// list, then the whole replay or one of its highlights started as the run starts it, with the
// world advanced unseen to the highlight's start, and at most kFrames logic frames of the
// skaters' objects played, each frame two blanks of the game's own blank handler.
//
// The first byte of the input chooses what plays (its value modulo 6: 0 the whole replay, k the
// k-th highlight); the rest is the file.
#include <cstring>
#include <string>

#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/game/rindo.h"
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/pack/pack.h"
#include "game/engine/palette/palette.h"
#include "game/engine/spool/spool.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "game/frontend/card/card.h"
#include "game/play/pickups/pickups.h"
#include "game/play/replay/replay.h"
#include "game/play/skater/skater.h"
#include "game/play/trigger/executor.h"
#include "game/world/bits/bits.h"
#include "game/world/collide/collide.h"
#include "gpu/command/gpu.h"
#include "gpu/gte/gte.h"
#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/clock/vsync.h"
#include "runtime/vcall/psx_vtable.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/object_lists.h"
#include "tests/support/player_skater.h"
#include "tests/support/psx_redirect.h"
#include "tools/game_image/game_image.h"
#include "tools/game_image/game_tables.h"
#include "tools/make_psx_region/psx_region.h"
#include "tools/make_trg/trg_writer.h"

namespace {

constexpr u32 kGameData = 0x8009e000, kGameDataEnd = 0x800dc950;
constexpr u32 kHeap = 0x80100000, kHeapSize = 0xF0000;
constexpr std::size_t kInputMax = 2 * REPLAY_IMAGE_BYTES + 4096;
constexpr s32 kFrames = 400;

void write_data_file(const std::string& name, const std::string& bytes) {
  fuzz_write_input(("Data/" + name).c_str(), reinterpret_cast<const u8*>(bytes.data()), bytes.size());
}

// The synthetic level's regions, the skater's model and the level's trigger file.
void write_level() {
  for (const auto& f : psx_region::demo_level()) write_data_file(f.name + ".PSX", psx_region::write_region(f.region));
  write_data_file("SKATER1.PSX", psx_region::demo_skater_file({synthetic_board_checksum(0),
                                                               {synthetic_wheel_checksum(0, 0), synthetic_wheel_checksum(0, 1)}}));
  write_data_file("LEVEL1_T.TRG", trg::demo_file());
  data_folder_forget();
  data_index_build();
}

// A blank waited for in the game: the game's own blank handler counts it.
s32 one_blank(s32) {
  MyVSync();
  return 0;
}

void reset_world() {
  std::memset(psx_ptr<u8>(kGameData), 0, kGameDataEnd - kGameData);
  game_image_seed_all();
  bindings_write_jumps();
  fuzz_reset_heap(kHeap, kHeapSize);
  forget_object_lists();
  gpu_reset();
  fuzz_reset_video();
  Spool_Init();
  FileIO_Init();
  gte_reset();
  at::M3dZone_ClearAll();
  at::M3dColij_ResetCache();
  Trig_InitialParseTRGFile("LEVEL1_T");
  if (Spool_FindRegion("SKATER1") < 0) Spool_PSX("SKATER1", spool_type_region, 0);
  GItemsRegion = static_cast<u8>(Spool_PSX("ITEMS", spool_type_region, 0));
  Spool_Sync();
  GameMode = 3;
  LevelIndex = 0;
  Game_ResetFrameTimes();
  Redbook_InitialRand(RANDOM_LEVEL_SEED);
  WaterLevels[0] = WaterLevels[1] = NO_WATER;
}

void play(const u8* file, std::size_t size, s32 what) {
  NumPlayers = 2;  // both buffers, as the card's loader may fill both
  at::Video_InitOnce();
  u8* images[2] = {psx_ptr<u8>(VideoInfo[0].buffer), psx_ptr<u8>(VideoInfo[1].buffer)};
  fuzz_serve_file("FUZZ.REC", file, size);
  const s32 failed = at::Card_LoadReplayFromCD(images[0], images[1], "FUZZ.REC");
  bindings_write_jumps();
  const ReplaySetupWords h = replay_setup_words(images[0]);
  if (failed || !replay_setup_sound(h)) return;
  NumPlayers = h.players;
  CRindo* skaters[2] = {make_player_skater(0, h.skater1), h.players == 2 ? make_player_skater(1, h.skater2) : nullptr};
  replay_copy_header_words(h.players);
  psx_test_redirect(at::VSync.address, &one_blank);
  HighlightIndex = what;
  VideoInfo[0].highlight = VideoInfo[1].highlight = what;
  for (CRindo* s : skaters) {
    if (!s) continue;
    if (what == 0) at::Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
    else at::Video_Start(s, VIDEO_PLAYBACK, VideoInfo[0].highlights[what - 1].first, VideoInfo[0].highlights[what - 1].last);
  }
  if (what != 0) at::Video_SyncObsIfNeeded();
  for (s32 frame = 0; frame < kFrames && replay_playing(); ++frame) {
    one_blank(0);
    one_blank(0);
    at::Game_UpdateFrameRate();
    at::Ob_AI(&SkaterList);
  }
  at::Video_Cleanup();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  // The virtual tables are in memory before the bindings read their rows.
  static const bool ready = (game_image_seed_all(), bindings_install(), write_level(), true);
  (void)ready;
  if (size < 1 || size > kInputMax) return 0;
  fuzz_run([&] {
    reset_world();
    play(data + 1, size - 1, data[0] % 6);
  });
  bindings_write_jumps();
  return 0;
}
