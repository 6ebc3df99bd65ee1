// The full-screen player: a movie's pictures in the two halves of the display in turn, the CD
// mix while it plays, the buttons that end it, and everything given back at its end.
#include "game/engine/display/display.h"
#include "game/engine/heap/heap.h"
#include "game/engine/pad/pad.h"
#include "gpu/libgpu/libgpu.h"
#include "tests/game/engine/movie/movie_test.h"

namespace {

using movie_test::MovieTest;

struct Shown {
  s16 y, w;
  u8 rgb24;
  s32 mix;
};
std::vector<Shown> shown;
DISPENV* note_display(DISPENV* env) {
  shown.push_back({env->disp.y, env->disp.w, env->isrgb24, spu.cd_matrix[0]});
  return env;
}

class FullScreen : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    shown.clear();
    psx_test_redirect(at::PutDispEnv.address, &note_display);
    DisplayBuffers[0].disp.screen.w = 77;
    lba_ = mount_movie("INTRO.STR", 320, 144, 8);
    set_entry(0, 320, 144, 8, lba_);
  }
  u32 lba_ = 0;
};

TEST_F(FullScreen, PicturesAlternateBetweenTheHalvesUntilTheEndFrame) {
  const u32 free_before = Mem_GetFree(1);
  GameFMV_PlayMovie(-1);
  // The display at the lower half to start, then every finished picture shown: the first at
  // y 48 of the upper half, the next at y 304 of the lower one. Frame 8 ends the movie.
  std::vector<s16> ys;
  for (const Shown& s : shown) ys.push_back(s.y);
  EXPECT_EQ(ys, (std::vector<s16>{256, 0, 256, 0, 256, 0, 256, 0, 0}));
  EXPECT_EQ(shown[1].w, 320);
  EXPECT_EQ(shown[1].mix, 129) << "the CD level 16384 mixes at 129";
  EXPECT_EQ(FmvFrameNumber, 8u);
  EXPECT_EQ(vram_rect(0, 48, 320, 144), reference_picture(320, 144, 7));
  EXPECT_EQ(vram_rect(0, 304, 320, 144), reference_picture(320, 144, 6));
  // Afterwards: the display as the game had it, the mix silent, the stream and its ring gone.
  const Shown& last = shown.back();
  EXPECT_EQ(last.w, 512);
  EXPECT_EQ(last.rgb24, 0);
  EXPECT_EQ(DisplayBuffers[0].disp.screen.w, 77);
  EXPECT_EQ(spu.cd_matrix[0], 0);
  EXPECT_EQ(StreamPlaying, 0u);
  EXPECT_EQ(stream_ring.base, 0u);
  EXPECT_EQ(mdec.callback, 0u);
  EXPECT_EQ(Mem_GetFree(1), free_before);
  EXPECT_EQ(FmvRing, 0u);
  EXPECT_EQ(FmvVlcBuffers[0], 0u);
}

int skip_button = PAD_ACCEPT;
void press_while_playing(int tick) {
  if (tick == 12) Controls[0].button[skip_button].pressed = 1;
}

TEST_F(FullScreen, StartAcceptOrBackEndTheMovieAfterThePicture) {
  for (int button : {PAD_PAUSE, PAD_ACCEPT, PAD_BACK}) {
    shown.clear();
    // A press before the movie is forgotten; one while it plays ends it.
    Controls[0].button[button].pressed = 1;
    skip_button = button;
    movie_test::on_tick = &press_while_playing;
    movie_test::ticks = 0;
    GameFMV_PlayMovie(-1);
    EXPECT_GT(shown.size(), 2u) << button;
    EXPECT_LT(shown.size(), 9u) << button;
    EXPECT_LT(FmvFrameNumber, 8u) << button;
    EXPECT_EQ(Controls[0].button[button].pressed, 0) << "cleared afterwards";
  }
}

TEST_F(FullScreen, WhatCannotPlayIsNotPlayed) {
  // No place on the disc, or a stream already playing.
  set_entry(1, 320, 144, 8, 0);
  GameFMV_PlayMovie(-2);
  EXPECT_TRUE(shown.empty());
  StreamPlaying = 1;
  GameFMV_PlayMovie(-1);
  EXPECT_TRUE(shown.empty());
  StreamPlaying = 0;
  // Buffers that cannot be had: nothing is kept, and the log says why the movie did not play.
  MovieTable[0].vlc_buffer_size = 0x7FFFFFF0;
  const u32 free_before = Mem_GetFree(1);
  testing::internal::CaptureStderr();
  GameFMV_PlayMovie(-1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("movie -1: the heap has no room for its buffers (codes 2 x "
                                                         "2147483632, ring 65536, slices 2 x 4608 bytes); not played"),
            std::string::npos);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(Mem_GetFree(1), free_before);
  EXPECT_EQ(StreamPlaying, 0u);
}

}  // namespace
