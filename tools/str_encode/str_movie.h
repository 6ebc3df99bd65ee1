// A small encoder of PS1 movie files for tests and benchmarks: synthetic pictures become STR
// video frames (version 2 or 3 bit streams behind the 32-byte sector headers) interleaved with
// XA ADPCM audio sectors, written as raw 2352-byte Mode 2 sectors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StrMovieOptions {
  int width = 64;         // multiples of 16
  int height = 48;
  int frames = 4;
  int version = 3;        // 2 or 3
  int q = 4;              // quantiser scale 1..63
  int audio_every = 8;    // every n-th sector is XA audio; 0 = none
  bool stereo = true;
  int audio_rate = 37800;  // or 18900
  uint32_t first_frame = 1;
  // Damage, for the players' and decoders' tests (-1: none): the bit stream of this frame (0 is
  // the first) breaks off halfway, the rest of its data zeros; this frame's header claims 65535
  // MDEC words, more than any frame buffer holds.
  int broken_frame = -1;
  int oversized_frame = -1;
};

// A synthetic RGB picture (width x height x 3 bytes, rows top to bottom) that changes with `frame`.
std::vector<uint8_t> str_test_picture(int width, int height, int frame);

// One frame as the St ring delivers it: word 0 (MDEC words | 0x3800 << 16), word 1 (q | version
// << 16), then the bit stream as little-endian halfwords; padded to whole words.
std::vector<uint8_t> str_encode_frame(const uint8_t* rgb, int width, int height, int version, int q);

// One 2352-byte sector of the movie file.
void str_video_sector(uint8_t* sector, uint32_t lba, const std::vector<uint8_t>& frame, uint32_t frame_number,
                      int index, int count, int width, int height);
// One XA audio sector of 18 sound groups (filter 0) from `frames` stereo or mono samples
// (interleaved left, right when stereo); returns the samples per channel it took.
int str_audio_sector(uint8_t* sector, uint32_t lba, const int16_t* samples, int available, bool stereo, int rate);

// The whole movie: frames of str_test_picture, audio of two tones.
std::vector<uint8_t> str_write_movie(const StrMovieOptions& options);
bool str_write_file(const std::string& path, const std::vector<uint8_t>& bytes);
