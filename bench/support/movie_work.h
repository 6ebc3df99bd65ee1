// The movie benchmarks' work, shared with the fixed workloads of movie_profile: the STR movie's
// frames placed in PS1 memory and decoded to pixels as the game reads them out, and an MPEG-1
// test film encoded by ffmpeg and decoded with its RGB conversion.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "game/engine/str/str_vlc.h"
#include "media/mdec/mdec.h"
#include "media/mpeg/mpeg_video_decoder.h"
#include "media/stream/stream_ring.h"
#include "runtime/host/host.h"
#include "runtime/memory/psx_memory.h"
#include "tools/str_encode/str_movie.h"

// ---- STR movies -------------------------------------------------------------------------------
inline constexpr int kStrWidth = 320, kStrHeight = 240;
// The frames are placed in the mapped memory beyond the game's 2 MB.
inline constexpr u32 kStrRing = 0x80100000, kStrVlc = 0x80180000, kStrSlice = 0x801c0000;
inline constexpr u32 kStrFrames = 0x80200000, kStrFramesEnd = 0x80700000;

// The bench's movie: 120 frames of 320 x 240, version 3, q 2.
inline StrMovieOptions bench_str_options() {
  StrMovieOptions o;
  o.width = kStrWidth;
  o.height = kStrHeight;
  o.q = 2;
  o.version = 3;
  o.frames = 120;
  return o;
}

// Frames of the movie as the St ring gathers them.
inline std::vector<std::vector<u8>> bench_str_gather_frames(const std::vector<uint8_t>& file) {
  std::vector<std::vector<u8>> frames;
  StSetRing(kStrRing, 256);
  u32 data = 0, header = 0;
  for (size_t s = 0; s + 2352 <= file.size(); s += 2352) {
    if (file[s + 18] & 4) continue;
    stream_ring_store_sector(&file[s]);
    while (StGetNext(psx_addr(&data), psx_addr(&header)) == 0) {
      const u32 size = psx_ref<u32>(header + 12);
      frames.emplace_back(psx_ptr<u8>(data), psx_ptr<u8>(data) + size);
      StFreeRing(data);
    }
  }
  StUnSetRing();
  return frames;
}

// The frames placed once in PS1 memory: the figures are for decoding, not for copying.
inline std::vector<u32> bench_str_place_frames(const std::vector<std::vector<u8>>& frames) {
  std::vector<u32> at;
  u32 next = kStrFrames;
  for (const std::vector<u8>& f : frames) {
    if (next + f.size() > kStrFramesEnd) break;
    std::memcpy(psx_ptr<u8>(next), f.data(), f.size());
    at.push_back(next);
    next += (static_cast<u32>(f.size()) + 3) & ~3u;
  }
  return at;
}

// The placed frames decoded once: the bit stream to MDEC codes alone, or on to pixels (24-bit
// or 15-bit), read out in 16-pixel columns as the game does. Gives the frames decoded.
inline double bench_str_decode(const std::vector<u32>& at, bool rgb24, bool pixels) {
  StrVlcOutputLimit = 0x00FFFFFF;
  const u32 slice_words = 16 * kStrHeight * (rgb24 ? 3 : 2) / 4;
  for (u32 frame : at) {
    if (!pixels) {
      str_vlc_decode(frame, 0x10000, kStrVlc);
      continue;
    }
    DecDCTvlc3(frame, kStrVlc);
    DecDCTin(kStrVlc, rgb24 ? 3 : 2);
    for (int x = 0; x < kStrWidth; x += 16) DecDCTReadOut(kStrSlice, static_cast<s32>(slice_words));
  }
  return static_cast<double>(at.size());
}

// ---- MPEG-1 films ----------------------------------------------------------------------------
inline std::string bench_find_program(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (file_is_regular((dir + "/" + name).c_str())) return dir + "/" + name;
  return "";
}

inline std::vector<u8> bench_read_all(const std::string& path) {
  std::vector<u8> bytes;
  std::FILE* f = file_open_read(path.c_str());
  if (!f) return bytes;
  u8 chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return bytes;
}

// ffmpeg's test picture (testsrc2) of `size` ("320x240") as a film of `pictures` pictures at
// `path` (groups of 12, two B pictures between references, quantiser 4); false with ffmpeg's
// words in `error` when it cannot.
inline bool bench_encode_film(const std::string& ffmpeg, const char* size, int pictures, const std::string& path,
                              std::string* error) {
  return host_run_program({ffmpeg, "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           std::string("testsrc2=size=") + size + ":rate=25", "-frames:v", std::to_string(pictures),
                           "-c:v", "mpeg1video", "-g", "12", "-bf", "2", "-q:v", "4", "-f", "mpeg1video", path},
                          {}, "", error) == 0;
}

// The whole film decoded once with every picture's RGB conversion: gives the pictures.
inline int bench_mpeg_decode(const std::vector<u8>& stream, std::vector<u8>& rgb) {
  MpegVideoDecoder* d = mpeg_video_create(mpeg_buffer_create_with_bytes(stream.data(), u32(stream.size())), true);
  int decoded = 0;
  while (MpegFrame* f = mpeg_video_decode(d)) {
    rgb.resize(size_t(f->width) * f->height * 3);
    mpeg_frame_to_rgb(f, rgb.data(), f->width * 3);
    ++decoded;
  }
  mpeg_video_destroy(d);
  return decoded;
}
