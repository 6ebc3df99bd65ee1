// The synthetic game's level trigger file, in the text description: the regions and models it
// names are the synthetic level's (tools/make_psx_region/demo_level.cpp).
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tools/make_trg/trg_writer.h"

namespace trg {

namespace {

// The level's two skies (the second, the evening's, hidden), made from the level's model region;
// the object-model region is the animated one again behind them. Every run makes them anew: a
// restart in place kills every object, backgrounds too, and runs only the restart point's list,
// not the start scripts, so each restart point's list carries them.
constexpr const char* kSkies = R"(cmd 142 ZLEVEL
cmd 171 @zskydome 0 0 0
cmd 171 @zskydome2 0 0 0
cmd 132 1
cmd 142 ZANIM
)";

}  // namespace

// Nodes are known by their place in this text: `links 14 34` means the nodes at places 14 and 34,
// so a node put in the middle moves every later one, and the links, the numbers in the # comments
// and the plain node numbers in the scripted level (2, 9, 16, 33) must follow. The wording counts
// too: the car level searches for the line of node 33 with its spacing and # comment, and the
// movie level searches for `cmd 128 ZENVA` and the `cmd 126 ZANIM` lines.
const char* demo_description() {
  // Joined once, on the first call, and kept until the program ends, so the returned pointer stays
  // good and nobody frees it. The first piece is made a std::string because two character pointers
  // cannot be added. kSkies goes into the lists of the four restart nodes 2 to 5; it ends with a
  // newline, so the piece after it must begin directly with a command or a node.
  static const std::string text = std::string(R"(# The synthetic level.
node start                # 0: the level, its model regions and first environment (the skies come with each run)
cmd 126 ZLEVEL
cmd 126 ZANIM
cmd 126 C_TAXI
cmd 128 ZENVA
cmd 142 ZANIM
cmd 104 10 6000 2048
cmd 202 0x0018 0x1820     # the sky colour, a dark slate: what two views show behind the level (they
                          # draw no sky), where the players' blue and red texts must read
cmd 136
node start-2p             # 1: the same for two players (HORSE too), with a nearer fog
cmd 126 ZLEVEL
cmd 126 ZANIM
cmd 126 C_TAXI
cmd 128 ZENVA
cmd 142 ZANIM
cmd 104 10 4000 2048
cmd 202 0x0018 0x1820
node restart              # 2: where a run starts; its pulse makes the rails (a rail is made when a pulse
                          # reaches its first node); each restart point's list makes the skies
links 14 34
pos 0 -10 -150
angles 0 0 0
name Re_Start
cmd 128 ZENVA
)") + kSkies + R"(cmd 105 3
cmd 3
node restart              # 3, 4: the HORSE starts on the first environment, either side of the start and
                          # facing as it does
pos -60 -10 -150
angles 0 0 0
name H_North
cmd 128 ZENVA
)" + kSkies + R"(node restart
pos 60 -10 -150
angles 0 0 0
name H_South
cmd 128 ZENVA
)" + kSkies + R"(node restart              # 5: the second player's start
pos 30 -10 -150
angles 0 0 0
name RE_2P
cmd 128 ZENVA
)" + kSkies + R"(node point                # 6: the first environment's wall: the second environment, a gap opens
id @zenvawall
links 7
cmd 134 1
cmd 3
cmd 128 ZENVB
cmd 201 @zenvbfloor 1
node object               # 7: a bouncy platform on the ramp, made at load and awake
class 402
value 10
flags 1 2
pos 0 -20 60
angles 0 0 0
data 0x4100
node pickup               # 8: the letter K, hovering, second of the line of letters (27..30)
pickup 4
pos -30 -30 -50
create 1
mode 1
amount 0xffff
node item                 # 9: a crate of the first environment wakes a script object
id @zenvacrate
links 10
node object-on-pulse      # 10
class 203
value 1
flags 4
pos -50 -20 -50
angles 0 0 0
data 0x4100
node marker               # 11, 12 (and 24, 25): the car's loop, away from the skaters' road
links 12
pos -600 -5 -150
node marker
links 24
pos -300 -5 -150
node object               # 13: the car
class 213
links 11
flags 1
pos -600 -5 -150
angles 0 1024 0
data 0x4100
node rail                 # 14, 15: the rail over the ramp
links 15
pos 10 -40 -200
node rail-b
pos 10 -40 80
node trick                # 16: the second environment's crate
id @zenvbcrate
node camera               # 17: a fixed replay camera
pos 0 -200 -300
data 1 0
node light                # 18
pos 0 -100 0
light 100 200 0 0 255 255 200 10 0 0
node point                # 19: the second environment's floor: the third environment, the gap closes
id @zenvbfloor
cmd 128 ZENVC
cmd 201 0 0
cmd 140 H_North
node object               # 20: a lift going up and down between the markers 21 and 22, 4 units a frame, on signals (a
                          # signal holds for its frame: each wait follows a yield)
class 402
value 10
flags 1 2 4
pos 120 -10 0
angles 0 0 0
data 0x2125 0 4 0x4104 0 0x4281 0x4221 22 0x4107 0x4281 0x4221 21 0x4107 0x4101 0 0x4100
node marker               # 21, 22
pos 120 -10 0
node marker
pos 120 -130 0
node object               # 23: a script runner signalling the lift every 50 frames, six times (counted), then gone
class 203
value 1
flags 1 2 4
pos 120 -10 0
angles 0 0 0
data 0x4104 0 0x4280 50 0x42b3 20 0x4110 0x2120 0 1 0x4113 0x2120 0 6 0x4101 0 0x4120 0x4100
node marker               # 24, 25
links 25
pos -300 -5 150
node marker
links 11
pos -600 -5 150
node point                # 26: the first environment's trigger: the evening sky in place of the day's
id @zenvatrigger
cmd 132 0
cmd 131 1
node pickup               # 27..30: the letters S, A, T, E on the K's line, hovering
pickup 5
pos -60 -30 -50
create 1
mode 1
amount 0xffff
node pickup
pickup 6
pos 0 -30 -50
create 1
mode 1
amount 0xffff
node pickup
pickup 15
pos 30 -30 -50
create 1
mode 1
amount 0xffff
node pickup
pickup 10
pos 60 -30 -50
create 1
mode 1
amount 0xffff
node pickup               # 31: the hidden tape behind the ramp
pickup 16
pos 0 -30 150
create 1
mode 1
amount 0xffff
node point                # 32: the gap across the rail (both faces of its model fire it): the first crossing
                          # opens the rail gap, which ends at this point, so a grind over the second scores it;
                          # each crossing kills the box beside the rail (it breaks the first time)
id @zenvagap
links 41
cmd 201 @zenvagap 20001
cmd 12
node trick                # 33: the first environment's floor: in the graffiti game a trick landed on it tags it
id @zenvafloor
node rail                 # 34..40: a rail along the lips of both quarter pipes (their top edge, 138 up at
links 35                  # z 620) in six segments: a skater going up a pipe with the grind button takes it as a
pos -65 -138 620          # boardslide, or as a hand plant with up held
node rail
links 36
pos -20 -138 620
node rail
links 37
pos 20 -138 620
node rail
links 38
pos 65 -138 620
node rail
links 39
pos 110 -138 620
node rail
links 40
pos 155 -138 620
node rail-b
pos 195 -138 620
node item                 # 41: the box beside the rail that breaks whole, broken by the gap's kill
id @zenvabox
node end
)";
  return text.c_str();
}

