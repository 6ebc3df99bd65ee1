// Writer of trigger files (.trg): a level's node table with its links, flag lists, object data,
// pick-ups, command points and their command lists (string and box-list operands included),
// restart points and lights, in the game's layout. A file is described in code:
//
//   trg::File f;
//   trg::Node& start = f.add(trg::kStartScript);
//   start.commands.push_back(trg::command(126, {trg::text("ZLEVEL")}));
//   trg::Node& point = f.add(trg::kCommandPoint);
//   point.id = 0x1234;
//   point.links = {2};
//   point.commands = {trg::command(134, {trg::word(1)}), trg::command(3)};
//   trg::Written w = trg::write_file(f);   // w.bytes is the file
//
// or in a small text description (parse_description; the format is at its declaration). The
// same writer builds the tests' files, the damaged variants the loader must refuse, and the
// synthetic game's level file, and it records where each command ends, so a reader can be
// checked against it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/types.h"

namespace trg {

using Bytes = std::string;

// Node types.
inline constexpr u16 kEmpty = 0, kObject = 1, kItemTrigger = 2, kMarker = 3, kStartScript = 4, kPickup = 5,
                     kCommandPoint = 6, kObjectOnPulse = 7, kRestart = 8, kItemTriggerB = 9, kRail = 10,
                     kRailB = 11, kTrickObject = 12, kCameraPoint = 13, kTrickObjectB = 14, kStartScript2P = 15,
                     kEnd = 255, kLight = 500, kLightOnPulse = 501, kMarkerB = 1000, kMarkerC = 1001;

// A box of a box list, in whole units.
struct Box {
  std::array<s32, 3> min{}, max{};
};

// One operand of a command as the file holds it.
struct Operand {
  enum class Kind { word, string, strings, boxes, aligned_u32 };
  Kind kind = Kind::word;
  u32 value = 0;                   // word: the low 16 bits; aligned_u32: all 32, at the next A4
  std::string text;                // string
  std::vector<std::string> texts;  // strings, ended in the file by an empty one
  std::vector<Box> boxes;          // ended in the file by the word 0x00ff
};
Operand word(s32 value);
Operand text(const std::string& s);
Operand texts(const std::vector<std::string>& list);
Operand boxes(const std::vector<Box>& list);
Operand aligned(u32 value);

struct Command {
  u16 opcode = 0;
  std::vector<Operand> operands;
};
Command command(u16 opcode, std::vector<Operand> operands = {});

// The operands an opcode takes, one letter each: w a 16-bit word, s a string, S strings ended by
// an empty one, B a box list, A a u32 at the next A4. Empty for the opcodes without operands and
// for those the game does not know.
const char* operand_shape(u16 opcode);
// A command of the opcode with sample operands of its shape (strings "ab" and "cde", two boxes).
Command sample_command(u16 opcode);

struct Node {
  u16 type = kEmpty;
  std::vector<u16> links;
  // Objects (1, 7): class, value, flag list; their data is the position, the angles and `data`.
  u16 object_class = 0;
  s16 value = 0;
  std::vector<u8> flags;
  // Pick-ups (5).
  u16 pickup_type = 0;
  s16 create = 0;
  s16 mode = 0;
  u16 amount = 0;
  // Positions (whole units) of the types that have one; angles of objects and restart points.
  std::array<s32, 3> position{};
  std::array<s16, 3> angles{};
  u32 id = 0;                      // 2, 6, 9, 12, 14
  std::string name;                // 8
  std::vector<u16> data;           // words behind the position (and angles): scripts, camera data
  std::vector<Command> commands;   // 4, 6, 8, 15; the writer ends the list with 0xffff
  std::array<u16, 4> light{};      // 500, 501: a-d
  std::array<u8, 6> light_bytes{};  // e-j
  std::vector<u8> raw;             // any other type: the bytes behind the type word
};

struct File {
  std::vector<Node> nodes;
  u32 trailing = 0;  // zero bytes behind the last node
  Node& add(u16 type);
};

// Damage the loader must refuse.
enum class Fault {
  none,
  no_nodes,          // a node count of 0
  offset_past_end,   // the last node's offset lies far past the file (an address beyond 4 GB)
  offset_in_padding, // the last node's offset lies just behind the file's end (in its last sector)
  odd_offset,        // the last node's offset is odd
  link_past_count,   // a node links to node N
  list_without_end,  // the last node is a start script whose list has no 0xffff
  long_name,         // a start script names a region of 40 characters
};
Fault fault_named(const std::string& name);  // "no-nodes", ...; none for an unknown name
const char* fault_names();                   // for usage lines

struct Written {
  Bytes bytes;
  std::vector<u32> node_offsets;
  std::vector<std::vector<u32>> command_ends;  // per node: the offset behind each of its commands
  std::vector<u32> list_offsets;               // per node: the offset of its command list, 0 for none
};
Written write_file(const File& file, Fault fault = Fault::none);

// A file from its text description; null, with the reason in `error`, when it does not parse.
// One item per line, '#' to the end of a line is a comment:
//   node TYPE            a new node; TYPE a number or one of: empty object item marker start
//                        pickup point object-on-pulse restart item-b rail rail-b trick camera
//                        trick-b start-2p end light light-on-pulse marker-b marker-c
//   links N...           class N   value N   flags N...   pickup N   create N   mode N
//   amount N             pos X Y Z   angles X Y Z   id N|@NAME   name TEXT   data N... (each data
//                        line adds its words)
//   light A B C D E F G H I J    raw BYTE...
//   cmd OPCODE OPERANDS...       operands by the opcode's shape: numbers, strings (a word or
//                                "quoted"), strings to the end of the line, boxes as six
//                                numbers each; an A operand as N or @NAME
//   trailing N           zero bytes behind the last node
// Numbers are decimal or 0x hexadecimal, optionally negative; @NAME is the made-up checksum of a
// name (psx_region::checksum_of), as the synthetic level's models have.
std::optional<File> parse_description(const std::string& description, std::string* error);

// The synthetic game's level: start scripts that load its regions, restart points (one for the
// second player, two for HORSE), command points that load the next environment and open and
// close gaps, a bouncy platform and a lift, a pick-up, a script object woken by a crate, a car path, a rail, a
// trick object, a camera point and a light.
const char* demo_description();
Bytes demo_file(Fault fault = Fault::none);
// The synthetic level's description without its end node, for a level that adds its own nodes
// behind the synthetic level's, and the number of its nodes (the index of the first added one).
std::string demo_nodes();
u32 demo_node_count();
// The text with the first `from` in it replaced by `to`; one without it stops the tool.
std::string replaced_once(std::string text, const std::string& from, const std::string& to);
// The file of a level's description; one that does not parse stops the tool, naming the level.
Bytes level_file(const char* description, const char* level);

// The movie level: the synthetic level with a screen that shows a movie, water over its floor and
// the renderer's other kinds of item in its first environment (ZENVM). The level table's second
// row plays it.
const char* movie_level_description();
Bytes movie_level_file();

// The scripted level: the synthetic level with its scripted objects beside it (bouncy boxes of
// every kind, platforms moved by scripts in each mode, script runners that use the script
// commands and variables, command points pulsed from scripts, a light, a rail and pick-ups made
// on a pulse). The level table's third row plays it.
const char* script_level_description();
Bytes script_level_file();

// The car level: the synthetic level with a taxi whose path crosses the skater's start, two taxis
// on paths that go nowhere, the first environment's floor a trick object that a career darkens,
// and five bouncy boxes, the level's goal items, each counted when it has come to rest. The level
// table's sixth row plays it.
const char* car_level_description();
Bytes car_level_file();

// The van level: the synthetic level with the van's region loaded at its start and a van that
// drives across the start's floor under the skater's flight from the start. The level table's
// fifth row plays it.
const char* van_level_description();
Bytes van_level_file();

}  // namespace trg
