// The scripted level's trigger file: the synthetic level's nodes (unchanged, so its regions,
// restarts and command points are the same) and behind them the scripted objects. The scripted
// nodes name each other as $K, the K-th of them (a node the synthetic level gains moves them all
// on by one); a plain number is a node of the synthetic level. A script is an object's data, one
// command a line; a u32 operand (0x4220, 0x4222, 0x212f, 0x2135) starts at the
// next A4, and an object's data starts 2 bytes past one, so a word before a u32 that would
// otherwise start unaligned is padding (marked "pad").
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/make_trg/trg_writer.h"

namespace trg {

namespace {

// The K of a $K is the node's place in this text, counted by hand from $0 to $31: a node put in
// between means raising every later $K, in links and script operands alike. A script's u32 must
// start at an odd word, as word 0 lies 2 bytes past an A4: in the director the one at word 139
// lies at 2 + 2 * 139 = 280, a multiple of 4, while 0x212f at word 141 needs word 142 as padding
// to put its u32 at 143. An odd number of words added before such a command turns this round, so
// its padding must be added or taken away.
const char* const kScriptedNodes = R"(
node object               # $0: the director: sets and reads the variables, tries the if-forms, the
                          # sounds, effects and selectors, signals the mode-0 platform twice,
                          # pulses the list point, sends the skater back to the start, and ends in
                          # the library's script (node $21), whose death pulse makes the effects runner
class 203
value 5
links $14
flags 1 2 4
pos 0 -10 -150
angles 0 0 0
data 0x4105                  # the labels ahead
data 0x2100 5
data 0x2101 0
data 0x2114 1
data 0x2115 1
data 0x2122 1
data 0x2121 2
data 0x212c 0
data 0x212d 7
data 0x212e 9
data 0x2131 1
data 0x2131 0
data 0x2140 0x2150           # at the skater's x and z, its own height
data 0x2142 0x2152
data 0x2141 0x2141
data 0x2120 0 0x2129 100     # user variables: a random number, its node, node 11's first link,
data 0x2120 1 0x212a         # the distance to the skater, the line of sight, the movie frame
data 0x2120 2 0x212b 11
data 0x2120 3 0x2132
data 0x2120 4 0x2133
data 0x2120 5 0x2136
data 0x2120 6 1              # no user variable 6: reported
data 0x2120 0 0x2100         # 5, +3, -1: 7
data 0x4110 0x2120 0 3
data 0x4111 0x2120 0 1
data 0x4114 0x2120 0 7       # holds: the value is 42
data 0x212e 42
data 0x4120
data 0x4112 0x2120 0 100     # fails, over a nested if-form
data 0x4113 1 2
data 0x4240
data 0x4120
data 0x4120
data 0x4113 0x2120 0 100     # holds
data 0x4227 1
data 0x4120
data 0x4115 2
data 0x4227 0
data 0x4120
data 0x4116 2
data 0x4120
data 0x4203                  # shown a moment, hidden again (it has no model)
data 0x4204
data 0x4226
data 0x4290 1
data 0x4291 2
data 0x4296 10
data 0x4297 10
data 0x429a 5 0
data 0x429a 5 2 7 1 1
data 0x42a2 1
data 0x42a6 2 0x2120 0 1 1
data 0x42b0 0x6261 0         # "ab"
data 0x4298 0
data 0x429c 255 255 255 8 4
data 0x4292 8
data 0x42c0 1
data 0x2135 0x1234 0x5678    # word 138: the u32 at 139
data 0x212f 0 0x1111 0x2222  # word 141: pad, a model the region lacks (reported)
data 0x4104 1                # every 30 frames while the count (from 7) stays below 10: signal the mode-0 platform
data 0x4280 30
data 0x4110 0x212d 1
data 0x4112 0x212d 9
data 0x4101 2
data 0x4120
data 0x42b3 $7
data 0x4102 1
data 0x4104 2
data 0x42b4 $15               # the list point's commands
data 0x42b1 $15
data 0x4280 120
data 0x42b4 $20               # back to the start
data 0x4106 $21
data 0x4100
node object               # $1-$6: bouncy boxes of the kinds 1-6 in the skater's way from the boxes'
                          # start (node $23) into the park
class 402
flags 1 2 4
pos 0 -10 300
angles 0 0 0
data 0x4309 1 0x4100
node object
class 402
flags 1 2 4
pos 12 -10 330
angles 0 0 0
data 0x4309 2 0x4100
node object
class 402
flags 1 2 4
pos -12 -10 330
angles 0 0 0
data 0x4309 3 0x4100
node object
class 402
flags 1 2 4
pos 0 -10 360
angles 0 0 0
data 0x4309 4 0x4100
node object
class 402
flags 1 2 4
pos 20 -10 390
angles 0 0 0
data 0x4309 5 0x4100
node object
class 402
flags 1 2 4
pos -20 -10 390
angles 0 0 0
data 0x4309 6 0x4100
node object               # $7: a mode-0 platform that turns, grows and shrinks, moves on each of
                          # the director's two signals to marker $8 and up (20 frames, inside
                          # the signals' 30), then plays and stops a sound, heads for its own
                          # place, tries a model of its region and two it lacks, and breaks
class 402
flags 1 2 4
pos 150 -30 -100
angles 0 0 0
data 0x2125 2 0
data 0x2125 0 2
data 0x2123 0
data 0x2127 0 8 0
data 0x2128 0 0 0
data 0x2137 0 0 0
data 0x2134 0 0 0
data 0x4302 1 2 3
data 0x4303 1
data 0x4305 1
data 0x4305 0
data 0x4304 50 20
data 0x4306 -20 10
data 0x4307 10 0
data 0x4308 10 5
data 0x4508 5 30
data 0x4104 0
data 0x4281
data 0x4221 $8
data 0x4280 10
data 0x4222 0 0 0xffec 0xffff 0 0    # word 56: 20 up
data 0x4280 10
data 0x4110 0x2120 0 1
data 0x4113 0x2120 0 2
data 0x4101 0
data 0x4120
data 0x4507 6
data 0x4509
data 0x2120 1 0x2200
data 0x4220 150 0 0xffc4 0xffff 0xff9c 0xffff    # word 82: to 150 -60 -100
data 0x4280 60
data 0x2124 0
data 0x2124 999
data 0x212f 0 0x1111 0x2222  # word 95: pad, a model the region lacks
data 0x4301
data 0x4100
node marker               # $8
pos 150 -60 -100
node object               # $9: a mode-1 platform steering between markers $11 and $12, a moment of
                          # gravity between
class 402
flags 1 2 4
pos -150 -30 -100
angles 0 0 0
data 0x2125 2 1 0x2125 0 3 0x2123 0
data 0x4221 $11 0x4280 80
data 0x2123 1 0x4280 3 0x2123 0
data 0x4221 $12 0x4280 80
data 0x4221 $11 0x4280 60
data 0x4100
node object               # $10: a mode-2 platform on the same markers, killed by the list point's box
class 402
flags 1 2 4
pos -150 -30 -50
angles 0 0 0
data 0x2125 2 2 0x2125 0 3
data 0x4221 $12 0x4280 80
data 0x4221 $11 0x4280 80
data 0x4100
node marker               # $11, $12
pos -150 -60 -100
node marker
pos -100 -30 -150
node object               # $13: a destructible platform of 3 hit points, broken by the list's hit
class 402
value 3
flags 1 2 4
pos 100 -30 -170
angles 0 0 0
data 0x2125 1 1 0x4100
node object-on-pulse      # $14: the effects runner: smoke jets, a rain round the skater, sounds,
                          # a bonus pick-up; it stops and dies
class 203
value 1
flags 2 4
pos 0 -20 -100
angles 0 0 0
data 0x429b 10 20 30 40 50 1 0x4280 20
data 0x42a1 10 20 30 40 50 1 0x4280 20
data 0x4504 1 2 3 4 10 20 30 40 50 1 0x4280 20
data 0x429f
data 0x4503 4
data 0x4506
data 0x4507 3
data 0x4508 3 20
data 0x4700 1
data 0x42a0 22 0 300 1
data 0x4280 60
data 0x4509
data 0x4700 0
data 0x4240
data 0x4100
node point                # $15: the list point, pulsed by the director
id @zscriptlist
links $13 $16 $17 $19 9 16
cmd 134 2
cmd 105 5
cmd 3
cmd 10
cmd 5
cmd 4
cmd 13 0
cmd 13 1
cmd 148 1
cmd 105 6
cmd 149
cmd 148 2                 # not the second pulse: passed over to its 149
cmd 105 7
cmd 149
cmd 137
cmd 136
cmd 159 zmidi
cmd 167 288 10            # the camera zooms in over 10 frames
cmd 170 60                # the car and the bonus, farther than 60 units, suspended until the way back
cmd 200 0x8000 0
cmd 106 0
cmd 150 0
cmd 155 10
cmd 156 10
cmd 157 0
cmd 166 0
cmd 169 0
cmd 129
cmd 2 Re_Start H_North H_South RE_2P
cmd 140 H_North           # the restart moved away and back: the messages go, the state is saved
cmd 176 Re_Start
cmd 178 RE_2P
cmd 141 0 1 140 -80 -110 160 -40 -90
cmd 141 1 1 140 -80 -110 160 -40 -90
cmd 12
cmd 133 -200 -100 -80 -100 0 -20
cmd 11
cmd 153 10
cmd 154 10
cmd 164 0
cmd 165 0
cmd 168 0
cmd 172 0
cmd 173
node light-on-pulse       # $16
pos 0 -100 -150
light 100 200 0 0 255 255 200 10 0 0
node rail                 # $17, $18: a rail made on the pulse
links $18
pos -100 -40 -100
node rail-b
pos -100 -40 0
node pickup               # $19: a bonus of 100 made on the pulse, falling to the floor
pickup 21
pos 0 -30 -170
create 0
mode 0
amount 0xffff
node point                # $20: back to the restart point, the camera's zoom and the suspend
id @zscriptback           # distance as they were
links 2
cmd 152
cmd 167 192 0
cmd 170 13000
node object               # $21: the library: a script another object continues with; not made
class 203
flags 4
pos 0 0 0
angles 0 0 0
data 0x4290 3 0x4205 0x4100
node point                # $22: the gap across the rail (either face): here, in place of the gap's own
                          # point (32), it sends the skater to the boxes' start, hiding and showing
                          # what it links to and knocking the last box
id @zenvagap
links $23 $6 $19
cmd 13 0
cmd 13 1
cmd 141 0 1 -20 -60 280 20 0 320
cmd 141 1 1 -20 -60 280 20 0 320
cmd 11
cmd 152
node restart              # $23: the boxes' start, facing the park
pos 0 -10 250
angles 0 2048 0
name Zs_Boxes
cmd 128 ZENVA
node object               # $24: the stage hand, far below the park: yields a frame, takes the animated
                          # model's region and runs its animations, has the packed textures' region
                          # loaded ($29), puts the water at its height, stops the level's song, aims the
                          # movie at the brick texture (smaller than the picture: reported), starts the
                          # next song with its screens (its own and $28), asks it to stop, stops it and
                          # starts the next; pulses $27's links (the trick objects, darkened only in
                          # graffiti), has the packed region cleared ($30), pulses the point that pulses
                          # itself ($31, dropped 64 runs deep: reported) and ends in three faults of a script,
                          # each reported: a label above 7, a node the file lacks, and a node without a
                          # script to continue with, which stops it
class 203
links $28
flags 1 2 4
pos 0 500 -150
angles 0 0 0
data 0x4107
data 0x4200 0x415a 0x494e 0x004d    # "ZANIM"
data 0x42b4 $29              # the packed textures' region loaded
data 0x4201 1 1
data 0x4202 0
data 0x2199                  # an assignment no object knows, and a variable none knows (0)
data 0x2120 0 0x2199
data 0x429e
data 0x4280 30
data 0x4295
data 0x4293 0xb712 0xd175    # word 18: the u32 at 19, the checksum of "zbrick"
data 0x4299 0
data 0x4294
data 0x4280 90
data 0x429d
data 0x4280 30
data 0x4295
data 0x4299 0
data 0x4294
data 0x42b2 $27
data 0x42b4 $30              # the packed textures' region cleared
data 0x42b4 $31              # a point that pulses itself, dropped 64 runs deep
data 0x4104 9
data 0x42b4 0x1fff
data 0x4106 $20
data 0x4100
node object               # $25: a platform that stands (mode 3) and dies after 100 frames
class 402
flags 1 2 4
pos 200 -30 -200
angles 0 0 0
data 0x2125 2 3
data 0x4309 0                # not bouncy
data 0x4280 100
data 0x4205
data 0x4100
node object               # $26: a platform whose script halts on its first command for good
class 402
flags 1 2 4
pos 240 -30 -200
angles 0 0 0
data 0x4300
data 0x4100
node point                # $27: the trick objects' point
id @zscriptdark
links 16 33
node marker               # $28: the stage hand's second movie screen
pos 0 -60 -200
node point                # $29, $30: the packed textures' region loaded and cleared
id @zscriptpackin
cmd 126 ZPACKED
node point
id @zscriptpackout
cmd 127 ZPACKED
node point                # $31: a point that pulses itself while its budget lasts
id @zscriptself
links $31
cmd 134 100
cmd 3
node end
)";

// Being noreturn, it lets callers use a parsed File straight after their check. The message may
// point into a caller's local string, since the program ends before that string does. Everything
// parsed here is built into the program, so a failure is a mistake in the descriptions, not in a
// user's input.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "trg: the scripted level's description: %s\n", what);
  std::abort();
}

