// The mixer: 24 voices and the CD stream into signed 16-bit stereo frames at 44100 Hz.
#include <cstring>

#include "media/audio/audio.h"
#include "media/spu/spu_state.h"
#include "runtime/log/log.h"

namespace {

inline s32 clamp16(s64 v) { return static_cast<s32>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

void trace_voices() {
  for (int n = 0; n < SPU_VOICES; ++n) {
    const SpuVoice& v = spu.voices[n];
    if (!v.active) continue;
    log_line("spu: voice %2d env %5d phase %d pitch %04x blk %05x idx %2d flags %02x loop %05x start %05x "
             "cur %6d prev %6d L%d R%d",
             n, v.level, v.phase, v.pitch, v.block, v.index, v.block_flags, v.loop, v.start, v.current,
             v.previous, v.volume_left, v.volume_right);
  }
}

}  // namespace

void spu_mix(u8* buffer, int bytes) {
  if (!buffer || bytes <= 0) return;
  const int total = bytes / 4;
  // Voices are mixed one after another over a chunk (they do not affect each other), which
  // keeps each voice's state in registers; the sums are then combined frame by frame.
  s32 voices[SPU_MIX_CHUNK * 2 + SPU_MIX_SPARE];
  s32 cd_left[SPU_MIX_CHUNK], cd_right[SPU_MIX_CHUNK];
  s16 out[SPU_MIX_CHUNK * 2];
  for (int done = 0; done < total;) {
    const int frames = total - done < SPU_MIX_CHUNK ? total - done : SPU_MIX_CHUNK;
    std::memset(voices, 0, sizeof(s32) * 2 * frames);
    for (SpuVoice& v : spu.voices) spu_mix_voice(v, voices, frames);
    spu_mix_stream(cd_left, cd_right, frames);
    const s64 main_left = spu.main_left, main_right = spu.main_right;
    for (int i = 0; i < frames; ++i) {
      out[2 * i] = static_cast<s16>(clamp16(((voices[2 * i] * main_left) >> 15) + cd_left[i]));
      out[2 * i + 1] = static_cast<s16>(clamp16(((voices[2 * i + 1] * main_right) >> 15) + cd_right[i]));
    }
    std::memcpy(buffer + done * 4, out, static_cast<size_t>(frames) * 4);
    done += frames;
    if (spu_trace) {
      const u32 before = spu.trace_frames;
      spu.trace_frames += static_cast<u32>(frames);
      if (before / SPU_OUTPUT_RATE != spu.trace_frames / SPU_OUTPUT_RATE) trace_voices();
    }
  }
  audio_dump_append(buffer, total * 4);
}
