// A small program around audio_init for the audio output tests: it queues a known stream (and,
// with "voice", keys a looping voice), starts the audio output as start-up would, waits until
// the stream has been played and exits. With "ticks N" it waits a fifth of a second instead,
// runs N vblank ticks and says how many frames were mixed before and after them. The tests
// judge the ZEPT_AUDIO_DUMP file and the log.
//
//   audio_probe FRAMES [voice | ticks N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/audio/audio.h"
#include "media/spu/libspu.h"
#include "media/spu/spu.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/host/host.h"
#include "runtime/memory/psx_memory.h"

// The stream frame i: left i x 3, right -(i x 5), both wrapping in 16 bits.
static s16 probe_left(int i) { return static_cast<s16>(i * 3); }
static s16 probe_right(int i) { return static_cast<s16>(-i * 5); }

int main(int argc, char** argv) {
  psx_memory_map();
  const int frames = argc > 1 ? std::atoi(argv[1]) : 0;
  if (frames < static_cast<int>(SPU_STREAM_PRIME) || frames > static_cast<int>(SPU_STREAM_FRAMES)) {
    std::fprintf(stderr, "usage: audio_probe FRAMES [voice] (8192 to 131072 frames)\n");
    return 2;
  }
  std::vector<s16> stream(2 * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    stream[2 * i] = probe_left(i);
    stream[2 * i + 1] = probe_right(i);
  }
  spu_stream_push(stream.data(), frames, SPU_OUTPUT_RATE);
  const u64 start = spu_stream_consumed();
  audio_init();
  if (argc > 2 && std::strcmp(argv[2], "voice") == 0) {
    u8 block[16] = {0x0C, 0x07, 0x11};  // loops on itself, near silence
    SpuSetTransferStartAddr(0x1000);
    SpuRead(block, 16);
    SpuVoiceAttr a{};
    a.mask = SPU_VOICE_WDSA | SPU_VOICE_PITCH;
    a.start_address = 0x1000;
    a.pitch = 0x1000;
    SpuNSetVoiceAttr(4, &a);
    SpuSetKey(1, 1u << 4);
  }
  if (argc > 3 && std::strcmp(argv[2], "ticks") == 0) {
    host_sleep(200);
    const u64 before = spu_stream_consumed() - start;
    for (int i = std::atoi(argv[3]); i > 0; --i) vblank_wait_one();
    std::fprintf(stderr, "probe: %llu frames mixed before the ticks, %llu after\n",
                 static_cast<unsigned long long>(before),
                 static_cast<unsigned long long>(spu_stream_consumed() - start));
    host_exit(0);
  }
  // Generous: a stalled output shows as exit code 3 rather than a hang.
  for (int waited = 0; spu_stream_consumed() - start < static_cast<u64>(frames); waited += 5) {
    if (waited > 60000) {
      std::fprintf(stderr, "probe: the stream was not played\n");
      host_exit(3);
    }
    host_sleep(5);
  }
  std::fprintf(stderr, "probe: played %d frames\n", frames);
  host_exit(0);
}