// Gives a copy of the description without its last line, for a level that puts its own nodes
// behind these. The result has no end node, so the caller must add one, as car_nodes() does with
// its closing `node end`.
std::string demo_nodes() {
  std::string demo = demo_description();
  const std::string end = "node end\n";
  // The size is compared first because the subtraction is unsigned: on a text shorter than the end
  // line it would wrap to a huge position. The match is exact, so even a blank line or a # comment
  // after the end node stops the program here.
  if (demo.size() < end.size() || demo.compare(demo.size() - end.size(), end.size(), end) != 0) {
    std::fprintf(stderr, "trg: the synthetic level's description does not end with its end node\n");
    std::abort();
  }
  // Takes off the nine characters of `node end` and its newline. The newline of the line before
  // stays, so text added behind starts on a line of its own.
  demo.resize(demo.size() - end.size());
  return demo;
}

// Changes the first match and leaves later ones alone, so `from` must be long enough to pick the
// right place. The car level passes the trick node's line with its `# 33`: a bare `node trick`
// would match node 16 first and change the second environment's crate instead of the floor.
std::string replaced_once(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // A pattern that is not found ends the program; otherwise an edit to the description, if only to
  // its spacing, would give a level that lacks the change and says nothing of it.
  if (at == std::string::npos) {
    std::fprintf(stderr, "trg: the synthetic level's description has no \"%s\"\n", from.c_str());
    std::abort();
  }
  return text.replace(at, from.size(), to);
}

namespace {

// Parses the text anew on each call and hands the caller its own File. The text is built into the
// program, so a parse error is a mistake in the description, and the program ends with the
// parser's message instead of passing an error on.
File parsed_demo() {
  std::string error;
  std::optional<File> file = parse_description(demo_description(), &error);
  if (!file) {
    std::fprintf(stderr, "trg: the synthetic level's description: %s\n", error.c_str());
    std::abort();
  }
  return *file;
}

}  // namespace

// The parsed list counts the end node, which the subtraction takes off: nodes 0 to 41 and the end
// make 43 entries, so the result is 42. That is also the index of the first node put behind them,
// which is how car_nodes() uses it.
u32 demo_node_count() { return u32(parsed_demo().nodes.size() - 1); }

// The fault takes no part in the parsing: the description is read whole and the damage is left to
// write_file().
Bytes demo_file(Fault fault) { return write_file(parsed_demo(), fault).bytes; }

// Unlike demo_nodes(), this needs a finished description, its end node included. `level` serves
// the error message alone and has no effect on the bytes.
Bytes level_file(const char* description, const char* level) {
  std::string error;
  const std::optional<File> file = parse_description(description, &error);
  // Must come before the file is used: on a failed parse there is no File to write, and `error`
  // holds the reason.
  if (!file) {
    std::fprintf(stderr, "trg: the %s level's description: %s\n", level, error.c_str());
    std::abort();
  }
  return write_file(*file).bytes;
}

}  // namespace trg
