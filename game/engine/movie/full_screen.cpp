// The full-screen movie player: a movie's pictures decoded into the two halves of a 320 x 240
// display in turn (or a film shown through film playback), until the movie ends, the stream
// runs dry or the player presses START, accept or back.
#include "game/engine/display/display.h"
#include "game/engine/heap/heap.h"
#include "game/engine/movie/movie.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/str/str_vlc.h"
#include "gpu/libgpu/libgpu.h"
#include "media/cd/cd_library.h"
#include "media/filmplay/film_playback.h"
#include "media/mdec/mdec.h"
#include "media/stream/stream_ring.h"
#include "runtime/bind/psx_call.h"
#include "runtime/clock/vsync.h"
#include "runtime/log/log.h"

// The front end's screen clear, at its address.
PSX_FN_ABOVE(0x80017148, Front_ClearScreen, void());

namespace {

// Plays one movie from selection to teardown before returning to its caller. GameFMV_PlayMovie
// selects the stream, allocates its buffers, runs either the film loop or play_str, then restores
// the display and frees the buffers. In play_str the loop starts only the first slice of a
// picture; the MDEC callback strCallback uploads it, starts the next and at the end moves FmvSlice
// to the other half of the display. The loop reads FmvSlice to learn whether the picture is
// complete and which half to show.
constexpr s32 SCREEN_WIDTH = 320, SCREEN_HEIGHT = 240;
constexpr s32 HALF = 256;
constexpr u32 FULL_SCREEN_SLICES = 2;
constexpr s32 INTRO_MOVIE = 3;  // mixed at the full level
constexpr u8 CD_STATUS_LID_OPEN = 0x10;
constexpr int SKIP_BUTTONS[] = {PAD_PAUSE, PAD_ACCEPT, PAD_BACK};

DISPENV& display() { return DisplayBuffers[0].disp; }

void show(s32 y, bool rgb24) {
  at::SetDefDispEnv(&display(), 0, y, rgb24 ? 480 : SCREEN_WIDTH, SCREEN_HEIGHT);
  // A 24-bit line of 320 pixels takes 960 bytes, so the area is set up as 480 halfwords and disp.w
  // then goes back to 480 * 2 / 3 = 320 pixels.
  if (rgb24) {
    display().isrgb24 = 1;
    display().disp.w = 480 * 2 / 3;
  }
  at::VSync(0);
  at::PutDispEnv(&display());
}

bool skip_pressed() {
  Pad_Update();
  for (int b : SKIP_BUTTONS)
    if (Controls[0].button[b].pressed) return true;
  return false;
}

void free_buffer(u32& buffer) {
  if (buffer) at::Mem_Delete(psx_ptr<void>(buffer));
  buffer = 0;
}

void free_buffers() {
  free_buffer(FmvRing);
  for (u32& b : FmvVlcBuffers) free_buffer(b);
  for (u32 i = 0; i < FULL_SCREEN_SLICES; ++i) free_buffer(FmvSliceBuffers[i]);
}

bool allocate(u32& buffer, u32 size) {
  buffer = psx_addr(at::Mem_NewX(size, 1, 0));
  return buffer != 0;
}

u8 cd_level(s32 movie) {
  if (movie == INTRO_MOVIE) return 192;
  const s32 w = GCdVolume;
  // Steps of 3 up to 189 at 63, then a flatter slope from 192 at 64 to 255 at 128.
  return static_cast<u8>(w <= 63 ? 3 * w : 192 + (w - 64) * 63 / 64);
}

// Pictures until the movie ends; false when it cannot go on.
void play_str(bool rgb24) {
  while (!at::strNextVlc(1))
    if (!movie_wait_vsync()) return;
  for (;;) {
    at::DecDCTin(FmvVlcBuffers[FmvVlcIndex & 1], rgb24 ? 3 : 2);
    // The length is in 32-bit words: a 16 x 240 slice is 1920 words, the 7680 bytes of its buffer.
    at::DecDCTReadOut(FmvSliceBuffers[FmvSliceIndex % FULL_SCREEN_SLICES], FmvSlice.w * FmvSlice.h / 2);
    u8 status[8] = {};
    at::CdControl(CdlNop, nullptr, status);
    if (status[0] & CD_STATUS_LID_OPEN) {
      at::handleLidOpen();
      return;
    }
    bool ready = false;
    for (u32 attempt = 0; attempt < MOVIE_FRAME_ATTEMPTS && !ready; ++attempt) {
      ready = at::strNextVlc(1) != 0;
      if (!ready && !movie_wait_vsync()) return;
    }
    if (!ready) return;
    // strCallback puts x back to FmvPictureX after the last slice; any other value means slices
    // are still due.
    if (FmvSlice.x != FmvPictureX) return;  // the picture did not complete
    // strCallback has already moved y to the next picture's half, so the finished picture is in
    // the opposite one: y = 256 now means showing row 0.
    show(FmvSlice.y <= 255 ? HALF : 0, rgb24);
    // The frame read ahead above may have set StreamFinished; it is then not sent to the MDEC.
    if (StreamFinished || skip_pressed()) return;
  }
}

}  // namespace

