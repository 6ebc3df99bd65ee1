// What the trigger file's readers share with each other and with the executor above them: the
// layout of a node by its type, the length of a command, the end of the loaded file and the
// restart nodes.
#pragma once

#include "game/engine/trigger/trigger.h"

struct CRindo;

// A4: the next multiple of 4.
inline u32 a4(u32 address) { return (address + 3) & ~3u; }
// [address, address + size) lies before `end` (without wrapping).
inline bool fits(u32 address, u32 size, u32 end) { return address <= end && size <= end - address; }
inline u16 read_u16(const void* p) { return *static_cast<const u16*>(p); }
inline u32 read_u32(const void* p) { return *static_cast<const u32*>(p); }
inline CVector read_position(const u8* p) {
  const s32* v = reinterpret_cast<const s32*>(p);
  return {v[0] << 12, v[1] << 12, v[2] << 12};
}
inline CSVector read_angles(const u8* p) {
  const s16* v = reinterpret_cast<const s16*>(p);
  return {v[0], v[1], v[2]};
}

// Where the parts of a node lie (null for the parts its type does not have), all inside the
// bytes that were given.
struct NodeLayout {
  u16 type = 0;
  const u16* links = nullptr;   // the count word
  const u8* flags = nullptr;    // types 1 and 7
  const u8* position = nullptr; // three s32; for types 1 and 7 the start of the object's data
  const u8* after_position = nullptr;
  const u8* id = nullptr;       // u32: types 2, 6, 9, 12, 14
  const char* name = nullptr;   // type 8
  const u16* list = nullptr;    // types 4, 6, 8, 15
};
// The layout of the node at `node`, whose bytes must end before `end`; null when it does not
// fit (the reason in `problem`).
bool node_layout(u32 node, u32 end, NodeLayout& out, const char** problem);
// The layout of a node of the loaded file (an index outside the table gives type 0xffff and no
// parts).
NodeLayout trig_layout(s32 node);


// The end of the command at `command`, or null when it (or one of its strings or boxes) does
// not end before `end`.
const u16* command_end(const u16* command, u32 end);
// How far the commands of a list may reach: the end of the loaded file for its lists, the end
// of RAM for any other.
u32 command_limit(const u16* list);
// The opcodes whose string operand names a region file.
bool command_names_region(u16 opcode);

// Restart names compared as the game compares them (whole strings, Utils_CompareStrings).
bool restart_names_equal(const char* a, const char* b);
// Each restart node in node order: f(node, name).
template <class F>
void for_each_restart(F f) {
  for (s32 node = 0; node < TrigNodeCount; ++node)
    if (const char* name = trig_restart_name(node)) f(node, name);
}
// Command 2: the restart-name list becomes the strings from `first` on, up to an empty one.
void trig_replace_restart_names(const char* first);
