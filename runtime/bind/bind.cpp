// The binding tables gathered from the declarations, the merged index and the jumps.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/bind/psx_bind.h"
#include "runtime/core/env.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"

namespace {

struct Declared {
  u32 address;
  void* native;
  const char* name;
};
struct DeclaredName {
  u32 address;
  const char* name;
  int rank;       // which declaration gives the name when several do (lower wins)
  bool function;  // a function (not a data label)
  bool bound;     // declared with a binding
};

// Filled by static constructors, so reached through functions (construction on first use).
std::vector<Declared>& declared(BindTable t) {
  static std::vector<Declared> tables[static_cast<int>(BindTable::Count)];
  return tables[static_cast<int>(t)];
}
std::vector<DeclaredName>& declared_names() {
  static std::vector<DeclaredName> names;
  return names;
}

struct Gathered {
  std::vector<PsxBinding> tables[static_cast<int>(BindTable::Count)];
  std::vector<PsxName> names;
  std::vector<u32> unbound_functions;
  std::vector<std::string> problem_texts;
  std::vector<const char*> problems;
};

int name_rank(BindTable t) {
  switch (t) {
    case BindTable::C: return 0;
    case BindTable::Hle: return 1;
    case BindTable::Override: return 2;
    case BindTable::Mips: return 3;
    default: return 4;
  }
}

const Gathered& gathered() {
  static Gathered g = [] {
    Gathered r;
    auto problem = [&](u32 address, const char* what) {
      char text[128];
      std::snprintf(text, sizeof text, "%08x %s", address, what);
      r.problem_texts.emplace_back(text);
    };
    for (int t = 0; t < static_cast<int>(BindTable::Count); ++t) {
      std::vector<Declared> rows = declared(static_cast<BindTable>(t));
      std::stable_sort(rows.begin(), rows.end(), [](const Declared& a, const Declared& b) { return a.address < b.address; });
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && rows[i].address == rows[i - 1].address) {
          problem(rows[i].address, "is declared twice in one binding table");
          continue;
        }
        r.tables[t].push_back({rows[i].address, rows[i].native});
      }
      r.tables[t].push_back({0, nullptr});
    }
    // No address is in two of stub, hle and c (overrides apart).
    auto in = [&](BindTable t, u32 a) {
      const auto& v = r.tables[static_cast<int>(t)];
      return std::binary_search(v.begin(), v.end() - 1, PsxBinding{a, nullptr},
                                [](const PsxBinding& x, const PsxBinding& y) { return x.address < y.address; });
    };
    for (const auto& row : r.tables[static_cast<int>(BindTable::Stub)])
      if (row.address && (in(BindTable::C, row.address) || in(BindTable::Hle, row.address)))
        problem(row.address, "is both a stub and implemented");
    for (const auto& row : r.tables[static_cast<int>(BindTable::Hle)])
      if (row.address && in(BindTable::C, row.address) && !in(BindTable::Override, row.address))
        problem(row.address, "is bound as hle and c without being an override");

    std::vector<DeclaredName> names = declared_names();
    std::stable_sort(names.begin(), names.end(), [](const DeclaredName& a, const DeclaredName& b) {
      return a.address != b.address ? a.address < b.address : a.rank < b.rank;
    });
    // One name per address (the best-ranked declaration); a known function that no
    // declaration binds gets a trap.
    for (std::size_t i = 0; i < names.size();) {
      std::size_t end = i;
      bool bound = false, function = false;
      for (; end < names.size() && names[end].address == names[i].address; ++end) {
        bound |= names[end].bound;
        function |= names[end].function;
      }
      r.names.push_back({names[i].address, names[i].name});
      if (function && !bound) r.unbound_functions.push_back(names[i].address);
      i = end;
    }
    r.names.push_back({0, nullptr});
    for (const auto& t : r.problem_texts) r.problems.push_back(t.c_str());
    return r;
  }();
  return g;
}

std::vector<BindingIndexEntry> index_rows;

}  // namespace

PsxBindingRegistrar::PsxBindingRegistrar(BindTable table, u32 address, void* native, const char* name) {
  declared(table).push_back({address, native, name});
  if (name) declared_names().push_back({address, name, name_rank(table), true, true});
}

PsxNameRegistrar::PsxNameRegistrar(u32 address, const char* name, bool function) {
  declared_names().push_back({address, name, function ? 5 : 6, function, false});
}

const PsxBinding* binding_table(BindTable table) { return gathered().tables[static_cast<int>(table)].data(); }

