// The reader of .sfd films: an MPEG-1 program stream with one MPEG-1 video stream (0xE0) and
// one ADX audio stream (0xC0). Video payloads go to a caller's sink; audio payloads are
// collected and decoded on request into 16-bit stereo frames. Main thread only.
#pragma once

#include <cstdio>

#include "runtime/core/types.h"

using SfdVideoSink = void (*)(void* user, const u8* payload, u32 length);

inline constexpr u32 SFD_BUFFER_BYTES = 196624;
inline constexpr u32 SFD_READ_CHUNK = 65536;
inline constexpr u32 SFD_ADX_HEADER_COPY = 1024;
inline constexpr u32 SFD_DEFAULT_RATE = 44100;

struct SfdReader {
  std::FILE* file;
  u64 file_size;

  u8* buffer;            // SFD_BUFFER_BYTES
  u32 valid;             // bytes held
  u32 pos;               // parse position within them
  u64 buffer_offset;     // file offset of buffer[0]
  bool ended;            // no more packets (until a seek)

  SfdVideoSink sink;
  void* sink_user;
  bool collect_audio;

  u8 header[SFD_ADX_HEADER_COPY];
  u32 header_bytes;
  u64 audio_position;    // audio payload bytes seen since the start
  bool header_examined;
  bool audio_ended;

  u32 data_start, group_size, block_size, channels, rate, total_samples;
  s32 coef1, coef2;
  u32 decoded;           // samples per channel decoded so far
  s32 history[2][2];     // per channel: last sample, the one before

  u64 audio_start;       // audio stream offset before which payload is not kept
  u64 seek_target;       // file offset; 0 = no seek running

  u8* audio;
  u32 audio_bytes;
  u32 audio_capacity;
};

SfdReader* sfd_open(const char* path);
void sfd_close(SfdReader* reader);
void sfd_set_video_sink(SfdReader* reader, SfdVideoSink sink, void* user);
void sfd_set_audio(SfdReader* reader, int on);
// Non-zero after one packet was handled; 0 at the end (and from then on until a seek).
int sfd_next_packet(SfdReader* reader);
// Writes up to `max_frames` interleaved stereo frames (left, right); a multiple of 32 except at
// the end of the audio. *out_rate receives the film's sample rate (44100 when unknown).
u32 sfd_decode_audio(SfdReader* reader, s16* frames, u32 max_frames, u32* out_rate);
void sfd_seek(SfdReader* reader, s64 position);
u64 sfd_tell(const SfdReader* reader);
// Whole seconds of audio, 0 when the file is no film or its audio header is missing or bad.
u32 sfd_duration(const char* path);
