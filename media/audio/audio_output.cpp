// The sound card, or the pacer thread in its place, pulling 512-frame buffers from the mixer;
// under ZEPT_DETERMINISTIC the vblank tick mixes instead.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "media/audio/audio.h"
#include "media/audio/audio_lock.h"
#include "media/spu/spu.h"
#include "runtime/clock/tick_steps.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/core/env.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "runtime/startup/host_startup.h"

bool spu_trace = false;

namespace {

constexpr int kBufferFrames = 512;
constexpr int kTickFrames = SPU_OUTPUT_RATE / 60;  // a sixtieth of a second: 735
std::FILE* dump_file = nullptr;
volatile bool pacer_running = false;
// ZEPT_DETERMINISTIC: the mixer runs on the vblank clock, a tick's frames at each tick, and the
// device plays silence. The game reads the voices' envelopes (a silent voice is free again), so
// a mixer that kept the wall clock's pace would leave different voices free at the same tick
// of two runs, and a fast run would find hardly any voice ended.
bool lockstep = false;

void start_pacer() {
  if (lockstep) return;  // the ticks mix
  pacer_running = true;
  if (!host_thread_start(spu_pacer_thread, nullptr, "spu-pacer"))
    log_line("audio: cannot start the mixer thread: %s", "the system refused a new thread");
}

}  // namespace

void audio_dump_append(const u8* buffer, int bytes) {
  if (!dump_file || bytes <= 0) return;
  std::fwrite(buffer, 1, static_cast<size_t>(bytes), dump_file);
  // Flushed per buffer: there is no orderly shutdown, so what has been mixed is on disk.
  std::fflush(dump_file);
}

void spu_audio_callback(void*, u8* buffer, int bytes) {
  if (lockstep) {
    std::memset(buffer, 0, static_cast<size_t>(bytes));
    return;
  }
  AudioLock lock;
  spu_mix(buffer, bytes);
}

void audio_tick() {
  if (!lockstep) return;
  u8 frames[kTickFrames * 4];
  AudioLock lock;
  spu_mix(frames, sizeof frames);
}
ZEPT_FILL_HOOK(tick_audio, audio_tick);

s64 pacer_next_deadline(s64 deadline, s64 period, s64 now, s64 frequency) {
  deadline += period;
  if (now - deadline > frequency / 4) deadline = now;
  return deadline;
}

void spu_pacer_thread(void*) {
  const s64 f = host_counter_frequency();
  const s64 period = f * kBufferFrames / SPU_OUTPUT_RATE;
  s64 deadline = host_counter();
  u8 scratch[kBufferFrames * 4];
  while (pacer_running) {
    {
      AudioLock lock;
      spu_mix(scratch, sizeof scratch);
    }
    deadline = pacer_next_deadline(deadline, period, host_counter(), f);
    while (pacer_running && host_counter() < deadline) SDL_Delay(1);
  }
}

void audio_init() {
  const char* audio = std::getenv("ZEPT_AUDIO");
  const char* dump = env_value("ZEPT_AUDIO_DUMP");
  spu_trace = env_present("ZEPT_TRACE_SPU");
  vblank_clock_init();
  lockstep = vblank_clock.deterministic;
  if (!audio_mutex) audio_mutex = SDL_CreateMutex();
  if (dump) {
    dump_file = std::fopen(dump, "wb");
    if (!dump_file) log_line("audio: cannot create %s", dump);
  }
  if (audio && audio[0] == '0') {
    log_line("audio: off (ZEPT_AUDIO=0)");
    start_pacer();
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_line("audio: SDL audio init failed: %s", SDL_GetError());
    start_pacer();
    return;
  }
  SDL_AudioSpec want{};
  want.freq = SPU_OUTPUT_RATE;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = spu_audio_callback;
  want.userdata = nullptr;
  SDL_AudioSpec have{};
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    log_line("audio: cannot open an audio device: %s", SDL_GetError());
    start_pacer();
    return;
  }
  SDL_PauseAudioDevice(device, 0);
  log_line("audio: %d Hz, %d channels, %d-frame buffers", have.freq, have.channels, have.samples);
}

ZEPT_FILL_HOOK(startup_start_audio, audio_init);
