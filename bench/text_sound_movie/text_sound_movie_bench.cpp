// The engine's text, movie and sound work beside the tick it must fit in: Mess_DrawText of 500
// glyphs, GameFMV_Update of a 160 x 128 movie on a level texture (bit stream, MDEC and upload
// of one picture a frame), and SFX_ProcessingPerFrame while the audio thread mixes 24 voices,
// each as a share of a 1/60 s tick.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/support/measure.h"
#include "game/engine/display/display.h"
#include "game/engine/heap/heap.h"
#include "game/engine/movie/movie.h"
#include "game/engine/pack/pack.h"
#include "game/engine/palette/palette.h"
#include "game/engine/sound/sound.h"
#include "game/engine/spool/spool.h"
#include "game/engine/text/text.h"
#include "gpu/command/gpu.h"
#include "media/audio/audio.h"
#include "media/cd/cd_drive.h"
#include "media/spu/spu_state.h"
#include "media/stream/stream_pump.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/memory/psx_memory.h"
#include "tools/game_image/game_image.h"
#include "tools/make_fnt/fnt_writer.h"
#include "tools/make_vab/vab_writer.h"
#include "tools/str_encode/str_movie.h"

namespace {

using clock_type = std::chrono::steady_clock;
// About 16,667 microseconds, so a figure of 100 us is printed as 0.60 % of a tick.
constexpr double tick_us = 1e6 / 60;
// The heap made by set_up_memory ends where this range starts, so primitives and allocations
// cannot overlap. It holds 0x20000 = 131,072 bytes.
constexpr u32 kPrims = 0x801E0000, kPrimsEnd = 0x80200000;  // 500 glyphs take 66,000 bytes

double since_us(clock_type::time_point start) {
  return std::chrono::duration<double, std::micro>(clock_type::now() - start).count();
}

// Run before each of the three measurements, so that each starts from an empty heap and reset
// video memory and inherits no allocations from the one before. The megabyte cleared covers both
// the heap and the primitive range.
void set_up_memory() {
  std::memset(psx_ptr(0x80100000), 0, 0x100000);
  // Heap 0 gets a token 16 bytes; heap 1 gets the remaining 917,488, up to kPrims.
  HeapTable[0] = {0x80100000, 0x80100010};
  HeapTable[1] = {0x80100010, kPrims};
  Mem_Init();
  gpu_reset();
  Pack_Init();
  Pal_Init();
  Spool_Init();
}

// Rewinds the primitive memory for each text. Two texts at 66,000 bytes each would need 132,000,
// more than the range holds. It writes through CurDispBuf, which must be set first.
void new_frame() {
  std::memset(CurDispBuf->ot, 0, sizeof CurDispBuf->ot);
  PrimPtr = kPrims;
  PrimLimit = kPrimsEnd;
}

// The median of several rounds of 100 texts of 500 glyphs each.
double text_us() {
  const std::string file = fnt_game_font("INGAME1.FNT");
  // The copy lies in PS1 memory and outlives the string, which is freed on return.
  char* image = static_cast<char*>(Mem_NewX(static_cast<u32>(file.size()), 1, 1));
  std::memcpy(image, file.data(), file.size());
  Mess_LoadFont(const_cast<char*>("ingame1.fnt"), image, 2, 2, -1);
  std::string text;
  while (text.size() < 500) text += "TheQuickBrownFoxJumpsOverTheLazyDog";
  // The phrase has 35 letters: 15 copies make 525, cut here to 500.
  text.resize(500);  // 500 glyphs, no spaces or colour marks
  CurDispBuf = &DisplayBuffers[0];
  BenchRuns rounds;
  for (int round = 0; round < 5; ++round) {
    double total = 0;
    for (int i = 0; i < 100; ++i) {
      new_frame();
      // Started after new_frame, so clearing the table is not part of the figure.
      const auto start = clock_type::now();
      Mess_DrawText(0, 100, text.c_str(), 1, 0, 0, false);
      total += since_us(start);
    }
    // Each round adds the mean of its 100 texts, so one disturbed round hardly moves the median of
    // the five.
    rounds.add(total / 100);
  }
  return rounds.median();
}

// Updates of a song shown on a texture's place in video memory; the stream pump's two blanks
// between updates are not counted.
double movie_us(int* pictures) {
  const int w = 160, h = 128;
  StrMovieOptions o;
  o.width = w, o.height = h, o.frames = 30;
  // Deletes the movie file when the function returns, which is after cd_mounts_reset has dropped
  // the mount.
  const BenchFolder folder("zept_text_sound_movie_bench");
  const std::string path = folder.file("song.str");
  str_write_file(path, str_write_movie(o));
  cd_set_no_disc(true);
  u32 lba = 0, sectors = 0;
  if (!cd_mount_file(path.c_str(), &lba, &sectors)) return -1;
  // The size and end frame repeat those of the encoded file, and the sector address is the one the
  // mount gave.
  MovieTableEntry& e = MovieTable[2];
  e = MovieTableEntry{};
  e.width = w, e.height = h, e.end_frame = 30, e.vlc_buffer_size = 0x10000, e.ring_sectors = 32, e.lba = lba, e.volume = 128;
  MusicPosition = 2;
  GameFMV_SelectStream(0);
  FmvPictureX = 640;
  FmvPictureY = 256;
  FmvPictureEndX = static_cast<u16>(640 + w);
  GameFMV_StartFMV(1);
  double total = 0;
  int updates = 0;
  *pictures = 0;
  for (int frame = 0; frame < 600; ++frame) {
    cd_stream_pump();
    cd_stream_pump();
    // Read before the update, which may change it. Updates without a picture are left out of the
    // mean, since they would make a picture look cheaper than it is.
    const bool picture = FmvFrameReady != 0;
    const auto start = clock_type::now();
    GameFMV_Update(1);
    const double us = since_us(start);
    if (picture) {
      total += us;
      ++updates;
      ++*pictures;
    }
  }
  GameFMV_StopFMV();
  cd_mounts_reset();
  // The mean over updates that had a picture; -1 if none came, as when the mount fails.
  return updates ? total / updates : -1;
}

// The per-blank voice processing with 24 voices playing, while the mixer runs on its thread.
double sound_us() {
  const std::string bank = vab_game_bank("SKATE2.VAB");
  const VabHeader* file = reinterpret_cast<const VabHeader*>(bank.data());
  const u32 header = vab_header_bytes(file->programs);
  // Only the header stays in the heap; the sample bodies after it go to sound memory.
  u8* kept = static_cast<u8*>(Mem_NewX(header, 1, 1));
  std::memcpy(kept, bank.data(), header);
  SpuInitMalloc(16, SfxSpuAllocTable);
  const s32 bodies = SpuMalloc(static_cast<s32>(bank.size() - header));
  // Sets the destination of the next call, which takes its bytes from the bank in host memory.
  SpuSetTransferStartAddr(static_cast<u32>(bodies));
  SpuRead(reinterpret_cast<const u8*>(bank.data()) + header, static_cast<u32>(bank.size() - header));
  // In the kept copy this field now holds the bodies' address in sound memory instead of a size.
  reinterpret_cast<VabHeader*>(kept)->size = static_cast<u32>(bodies);
  SfxBankHeader[0] = psx_addr(kept);
  SFX_ResetVoices();
  audio_init();
  double total = 0;
  int calls = 0;
  for (int blank = 0; blank < 3000; ++blank) {
    // Every 30th blank starts sounds until SFX_PlayX returns 0, to replace voices that have ended.
    // The sound number steps through 0 to 3: blank 30 plays 1, blank 120 plays 0 again.
    if (blank % 30 == 0)
      while (SFX_PlayX(blank / 30 % 4, 0x4000, 0) != 0) {
      }
    const auto start = clock_type::now();
    SFX_ProcessingPerFrame();
    total += since_us(start);
    ++calls;
    // Outside the timed span: 375 short sleeps over the 3,000 blanks give the mixer's thread time
    // to run.
    if (blank % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return total / calls;
}

}  // namespace

int main() {
  // Everything below reaches PS1 memory through its mapping, so without one the bench stops here
  // with status 1.
  if (!psx_memory_map().kseg0) {
    std::fprintf(stderr, "text_sound_movie_bench: cannot map PS1 memory\n");
    return 1;
  }
  bindings_install();
  game_image_seed_all();
  set_up_memory();
  const double text = text_us();
  std::printf("text: Mess_DrawText of 500 glyphs: %.1f us (%.2f %% of a tick)\n", text, 100 * text / tick_us);
  set_up_memory();
  int pictures = 0;
  const double movie = movie_us(&pictures);
  std::printf("movie: GameFMV_Update of a 160x128 texture movie: %.1f us a picture (%.2f %% of a tick), %d pictures\n",
              movie, 100 * movie / tick_us, pictures);
  set_up_memory();
  const double sound = sound_us();
  std::printf("sound: SFX_ProcessingPerFrame with 24 voices while the audio thread mixes: %.2f us (%.3f %% of a tick)\n",
              sound, 100 * sound / tick_us);
  return 0;
}