// The scripted nodes with each $K turned into the node index first + K.
std::string numbered(const std::string& nodes, u32 first) {
  // The result is built apart from the input, so digits that have been put in are never read again
  // as part of a number. With first = 42, `links $14` becomes `links 56` and `$1-$6` becomes
  // `43-48`.
  std::string out;
  for (size_t i = 0; i < nodes.size(); ++i) {
    // The text's # comments are not told apart from its commands: a $K in them is turned into a
    // number as well, and a $ there without digits ends the program like one in a link. There is
    // no way to write a plain $.
    if (nodes[i] != '$') {
      out += nodes[i];
      continue;
    }
    // Takes as many digits as follow, so $10 is node 10 and not node 1 with a 0 behind it. The
    // number may also end with the text, hence the size test before each character is read.
    size_t digits = i + 1;
    while (digits < nodes.size() && std::isdigit(static_cast<unsigned char>(nodes[digits]))) ++digits;
    // No digit was passed over. Without this check std::stoul would get an empty string and throw,
    // with no word about the description.
    if (digits == i + 1) fail("a $ without a node number");
    // The substring begins after the $ and has digits - i - 1 characters: for $24 that is two, and
    // with first = 42 the node written is 66.
    out += std::to_string(first + std::stoul(nodes.substr(i + 1, digits - i - 1)));
    // Steps back to the last digit because the loop's ++i then moves on to the character after the
    // number. Without the - 1 that character would be lost: after `links $14` it is the newline,
    // and the next line's `flags` would be stuck to the number.
    i = digits - 1;
  }
  return out;
}

}  // namespace

