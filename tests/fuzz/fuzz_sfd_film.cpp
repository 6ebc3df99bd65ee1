// A film (.sfd program stream): its packets, the video payloads it hands on, its ADX audio
// decoded to the end, a seek, and its duration.
#include "media/film/sfd_reader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
void count_video(void* user, const u8*, u32 length) { *static_cast<u64*>(user) += length; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  std::string path = fuzz_write_input("film.sfd", data, size);
  fuzz_run([&] {
    sfd_duration(path.c_str());
    SfdReader* reader = sfd_open(path.c_str());
    if (!reader) return;
    u64 video = 0;
    sfd_set_video_sink(reader, count_video, &video);
    for (int i = 0; i < 4096 && sfd_next_packet(reader); ++i) {
    }
    sfd_seek(reader, 0);
    static s16 frames[4096 * 2];
    u32 rate = 0;
    for (int i = 0; i < 4096 && sfd_decode_audio(reader, frames, 4096, &rate) > 0; ++i) {
    }
    sfd_seek(reader, static_cast<s64>(size / 2));
    sfd_decode_audio(reader, frames, 4096, &rate);
    sfd_close(reader);
  });
  return 0;
}
