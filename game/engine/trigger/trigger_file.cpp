// The trigger file: loading, fixing up and checking it, freeing it, and the small readers every
// trigger operation walks a node with.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/engine/heap/heap.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/trigger/trigger_internal.h"
#include "media/data/data_folder.h"
#include "media/data/manifest.h"
#include "media/fileio/file_module.h"
#include "runtime/log/log.h"

namespace {

// Loads a level's trigger file, checks it in full and decodes its nodes on request. trig_load_file
// turns the table's offsets into addresses, settles file_end and has check_file test each node,
// ending the game on damage. Later reads go through trig_layout, which decodes a node again on
// each call with the same node_layout the check used, so both agree on where fields lie. These
// readers share TrigFile, TrigNodes, TrigNodeCount and file_end, which must be set before any node
// is looked up and are cleared together when the file is deleted.
u32 file_end = 0;  // the end of the bytes of the file that are kept
char file_name[32] = "";  // the loaded file's name

// A link list at `address`: its count word and indices must lie before `end`.
const u16* links_at(u32 address, u32 end) {
  // The count word must be inside the file before it can be used to measure the list: a count of 3
  // needs 2 + 6 = 8 bytes.
  if (!fits(address, 2, end)) return nullptr;
  const u16* links = psx_ptr<u16>(address);
  return fits(address + 2, 2u * links[0], end) ? links : nullptr;
}
u32 behind_links(const u16* links) { return psx_addr(links) + 2 + 2u * links[0]; }

// A NUL-terminated string at `address` that ends before `end`; its length, or -1.
s32 string_length(u32 address, u32 end) {
  // Without this test, end - address would wrap to a huge length and the search would leave the
  // file.
  if (address >= end) return -1;
  const void* nul = std::memchr(psx_ptr<const char>(address), 0, end - address);
  return nul ? s32(psx_addr(nul) - address) : -1;
}

// Stands in for a missing link list, so callers can read the count without a null test. It holds
// the count word alone.
constexpr u16 kNoLinks[1] = {0};

// Never returns, so the checks that call it go straight on as if the test had passed. A reason
// longer than 159 characters is cut.
[[noreturn]] void damaged(const char* level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void damaged(const char* level, const char* format, ...) {
  char why[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(why, sizeof why, format, args);
  va_end(args);
  fatal_error("%s.trg is damaged (%s). %s", level, why, manifest_extract_again_advice());
}

// Every command of the list must end inside the file, and the list with 0xffff.
const char* check_command_list(const u16* list, u32 end) {
  for (const u16* command = list;;) {
    if (!fits(psx_addr(command), 2, end)) return "a command list has no end";
    if (*command == COMMAND_LIST_END) return nullptr;
    const u16* next = command_end(command, end);
    if (!next) return "a command runs past the end of the file";
    // Measured only after command_end has found the command's end inside the file.
    if (command_names_region(*command) && std::strlen(reinterpret_cast<const char*>(command + 1)) > REGION_NAME_MAX)
      return "a region name is longer than 8 characters";
    command = next;
  }
}

// Checks the node table and every node against the bytes kept; fatal when anything lies
// outside them or a link names no node.
void check_file(const char* level, u32 end, u32 count) {
  for (u32 i = 0; i < count; ++i) {
    NodeLayout layout;
    const char* problem = nullptr;
    if (!node_layout(psx_ref<u32>(TrigNodes + 4 * i), end, layout, &problem)) damaged(level, "node %u: %s", i, problem);
    if (layout.links)
      for (u32 k = 0; k < layout.links[0]; ++k)
        if (layout.links[1 + k] >= count)
          damaged(level, "node %u links to node %u of %u", i, layout.links[1 + k], count);
    if (layout.list)
      if (const char* why = check_command_list(layout.list, end)) damaged(level, "node %u: %s", i, why);
  }
}

}  // namespace

// Fills in the fields the node's type has and leaves the others null. On failure it returns false
// with a reason, and out may be partly filled. A command list is only located, not tested: its
// start may even lie outside the file, and check_command_list finds that out.
bool node_layout(u32 node, u32 end, NodeLayout& out, const char** problem) {
  out = {};
  auto fail = [&](const char* why) {
    *problem = why;
    return false;
  };
  if (!fits(node, 2, end)) return fail("it lies outside the file");
  out.type = psx_ref<u16>(node);
  auto take_links = [&](u32 at) {
    out.links = links_at(at, end);
    return out.links != nullptr;
  };
  // `more` is the number of bytes that must also fit behind the 12 of the position.
  auto take_position = [&](u32 at, u32 more) {
    if (!fits(at, 12 + more, end)) return false;
    out.position = psx_ptr<u8>(at);
    out.after_position = out.position + 12;
    return true;
  };
  switch (out.type) {
    case NODE_OBJECT:
    case NODE_OBJECT_ON_PULSE: {
      if (!take_links(node + 6)) return fail("its link list runs past the end of the file");
      // With the node at offset 0x40 and one link, the links at 0x46 end at 0x4a. Flags 1, 2, 0xff
      // fill 0x4a to 0x4c, and the position follows at the next multiple of 4, 0x50.
      u32 flags = behind_links(out.links);
      out.flags = psx_ptr<u8>(flags);
      // The end byte has to be found before SkipFlags below runs, because SkipFlags has no limit
      // of its own.
      if (flags >= end || !std::memchr(out.flags, FLAG_LIST_END, end - flags)) return fail("its flag list has no end");
      if (!take_position(a4(psx_addr(SkipFlags(out.flags))), 0)) return fail("its data lies outside the file");
      return true;
    }
    case NODE_ITEM_TRIGGER:
    case NODE_ITEM_TRIGGER_B:
    case NODE_TRICK_OBJECT:
    case NODE_TRICK_OBJECT_B:
    case NODE_COMMAND_POINT: {
      if (!take_links(node + 2)) return fail("its link list runs past the end of the file");
      u32 id = a4(behind_links(out.links));
      if (!fits(id, 4, end)) return fail("its id lies outside the file");
      out.id = psx_ptr<u8>(id);
      if (out.type == NODE_COMMAND_POINT) out.list = psx_ptr<u16>(id + 4);
      return true;
    }
    case NODE_MARKER:
    case NODE_MARKER_B:
    case NODE_MARKER_C:
    case NODE_RAIL:
    case NODE_RAIL_B:
    case NODE_CAMERA_POINT:
      if (!take_links(node + 2)) return fail("its link list runs past the end of the file");
      if (!take_position(a4(behind_links(out.links)), 0)) return fail("its position lies outside the file");
      return true;
    case NODE_PICKUP:
      if (!take_links(node + 4)) return fail("its link list runs past the end of the file");
      // The six bytes are the three 16-bit words a pick-up keeps behind its position.
      if (!take_position(a4(behind_links(out.links)), 6)) return fail("its position lies outside the file");
      return true;
    case NODE_RESTART: {
      if (!take_links(node + 2)) return fail("its link list runs past the end of the file");
      if (!take_position(a4(behind_links(out.links)), 6)) return fail("its position lies outside the file");
      // The name starts behind the three 16-bit angles, which the 6 above has already covered.
      u32 name = psx_addr(out.after_position + 6);
      s32 length = string_length(name, end);
      if (length < 0) return fail("its name has no end");
      if (u32(length) > RESTART_NAME_MAX) return fail("its name is longer than 52 characters");
      out.name = psx_ptr<const char>(name);
      // The name's end was found above, so SkipString stops inside the file; it also steps over
      // the pad byte that keeps the list on an even address.
      out.list = reinterpret_cast<const u16*>(SkipString(out.name));
      return true;
    }
    case NODE_START_SCRIPT:
    case NODE_START_SCRIPT_2P:
      out.list = psx_ptr<u16>(node + 2);
      return true;
    case NODE_LIGHT:
    case NODE_LIGHT_ON_PULSE:
      // Light nodes have no links. Four 16-bit words take 8 bytes and the last single byte lies at
      // +18, which makes 19.
      if (!take_position(a4(node + 2), 19)) return fail("its light lies outside the file");
      return true;
    default:
      // Unknown types pass as well, with every pointer null.
      return true;  // only the type word
  }
}

u32 trig_file_end() { return file_end; }
const char* trig_file_name() { return TrigFile ? file_name : ""; }
// Needs both bounds: fits tests the end only, and an address below the block would pass it.
bool trig_file_holds(u32 address, u32 size) { return TrigFile && address >= TrigFile && fits(address, size, file_end); }

const u8* trig_node(s32 node) {
  if (!TrigFile || node < 0 || node >= TrigNodeCount) return nullptr;
  // The table holds addresses, not offsets, once trig_load_file has added the file's start to each
  // entry.
  return psx_ptr<u8>(psx_ref<u32>(TrigNodes + 4 * u32(node)));
}

u16 trig_node_type(s32 node) {
  const u8* n = trig_node(node);
  return n ? read_u16(n) : NO_NODE;
}

bool trig_node_id(s32 node, u32& id) {
  const u8* at = trig_layout(node).id;
  if (!at) return false;
  id = read_u32(at);
  return true;
}

NodeLayout trig_layout(s32 node) {
  NodeLayout layout;
  const char* problem = nullptr;
  if (const u8* n = trig_node(node)) {
    // A node that fails keeps its type but gets no pointers, so the readers treat it as a node
    // without links, position or name.
    if (!node_layout(psx_addr(n), file_end, layout, &problem)) layout = NodeLayout{read_u16(n)};
  } else {
    layout.type = NO_NODE;
  }
  return layout;
}

void level_name_check(const char* level_name, const char* what) {
  // 27 characters, the four of ".trg" and the NUL fill the 32-byte name buffers exactly.
  if (std::strlen(level_name) <= LEVEL_NAME_MAX) return;
  char shown[64];
  printable_name(level_name, shown, sizeof shown);
  fatal_error("The level name \"%s\" is longer than %u characters; its %s cannot be named.", shown, LEVEL_NAME_MAX,
              what);
}

void trig_load_file(const char* level_name) {
  level_name_check(level_name, "trigger file");
  char name[32];
  std::snprintf(name, sizeof name, "%s.trg", level_name);
  std::memcpy(file_name, name, sizeof name);
  HeapFileScope scope(file_name);  // an exhausted heap names the file
  u32 block = u32(at::FileIO_Open(name));
  // The block holds whole sectors; the checks go by the bytes the file holds.
  u32 size = std::min(block, fileio_opened_size());
  u32 file = psx_addr(at::Mem_NewX(block, 0, 1));
  TrigFile = file;
  at::FileIO_Load(psx_ptr(file));
  at::FileIO_Sync();

  // The node count at +8 and the table at +12 need this much; it also keeps size - 2 below from
  // wrapping.
  if (size < 12) damaged(level_name, "it is %u bytes long", size);
  u32 count = psx_ref<u16>(file + 8);
  if (count == 0) damaged(level_name, "it has no nodes");
  if (!fits(file + 12, 4 * count, file + size)) damaged(level_name, "its table of %u nodes runs past the end", count);
  TrigNodeCount = s32(count);
  TrigNodes = file + 12;
  const u32 table_end = 12 + 4 * count;
  for (u32 i = 0; i < count; ++i) {
    u32& entry = psx_ref<u32>(TrigNodes + 4 * i);
    if (entry & 1) damaged(level_name, "node %u lies at the odd offset %u", i, entry);
    // A node may not overlap the table, and its type word must fit. With 2 nodes the table ends at
    // 20, so 20 is the lowest offset allowed.
    if (entry < table_end || entry > size - 2)
      damaged(level_name, "node %u lies at %u, outside the file's %u bytes", i, entry, size);
    entry += file;
  }
  // Behind an end node the file holds nothing the game reads: that part goes back to the heap.
  u32 last = psx_ref<u32>(TrigNodes + 4 * (count - 1));
  u32 kept = block;
  // Only the table's last entry is looked at. An end node at offset 0x1000 has its type word up to
  // 0x1002, so 0x1004 bytes are kept.
  if (psx_ref<u16>(last) == NODE_END) kept = std::min(block, a4(last + 2 - file));
  file_end = file + std::min(kept, size);
  // The check runs against the trimmed end, before the tail is given back, so no node can depend
  // on bytes that Mem_Shrink releases.
  check_file(level_name, file_end, count);
  if (kept < block) at::Mem_Shrink(psx_ptr(file), kept);
  // Building the tables decodes nodes through trig_layout, so it has to come after file_end and
  // the node table are settled and checked.
  Trig_BuildRestartTables();
  CurrentRestart = NO_NODE;
}

void Trig_DeleteTrigFile() {
  if (TrigFile) at::Mem_Delete(psx_ptr(TrigFile));
  TrigFile = 0;
  TrigNodes = 0;
  TrigNodeCount = 0;
  file_end = 0;
  // The names lie in the block just freed, so emptying the tables keeps their addresses from being
  // used.
  RestartNameCount = 0;
  HorseRestartNameCount = 0;
}

const u8* Trig_GetPosition(CVector& out, s32 node) {
  NodeLayout layout = trig_layout(node);
  if (!layout.position) {
    out = {0, 0, 0};
    return nullptr;
  }
  out = read_position(layout.position);
  return layout.after_position;
}

bool Trig_GetWordsAfterPosition(s32 node, u16* out, u32 count) {
  // Zeroed first, so a false result still leaves defined values in all of out.
  for (u32 i = 0; i < count; ++i) out[i] = 0;
  CVector position;
  const u8* after = Trig_GetPosition(position, node);
  if (!after || !trig_file_holds(psx_addr(after), 2 * count)) return false;
  for (u32 i = 0; i < count; ++i) out[i] = read_u16(after + 2 * i);
  return true;
}

const u16* Trig_GetLinksPointer(s32 node) {
  const u16* links = trig_layout(node).links;
  return links ? links : kNoLinks;
}

s32 GetFlag(u8 flag, const u8* flags) {
  // The list must end with 0xff, and so 0xff itself can never be found as a flag.
  for (; *flags != FLAG_LIST_END; ++flags)
    if (*flags == flag) return 1;
  return 0;
}

const u8* SkipFlags(const u8* flags) {
  while (*flags != FLAG_LIST_END) ++flags;
  return flags + 1;
}

const char* SkipString(const char* s) {
  // Steps over the NUL and rounds up to an even address: from 0x100, four characters lead to 0x105
  // and so 0x106, and five lead to 0x106 directly.
  u32 behind = psx_addr(s) + u32(std::strlen(s)) + 1;
  return psx_ptr<const char>((behind + 1) & ~1u);
}

ZEPT_HOOK_DEFINE(trig_hook_hit_command_point, Trig_HitCommandPoint);
