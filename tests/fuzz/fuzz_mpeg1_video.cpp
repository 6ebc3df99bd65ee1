// An MPEG-1 video elementary stream: headers, pictures of every type, and their conversion.
#include <vector>

#include "media/mpeg/mpeg_bit_buffer.h"
#include "media/mpeg/mpeg_frame.h"
#include "media/mpeg/mpeg_video_decoder.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  fuzz_run([&] {
    MpegBitBuffer* buffer = mpeg_buffer_create_with_bytes(data, static_cast<u32>(size));
    if (!buffer) return;
    MpegVideoDecoder* decoder = mpeg_video_create(buffer, true);
    if (!decoder) return;
    std::vector<u8> rgb;
    // Bounds the work for one input at 64 pictures; a null frame ends it sooner.
    for (int i = 0; i < 64; ++i) {
      MpegFrame* frame = mpeg_video_decode(decoder);
      if (!frame) break;
      // Only the first picture is converted, with each side from 1 to 4096, so the buffer stays
      // within 4096 * 4096 * 3 bytes, 48 MiB.
      if (i == 0 && frame->width > 0 && frame->height > 0 && frame->width <= 4096 && frame->height <= 4096) {
        rgb.resize(static_cast<std::size_t>(frame->width) * frame->height * 3);
        // Rows are packed without padding: a 16x16 picture has 48-byte rows and fills 768 bytes.
        mpeg_frame_to_rgb(frame, rgb.data(), frame->width * 3);
      }
    }
    mpeg_video_destroy(decoder);
  });
  return 0;
}
