// ffmpeg as the independent judge of the film tests: it encodes the test films and tones and
// decodes them for comparison. Fixtures are made at test time in the test's own folder.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/types.h"

// The ffmpeg (or ffprobe) program found on PATH; empty when there is none.
std::string ffmpeg_path(const char* program = "ffmpeg");
// Runs ffmpeg quietly with `args`; false (and the output in *output) when it fails.
bool run_ffmpeg(const std::vector<std::string>& args, std::string* output = nullptr);
// The display-order picture types ('I', 'P', 'B') of a video file, as ffprobe reports them.
std::string ffprobe_picture_types(const std::string& path);
std::vector<u8> read_bytes(const std::string& path);

struct TestFilmSpec {
  int width = 320, height = 240;
  int pictures = 24;
  int gop = 12;
  int b_pictures = 2;
  int quality = 4;            // -q:v
  std::string source = "testsrc2";
  std::string filter;         // extra -vf, e.g. a scroll for fast motion
  std::string extra;          // extra encoder options, space separated
};
// Encodes an elementary MPEG-1 video stream; false when ffmpeg fails.
bool encode_test_film(const TestFilmSpec& spec, const std::string& path);
