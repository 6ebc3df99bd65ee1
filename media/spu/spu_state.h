// The emulated sound processor's state: sound memory, the 24 voices, the common volumes, the CD
// stream ring and the host sample table. Only the sound modules and their tests look inside.
#pragma once

#include "media/spu/libspu.h"
#include "media/spu/spu.h"
#include "runtime/core/types.h"

inline constexpr int SPU_VOICES = 24;

enum SpuPhase : s32 { SPU_OFF = 0, SPU_ATTACK = 1, SPU_DECAY = 2, SPU_SUSTAIN = 3, SPU_RELEASE = 4 };

struct HostPcmSample {
  s16* data;        // owned copy, at least one sample
  s32 count;
  s32 pitch_step;   // 4096 plays one sample per output frame
  bool loop;
  s32 loop_start;
  s32 loop_end;     // at most count
};

// Room after a voice's samples for the mixer's last group of four frames to read past them.
inline constexpr int SPU_WINDOW_SPARE = 16;  // 4 frames x up to 4 samples each
// Room after a buffer's frames that spu_mix_voice may add zeros to (one group of four frames).
inline constexpr int SPU_MIX_SPARE = 8;

struct SpuVoice {
  bool active;
  s32 phase;
  s32 env_counter;
  s32 level;
  s32 volume_left, volume_right;
  s32 pitch;
  s32 note, sample_note;
  u32 start, loop;
  s32 attack_shift, attack_step, decay_shift, sustain_level, sustain_rate, sustain_decrease,
      release_shift;
  u32 block;
  bool block_started;
  s32 index;        // ADPCM: the current sample is window[index]; 28 = the block is used up
  s32 block_flags;
  // [0] the sample before the block, [1..28] the block's decoded samples.
  s16 window[29];
  s32 h1, h2;       // ADPCM history
  s32 pitch_counter;
  s32 previous, current;  // the interpolation's end points (for ADPCM: window[index - 1], window[index])
  const HostPcmSample* pcm;
  s32 pcm_position;
};

struct AudioStreamRing {
  s16 frames[SPU_STREAM_FRAMES][2];
  u32 read;
  u32 queued;
  u64 consumed;
  s32 rate;
  u32 phase;        // 16.16
  s16 previous[2], current[2];
  bool primed;
  bool muted;
};

struct SpuState {
  u8 ram[SPU_RAM_SIZE];
  u32 transfer;
  u32 alloc;
  SpuVoice voices[SPU_VOICES];
  s32 main_left, main_right;
  bool cd_mix_on;
  s32 cd_volume_left, cd_volume_right;
  s32 cd_matrix[4];  // left to left, left to right, right to right, right to left
  AudioStreamRing ring;
  u32 trace_frames;
};

extern SpuState spu;

// Everything back to the state the process starts with (host samples stay registered).
void spu_state_reset();

// spu_stream_flush for a caller that holds the audio lock already.
void spu_stream_flush_locked();

// Finds the registered sample, or null.
const HostPcmSample* spu_pcm_get(int number);

// Decodes the 16-byte SPU ADPCM block at `address` into the voice (its flags, history and the
// 28 samples of its window; the window's last sample moves to its front); a loop-start flag sets
// the voice's loop address.
void spu_decode_block(SpuVoice& voice, u32 address);

// The mixer's pieces, each for `frames` frames of one buffer (at most SPU_MIX_CHUNK).
inline constexpr int SPU_MIX_CHUNK = 512;
// Adds the voice to `out`: interleaved left and right sums, with SPU_MIX_SPARE more s32 after
// the frames, which may be touched (zeros are added there).
void spu_mix_voice(SpuVoice& voice, s32* out, int frames);
// Empties the decoded-block cache and writes the voices' mixing buffers once, at start-up, so
// that the first buffers mixed do not pay under the audio lock for their memory's first use.
void spu_mix_memory_prepare();
void spu_mix_stream(s32* left, s32* right, int frames);
