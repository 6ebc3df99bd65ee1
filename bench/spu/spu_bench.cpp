// Mixer figures: seconds of audio mixed per second of one core with all 24 voices playing SPU
// ADPCM at varied pitches and the CD stream fed, the longest hold of the audio lock for one
// 512-frame buffer (against the buffer's 11.6 ms), allocations made while mixing, and the XA
// decoder's speed.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/support/ffmpeg_time.h"
#include "bench/support/measure.h"
#include "bench/support/thread_time.h"
#include "media/audio/audio_lock.h"
#include "media/spu/libspu.h"
#include "media/spu/spu.h"
#include "media/spu/spu_state.h"
#include "media/xa/xa_decode.h"
#include "runtime/host/host.h"

static std::atomic<long> allocations{0};
void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

u32 noise = 0x1234567;
// Voice pitches: an octave below one sample per frame up to nearly an octave above.
constexpr int kLowPitch = 0x0800, kPitchStep = 0x0100;

u8 next_byte() {
  noise = noise * 1103515245u + 12345u;
  return static_cast<u8>(noise >> 16);
}

// SPU ADPCM of a real-sounding signal (tones with noise), each block's filter and shift chosen by
// the smallest error, as a sound tool would.
void encode_block(const s32* x, s32& h1, s32& h2, u8* block) {
  static const s32 f0[5] = {0, 60, 115, 98, 122}, f1[5] = {0, 0, -52, -55, -60};
  double best = -1;
  int best_filter = 0, best_shift = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int filter = 0; filter < 5; ++filter)
      for (int shift = 0; shift <= 12; ++shift) {
        if (pass == 1 && (filter != best_filter || shift != best_shift)) continue;
        s32 a = h1, b = h2;
        double error = 0;
        u8 nibbles[28];
        for (int i = 0; i < 28; ++i) {
          const s32 p = (f0[filter] * a + f1[filter] * b + 32) >> 6;
          const s32 q = 1 << (12 - shift);
          s32 n = (x[i] - p + (x[i] >= p ? q / 2 : -q / 2)) / q;
          n = n < -8 ? -8 : (n > 7 ? 7 : n);
          s32 out = (static_cast<s16>(static_cast<u16>(n << 12)) >> shift) + p;
          out = out < -32768 ? -32768 : (out > 32767 ? 32767 : out);
          error += static_cast<double>(x[i] - out) * (x[i] - out);
          b = a;
          a = out;
          nibbles[i] = static_cast<u8>(n & 0xF);
        }
        if (pass == 1) {
          h1 = a;
          h2 = b;
          block[0] = static_cast<u8>(filter << 4 | shift);
          for (int i = 0; i < 14; ++i) block[2 + i] = static_cast<u8>(nibbles[2 * i] | nibbles[2 * i + 1] << 4);
        } else if (best < 0 || error < best) {
          best = error;
          best_filter = filter;
          best_shift = shift;
        }
      }
  }
}

