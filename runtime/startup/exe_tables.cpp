// The walks of the executable's tables and the check that runs them.
#include "runtime/startup/exe_tables.h"

#include <cstdio>
#include <cstring>

#include "runtime/memory/psx_memory.h"

namespace {

struct Registered {
  const char* table;
  ExeTableCheck check;
};
constexpr u32 kMaxTables = 64;
// The array and its count need no constructor to run, so registrars in other modules can add to
// them during static initialisation in whatever order those modules come.
Registered tables[kMaxTables];
u32 table_count = 0;

// The end test comes before the subtraction so that it cannot wrap, and no address + bytes sum is
// formed that could overflow. With RAM ending at 0x80800000, 4 bytes at 0x807ffffe fail, as 2 are
// left.
bool in_ram(u32 address, u32 bytes) {
  return address >= PSX_KSEG0 && address < psx_ram_end && bytes <= psx_ram_end - address;
}

}  // namespace

ExeTableRegistrar::ExeTableRegistrar(const char* table, ExeTableCheck check) {
  if (table_count < kMaxTables) tables[table_count++] = {table, check};
}

void ExeTableWalk::bad(u32 at, u32 value, const char* what) {
  // The first problem stays; later ones are dropped.
  if (problem_[0]) return;
  std::snprintf(problem_, sizeof problem_, "has a damaged %s: the word at %08x holds %08x, %s", table_, at, value, what);
}

void ExeTableWalk::text(u32 at) {
  if (!in_ram(at, 4)) return bad(at, 0, "outside RAM itself");
  const u32 p = psx_ref<u32>(at);
  if (p == 0) return;
  if (!in_ram(p, 1)) return bad(at, p, "outside RAM");
  if (!std::memchr(psx_ptr<const char>(p), 0, psx_ram_end - p)) bad(at, p, "a text that runs to the end of RAM");
}

void ExeTableWalk::block(u32 at, u32 bytes) {
  if (!in_ram(at, 4)) return bad(at, 0, "outside RAM itself");
  const u32 p = psx_ref<u32>(at);
  if (!in_ram(p, bytes)) bad(at, p, "outside RAM");
}

const char* exe_tables_problem() {
  static ExeTableWalk walk;
  // The walk is static so that the returned text outlives the call; without this reset an old
  // problem would stop the loop at once.
  walk = ExeTableWalk{};
  for (u32 i = 0; i < table_count && !walk.problem()[0]; ++i) {
    walk.begin(tables[i].table);
    tables[i].check(walk);
  }
  return walk.problem()[0] ? walk.problem() : nullptr;
}

u32 exe_table_count() { return table_count; }
const char* exe_table_name(u32 index) { return index < table_count ? tables[index].table : ""; }
