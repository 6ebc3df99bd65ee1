// Film playback for the game's movie player: when the game's files come from the Dreamcast
// disc its movies are .sfd films mounted at virtual CD positions. The player opens the film
// here, steps it once per frame (pictures paced by the film's audio clock, uploaded to video
// memory at (0, 256) as 24-bit pixels) and closes it. The film's sound is played by the CD
// stream pump from its own reader on the same file. Main thread only.
#pragma once

#include "media/film/sfd_reader.h"
#include "gpu/libgpu/libgpu_types.h"
#include "media/mpeg/mpeg_video_decoder.h"
#include "runtime/core/hook.h"
#include "runtime/core/types.h"
#include "media/playlist/stream_words.h"  // StreamLba: the LBA of the selected movie
#include "runtime/memory/psx_memory.h"

inline constexpr u32 MOVIE_FRAME_WIDTH = 320, MOVIE_FRAME_HEIGHT = 240;
inline constexpr u32 MOVIE_FRAME_BYTES = MOVIE_FRAME_WIDTH * MOVIE_FRAME_HEIGHT * 3;
inline constexpr u32 MOVIE_BUFFER_BYTES = 131072;
// Steps without a change of the audio clock before the pictures advance on their own.
inline constexpr int MOVIE_STALL_STEPS = 30;

// What playback calls in other modules. Filled with the real calls (VSync, LoadImage,
// cd_film_clock); the stream pump fills movie_stream_busy with its cd_stream_busy. Tests
// script them.
ZEPT_HOOK(s32, movie_vsync, s32 mode);
ZEPT_HOOK(int, movie_load_image, const RECT* rect, const u32* pixels);
ZEPT_HOOK(double, movie_film_clock, u32 lba);
ZEPT_HOOK(s32, movie_stream_busy);

struct MovieState {
  SfdReader* reader;          // video only
  MpegBitBuffer* buffer;
  MpegVideoDecoder* decoder;  // destroys the buffer
  u32 lba;                    // the film's first virtual sector at opening
  MpegFrame* pending;         // decoded, not yet shown
  u8* rgb;                    // MOVIE_FRAME_BYTES
  u8* conversion;             // grows to the largest picture; kept between films
  u32 conversion_capacity;
  double clock;               // presentation clock, seconds
  double last_audio;
  int stalls;
  bool data_arrived;
};
extern MovieState movie_state;

// Bound over the game's GameFMV_PlayMovie: plays movie n (-1 .. -26) unless ZEPT_MOVIES is 0
// or its file is not in the Data folder.
s32 GameFMV_PlayOrSkipMovie(s32 n);
bool movie_file_present(s32 n);
s32 movie_open();
s32 movie_step();
void movie_close();
s32 movie_wait_vsync();
void sfd_load_callback(MpegBitBuffer* buffer, void* user);
void sfd_video_sink(void* user, const u8* payload, u32 length);