void setup_voices() {
  // 24 samples of 4 KB (7168 samples each), looping back to their starts.
  std::vector<u8> bank(24 * 4096);
  for (int v = 0; v < 24; ++v) {
    s32 h1 = 0, h2 = 0;
    for (int b = 0; b < 256; ++b) {
      s32 x[28];
      for (int i = 0; i < 28; ++i) {
        const double t = (b * 28 + i) / 22050.0;
        const double pi2 = 2 * std::numbers::pi;
        const double tone = 9000 * std::sin(pi2 * (110 + 40 * v) * t) + 5000 * std::sin(pi2 * 1870 * t);
        x[i] = static_cast<s32>(tone * std::exp(-2.0 * t)) + (next_byte() - 128) * 8;
      }
      encode_block(x, h1, h2, &bank[v * 4096 + b * 16]);
    }
    bank[v * 4096 + 1] = 4;              // loop start
    bank[v * 4096 + 4096 - 16 + 1] = 3;  // end, repeat
  }
  SpuSetTransferStartAddr(0x1010);
  SpuRead(bank.data(), static_cast<u32>(bank.size()));
  for (int v = 0; v < 24; ++v) {
    SpuVoiceAttr a{};
    a.mask = SPU_VOICE_VOLL | SPU_VOICE_VOLR | SPU_VOICE_PITCH | SPU_VOICE_WDSA | SPU_VOICE_ADSR_ADSR1 |
             SPU_VOICE_ADSR_ADSR2;
    a.volume_left = static_cast<s16>(0x1000 + v * 300);
    a.volume_right = static_cast<s16>(0x3000 - v * 200);
    a.pitch = static_cast<u16>(kLowPitch + v * kPitchStep);
    a.start_address = 0x1010 + v * 4096;
    a.adsr1 = (10 << 10) | (0 << 8) | (8 << 4) | 10;
    a.adsr2 = (1 << 14) | (0x50 << 6) | 12;
    SpuNSetVoiceAttr(v, &a);
  }
  SpuSetKey(1, 0xFFFFFF);
}

double seconds(s64 ticks) { return static_cast<double>(ticks) / static_cast<double>(host_counter_frequency()); }

}  // namespace

