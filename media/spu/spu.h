// The emulated sound processor as the host sees it: the mixer that the audio output runs, the
// CD stream ring that the stream pump fills, the CD mix controls of the virtual drive and the
// host PCM samples of the Dreamcast banks. Every call takes the audio lock itself, except
// spu_mix, whose caller holds it for the whole buffer.
#pragma once

#include "runtime/core/types.h"

inline constexpr int SPU_OUTPUT_RATE = 44100;

// Mixes bytes / 4 stereo frames (s16 left, s16 right) into `buffer`. The audio lock is held.
void spu_mix(u8* buffer, int bytes);

// ---- CD stream ring --------------------------------------------------------------------------
inline constexpr u32 SPU_STREAM_FRAMES = 131072;  // ring capacity in stereo frames
inline constexpr u32 SPU_STREAM_PRIME = 8192;     // frames queued before playback starts

// Appends `count` interleaved stereo frames at `rate` Hz; a full ring drops its oldest frames.
void spu_stream_push(const s16* frames, int count, int rate);
int spu_stream_queued();
// Frames played or dropped since the process started.
u64 spu_stream_consumed();
// Drops everything queued (counted as consumed) and waits for a new priming.
void spu_stream_flush();

// The CD mix matrix: {left to left, left to right, right to right, right to left}, 0x80 = 100%.
void spu_cd_mix(const u8* volumes);
// Non-zero silences the stream (its frames are still consumed); zero makes it heard again.
void spu_stream_mute(int flag);

// ---- host PCM samples ------------------------------------------------------------------------
inline constexpr int SPU_PCM_MAX = 1024;

// Registers a copy of `count` 16-bit samples at `rate` Hz; returns its number, or -1 when the
// table is full or the input is unusable.
int spu_register_pcm(const s16* samples, int count, int rate, bool loop, int loop_start, int loop_end);
// The sample's loop flag; false for a number that is not registered.
bool spu_pcm_flag(int number);
// Writes the 32-byte sound-memory body that makes a voice keyed on at it play host sample
// `number` (as SPU ADPCM it is near silence whose second block ends the sample).
void spu_pcm_placeholder(int number, u8* block);