const char* binding_kind_name(BindTable table) {
  static const char* const kinds[] = {"stub", "mips", "hle", "c", "hle"};
  return kinds[static_cast<int>(table)];
}

const char* const* binding_problems(u32* count) {
  *count = static_cast<u32>(gathered().problems.size());
  return gathered().problems.data();
}

int compare_u32(u32 a, u32 b) { return a < b ? -1 : a > b ? 1 : 0; }

void bindings_index_add(const PsxBinding* table, const char* kind) {
  if (index_rows.capacity() == 0) index_rows.reserve(4096);
  for (const PsxBinding* row = table; row->address != 0; ++row) index_rows.push_back({row->address, row->native, kind});
}

void bindings_index_merge() {
  std::stable_sort(index_rows.begin(), index_rows.end(),
                   [](const BindingIndexEntry& a, const BindingIndexEntry& b) { return a.address < b.address; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < index_rows.size(); ++i) {
    if (kept > 0 && index_rows[kept - 1].address == index_rows[i].address) index_rows[kept - 1] = index_rows[i];
    else index_rows[kept++] = index_rows[i];
  }
  index_rows.resize(kept);
}

const BindingIndexEntry* bindings_index(u32* count) {
  *count = static_cast<u32>(index_rows.size());
  return index_rows.data();
}

void bindings_index_clear() { index_rows.clear(); }

void* bindings_find(u32 address) {
  std::size_t lo = 0, hi = index_rows.size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    int c = compare_u32(address, index_rows[mid].address);
    if (c == 0) return index_rows[mid].native;
    if (c < 0) hi = mid;
    else lo = mid + 1;
  }
  return nullptr;
}

static void write_jump(u32 address, const void* target) {
  u8* p = psx_ptr<u8>(address);
  u32 displacement = static_cast<u32>(reinterpret_cast<std::uintptr_t>(target)) - address - 5;
  p[0] = 0xE9;
  std::memcpy(p + 1, &displacement, 4);
}

BindingCounts bindings_write_jumps() {
  BindingCounts counts{0, 0, 0, 0};
  for (const BindingIndexEntry& e : index_rows) {
    write_jump(e.address, e.native);
    if (!std::strcmp(e.kind, "c")) ++counts.c;
    else if (!std::strcmp(e.kind, "hle")) ++counts.hle;
    else if (!std::strcmp(e.kind, "mips")) ++counts.mips;
    else ++counts.stub;
  }
  // ud2 ud2 int3: a call of a known function that nothing binds stops with a crash report.
  static const u8 trap[5] = {0x0F, 0x0B, 0x0F, 0x0B, 0xCC};
  for (u32 address : gathered().unbound_functions)
    if (!bindings_find(address)) std::memcpy(psx_ptr<u8>(address), trap, sizeof trap);
  return counts;
}

BindingCounts bindings_install() {
  for (int t = 0; t < static_cast<int>(BindTable::Count); ++t)
    bindings_index_add(binding_table(static_cast<BindTable>(t)), binding_kind_name(static_cast<BindTable>(t)));
  bindings_index_merge();
  if (env_value("ZEPT_MIPS")) log_line("ZEPT_MIPS: %d game functions run as translated retail code", 0);
  return bindings_write_jumps();
}

const PsxName* psx_name_table(u32* count) {
  *count = static_cast<u32>(gathered().names.size() - 1);
  return gathered().names.data();
}

const char* psx_name_lookup(u32 address) {
  u32 count;
  const PsxName* names = psx_name_table(&count);
  if (count == 0) return nullptr;
  int low = 0, high = static_cast<int>(count) - 1;
  while (low <= high) {
    int mid = (low + high) / 2;
    int c = compare_u32(address, names[mid].address);
    if (c == 0) return names[mid].name;
    if (c < 0) high = mid - 1;
    else low = mid + 1;
  }
  return nullptr;
}

const char* psx_function_name(u32 address) {
  if (const char* name = psx_name_lookup(address)) return name;
  static char buffers[4][64];
  static unsigned next;
  char* b = buffers[next++ % 4];
  std::snprintf(b, 64, "FUN_%08x", address);
  return b;
}

void* c_implementation_of(u32 address) {
  for (BindTable t : {BindTable::C, BindTable::Mips})
    for (const PsxBinding* row = binding_table(t); row->address; ++row)
      if (row->address == address) return row->native;
  fatal_error("no implementation of %08x", address);
}