s32 GameFMV_PlayMovie(s32 movie) {
  if (StreamPlaying) return 0;
  StreamFullScreen = 1;
  // A negative number picks table entry -n - 1, so -1 is entry 0; zero or more picks the song at
  // the music position.
  at::GameFMV_SelectStream(movie);
  const bool rgb24 = StreamRgb24 != 0;
  const s32 width = StreamWidth, height = StreamHeight;
  FmvPictureX = static_cast<s16>((SCREEN_WIDTH - width) / 2);
  FmvPictureEndX = static_cast<u16>(FmvPictureX + (rgb24 ? width * 3 / 2 : width));
  FmvPictureY = static_cast<s16>((SCREEN_HEIGHT - height) / 2);
  StreamFinished = 0;
  if (StreamLba == 0) return 0;

  FmvSlice = RECT{FmvPictureX, FmvPictureY, static_cast<s16>(rgb24 ? 24 : 16), static_cast<s16>(height)};
  FmvSliceIndex = FmvVlcIndex = FmvFrameReady = 0;
  FmvSliceCount = FULL_SCREEN_SLICES;
  // show() sets up the whole DISPENV again, so the screen width is kept here for the teardown.
  const s16 screen_width = display().screen.w;
  const u32 slice_bytes = static_cast<u32>(height) * (rgb24 ? 48 : 32);
  const u32 ring_bytes = StreamRingSectors * 2048;
  // The first failure ends the chain; free_buffers then releases what was obtained and skips the
  // zero entries.
  if (!allocate(FmvVlcBuffers[0], StreamVlcBytes) || !allocate(FmvVlcBuffers[1], StreamVlcBytes) ||
      !allocate(FmvRing, ring_bytes) || !allocate(FmvSliceBuffers[0], slice_bytes) ||
      !allocate(FmvSliceBuffers[1], slice_bytes)) {
    log_line("movie %d: the heap has no room for its buffers (codes 2 x %u, ring %u, slices 2 x %u bytes); not played",
             movie, StreamVlcBytes, ring_bytes, slice_bytes);
    free_buffers();
    return 0;
  }
  at::DecDCTvlcBuild3();
  StreamPlaying = 1;
  above::Front_ClearScreen();
  show(HALF, false);
  const u8 level = cd_level(movie);
  u8 mix[4] = {level, level, 0, 0};  // the CD's left channel to both outputs
  at::CdMix(mix);

  // Needs FmvRing allocated and the stream words selected, since it hands them to the ring and
  // starts the CD read.
  at::strInit();
  Pad_Update();
  // Drops the press that led here, which would otherwise skip the movie at once.
  for (int b : SKIP_BUTTONS) Controls[0].button[b].pressed = 0;

  if (movie_open()) {
    show(HALF, true);
    while (movie_step())
      if (skip_pressed()) break;
    movie_close();
  } else {
    play_str(rgb24);
  }

  Pad_ClearTriggers(&Controls[0]);
  StreamPlaying = 0;
  above::Front_ClearScreen();
  display().isrgb24 = 0;
  display().disp.w = 512;
  display().screen.w = screen_width;
  at::VSync(0);
  at::PutDispEnv(&display());
  u8 silent[4] = {0, 0, 0, 0};
  at::CdMix(silent);
  // The callback and the ring are detached before free_buffers, because both work on the buffers
  // it releases.
  at::DecDCToutCallback(0);
  at::StUnSetRing();
  at::CdControlB(CdlPause, nullptr, nullptr);
  free_buffers();
  return 0;
}
PSX_C(0x80022c1c, "GameFMV_PlayMovie", GameFMV_PlayMovie);
