// The van level's trigger file: the synthetic level's nodes (0-41, so its regions, restarts,
// command points and objects are the same) with the van's region loaded at its start, and behind
// them a van whose path runs west across the start's floor, north of the start, under the
// skater's flight from the start: the skater meets its roof (the car plant), and the van drives
// on to its path's west end, where it stops.
#include <string>

#include "tools/make_trg/trg_writer.h"

namespace trg {

namespace {

// The nodes behind the synthetic level's, the first of them numbered `first`. The van's path is
// marked 110 units under the floor (y -8), so that the van drives on the floor.
std::string van_nodes(u32 first) {
  auto n = [first](u32 k) { return std::to_string(first + k); };
  return "node object               # +0: the van, starting on its path's east end\n"
         "class 215\n"
         "links " + n(1) + "\n" +
         R"(flags 1
pos 690 102 -30
angles 0 0 0
data 0x4100
node marker               # +1, +2: the path, west along z -30 across the skater's flight
links )" + n(2) + R"(
pos 690 102 -30
node marker
pos -600 102 -30
node end
)";
}

}  // namespace

const char* van_level_description() {
  static const std::string text =
      replaced_once(demo_nodes(), "cmd 126 C_TAXI\n", "cmd 126 C_TAXI\ncmd 126 C_VAN\n") + van_nodes(demo_node_count());
  return text.c_str();
}

Bytes van_level_file() { return level_file(van_level_description(), "van"); }

}  // namespace trg
