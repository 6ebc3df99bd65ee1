/*
 * Plays a film's pictures in step with its sound. movie_open ties a packet reader to a video
 * decoder through a shared buffer: when the buffer asks for data, the load callback reads packets
 * until the sink has appended a video payload. Each movie_step then decodes, shows or skips
 * pictures against the audio clock and waits one vsync, until it returns 0. All of this works on
 * the single movie_state, so one film is open at a time. In front of it sits the override that
 * decides whether the game's own player runs at all.
 */
#include "media/filmplay/film_playback.h"

#include <cstdlib>
#include <cstring>

#include "gpu/libgpu/libgpu.h"
#include "media/cd/cd_drive.h"
#include "media/data/data_index.h"
#include "media/data/movie_list.h"
#include "runtime/bind/psx_call.h"
#include "runtime/clock/vsync.h"
#include "runtime/core/env.h"
#include "runtime/log/log.h"

ZEPT_HOOK_DEFINE(movie_vsync, VSync);
ZEPT_HOOK_DEFINE(movie_load_image, LoadImage);
ZEPT_HOOK_DEFINE(movie_film_clock, film_clock_seconds);
ZEPT_HOOK_DEFINE(movie_stream_busy, cd_stream_busy);

MovieState movie_state;

namespace {

PSX_FN_ABOVE(0x80022c1c, GameFMV_PlayMovie, s32(s32));  // the game's own movie player
constexpr u32 MOVIE_NAME_MAX = 64;

double film_clock_seconds(u32 lba) { return double(cd_film_clock(lba)); }

ZEPT_FILL_HOOK(movie_vsync, VSync);
ZEPT_FILL_HOOK(movie_load_image, LoadImage);
ZEPT_FILL_HOOK(movie_film_clock, film_clock_seconds);

// The movie's disc name from its table entry, copied out of PS1 memory with its length bounded.
bool movie_disc_name(s32 n, char* name) {
  // Movie numbers are negative: -1 is table entry 0, -2 is entry 1.
  if (n < -s32(MOVIE_TABLE_ENTRIES) || n > -1) return false;
  const u32 address = MovieTable[-n - 1].name;
  // Leaves room for the whole fixed-length copy below the end of PS1 memory.
  if (address < 0x80000000u || address >= psx_ram_end - MOVIE_NAME_MAX) return false;
  std::memcpy(name, psx_ptr<char>(address), MOVIE_NAME_MAX - 1);
  name[MOVIE_NAME_MAX - 1] = 0;
  return name[0] != 0;
}

bool game_player_bound() { return c_implementation_find(above::GameFMV_PlayMovie.address) != nullptr; }

void upload_frame() {
  // 480 halfwords per row of video memory carry 320 pixels of 24 bits.
  const RECT rect = {0, 256, 480, 240};
  zept_call(movie_load_image, &rect, reinterpret_cast<const u32*>(movie_state.rgb));
}

void show_picture(const MpegFrame* picture) {
  MovieState& m = movie_state;
  const u32 w = picture->width, h = picture->height;
  const u32 bytes = w * h * 3;
  // The buffer only grows; movie_close hands it on to the next film.
  if (m.conversion_capacity < bytes) {
    u8* grown = static_cast<u8*>(std::realloc(m.conversion, bytes));
    if (!grown) {
      log_line("movie: out of memory for a %ux%u picture", w, h);
      return;
    }
    m.conversion = grown;
    m.conversion_capacity = bytes;
  }
  // An odd last row or column is not converted: it shows black rather than old pixels.
  std::memset(m.conversion, 0, bytes);
  mpeg_frame_to_rgb(picture, m.conversion, w * 3);
  u32 x0 = 0, src_x = 0, cols = MOVIE_FRAME_WIDTH;
  if (w < MOVIE_FRAME_WIDTH) {
    // Centres a narrow picture on an even column: width 306 gives 7, rounded down to 6.
    x0 = ((MOVIE_FRAME_WIDTH - w) / 2) & ~1u;
    cols = w;
  } else {
    // A wide picture is cropped around its middle: width 352 skips 16 columns on the left and
    // keeps 320.
    src_x = (w >> 1) - MOVIE_FRAME_WIDTH / 2;
  }
  u32 y0 = 0, src_y = 0, rows = MOVIE_FRAME_HEIGHT;
  if (h < MOVIE_FRAME_HEIGHT) {
    y0 = (MOVIE_FRAME_HEIGHT - h) / 2;
    rows = h;
  } else {
    src_y = (h >> 1) - MOVIE_FRAME_HEIGHT / 2;
  }
  for (u32 row = 0; row < rows; ++row)
    std::memcpy(m.rgb + (y0 + row) * MOVIE_FRAME_WIDTH * 3 + x0 * 3,
                m.conversion + (src_y + row) * w * 3 + src_x * 3, cols * 3);
  upload_frame();
}

bool ends_with_sfd(const char* path) {
  const size_t n = std::strlen(path);
  if (n < 4) return false;  // also refuses names of 3 characters or fewer
  const char* tail = path + n - 4;
  return tail[0] == '.' && (tail[1] | 0x20) == 's' && (tail[2] | 0x20) == 'f' && (tail[3] | 0x20) == 'd';
}

}  // namespace

bool movie_file_present(s32 n) {
  char name[MOVIE_NAME_MAX];
  if (!movie_disc_name(n, name)) return false;
  char path[HOST_PATH_MAX];
  return data_find_file(name, path, sizeof path);
}

