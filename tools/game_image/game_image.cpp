/*
 * Fills PS1 memory with table data by running seed functions registered by module, and hands out
 * addresses for those tables to point to. Code addresses and texts share one pool of 8-byte slots
 * and one record of taken slots, so neither can overlap the other. A slot stays taken for the
 * whole run, while a text's bytes are written afresh on each request.
 */
#include "tools/game_image/game_image.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"

namespace {

std::map<std::string, GameImageSeed>& seeds() {
  static std::map<std::string, GameImageSeed> m;
  return m;
}

// Method addresses of the synthetic executable: 8-byte slots near the top of its code.
constexpr u32 kPoolStart = 0x80098000, kPoolSlots = 2048;

// Treats names and bindings as 8 bytes wide and rejects a slot that one of them overlaps. For slot
// 0x80098010, addresses 0x80098009 to 0x80098017 conflict. The binary search needs the name table
// sorted by address; a binding table ends at a row with address 0.
bool slot_is_clear(u32 slot) {
  u32 count = 0;
  const PsxName* names = psx_name_table(&count);
  const PsxName* at = std::lower_bound(names, names + count, slot > 8 ? slot - 8 : 0,
                                       [](const PsxName& n, u32 a) { return n.address < a; });
  for (; at != names + count && at->address < slot + 8; ++at)
    if (at->address + 8 > slot) return false;
  for (BindTable t : {BindTable::Stub, BindTable::Hle, BindTable::C, BindTable::Override})
    for (const PsxBinding* row = binding_table(t); row->address; ++row)
      if (row->address + 8 > slot && row->address < slot + 8) return false;
  return true;
}

std::set<std::string>& seeded() {
  static std::set<std::string> s;
  return s;
}

}  // namespace

GameImageSeedRegistrar::GameImageSeedRegistrar(const char* module, GameImageSeed seed) { seeds()[module] = seed; }

void game_image_seed(const char* module) {
  auto it = seeds().find(module);
  if (it == seeds().end()) fatal_error("the synthetic executable has no tables of %s", module);
  it->second();
  seeded().insert(it->first);
}

void game_image_seed_all() {
  for (const auto& [name, seed] : seeds()) {
    seed();
    seeded().insert(name);
  }
}

u32 game_image_seeded_modules() { return static_cast<u32>(seeded().size()); }

namespace {

std::vector<bool>& taken_slots() {
  static std::vector<bool> taken(kPoolSlots);
  return taken;
}

}  // namespace

u32 synthetic_code_address(const char* name) {
  static std::map<std::string, u32> given;
  std::vector<bool>& taken = taken_slots();
  // Must come before probing: a repeated name would find its own slot taken and receive a second
  // address.
  if (auto it = given.find(name); it != given.end()) return it->second;
  u32 hash = 2166136261u;  // FNV-1a: the same slot for the same name in every run
  for (const char* c = name; *c; ++c) hash = (hash ^ static_cast<u8>(*c)) * 16777619u;
  for (u32 probe = 0; probe < kPoolSlots; ++probe) {
    // A collision moves on to the next slot and wraps at the end: after index 2047 comes 0,
    // address 0x80098000.
    u32 i = (hash + probe) % kPoolSlots;
    u32 slot = kPoolStart + 8 * i;
    if (taken[i] || !slot_is_clear(slot)) continue;
    taken[i] = true;
    given[name] = slot;
    return slot;
  }
  fatal_error("the synthetic executable has no code address left for %s", name);
}

u32 synthetic_string(const char* text) {
  static std::map<std::string, u32> placed;
  std::vector<bool>& taken = taken_slots();
  const u32 bytes = static_cast<u32>(std::strlen(text)) + 1;
  // Rounds up to whole slots, counting the final zero: "Regular" needs 8 bytes and one slot, "End
  // Game" 9 bytes and two.
  const u32 slots = (bytes + 7) / 8;
  u32 at = 0;
  if (auto it = placed.find(text); it != placed.end()) {
    at = it->second;
  } else {
    // Runs of clear slots from the top of the pool down, so code addresses keep their hashes.
    for (u32 last = kPoolSlots; last >= slots && !at; --last) {
      u32 first = last - slots;
      bool clear = true;
      for (u32 i = first; i < last && clear; ++i) clear = !taken[i] && slot_is_clear(kPoolStart + 8 * i);
      if (!clear) continue;
      for (u32 i = first; i < last; ++i) taken[i] = true;
      at = kPoolStart + 8 * first;
    }
    if (!at) fatal_error("the synthetic executable has no room left for the text \"%s\"", text);
    placed[text] = at;
  }
  // Runs for an already placed text too, so seeding again restores it after the memory has been
  // cleared.
  std::memcpy(psx_ptr<char>(at), text, bytes);
  return at;
}
