// The length of every command: its opcode and the operands it carries. The interpreter skips a
// conditional block with it, and the loader checks every list with it.
#include <cstring>
#include <initializer_list>

#include "game/engine/trigger/trigger.h"
#include "game/engine/trigger/trigger_internal.h"

namespace {

enum class Operands : u8 {
  none,       // the opcode alone (also every opcode the table does not list)
  word,       // one u16 or s16 (157: a u8 and a pad byte)
  words2,
  words3,
  string,     // a NUL-terminated string, its end rounded up to an even address
  strings,    // strings ended by an empty one (command 2)
  boxes,      // a box list (133)
  words2_boxes,  // two words, then a box list (141)
  a4_10,      // at A4: u32 and three s16 (171)
  a4_6,       // at A4: u32 and a u16 (201)
};

constexpr u32 kLastOpcode = 202;

constexpr auto kOperands = [] {
  struct Table {
    Operands of[kLastOpcode + 1] = {};
  } t;
  auto set = [&t](std::initializer_list<u16> ops, Operands o) {
    for (u16 op : ops) t.of[op] = o;
  };
  set({2}, Operands::strings);
  set({13, 105, 106, 131, 132, 134, 138, 147, 148, 150, 151, 153, 154, 155, 156, 157, 160, 161, 163, 164, 165, 166,
       168, 169, 170, 172, 177},
      Operands::word);
  set({130, 135, 139, 143, 144, 145, 146, 167, 174, 200, 202}, Operands::words2);
  set({104}, Operands::words3);
  set({115, 119, 126, 127, 128, 140, 142, 159, 162, 176, 178}, Operands::string);
  set({133}, Operands::boxes);
  set({141}, Operands::words2_boxes);
  set({171}, Operands::a4_10);
  set({201}, Operands::a4_6);
  return t;
}();

Operands operands_of(u16 opcode) { return opcode <= kLastOpcode ? kOperands.of[opcode] : Operands::none; }

// Behind the string at `at` (rounded up to even), or 0 when it does not end before `end`.
u32 string_end(u32 at, u32 end) {
  if (at >= end) return 0;
  const void* nul = std::memchr(psx_ptr<const char>(at), 0, end - at);
  return nul ? (psx_addr(nul) + 2) & ~1u : 0;
}

// Behind a box list that starts at `at`: each box of six s32 begins at A4 of the word before
// it, and the word 0x00ff ends the list.
u32 boxes_end(u32 at, u32 end) {
  for (;;) {
    if (!fits(at, 2, end)) return 0;
    if (psx_ref<u16>(at) == 0x00ff) return at + 2;
    u32 box = a4(at);
    if (!fits(box, 24, end)) return 0;
    at = box + 24;
  }
}

}  // namespace

const u16* command_end(const u16* command, u32 end) {
  const u32 at = psx_addr(command), operands = at + 2;
  u32 behind = 0;
  switch (operands_of(*command)) {
    case Operands::none: behind = operands; break;
    case Operands::word: behind = operands + 2; break;
    case Operands::words2: behind = operands + 4; break;
    case Operands::words3: behind = operands + 6; break;
    case Operands::string: behind = string_end(operands, end); break;
    case Operands::strings:
      for (u32 s = operands;;) {
        if (!fits(s, 1, end)) return nullptr;
        const bool empty = psx_ref<char>(s) == 0;
        s = string_end(s, end);
        if (!s) return nullptr;
        if (empty) {
          behind = s;
          break;
        }
      }
      break;
    case Operands::boxes: behind = boxes_end(operands, end); break;
    case Operands::words2_boxes: behind = fits(operands, 4, end) ? boxes_end(operands + 4, end) : 0; break;
    case Operands::a4_10: behind = a4(operands) + 10; break;
    case Operands::a4_6: behind = a4(operands) + 6; break;
  }
  if (!behind || behind > end) return nullptr;
  return psx_ptr<const u16>(behind);
}

bool command_names_region(u16 opcode) { return opcode == 126 || opcode == 127 || opcode == 128 || opcode == 142; }

const u16* SkipCommand(const u16* command) {
  if (*command == COMMAND_LIST_END) return nullptr;
  return command_end(command, command_limit(command));
}

u32 command_limit(const u16* list) {
  // Lists of the loaded file were checked against its end; any other list is read as far as the
  // RAM goes.
  return trig_file_holds(psx_addr(list), 2) ? trig_file_end() : psx_ram_end;
}
