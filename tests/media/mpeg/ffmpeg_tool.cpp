/*
 * Finds the ffmpeg programs on the host and runs them as child processes to make and inspect video
 * for tests. Encoding turns a film spec into an argument list and passes it to the common ffmpeg
 * runner, which looks the program up again on each call; probing starts ffprobe directly and
 * filters its text.
 */
#include "tests/media/mpeg/ffmpeg_tool.h"

#include <cstdlib>
#include <sstream>

#include "runtime/host/host.h"
#include "tests/support/run_program.h"
#include "tests/support/unix_command.h"

std::string ffmpeg_path(const char* program) {
#if defined(_WIN32)
  // ffmpeg is a program of the Linux host, whose folders the Windows build sees under Z:.
  for (const char* dir : {"/usr/local/bin", "/usr/bin"}) {
    const std::string candidate = std::string(dir) + "/" + program;
    // The Z: prefix serves only this check; the path returned stays a Unix one.
    if (file_is_regular(("Z:" + candidate).c_str())) return candidate;
  }
  return "";
#else
  const char* path = std::getenv("PATH");
  // With PATH unset only /usr/bin is searched; otherwise the first folder holding a regular file
  // of that name wins.
  std::stringstream dirs(path ? path : "/usr/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + program;
    if (file_is_regular(candidate.c_str())) return candidate;
  }
  return "";
#endif
}

bool run_ffmpeg(const std::vector<std::string>& args, std::string* output) {
  std::vector<std::string> all = {ffmpeg_path(), "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  all.insert(all.end(), args.begin(), args.end());
  return run_unix_program(all, output) == 0;
}

std::string ffprobe_picture_types(const std::string& path) {
  std::string output;
  run_unix_program({ffmpeg_path("ffprobe"), "-v", "error", "-select_streams", "v", "-show_entries",
                    "frame=pict_type", "-of", "csv=p=0", path},
                   &output);
  std::string types;
  // Keeping just the three letters drops line ends and separators, so I, B, B, P on four lines
  // become "IBBP".
  for (char c : output)
    if (c == 'I' || c == 'P' || c == 'B') types += c;
  return types;
}

std::vector<u8> read_bytes(const std::string& path) {
  const std::string s = read_file(path);
  return std::vector<u8>(s.begin(), s.end());
}

bool encode_test_film(const TestFilmSpec& spec, const std::string& path) {
  const std::string size = std::to_string(spec.width) + "x" + std::to_string(spec.height);
  std::vector<std::string> args = {"-f", "lavfi", "-i", spec.source + "=size=" + size + ":rate=25",
                                   "-frames:v", std::to_string(spec.pictures)};
  if (!spec.filter.empty()) args.insert(args.end(), {"-vf", spec.filter});
  args.insert(args.end(), {"-c:v", "mpeg1video", "-g", std::to_string(spec.gop), "-bf",
                           std::to_string(spec.b_pictures), "-q:v", std::to_string(spec.quality),
                           "-sc_threshold", "1000000000"});
  // Splits on whitespace without quoting, so no single option value may contain a space.
  std::stringstream extra(spec.extra);
  std::string word;
  while (extra >> word) args.push_back(word);
  args.insert(args.end(), {"-f", "mpeg1video", path});
  return run_ffmpeg(args);
}
