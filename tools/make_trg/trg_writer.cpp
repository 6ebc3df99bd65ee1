// The trigger-file writer: nodes and command lists in the game's layout, and the damaged
// variants.
#include "tools/make_trg/trg_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace trg {

namespace {

// The operand shapes of the game's opcodes (see operand_shape).
struct Shape {
  u16 opcode;
  const char* shape;
};
// An opcode missing here counts as one without operands. Both the parser and sample_command work
// from these shapes, so a new letter needs a case in each.
constexpr Shape kShapeTable[] = {
    {2, "S"},    {13, "w"},   {104, "www"}, {105, "w"},  {106, "w"},  {115, "s"},  {119, "s"},  {126, "s"},
    {127, "s"},  {128, "s"},  {130, "ww"},  {131, "w"},  {132, "w"},  {133, "B"},  {134, "w"},  {135, "ww"},
    {138, "w"},  {139, "ww"}, {140, "s"},   {141, "wwB"}, {142, "s"}, {143, "ww"}, {144, "ww"}, {145, "ww"},
    {146, "ww"}, {147, "w"},  {148, "w"},   {150, "w"},  {151, "w"},  {153, "w"},  {154, "w"},  {155, "w"},
    {156, "w"},  {157, "w"},  {159, "s"},   {160, "w"},  {161, "w"},  {162, "s"},  {163, "w"},  {164, "w"},
    {165, "w"},  {166, "w"},  {167, "ww"},  {168, "w"},  {169, "w"},  {170, "w"},  {171, "Awww"}, {172, "w"},
    {174, "ww"}, {176, "s"},  {177, "w"},   {178, "s"},  {200, "ww"}, {201, "Aw"}, {202, "ww"},
};

// Collects the file's bytes, low byte first. One Out holds the whole file, so size() is the
// current file offset and pad_to aligns to the file's start.
class Out {
 public:
  u32 size() const { return u32(bytes_.size()); }
  void u8v(u8 v) { bytes_.push_back(char(v)); }
  void u16v(u32 v) {
    u8v(u8(v));
    u8v(u8(v >> 8));
  }
  void u32v(u32 v) {
    u16v(v & 0xffff);
    u16v(v >> 16);
  }
  void pad_to(u32 n) {
    while (size() % n) u8v(0);
  }
  // Pads so that the next word is on an even offset: from an even start "ab" takes 4 bytes (two
  // letters, two zeros), "cde" also 4 and "" takes 2.
  void string(const std::string& s) {
    bytes_ += s;
    u8v(0);
    pad_to(2);
  }
  // Overwrites bytes already written; it does not grow the file, so the four bytes must exist.
  void put_u32_at(u32 at, u32 v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = char(v >> (8 * i));
  }
  Bytes& bytes() { return bytes_; }

