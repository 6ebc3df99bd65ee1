// The binding tables gathered from the declarations, the merged index and the jumps.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_call.h"
#include "runtime/bind/psx_vslot.h"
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
std::vector<PsxCallTarget>& declared_call_targets() {
  static std::vector<PsxCallTarget> targets;
  return targets;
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

void mark_bound(u32 address) {
  const u32 word = (address - PSX_KSEG0) >> 2;
  if (address >= PSX_KSEG0 && address - PSX_KSEG0 < PSX_RAM_SIZE && (address & 3) == 0)
    psx_bound_bits[word >> 5] |= 1u << (word & 31);
}
// Names of the methods bound through table rows, known only once the executable is in memory.
std::vector<PsxName> row_names;

// The native that a binding table (not the stubs) gives an address, or null.
void* declared_native(u32 address) {
  for (BindTable t : {BindTable::Override, BindTable::C, BindTable::Hle, BindTable::Mips})
    for (const PsxBinding* row = binding_table(t); row->address; ++row)
      if (row->address == address) return row->native;
  return nullptr;
}

}  // namespace

PsxBindingRegistrar::PsxBindingRegistrar(BindTable table, u32 address, void* native, const char* name) {
  declared(table).push_back({address, native, name});
  if (name) declared_names().push_back({address, name, name_rank(table), true, true});
}

PsxNameRegistrar::PsxNameRegistrar(u32 address, const char* name, bool function) {
  declared_names().push_back({address, name, function ? 5 : 6, function, false});
}

PsxCallTargetRegistrar::PsxCallTargetRegistrar(u32 address, const char* name, void* stub) {
  declared_call_targets().push_back({address, name, stub});
  // A target that can be stubbed is always bound; one that returns a record by value traps
  // while nothing implements it.
  declared_names().push_back({address, name, 4, true, stub != nullptr});
}

const PsxCallTarget* psx_call_targets(u32* count) {
  *count = static_cast<u32>(declared_call_targets().size());
  return declared_call_targets().data();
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

static_assert(PSX_RAM_SIZE == 0x800000u, "psx_is_bound covers the whole section");
u32 psx_bound_bits[PSX_RAM_SIZE / 4 / 32];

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

void bindings_index_clear() {
  index_rows.clear();
  std::memset(psx_bound_bits, 0, sizeof psx_bound_bits);
}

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
  std::memset(psx_bound_bits, 0, sizeof psx_bound_bits);
  for (const BindingIndexEntry& e : index_rows) {
    write_jump(e.address, e.native);
    mark_bound(e.address);
    if (!std::strcmp(e.kind, "c")) ++counts.c;
    else if (!std::strcmp(e.kind, "hle")) ++counts.hle;
    else if (!std::strcmp(e.kind, "mips")) ++counts.mips;
    else ++counts.stub;
  }
  // ud2 ud2 int3: a call of a known function that nothing binds stops with a crash report.
  static const u8 trap[5] = {0x0F, 0x0B, 0x0F, 0x0B, 0xCC};
  for (u32 address : gathered().unbound_functions)
    if (!bindings_find(address)) {
      std::memcpy(psx_ptr<u8>(address), trap, sizeof trap);
      mark_bound(address);
    }
  return counts;
}

void bindings_redirect(u32 address, void* native) {
  auto at = std::lower_bound(index_rows.begin(), index_rows.end(), address,
                             [](const BindingIndexEntry& e, u32 a) { return e.address < a; });
  if (at == index_rows.end() || at->address != address) index_rows.insert(at, {address, native, "hle"});
  write_jump(address, native);
  mark_bound(address);
}

