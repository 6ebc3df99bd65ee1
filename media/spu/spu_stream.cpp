// The CD stream ring: stereo frames from XA sectors and films, resampled to the output rate and
// routed through the CD mix matrix and the CD volume.
#include <algorithm>

#include "media/audio/audio_lock.h"
#include "media/spu/spu_state.h"

namespace {

constexpr u32 kRingMask = SPU_STREAM_FRAMES - 1;
static_assert((SPU_STREAM_FRAMES & kRingMask) == 0, "the ring size is a power of two");

// Rates outside this range come only from damaged data; bounding them keeps the resampler's
// per-frame work small.
constexpr s32 kMaxStreamRate = 192000;

inline s32 clamp16(s32 v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

}  // namespace

void spu_stream_push(const s16* frames, int count, int rate) {
  AudioLock lock;
  AudioStreamRing& r = spu.ring;
  if (rate > 0) r.rate = std::min(rate, kMaxStreamRate);
  if (!frames || count <= 0) return;
  // Only the last ring-full of a longer push can stay; the frames before it count as dropped
  // at once, as if each had pushed the oldest out.
  u32 n = static_cast<u32>(count);
  if (n > SPU_STREAM_FRAMES) {
    u32 skip = n - SPU_STREAM_FRAMES;
    r.consumed += skip;
    frames += 2 * skip;
    n = SPU_STREAM_FRAMES;
  }
  u32 overflow = r.queued + n > SPU_STREAM_FRAMES ? r.queued + n - SPU_STREAM_FRAMES : 0;
  r.read = (r.read + overflow) & kRingMask;
  r.queued -= overflow;
  r.consumed += overflow;
  u32 write = (r.read + r.queued) & kRingMask;
  for (u32 i = 0; i < n; ++i) {
    r.frames[write][0] = frames[2 * i];
    r.frames[write][1] = frames[2 * i + 1];
    write = (write + 1) & kRingMask;
  }
  r.queued += n;
}

int spu_stream_queued() {
  AudioLock lock;
  return static_cast<int>(spu.ring.queued);
}

u64 spu_stream_consumed() {
  AudioLock lock;
  return spu.ring.consumed;
}

static void stream_flush_locked() {
  AudioStreamRing& r = spu.ring;
  r.consumed += r.queued;
  r.queued = 0;
  r.read = 0;
  r.phase = 0;
  r.primed = false;
  r.previous[0] = r.previous[1] = r.current[0] = r.current[1] = 0;
}

void spu_stream_flush() {
  AudioLock lock;
  stream_flush_locked();
}

void spu_stream_flush_locked() { stream_flush_locked(); }

void spu_cd_mix(const u8* volumes) {
  if (!volumes) return;
  AudioLock lock;
  for (int i = 0; i < 4; ++i) spu.cd_matrix[i] = volumes[i];
}

void spu_stream_mute(int flag) {
  AudioLock lock;
  spu.ring.muted = flag != 0;
}

void spu_mix_stream(s32* left, s32* right, int frames) {
  AudioStreamRing& r = spu.ring;
  const u32 step = static_cast<u32>((static_cast<u64>(r.rate) * 65536u) / SPU_OUTPUT_RATE);
  const bool heard = spu.cd_mix_on && !r.muted;
  const s32 ll = spu.cd_matrix[0], lr = spu.cd_matrix[1], rr = spu.cd_matrix[2], rl = spu.cd_matrix[3];
  const s32 volume_left = spu.cd_volume_left, volume_right = spu.cd_volume_right;
  // Locals for the buffer, as in the voices: the output stores could alias the ring's fields.
  u32 phase = r.phase, read = r.read, queued = r.queued, taken = 0;
  bool primed = r.primed;
  s32 prev_l = r.previous[0], prev_r = r.previous[1], cur_l = r.current[0], cur_r = r.current[1];
  auto mixed = [&](int i) {
    const s32 t = static_cast<s32>(phase >> 4);
    const s32 l = prev_l + (((cur_l - prev_l) * t) >> 12);
    const s32 rt = prev_r + (((cur_r - prev_r) * t) >> 12);
    left[i] = (clamp16((l * ll + rt * rl) >> 7) * volume_left) >> 15;
    right[i] = (clamp16((l * lr + rt * rr) >> 7) * volume_right) >> 15;
  };
  // The usual case: playing at a source rate up to the output rate with the buffer's frames
  // queued, so each frame takes at most one and none can run short: no branches on either.
  if (primed && step <= 0x10000 && queued >= static_cast<u32>(frames)) {
    for (int i = 0; i < frames; ++i) {
      phase += step;
      const u32 n = phase >> 16;
      phase &= 0xFFFF;
      const s32 next_l = r.frames[read][0], next_r = r.frames[read][1];
      prev_l = n ? cur_l : prev_l;
      prev_r = n ? cur_r : prev_r;
      cur_l = n ? next_l : cur_l;
      cur_r = n ? next_r : cur_r;
      read = (read + n) & kRingMask;
      taken += n;
      if (heard) {
        mixed(i);
      } else {
        left[i] = right[i] = 0;
      }
    }
    queued -= taken;
    frames = 0;
  }
  for (int i = 0; i < frames; ++i) {
    left[i] = right[i] = 0;
    if (!primed) {
      if (queued < SPU_STREAM_PRIME) continue;
      primed = true;
    }
    phase += step;
    bool playing = true;
    while (phase > 0xFFFF) {
      phase -= 0x10000;
      prev_l = cur_l;
      prev_r = cur_r;
      if (queued == 0) {
        primed = false;
        cur_l = cur_r = 0;
        playing = false;
        break;
      }
      cur_l = r.frames[read][0];
      cur_r = r.frames[read][1];
      read = (read + 1) & kRingMask;
      queued -= 1;
      taken += 1;
    }
    if (playing && heard) mixed(i);
  }
  r.phase = phase;
  r.read = read;
  r.queued = queued;
  r.consumed += taken;
  r.primed = primed;
  r.previous[0] = static_cast<s16>(prev_l);
  r.previous[1] = static_cast<s16>(prev_r);
  r.current[0] = static_cast<s16>(cur_l);
  r.current[1] = static_cast<s16>(cur_r);
}