 private:
  Bytes bytes_;
};

// Ends the program, for operands that the layout cannot express.
[[noreturn]] void refuse(const char* why) {
  std::fprintf(stderr, "trg: %s\n", why);
  std::abort();
}

void write_boxes(Out& out, const std::vector<Box>& list) {
  for (const Box& b : list) {
    // A box starts at A4 of the word that is tested for the end: on an aligned word its first
    // half is that word.
    if (out.size() % 4 == 0 && (u32(b.min[0]) & 0xffff) == 0x00ff)
      refuse("a box whose first coordinate's low half is 0x00ff cannot follow an aligned word");
    // With the list at offset 10, a zero word goes to 10 and the box to 12. A box is 24 bytes, so
    // the boxes after it stay aligned and need no such word.
    if (out.size() % 4) out.u16v(0);
    for (s32 v : b.min) out.u32v(u32(v));
    for (s32 v : b.max) out.u32v(u32(v));
  }
  out.u16v(0x00ff);
}

void write_operand(Out& out, const Operand& o) {
  switch (o.kind) {
    case Operand::Kind::word: out.u16v(o.value & 0xffff); break;
    case Operand::Kind::string: out.string(o.text); break;
    case Operand::Kind::strings:
      for (const std::string& s : o.texts) {
        if (s.empty()) refuse("an empty string would end the list early");
        out.string(s);
      }
      // Writes two zero bytes, the empty string that ends the list. From an even offset "ab",
      // "cde", "f" take 4 + 4 + 2 + 2 = 12 bytes.
      out.string("");
      break;
    case Operand::Kind::boxes: write_boxes(out, o.boxes); break;
    case Operand::Kind::aligned_u32:
      // The gap depends on where the command falls: an opcode at 8 ends at 10 and the value goes
      // to 12 behind two zeros, while an opcode at 10 has its value at 12 directly.
      out.pad_to(4);
      out.u32v(o.value);
      break;
  }
}

// The command list; the offsets behind each command.
std::vector<u32> write_commands(Out& out, const std::vector<Command>& list, bool end) {
  std::vector<u32> ends;
  for (const Command& c : list) {
    out.u16v(c.opcode);
    for (const Operand& o : c.operands) write_operand(out, o);
    // Taken before the next opcode or the 0xffff, so the end word is not counted in the last
    // command's end.
    ends.push_back(out.size());
  }
  if (end) out.u16v(0xffff);
  return ends;
}

void write_links(Out& out, const std::vector<u16>& links) {
  out.u16v(u32(links.size()));
  for (u16 l : links) out.u16v(l);
}

void write_position(Out& out, const Node& n) {
  // What comes before may end off a 4-byte boundary. An object at 16 with one link and two flags
  // has its 0xff at 28, so its position moves to 32.
  out.pad_to(4);
  for (s32 v : n.position) out.u32v(u32(v));
}

void write_words(Out& out, const std::vector<u16>& words) {
  for (u16 w : words) out.u16v(w);
}

// One node; its command ends and list offset.
void write_node(Out& out, const Node& n, bool list_end, std::vector<u32>& ends, u32& list_at) {
  out.u16v(n.type);
  switch (n.type) {
    case kObject:
    case kObjectOnPulse:
      out.u16v(n.object_class);
      out.u16v(u16(n.value));
      write_links(out, n.links);
      for (u8 f : n.flags) out.u8v(f);
      // Ends the flag list, which has no count of its own.
      out.u8v(0xff);
      write_position(out, n);
      for (s16 a : n.angles) out.u16v(u16(a));
      write_words(out, n.data);
      break;
    case kItemTrigger:
    case kItemTriggerB:
    case kTrickObject:
    case kTrickObjectB:
    case kCommandPoint:
      write_links(out, n.links);
      out.pad_to(4);
      out.u32v(n.id);
      // Of these types only the command point has a command list, right behind its id. The others
      // leave `ends` and `list_at` as the caller set them.
      if (n.type == kCommandPoint) {
        list_at = out.size();
        ends = write_commands(out, n.commands, list_end);
      }
      break;
    case kMarker:
    case kMarkerB:
    case kMarkerC:
    case kRail:
    case kRailB:
    case kCameraPoint:
      write_links(out, n.links);
      write_position(out, n);
      write_words(out, n.data);
      break;
    case kPickup:
      out.u16v(n.pickup_type);
      write_links(out, n.links);
      write_position(out, n);
      out.u16v(u16(n.create));
      out.u16v(u16(n.mode));
      out.u16v(n.amount);
      break;
    case kRestart:
      write_links(out, n.links);
      write_position(out, n);
      for (s16 a : n.angles) out.u16v(u16(a));
      out.string(n.name);
      // Recorded behind the name, so the offset is that of the first opcode.
      list_at = out.size();
      ends = write_commands(out, n.commands, list_end);
      break;
    case kStartScript:
    case kStartScript2P:
      list_at = out.size();
      ends = write_commands(out, n.commands, list_end);
      break;
    case kLight:
    case kLightOnPulse:
      write_position(out, n);
      for (u16 v : n.light) out.u16v(v);
      // Each byte value takes a full word in the file, so ten words, 20 bytes, follow the
      // position.
      for (u8 v : n.light_bytes) out.u16v(v);
      break;
    default:
      // An odd number of raw bytes is evened out by write_file before the next node.
      for (u8 b : n.raw) out.u8v(b);
      break;
  }
}

}  // namespace

Operand word(s32 value) { return {Operand::Kind::word, u32(value) & 0xffff, {}, {}, {}}; }
Operand text(const std::string& s) { return {Operand::Kind::string, 0, s, {}, {}}; }
Operand texts(const std::vector<std::string>& list) { return {Operand::Kind::strings, 0, {}, list, {}}; }
Operand boxes(const std::vector<Box>& list) { return {Operand::Kind::boxes, 0, {}, {}, list}; }
Operand aligned(u32 value) { return {Operand::Kind::aligned_u32, value, {}, {}, {}}; }

Command command(u16 opcode, std::vector<Operand> operands) { return {opcode, std::move(operands)}; }

// Gives "" rather than null for an opcode not in the table, so callers can loop over the letters
// without a check.
const char* operand_shape(u16 opcode) {
  for (const Shape& s : kShapeTable)
    if (s.opcode == opcode) return s.shape;
  return "";
}

