// Host PCM samples: the Dreamcast banks' 16-bit sounds, played by voices keyed on at a
// placeholder block in sound memory.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/audio/audio_lock.h"
#include "media/spu/spu_state.h"

namespace {

HostPcmSample pcm_table[SPU_PCM_MAX];
int pcm_count = 0;

// A sample faster than this is damaged data; bounding the rate bounds the source samples a
// voice may pass in one output frame.
constexpr int kMaxPcmRate = 192000;

}  // namespace

int spu_register_pcm(const s16* samples, int count, int rate, bool loop, int loop_start, int loop_end) {
  if (count < 0 || (count > 0 && !samples) || rate <= 0) return -1;
  rate = std::min(rate, kMaxPcmRate);
  {
    AudioLock lock;
    if (pcm_count >= SPU_PCM_MAX) return -1;
  }
  s16* copy = new s16[count > 0 ? count : 1]();
  if (count > 0) std::memcpy(copy, samples, sizeof(s16) * static_cast<size_t>(count));
  HostPcmSample s;
  s.data = copy;
  s.count = count;
  s.pitch_step = static_cast<s32>(std::lround(rate * 0.943874 / SPU_OUTPUT_RATE * 4096.0));
  s.loop = loop;
  s.loop_start = std::max(loop_start, 0);
  s.loop_end = std::clamp(loop_end, 0, count);
  AudioLock lock;
  if (pcm_count >= SPU_PCM_MAX) {
    delete[] copy;
    return -1;
  }
  pcm_table[pcm_count] = s;
  return pcm_count++;
}

const HostPcmSample* spu_pcm_get(int number) {
  return number >= 0 && number < pcm_count ? &pcm_table[number] : nullptr;
}

bool spu_pcm_flag(int number) {
  AudioLock lock;
  const HostPcmSample* s = spu_pcm_get(number);
  return s && s->loop;
}

void spu_pcm_placeholder(int number, u8* block) {
  if (!block) return;
  std::memset(block, 0, 32);
  block[0] = 12;
  std::memcpy(block + 2, "DCPC", 4);
  const u32 n = static_cast<u32>(number);
  std::memcpy(block + 6, &n, 4);
  block[17] = 1;
}