BindingCounts bindings_install() {
  bindings_index_clear();
  // Declared functions that nothing implements run the missing-function stub under their
  // name: appended first, so that every table wins over them. A function may be declared by its
  // owner and by lower floors that call it: one address each.
  std::vector<PsxCallTarget> targets = declared_call_targets();
  std::stable_sort(targets.begin(), targets.end(),
                   [](const PsxCallTarget& a, const PsxCallTarget& b) { return a.address < b.address; });
  targets.erase(std::unique(targets.begin(), targets.end(),
                            [](const PsxCallTarget& a, const PsxCallTarget& b) { return a.address == b.address; }),
                targets.end());
  std::vector<PsxBinding> target_stubs;
  for (const PsxCallTarget& t : targets)
    if (t.stub) target_stubs.push_back({t.address, t.stub});
  target_stubs.push_back({0, nullptr});
  bindings_index_add(target_stubs.data(), "stub");
  for (int t = 0; t < static_cast<int>(BindTable::Override); ++t)
    bindings_index_add(binding_table(static_cast<BindTable>(t)), binding_kind_name(static_cast<BindTable>(t)));
  // Methods bound through their classes' table rows, before the overrides (which win).
  u32 row_count = 0;
  const PsxResolvedRow* rows = psx_resolve_table_rows(&row_count, declared_native);
  std::vector<PsxBinding> row_bindings;
  row_names.clear();
  for (u32 i = 0; i < row_count; ++i) {
    row_bindings.push_back({rows[i].address, rows[i].native});
    if (rows[i].name) row_names.push_back({rows[i].address, rows[i].name});
  }
  row_bindings.push_back({0, nullptr});
  std::sort(row_names.begin(), row_names.end(), [](const PsxName& a, const PsxName& b) { return a.address < b.address; });
  bindings_index_add(row_bindings.data(), "c");
  bindings_index_add(binding_table(BindTable::Override), binding_kind_name(BindTable::Override));
  bindings_index_merge();
  u32 unwritten = 0;
  for (const PsxCallTarget& t : targets) {
    void* bound = bindings_find(t.address);
    if (!t.stub && !bound)
      log_line("note: %08x (%s) returns a record by value and is not written: a call of it traps", t.address, t.name);
    else if (t.stub && bound == t.stub)
      ++unwritten;
  }
  if (unwritten) log_line("note: %u declared functions are not written yet and run the missing-function stub", unwritten);
  if (env_value("ZEPT_MIPS")) log_line("ZEPT_MIPS: %d game functions run as translated retail code", 0);
  return bindings_write_jumps();
}

const PsxName* psx_name_table(u32* count) {
  *count = static_cast<u32>(gathered().names.size() - 1);
  return gathered().names.data();
}

static const char* find_name(const PsxName* names, u32 count, u32 address) {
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

const char* psx_name_lookup(u32 address) {
  u32 count;
  const PsxName* names = psx_name_table(&count);
  if (const char* name = find_name(names, count, address)) return name;
  return find_name(row_names.data(), static_cast<u32>(row_names.size()), address);
}

const char* psx_function_name(u32 address) {
  if (const char* name = psx_name_lookup(address)) return name;
  static char buffers[4][64];
  static unsigned next;
  char* b = buffers[next++ % 4];
  std::snprintf(b, 64, "FUN_%08x", address);
  return b;
}

void* c_implementation_find(u32 address) {
  for (BindTable t : {BindTable::C, BindTable::Mips})
    for (const PsxBinding* row = binding_table(t); row->address; ++row)
      if (row->address == address) return row->native;
  return nullptr;
}

void* c_implementation_of(u32 address) {
  if (void* body = c_implementation_find(address)) return body;
  fatal_error("no implementation of %08x", address);
}

namespace {
// What a call of an address with nothing bound gives instead of running the executable's code.
u32 unbound_entry() { return 0; }

// Whether an address lies in one of the PS1's address ranges, mapped here or not.
bool psx_address_range(u32 address) {
  // RAM and its mirrors in the low segment, the expansion, scratchpad, I/O and BIOS windows
  // below 0x20000000, and all of KSEG0 and KSEG1 (windows onto the same physical space).
  constexpr u32 devices = 0x1F000000u, physical_end = 0x20000000u;
  return address < PSX_RAM_SIZE || (address >= devices && address < physical_end) ||
         (address >= PSX_KSEG0 && address < PSX_KSEG1 + physical_end);
}
}  // namespace

u32 psx_kseg0_address(u32 address) {
  // The first 64 KB stay unmapped: a null or near-null address (an empty row of a table the
  // executable does not fill) is a missing function as it stands. RAM's low and KSEG1 mirrors
  // span the whole section, as KSEG0 does.
  if (address >= PSX_KUSEG_FIRST && address < PSX_RAM_SIZE) return address + PSX_KSEG0;
  if (address >= PSX_KSEG1 && address - PSX_KSEG1 < PSX_RAM_SIZE) return address - PSX_KSEG1 + PSX_KSEG0;
  return address;
}

void* psx_bound_entry(u32 address, bool returns_record) {
  // In PS1 memory what the address holds says nothing: the executable's own MIPS code lies
  // there, and its words may begin with any byte. Only the index (and the traps of known
  // functions) say what is bound; a mirror is the same function as its KSEG0 address. This
  // program's own code is a native function that host or game code handed over (a callback
  // without a PS1 address of its own; on Windows the executable's image lies inside the low
  // mirror of RAM); so is an address outside every PS1 range. Any other address is a missing
  // function, mapped or not.
  if (host_own_code(address)) return psx_ptr(address);
  const u32 at = psx_kseg0_address(address);
  if (psx_is_bound(at)) return psx_ptr(at);
  if (!psx_address_range(at)) return psx_ptr(at);
  if (returns_record)
    fatal_error("%08x (%s) returns a record by value and is not written", at, psx_function_name(at));
  missing_function_called(at);
  return psx_native(&unbound_entry);
}
