// The car level's trigger file: the synthetic level's nodes (0-41, so its regions, restarts,
// command points and objects are the same, its own taxi on its loop behind the barrier included)
// with the first environment's floor a trick object of the kind a career darkens, and behind them
// a taxi whose path runs across the skater's start, two taxis on paths that lead nowhere, and five
// bouncy boxes in the skater's way, the level's goal items: each box that comes to rest after a
// knock sends its death pulse to a script object that counts it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/make_trg/trg_writer.h"

namespace trg {

namespace {

// The nodes behind the synthetic level's, the first of them numbered `first`.
std::string car_nodes(u32 first) {
  auto n = [first](u32 k) { return std::to_string(first + k); };
  std::string text =
      "node object               # +0: the taxi, starting on its path's far side: round its two corners and\n"
      "class 213                 # along the start's line, where it meets the skater, to the path's end\n"
      "links " + n(1) + "\n" +
      R"(flags 1
pos 400 -5 -1000
angles 0 0 0
data 0x4100
node marker               # +1..+4: the path: from behind the start round to the start's line (z -150)
links )" + n(2) + R"(        # and along it past the floor, where it ends
pos 400 -5 -1000
node marker
links )" + n(3) + R"(
pos -150 -5 -1000
node marker
links )" + n(4) + R"(
pos -150 -5 -150
node marker
pos 600 -5 -150
node object               # +5: a taxi on a path of one point twice, the second without links: it
class 213                 # passes the empty segment and stops
links )" + n(6) + R"(
flags 1
pos -600 -5 500
angles 0 0 0
data 0x4100
node marker               # +6, +7
links )" + n(7) + R"(
pos -600 -5 500
node marker
pos -600 -5 500
node object               # +8: a taxi on two points at one place that link to each other: every
class 213                 # frame it passes as many empty segments as a frame may and stands
links )" + n(9) + R"(
flags 1
pos 600 -5 500
angles 0 0 0
data 0x4100
node marker               # +9, +10
links )" + n(10) + R"(
pos 600 -5 500
node marker
links )" + n(9) + R"(
pos 600 -5 500
)";
  // The goal items: five bouncy boxes along the floor's back edge, west of the start, each linking to
  // its counter, a script object that counts one goal item and ends.
  static const int kBoxes[5][2] = {{-160, -50}, {-165, 60}, {-128, -150}, {-100, -155}, {-70, -152}};
  for (u32 i = 0; i < 5; ++i) {
    char box[256];
    std::snprintf(box, sizeof box, R"(node object               # +%u: a goal box
class 402
links %s
flags 1 2 4
pos %d -10 %d
angles 0 0 0
data 0x4309 1 0x4100
)",
                  11 + i, n(16 + i).c_str(), kBoxes[i][0], kBoxes[i][1]);
    text += box;
  }
  for (u32 i = 0; i < 5; ++i) {
    char counter[256];
    std::snprintf(counter, sizeof counter, R"(node object-on-pulse      # +%u: the box's counter
class 203
value 1
flags 2 4
pos %d -20 %d
angles 0 0 0
data 0x42c0 %u 0x4100
)",
                  16 + i, kBoxes[i][0], kBoxes[i][1], i);
    text += counter;
  }
  return text + "node end\n";
}

}  // namespace

const char* car_level_description() {
  static const std::string text =
      replaced_once(demo_nodes(), "node trick                # 33", "node trick-b              # 33") +
      car_nodes(demo_node_count());
  return text.c_str();
}

Bytes car_level_file() { return level_file(car_level_description(), "car"); }

}  // namespace trg