// Joins the two texts in a fixed order: check the end line, parse the synthetic level to count its
// nodes, cut the end line off, then number the scripted nodes from that count and put them behind.
// The lambda runs on the first call alone, and its string lives until the program ends, so the
// pointer returned stays good.
const char* script_level_description() {
  static const std::string text = [] {
    // A copy of its own, as the end line is cut from it below; the string behind
    // demo_description() must stay whole for its other users.
    std::string demo = demo_description();
    const std::string end = "node end\n";
    // The length is tested first, since the unsigned subtraction would wrap on a shorter text. The
    // end line must be the very last thing in the text, because the cut below goes by length and
    // would otherwise take off part of something else.
    if (demo.size() < end.size() || demo.compare(demo.size() - end.size(), end.size(), end) != 0)
      fail("the synthetic level's description does not end with its end node");
    std::string error;
    // Parsed while the end node is still there: the count below relies on it being in the list.
    // Done after the cut, the same subtraction would come out one too low and each $K would point
    // to the node before the one meant.
    const std::optional<File> level = parse_description(demo, &error);
    if (!level) fail(error.c_str());
    // Leaves the text at the end of its last node's line. The scripted nodes bring their own `node
    // end`, so the joined text has exactly one, at its very end.
    demo.resize(demo.size() - end.size());
    // The first scripted node takes the index the end node had: with 43 entries in the list $0
    // becomes 42 and $31 becomes 73. Plain numbers in the scripted nodes pass through unchanged,
    // so `links 16 33` still means the synthetic level's two trick objects.
    return demo + numbered(kScriptedNodes, u32(level->nodes.size() - 1));
  }();
  return text.c_str();
}

// Parses the joined text, the second parse in a first call. The synthetic part has by then parsed
// by itself, so an error that first appears here comes from the scripted nodes or from the way
// they are joined on.
Bytes script_level_file() {
  std::string error;
  const std::optional<File> file = parse_description(script_level_description(), &error);
  // fail() does not come back, so the File is there when the next line writes it.
  if (!file) fail(error.c_str());
  return write_file(*file).bytes;
}

}  // namespace trg
