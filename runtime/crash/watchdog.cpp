/*
 * Looks at frame_number every five seconds from a thread of its own and, while it stands still,
 * samples the watched thread and prints its frame chain. The sampling callback only fills a
 * static, and printing waits until host_thread_sample has returned.
 */
#include "runtime/crash/watchdog.h"

#include <cstdio>

#include "runtime/core/frame_state.h"
#include "runtime/log/log.h"

namespace {

// report_stall prints 5 * stall as seconds, so a change here needs one there.
constexpr u32 kPeriodMs = 5000;
constexpr int kMaxFrames = 24;

HostThread watched_thread;

// Filled inside the sampled thread's signal handler: plain words only.
struct Sample {
  u32 eip;
  u32 frames[kMaxFrames];
  int count;
};
Sample sample;

void take_sample(const CpuContext& cpu, void*) {
  sample.eip = cpu.eip;
  sample.count = 0;
  walk_frames(cpu.ebp, kMaxFrames, [](u32 ret) { sample.frames[sample.count++] = ret; });
}

void report_stall(int stall, u32 frame) {
  std::fprintf(stderr, "\n*** no frame presented for %d s (frame %u)\n", 5 * stall, frame);
  if (host_thread_sample(watched_thread, take_sample, nullptr)) {
    std::fprintf(stderr, "    eip=%08x\n    backtrace:\n      %08x\n", sample.eip, sample.eip);
    for (int i = 0; i < sample.count; ++i) std::fprintf(stderr, "      %08x\n", sample.frames[i]);
  }
  std::fflush(stderr);
}

void watchdog_thread(void*) {
  u32 last = frame_number;
  int stall = 0;
  for (;;) {
    host_sleep(kPeriodMs);
    u32 now = frame_number;
    if (now != last) {
      // Frames are coming: wait for two looks 5 seconds apart that see the same frame.
      do {
        last = now;
        host_sleep(kPeriodMs);
        now = frame_number;
      } while (now != last);
      // Two equal looks already make one full period without a frame.
      stall = 1;
    } else if (stall <= 3) {
      // Stops at 4, past the last reported stall, so a long hang prints three reports and then
      // nothing until frames move again.
      ++stall;
    }
    if (stall >= 1 && stall <= 3) report_stall(stall, now);
  }
}

}  // namespace

bool watchdog_start(HostThread main_thread) {
  watched_thread = main_thread;
  return host_thread_start(watchdog_thread, nullptr, "watchdog");
}
