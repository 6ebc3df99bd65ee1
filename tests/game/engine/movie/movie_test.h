// The world the movie tests run in: the heap, video memory with the packer and palettes, the
// sound processor, the virtual drive with STR streams written by tools/str_encode mounted at
// virtual LBAs, the movie table seeded, and a vertical blank that steps the CD stream pump once.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/movie/movie.h"
#include "game/engine/str/str_vlc.h"
#include "gpu/command/gpu.h"
#include "media/cd/cd_drive.h"
#include "media/filmplay/film_playback.h"
#include "media/mdec/mdec.h"
#include "media/spu/spu_state.h"
#include "media/stream/stream_pump.h"
#include "media/stream/stream_ring.h"
#include "runtime/clock/vsync.h"
#include "tests/support/psx_redirect.h"
#include "tests/support/streaming_fixture.h"
#include "tools/game_image/game_image.h"
#include "tools/str_encode/str_movie.h"

namespace movie_test {

inline int ticks = 0;
inline void (*on_tick)(int tick) = nullptr;
// One vertical blank: the stream pump's step.
inline s32 tick(s32) {
  ++ticks;
  cd_stream_pump();
  if (on_tick) on_tick(ticks);
  return 0;
}
inline void quiet() {}

inline constexpr u32 kCodes = 0x801F0000;  // a reference decoding's codes and pixels
inline constexpr u32 kSlice = 0x801F8000;

class MovieTest : public streaming_test::StreamingTest {
 protected:
  void SetUp() override {
    StreamingTest::SetUp();
    game_image_seed("movie");
    game_image_seed("str");
    game_image_seed("sound");
    spu_state_reset();
    cd_set_no_disc(true);
    cd_mounts_reset();
    StreamPlaying = StreamFullScreen = StreamFinished = 0;
    FmvScreenCount = 0;
    FmvPictureX = -1;
    StUnSetRing();
    ticks = 0;
    on_tick = nullptr;
    saved_vsync_ = movie_vsync;
    movie_vsync = &tick;
    psx_test_redirect(at::VSync.address, &tick);
    psx_test_redirect(0x80017148, &quiet);  // Front_ClearScreen: the front end's, not written
    dir_ = test_temp_dir("movies");
  }
  void TearDown() override {
    movie_vsync = saved_vsync_;
    cd_mounts_reset();
    bindings_write_jumps();
    StreamingTest::TearDown();
  }

  // A movie of `frames` frames numbered from 1, mounted; its LBA.
  u32 mount_movie(const std::string& name, int width, int height, int frames, int audio_every = 8) {
    StrMovieOptions o;
    o.width = width;
    o.height = height;
    o.frames = frames;
    o.audio_every = audio_every;
    const std::string path = dir_ + "/" + name;
    EXPECT_TRUE(str_write_file(path, str_write_movie(o)));
    u32 lba = 0, sectors = 0;
    EXPECT_TRUE(cd_mount_file(path.c_str(), &lba, &sectors));
    return lba;
  }
  static void set_entry(u32 k, u16 width, u16 height, u32 frames, u32 lba) {
    MovieTableEntry& e = MovieTable[k];
    e.width = width, e.height = height;
    e.end_frame = frames;
    e.vlc_buffer_size = 0x10000;
    e.ring_sectors = 32;
    e.rgb24 = 0;
    e.lba = lba;
    e.volume = 128;
  }

  // Frame `number` of a test movie as the MDEC shows it: 15-bit pixels with the mask bit, in
  // the movie player's 16-pixel slices.
  static std::vector<u16> reference_picture(int width, int height, int number) {
    const std::vector<u8> rgb = str_test_picture(width, height, number - 1);
    const std::vector<u8> frame = str_encode_frame(rgb.data(), width, height, 3, 4);
    psx_test_clear(kCodes, 0x8000);
    std::memcpy(psx_ptr<u8>(kCodes), frame.data(), frame.size());
    const u32 saved_callback = DecDCToutCallback(0);
    DecDCTvlc3(kCodes, kCodes + 0x4000);
    DecDCTin(kCodes + 0x4000, 2);
    std::vector<u16> out(static_cast<std::size_t>(width) * height);
    for (int x = 0; x < width; x += 16) {
      DecDCTReadOut(kSlice, 16 * height / 2);
      for (int r = 0; r < height; ++r)
        for (int c = 0; c < 16; ++c) out[static_cast<std::size_t>(r) * width + x + c] = psx_ptr<u16>(kSlice)[r * 16 + c];
    }
    DecDCToutCallback(saved_callback);
    return out;
  }
  static std::vector<u16> vram_rect(int x, int y, int w, int h) {
    std::vector<u16> out;
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) out.push_back(gpu_vram()[(y + r) * 1024 + x + c]);
    return out;
  }

  std::string dir_;
  movie_vsync_fn saved_vsync_ = nullptr;
};

}  // namespace movie_test
