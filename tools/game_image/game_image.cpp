#include "tools/game_image/game_image.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"

namespace {

std::map<std::string, GameImageSeed>& seeds() {
  static std::map<std::string, GameImageSeed> m;
  return m;
}

// Method addresses of the synthetic executable: 8-byte slots near the top of its code.
constexpr u32 kPoolStart = 0x80098000, kPoolSlots = 2048;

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

}  // namespace

GameImageSeedRegistrar::GameImageSeedRegistrar(const char* module, GameImageSeed seed) { seeds()[module] = seed; }

void game_image_seed(const char* module) {
  auto it = seeds().find(module);
  if (it == seeds().end()) fatal_error("the synthetic executable has no tables of %s", module);
  it->second();
}

void game_image_seed_all() {
  for (const auto& [name, seed] : seeds()) seed();
}

u32 synthetic_code_address(const char* name) {
  static std::map<std::string, u32> given;
  static std::vector<bool> taken(kPoolSlots);
  if (auto it = given.find(name); it != given.end()) return it->second;
  u32 hash = 2166136261u;  // FNV-1a: the same slot for the same name in every run
  for (const char* c = name; *c; ++c) hash = (hash ^ static_cast<u8>(*c)) * 16777619u;
  for (u32 probe = 0; probe < kPoolSlots; ++probe) {
    u32 i = (hash + probe) % kPoolSlots;
    u32 slot = kPoolStart + 8 * i;
    if (taken[i] || !slot_is_clear(slot)) continue;
    taken[i] = true;
    given[name] = slot;
    return slot;
  }
  fatal_error("the synthetic executable has no code address left for %s", name);
}
