// Audio output: one SDL2 playback device whose callback runs the mixer, or the "spu-pacer"
// thread that mixes at the same pace when there is no device, or, under ZEPT_DETERMINISTIC, the
// vblank tick; the audio dump; the lock that every sound entry point shares with the mixer.
#pragma once

#include "runtime/core/types.h"

// Start-up's last host step (fills startup_start_audio): reads ZEPT_AUDIO, ZEPT_AUDIO_DUMP and
// ZEPT_TRACE_SPU, creates the lock, then opens the device or starts the pacer. Under
// ZEPT_DETERMINISTIC the device plays silence and no pacer starts: the ticks mix.
void audio_init();
// SDL's pull callback: the mixer under the lock (silence under ZEPT_DETERMINISTIC).
void spu_audio_callback(void* user, u8* buffer, int bytes);
// The vblank tick's step (fills tick_audio): under ZEPT_DETERMINISTIC, mixes the 735 frames of
// a sixtieth of a second, so the voices end at the same tick in every run; otherwise nothing.
void audio_tick();
// The pacer's body: mixes 512 frames every 512/44100 s while it runs.
void spu_pacer_thread(void* unused);

// ZEPT_TRACE_SPU is present (read by audio_init).
extern bool spu_trace;

// Appends mixed frames to the ZEPT_AUDIO_DUMP file when one is open (called by the mixer).
void audio_dump_append(const u8* buffer, int bytes);

// The pacer's next deadline after a buffer mixed at `now`: one period on, or `now` itself when
// the deadline is more than a quarter of a second behind (a stall drops the missed buffers
// rather than mixing them in a burst).
s64 pacer_next_deadline(s64 deadline, s64 period, s64 now, s64 frequency);