s32 GameFMV_PlayOrSkipMovie(s32 n) {
  // Returning 0 without calling the player is how a movie is skipped.
  if ((env_present("ZEPT_MOVIES") && env_int("ZEPT_MOVIES") == 0) || !movie_file_present(n)) {
    log_line("movie %d skipped", n);
    return 0;
  }
  if (!game_player_bound()) {
    log_line("movie %d skipped: the game's movie player is not built", n);
    return 0;
  }
  return c_implementation(above::GameFMV_PlayMovie)(n);
}
PSX_OVERRIDE(0x80022c1c, "GameFMV_PlayMovie", GameFMV_PlayOrSkipMovie);

void sfd_video_sink(void* user, const u8* payload, u32 length) {
  mpeg_buffer_append(movie_state.buffer, payload, length);
  // Ends the loop in sfd_load_callback; packets of other kinds leave the flag false, so reading
  // goes on.
  movie_state.data_arrived = true;
}

void sfd_load_callback(MpegBitBuffer* buffer, void* user) {
  MovieState& m = movie_state;
  m.data_arrived = false;
  while (!m.data_arrived) {
    if (!sfd_next_packet(m.reader)) {
      buffer->total_size = buffer->length;  // the decoder then sees the end of the stream
      return;
    }
  }
}

s32 movie_open() {
  MovieState& m = movie_state;
  if (m.reader) movie_close();
  const u32 lba = StreamLba;
  const char* path = cd_mount_name(lba);
  if (!path || !ends_with_sfd(path)) return 0;
  SfdReader* reader = sfd_open(path);
  if (!reader) {
    log_line("movie: cannot read %s", path);
    return 0;
  }
  MpegBitBuffer* buffer = mpeg_buffer_create(MOVIE_BUFFER_BYTES, true);
  u8* rgb = static_cast<u8*>(std::calloc(1, MOVIE_FRAME_BYTES));
  // Nothing is stored in movie_state until both allocations have succeeded, so this path frees the
  // locals itself. Later failures can leave the cleanup to movie_close.
  if (!buffer || !rgb) {
    log_line("movie: out of memory opening %s", path);
    mpeg_buffer_destroy(buffer);
    std::free(rgb);
    sfd_close(reader);
    return 0;
  }
  // This reader serves pictures only, so audio is not piled up in memory.
  sfd_set_audio(reader, 0);
  sfd_set_video_sink(reader, sfd_video_sink, nullptr);
  m.reader = reader;
  m.buffer = buffer;
  m.lba = lba;
  m.rgb = rgb;
  m.pending = nullptr;
  m.clock = m.last_audio = 0;
  m.stalls = 0;
  mpeg_buffer_set_load_callback(buffer, sfd_load_callback, nullptr);
  m.decoder = mpeg_video_create(buffer, true);
  if (!m.decoder) {
    log_line("movie: out of memory opening %s", path);
    movie_close();  // frees the buffer too
    return 0;
  }
  // rgb is still all zero, so this puts up a black frame before the first picture.
  upload_frame();
  log_line("movie %s", path);
  return 1;
}

s32 movie_step() {
  MovieState& m = movie_state;
  if (!m.reader) return 0;
  const double rate = mpeg_video_has_header(m.decoder) ? m.decoder->picture_rate : 0;
  // Until the decoder knows the picture rate, 30 pictures per second is assumed.
  const double period = rate > 0 ? 1.0 / rate : 1.0 / 30.0;
  if (!m.pending) {
    m.pending = mpeg_video_decode(m.decoder);
    if (!m.pending) return 0;
  }
  // At 30 pictures per second with the clock at 0.99, a pending picture of 0.90 is late; 0.933 is
  // passed over too, and 0.967 is kept and shown. If the stream ends meanwhile, the last decoded
  // picture stays pending.
  if (m.clock >= m.pending->time + period) {
    // Late: pictures passed over are decoded but not shown.
    while (MpegFrame* next = mpeg_video_decode(m.decoder)) {
      m.pending = next;
      if (m.clock < next->time + period) break;
    }
  }
  if (m.clock >= m.pending->time) {
    show_picture(m.pending);
    m.pending = nullptr;
  }
  zept_call(movie_vsync, 0);
  const double audio = zept_call(movie_film_clock, m.lba);
  // The clock follows the audio whenever that advances, dropping any time added during a stall.
  // From the 31st step in a row without an advance, each step adds a sixtieth of a second, so a
  // silent film still moves.
  if (audio > m.last_audio) {
    m.stalls = 0;
    m.clock = m.last_audio = audio;
  } else if (++m.stalls > MOVIE_STALL_STEPS) {
    m.clock += 1.0 / 60.0;
  }
  return 1;
}

void movie_close() {
  MovieState& m = movie_state;
  mpeg_video_destroy(m.decoder);
  // The decoder owns the buffer once it exists; freeing it here as well would free it twice.
  if (!m.decoder) mpeg_buffer_destroy(m.buffer);
  sfd_close(m.reader);
  std::free(m.rgb);
  u8* conversion = m.conversion;
  const u32 capacity = m.conversion_capacity;
  m = MovieState{};
  m.conversion = conversion;
  m.conversion_capacity = capacity;
}

s32 movie_wait_vsync() {
  zept_call(movie_vsync, 0);
  return zept_call(movie_stream_busy);
}