int main() {
  audio_mutex = SDL_CreateMutex();
  _SpuInit();  // as the game starts its sound
  setup_voices();
  std::vector<s16> feed(2 * 4032);
  for (auto& s : feed) s = static_cast<s16>(next_byte() << 6);

  const int buffers = 20000;  // 232 s of audio
  u8 buffer[512 * 4];
  s64 longest = 0, total = 0;
  double longest_work = 0;
  std::vector<s64> holds(buffers);
  // Throughput in processor time (what a core spends, whatever else the machine runs); the
  // lock hold in this thread's processor time, and in wall time (a preempted mixer still holds
  // the lock, so that figure also shows what the machine's other work adds).
  const std::clock_t cpu0 = std::clock();
  long allocations_while_mixing = 0;
  for (int i = 0; i < buffers; ++i) {
    if (spu_stream_queued() < 65536) spu_stream_push(feed.data(), 2016, 37800);
    if (i % 2000 == 1000) SpuSetKey(1, 0xFFFFFF);  // keep every voice busy
    const long before = allocations.load();
    const s64 t0 = host_counter();
    double work;
    {
      AudioLock lock;
      const double w0 = bench_thread_seconds();
      spu_mix(buffer, sizeof buffer);
      work = bench_thread_seconds() - w0;
    }
    const s64 t = host_counter() - t0;
    longest_work = std::max(longest_work, work);
    allocations_while_mixing += allocations.load() - before;
    total += t;
    holds[i] = t;
    if (t > longest) longest = t;
  }
  const double cpu_seconds = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
  int active = 0;
  for (const SpuVoice& v : spu.voices) active += v.active;
  const double audio_seconds = buffers * 512.0 / SPU_OUTPUT_RATE;
  std::printf("spu_mix: %d voices active at the end, pitches %04x to %04x, stream fed at 37800 Hz\n", active,
              kLowPitch, kLowPitch + 23 * kPitchStep);
  std::printf("spu_mix: %.1f s of audio in %.3f s of processor time: %.0f times real time (goal: at least 500: %s)\n",
              audio_seconds, cpu_seconds, audio_seconds / cpu_seconds,
              audio_seconds / cpu_seconds >= 500 ? "met" : "NOT met");
  std::printf("spu_mix: %.3f s of wall time under the lock\n", seconds(total));
  std::printf("spu_mix: longest lock hold for a 512-frame buffer: %.3f ms of processor time (goal: under 0.2 ms: "
              "%s), %.3f ms of wall time, of the buffer's 11.610 ms\n",
              longest_work * 1000.0, longest_work < 0.0002 ? "met" : "NOT met", seconds(longest) * 1000.0);
  std::sort(holds.begin(), holds.end());
  std::printf("spu_mix: lock hold per buffer: mean %.3f ms, 99.9th percentile %.3f ms (a loaded machine preempts "
              "the longest)\n",
              seconds(total) * 1000.0 / buffers, seconds(holds[buffers * 999 / 1000]) * 1000.0);
  std::printf("spu_mix: allocations while mixing: %ld\n", allocations_while_mixing);

  // XA: the test encoder's file of 4-bit stereo sectors, decoded by us and by ffmpeg in turn,
  // several rounds of at least a second of processor time each.
  BenchFolder folder("zept_spu_bench");
  const std::string str = folder.file("bench_xa.str");
  std::string output;
  const int sectors = 3000;
  if (host_run_program({XA_ENCODE_PATH, str, "--channels", "2", "--rate", "37800", "--sectors",
                        std::to_string(sectors), "--mode", "search"},
                       {}, "", &output) != 0) {
    std::printf("xa_decode_sector: cannot make the test file: %s\n", output.c_str());
    return 1;
  }
  std::vector<u8> file(static_cast<size_t>(sectors) * XA_SECTOR_BYTES);
  std::FILE* in = file_open_read(str.c_str());
  const bool read = in && std::fread(file.data(), 1, file.size(), in) == file.size();
  if (in) std::fclose(in);
  if (!read) {
    std::printf("xa_decode_sector: cannot read %s\n", str.c_str());
    return 1;
  }
  std::vector<s16> frames(2 * XA_MAX_FRAMES);
  int rate = 0;
  long sum = 0;
  auto ours = [&] {
    return bench_seconds_per_unit([&] {
      xa_reset();
      for (int i = 0; i < sectors; ++i)
        sum += xa_decode_sector(file.data() + static_cast<size_t>(i) * XA_SECTOR_BYTES, frames.data(), &rate) +
               frames[i % 64];
      return static_cast<double>(sectors);
    });
  };
  // ffmpeg's own processor time, on the file written as often over as makes a second.
  auto ffmpeg_seconds = [&](const std::string& path) {
    output.clear();  // the runs' outputs add up in it
    host_run_program({"/usr/bin/ffmpeg", "-nostdin", "-benchmark", "-f", "psxstr", "-i", path, "-f", "s16le", "-y",
                      "/dev/null"},
                     {}, "", &output);
    return ffmpeg_processor_seconds(output);
  };
  const int repeats = bench_repeats_for(ffmpeg_seconds(str));
  const std::string long_str = folder.file("bench_xa_long.str");
  if (std::FILE* f = std::fopen(long_str.c_str(), "wb")) {
    for (int i = 0; i < repeats; ++i) std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  std::vector<double> ours_rates, ffmpeg_rates;
  const BenchSpread ratio = bench_interleaved_ratio(
      5,
      [&] {
        const double s = ours();
        ours_rates.push_back(1 / s);
        return s;
      },
      [&] {
        const double t = ffmpeg_seconds(long_str);
        const double s = t > 0 ? t / (double(sectors) * repeats) : -1.0;
        if (s > 0) ffmpeg_rates.push_back(1 / s);
        return s;
      });
  const BenchSpread our_rate = bench_spread(ours_rates);
  std::printf("xa_decode_sector: %s sectors a second, %.0f times the 75 a second of a stream (check %ld)\n",
              bench_spread_text(our_rate, "%.0f").c_str(), our_rate.median / 75.0, sum % 7);
  if (ratio.runs > 0)
    std::printf("ffmpeg adpcm_xa, same file: %s sectors a second (ours: %sx)\n",
                bench_spread_text(bench_spread(ffmpeg_rates), "%.0f").c_str(), bench_spread_text(ratio).c_str());
  else
    std::printf("ffmpeg adpcm_xa: no figure (is /usr/bin/ffmpeg there?)\n");
  return 0;
}
