// The movie level's trigger file: the synthetic level's nodes (0-41, so its restarts, command
// points and objects are the same) with its first environment ZENVM (the first environment with a
// screen, water and the renderer's other kinds of item, tools/make_psx_region/demo_level.cpp), and
// behind them the screen's script object.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/make_psx_region/psx_region.h"
#include "tools/make_trg/trg_writer.h"

namespace trg {

namespace {

// The screen's script (its data starts 2 bytes past an A4, so the texture's checksum at word 3
// needs a word of padding before it): the water over the floor at the object's height, the
// level's song selected, started on the screen's texture, its screen registered, and the end.
std::string screen_nodes() {
  const u32 screen = psx_region::checksum_of("zscreen");
  char text[1024];
  std::snprintf(text, sizeof text, R"(node object               # 42: the screen's script
class 203
value 1
flags 1 2 4
pos 60 -20 -70
angles 0 0 0
data 0x429e 0x4299 0 0x4293 0 0x%04x 0x%04x 0x4294 0x4100
node end
)",
                screen & 0xffff, screen >> 16);
  return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

const char* movie_level_description() {
  static const std::string text = [] {
    std::string demo = replaced(demo_description(), "cmd 128 ZENVA", "cmd 128 ZENVM");
    const std::string end = "node end\n";
    if (demo.size() < end.size() || demo.compare(demo.size() - end.size(), end.size(), end) != 0) {
      std::fprintf(stderr, "trg: the synthetic level's description does not end with its end node\n");
      std::abort();
    }
    demo.resize(demo.size() - end.size());
    return demo + screen_nodes();
  }();
  return text.c_str();
}

Bytes movie_level_file() {
  std::string error;
  std::optional<File> file = parse_description(movie_level_description(), &error);
  if (!file) {
    std::fprintf(stderr, "trg: the movie level's description: %s\n", error.c_str());
    std::abort();
  }
  return write_file(*file).bytes;
}

}  // namespace trg
