// The text description of a trigger file.
#include <cstdlib>
#include <map>
#include <sstream>

#include "tools/make_psx_region/psx_region.h"
#include "tools/make_trg/trg_writer.h"

namespace trg {

namespace {

// Built on the first call and shared after that. item() looks here first and reads a word it does
// not find as a number, so a type without a name can still be written.
const std::map<std::string, u16>& type_names() {
  static const std::map<std::string, u16> names = {
      {"empty", kEmpty},          {"object", kObject},     {"item", kItemTrigger},
      {"marker", kMarker},        {"start", kStartScript}, {"pickup", kPickup},
      {"point", kCommandPoint},   {"object-on-pulse", kObjectOnPulse}, {"restart", kRestart},
      {"item-b", kItemTriggerB},  {"rail", kRail},         {"rail-b", kRailB},
      {"trick", kTrickObject},    {"camera", kCameraPoint}, {"trick-b", kTrickObjectB},
      {"start-2p", kStartScript2P}, {"end", kEnd},         {"light", kLight},
      {"light-on-pulse", kLightOnPulse}, {"marker-b", kMarkerB}, {"marker-c", kMarkerC},
  };
  return names;
}

// A line split into words; a "quoted" word keeps its spaces (and may be empty).
std::vector<std::string> words_of(const std::string& line, bool* ok) {
  std::vector<std::string> out;
  *ok = true;
  for (size_t i = 0; i < line.size();) {
    char c = line[i];
    // Tested only between words, so a '#' inside quotes stays part of the text.
    if (c == '#') break;
    // Skipping '\r' lets a description with CRLF line ends split into the same words.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '"') {
      size_t close = line.find('"', i + 1);
      if (close == std::string::npos) {
        *ok = false;
        return out;
      }
      // "" pushes an empty word, which counts as an operand like the others.
      out.push_back(line.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    // A bare word ends at a blank or '#', so 12#x gives 12. A quote inside it is an ordinary
    // character: ab"c d" splits into ab"c and d".
    size_t end = line.find_first_of(" \t\r#", i);
    if (end == std::string::npos) end = line.size();
    out.push_back(line.substr(i, end - i));
    i = end;
  }
  return out;
}

// Reads the text line by line into a File and stops at the first line that fails. The methods
// return false once fail() has set the message, so callers just pass the false on.
class Parser {
 public:
  explicit Parser(std::string* error) : error_(error) {}

  bool parse(const std::string& description, File& file) {
    std::istringstream in(description);
    std::string line;
    for (line_ = 1; std::getline(in, line); ++line_) {
      bool ok = true;
      std::vector<std::string> w = words_of(line, &ok);
      if (!ok) return fail("a quote is not closed");
      if (!w.empty() && !item(file, w)) return false;
    }
    return true;
  }

 private:
  // Returns false so that a caller can write "return fail(...)". A later call replaces the
  // message: item() turns number()'s reason for a bad trailing or id into its own.
  bool fail(const std::string& why) {
    if (error_) *error_ = "line " + std::to_string(line_) + ": " + why;
    return false;
  }

  // Both limits are inclusive. On false, out may already have been written.
  bool number(const std::string& s, s64 min, s64 max, s64& out) {
    if (!s.empty() && s[0] == '@') {
      out = psx_region::checksum_of(s.c_str() + 1);
      // The field's range is tested, not the checksum: an id or an A operand covers all 32 bits
      // and takes @NAME, while a 16-bit field refuses it even if the checksum is small.
      return min <= 0 && max >= 0xffffffffll ? true : fail("a checksum does not fit " + s);
    }
    char* end = nullptr;
    // Base 0 also reads a leading 0 as octal: 010 is 8. A number too long for strtoll comes back
    // as its largest or smallest value, which the range test below refuses.
    out = std::strtoll(s.c_str(), &end, 0);
    // The empty word needs its own test: strtoll stops at its terminator, so *end alone would pass
    // it as 0.
    if (s.empty() || *end) return fail("not a number: " + s);
    if (out < min || out > max) return fail("out of range: " + s);
    return true;
  }
  // Numbers for 16-bit fields: -32768..65535.
  bool half(const std::string& s, u16& out) {
    s64 v;
    if (!number(s, -32768, 65535, v)) return false;
    // Keeps the low 16 bits, so -1 and 65535 both give 0xffff. Signed fields cast this back to
    // s16.
    out = u16(v);
    return true;
  }
  bool halves(const std::vector<std::string>& w, size_t from, size_t count, u16* out) {
    if (w.size() != from + count) return fail(w[0] + " takes " + std::to_string(count) + " numbers");
    for (size_t i = 0; i < count; ++i)
      if (!half(w[from + i], out[i])) return false;
    return true;
  }
  bool triple(const std::vector<std::string>& w, std::array<s32, 3>& out) {
    if (w.size() != 4) return fail(w[0] + " takes three numbers");
    for (int i = 0; i < 3; ++i) {
      s64 v;
      // Times 4096, 0x7ffff is 0x7ffff000 and -0x80000 is -0x80000000, so both ends still fit 32
      // signed bits.
      if (!number(w[1 + i], -0x80000, 0x7ffff, v)) return false;  // whole units that fit 20.12
      out[i] = s32(v);
    }
    return true;
  }

  // Walks the letters of the opcode's shape with `at` as the next unread word. For "cmd 171 0x10 1
  // 2 3" the shape Awww takes `at` from 2 to 6, the number of words, so nothing is left over.
  bool command_of(const std::vector<std::string>& w, Command& c) {
    if (w.size() < 2) return fail("cmd needs an opcode");
    u16 opcode;
    if (!half(w[1], opcode)) return false;
    c = command(opcode);
    size_t at = 2;
    for (const char* s = operand_shape(opcode); *s; ++s) {
      switch (*s) {
        case 'w': {
          u16 v;
          if (at >= w.size()) return fail("command " + w[1] + " needs more operands");
          if (!half(w[at++], v)) return false;
          c.operands.push_back(word(v));
          break;
        }
        case 'A': {
          s64 v;
          if (at >= w.size()) return fail("command " + w[1] + " needs more operands");
          // Takes signed and unsigned spellings alike: -1 and 0xffffffff give the same u32.
          if (!number(w[at++], -0x80000000ll, 0xffffffffll, v)) return false;
          c.operands.push_back(aligned(u32(v)));
          break;
        }
        case 's':
          if (at >= w.size()) return fail("command " + w[1] + " needs a string");
          c.operands.push_back(text(w[at++]));
          break;
        case 'S': {
          std::vector<std::string> list(w.begin() + long(at), w.end());
          for (const std::string& t : list)
            if (t.empty()) return fail("an empty string would end the list");
          c.operands.push_back(texts(list));
          // The list takes the rest of the line, so S can only be the last letter of a shape.
          at = w.size();
          break;
        }
        case 'B': {
          // Opcode 141 (wwB) with 2 words and 12 numbers has 16 words: 16 - 4 is 12, which makes
          // two boxes. No numbers at all give an empty list.
          if ((w.size() - at) % 6) return fail("boxes take six numbers each");
          std::vector<Box> list;
          for (; at < w.size(); at += 6) {
            Box b;
            for (int i = 0; i < 6; ++i) {
              s64 v;
              if (!number(w[at + i], -0x80000, 0x7ffff, v)) return false;
              (i < 3 ? b.min[i] : b.max[i - 3]) = s32(v);
            }
            list.push_back(b);
          }
          c.operands.push_back(boxes(list));
          break;
        }
      }
    }
    // Also catches operands for an opcode with an empty shape: the loop above does not run and
    // `at` stays 2.
    if (at != w.size()) return fail("command " + w[1] + " has operands left over");
    return true;
  }

  // Handles one line. "node" and "trailing" act on the file, the other keys on the node added
  // last. Keys are not matched to that node's type; write_node picks the fields its type uses.
  bool item(File& file, const std::vector<std::string>& w) {
    const std::string& key = w[0];
    if (key == "node") {
      if (w.size() != 2) return fail("node takes a type");
      auto named = type_names().find(w[1]);
      u16 type;
      if (named != type_names().end()) type = named->second;
      else if (!half(w[1], type)) return false;
      file.add(type);
      return true;
    }
    if (key == "trailing") {
      s64 v;
      if (w.size() != 2 || !number(w[1], 0, 1 << 20, v)) return fail("trailing takes a byte count");
      file.trailing = u32(v);
      return true;
    }
    // Must come before nodes.back(), which is undefined on an empty vector.
    if (file.nodes.empty()) return fail(key + " before the first node");
    Node& n = file.nodes.back();
    if (key == "links" || key == "data") {
      // A node's data may take several lines, each adding its words (a script a command a line).
      std::vector<u16>& out = key == "links" ? n.links : n.data;
      // A second links line replaces the first, while data lines add up: "data 1 2" then "data 3"
      // gives 1 2 3, but the same with links leaves 3.
      if (key == "links") out.clear();
      for (size_t i = 1; i < w.size(); ++i) {
        u16 v;
        if (!half(w[i], v)) return false;
        out.push_back(v);
      }
      return true;
    }
    if (key == "flags" || key == "raw") {
      std::vector<u8>& out = key == "flags" ? n.flags : n.raw;
      out.clear();
      for (size_t i = 1; i < w.size(); ++i) {
        s64 v;
        if (!number(w[i], 0, 255, v)) return false;
        out.push_back(u8(v));
      }
      return true;
    }
    u16 one[1];
    // The comma expression makes the result true whatever was assigned. Without it "class 0" would
    // return false and stop the parse with no message.
    if (key == "class") return halves(w, 1, 1, one) && (n.object_class = one[0], true);
    if (key == "value") return halves(w, 1, 1, one) && (n.value = s16(one[0]), true);
    if (key == "pickup") return halves(w, 1, 1, one) && (n.pickup_type = one[0], true);
    if (key == "create") return halves(w, 1, 1, one) && (n.create = s16(one[0]), true);
    if (key == "mode") return halves(w, 1, 1, one) && (n.mode = s16(one[0]), true);
    if (key == "amount") return halves(w, 1, 1, one) && (n.amount = one[0], true);
    if (key == "pos") return triple(w, n.position);
    if (key == "angles") {
      u16 a[3];
      if (!halves(w, 1, 3, a)) return false;
      for (int i = 0; i < 3; ++i) n.angles[i] = s16(a[i]);
      return true;
    }
    if (key == "id") {
      s64 v;
      if (w.size() != 2 || !number(w[1], -0x80000000ll, 0xffffffffll, v)) return fail("id takes a number or @name");
      n.id = u32(v);
      return true;
    }
    if (key == "name") {
      if (w.size() != 2) return fail("name takes one word or a quoted text");
      n.name = w[1];
      return true;
    }
    if (key == "light") {
      if (w.size() != 11) return fail("light takes ten numbers");
      u16 v[10];
      for (int i = 0; i < 10; ++i) {
        s64 x;
        // The first four values are 16-bit and the other six are bytes. Negative numbers are
        // refused here, unlike in half().
        if (!number(w[1 + i], 0, i < 4 ? 65535 : 255, x)) return false;
        v[i] = u16(x);
      }
      for (int i = 0; i < 4; ++i) n.light[i] = v[i];
      for (int i = 0; i < 6; ++i) n.light_bytes[i] = u8(v[4 + i]);
      return true;
    }
    if (key == "cmd") {
      Command c;
      // The command joins the node only once its whole line has parsed.
      if (!command_of(w, c)) return false;
      n.commands.push_back(c);
      return true;
    }
    return fail("unknown item " + key);
  }

  std::string* error_;
  int line_ = 0;
};

}  // namespace

std::optional<File> parse_description(const std::string& description, std::string* error) {
  File file;
  // A failed parse drops the partly filled file. On success `error` is left untouched.
  if (!Parser(error).parse(description, file)) return std::nullopt;
  return file;
}

}  // namespace trg