Command sample_command(u16 opcode) {
  Command c{opcode, {}};
  u32 n = 0;
  // n goes into the values so that operands can be told apart: opcode 104 (www) gets 0x1230,
  // 0x1231 and 0x1232.
  for (const char* s = operand_shape(opcode); *s; ++s, ++n) {
    switch (*s) {
      case 'w': c.operands.push_back(word(s32(0x1230 + n))); break;
      case 's': c.operands.push_back(text(n % 2 ? "cde" : "ab")); break;
      case 'S': c.operands.push_back(texts({"ab", "cde", "f"})); break;
      case 'B': c.operands.push_back(boxes({{{-10, -20, -30}, {10, 20, 30}}, {{1, 2, 3}, {4, 5, 6}}})); break;
      case 'A': c.operands.push_back(aligned(0xC0DE0000u + n)); break;
    }
  }
  return c;
}

// The reference holds only until the next add, which may move the nodes.
Node& File::add(u16 type) {
  nodes.emplace_back();
  nodes.back().type = type;
  return nodes.back();
}

Fault fault_named(const std::string& name) {
  if (name == "no-nodes") return Fault::no_nodes;
  if (name == "offset-past-end") return Fault::offset_past_end;
  if (name == "offset-in-padding") return Fault::offset_in_padding;
  if (name == "odd-offset") return Fault::odd_offset;
  if (name == "link-past-count") return Fault::link_past_count;
  if (name == "list-without-end") return Fault::list_without_end;
  if (name == "long-name") return Fault::long_name;
  return Fault::none;
}

const char* fault_names() { return "no-nodes|offset-past-end|offset-in-padding|odd-offset|link-past-count|list-without-end|long-name"; }

// Writes the header, an offset table of zeros, the nodes and the trailing bytes, then fills in the
// table, since a node's offset is known only once those before it are written. Faults change a
// copy of the nodes or single values on the way.
Written write_file(const File& file, Fault fault) {
  File f = file;
  if (fault == Fault::link_past_count) {
    // With 42 nodes the new one has index 42 and the count becomes 43, so a link to 43 is the
    // first that points past the last node.
    const u16 past = u16(f.nodes.size() + 1);  // the count once this node is added
    f.add(kMarker).links = {past};
  }
  if (fault == Fault::list_without_end || fault == Fault::long_name) {
    // Trailing zeros would stand behind the script; without them the file ends with its command
    // list.
    f.trailing = 0;
    Node& script = f.add(kStartScript);
    script.commands.push_back(fault == Fault::long_name ? command(126, {text(std::string(40, 'L'))})
                                                        : command(105, {word(1)}));
  }
  Written w;
  Out out;
  const u32 count = u32(f.nodes.size());
  for (int i = 0; i < 8; ++i) out.u8v(0);
  // Only the count becomes 0; the table and the nodes are still written.
  out.u16v(fault == Fault::no_nodes ? 0 : count);
  out.u16v(0);
  // The table starts at 8 + 2 + 2 = 12, so with 3 nodes the first node is at 24.
  const u32 table = out.size();
  for (u32 i = 0; i < count; ++i) out.u32v(0);
  for (u32 i = 0; i < count; ++i) {
    // Must come before the offset is recorded, or the offset would point at the padding byte.
    out.pad_to(2);
    w.node_offsets.push_back(out.size());
    std::vector<u32> ends;
    u32 list_at = 0;
    const bool last = i + 1 == count;
    write_node(out, f.nodes[i], !(last && fault == Fault::list_without_end), ends, list_at);
    w.command_ends.push_back(ends);
    w.list_offsets.push_back(list_at);
  }
  // Must come before the table is filled in: offset_in_padding uses the final size.
  for (u32 i = 0; i < f.trailing; ++i) out.u8v(0);
  for (u32 i = 0; i < count; ++i) {
    u32 offset = w.node_offsets[i];
    if (i + 1 == count && fault == Fault::offset_past_end) offset = 0xfffffff0u;  // wraps past the address space
    if (i + 1 == count && fault == Fault::odd_offset) offset += 1;
    // Rounds up to an even offset, so that oddness is not the reason for refusal: a size of 101
    // gives 102, and 100 stays 100.
    if (i + 1 == count && fault == Fault::offset_in_padding) offset = (out.size() + 1) & ~1u;
    out.put_u32_at(table + 4 * i, offset);
  }
  w.bytes = std::move(out.bytes());
  return w;
}

}  // namespace trg
