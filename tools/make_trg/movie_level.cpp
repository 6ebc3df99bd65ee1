// The movie level's trigger file: the synthetic level's nodes (0-41, so its restarts, command
// points and objects are the same) with its first environment ZENVM (the first environment with a
// screen, water and the renderer's other kinds of item, tools/make_psx_region/demo_level.cpp) and
// the regions of its flag and its sign (ZFLAG, ZSIGN) loaded at its start, and behind them the
// screen's script object and the script objects of the flag, the sign and a smoke jet.
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
)",
                screen & 0xffff, screen >> 16);
  return text;
}

// A region's name as script words: its bytes, the NUL after them, and a byte of padding to the
// next word when they end inside one.
std::string name_words(const char* name) {
  std::string out;
  char word[16];
  for (size_t i = 0, n = std::strlen(name); i <= n; i += 2) {
    const unsigned lo = u8(name[i]), hi = i + 1 <= n ? u8(name[i + 1]) : 0;
    std::snprintf(word, sizeof word, " 0x%04x", lo | hi << 8);
    out += word;
  }
  return out;
}

// Beside the skater's resting place, in sight of the camera: the flag and the sign, each a
// script object drawn with its region's parts (0x4200) looping its animation (0x4201), and a
// smoke jet rising slanted from the floor (0x429b: 120 units long, hurting nobody, a warm
// orange, its texture scrolling 3 a frame), drawn with the reflection texture of ZENVM. Each
// script then goes round a frame at a time for good (label 0, jump to it and yield: a script
// that ends ends its object), the flag's and the sign's showing their object in the first view
// each time round (0x4203), as a script object is hidden again before its script runs.
std::string thing_nodes() {
  std::string text = R"(node object               # 43: the flag
class 203
value 1
flags 1 2 4
pos -50 0 -110
angles 0 0 0
data 0x4200)" + name_words("ZFLAG") + R"( 0x4201 0 1 0x4104 0 0x4203 0x4102 0 0x4100
node object               # 44: the sign
class 203
value 1
flags 1 2 4
pos 70 0 -150
angles 0 0 0
data 0x4200)" + name_words("ZSIGN") + R"( 0x4201 0 1 0x4104 0 0x4203 0x4102 0 0x4100
node object               # 45: the smoke jet
class 203
value 1
flags 1 2 4
pos 90 0 -90
angles 0xfd00 0x0200 0
data 0x429b 120 0 240 140 40 3 0x4104 0 0x4102 0 0x4100
node end
)";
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
    demo = replaced(demo, "cmd 126 ZANIM\n", "cmd 126 ZANIM\ncmd 126 ZFLAG\ncmd 126 ZSIGN\n");
    return demo + screen_nodes() + thing_nodes();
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
