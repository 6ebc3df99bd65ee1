// Methods bound through their classes' table rows: rows read from the executable, and the
// tables the program builds in the PS1 memory it owns.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runtime/bind/psx_vslot.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

namespace {

struct DeclaredRow {
  u32 table;
  u32 row;
  const char* name;
  void* native;
};
struct OwnedRow {
  std::string cls;
  u32 row;
  const char* name;
  void* native;  // null: `address` is the row as it is
  u32 address;
};

// The registrars in other source files run during static initialisation, whose order across files
// is not fixed, so the list is built at its first use instead of being a plain global.
std::vector<DeclaredRow>& declared_rows() {
  static std::vector<DeclaredRow> rows;
  return rows;
}
std::vector<OwnedRow>& owned_rows() {
  static std::vector<OwnedRow> rows;
  return rows;
}

// Refilled by each psx_resolve_table_rows, which hands out a pointer into it; that pointer holds
// only until the next resolve.
std::vector<PsxResolvedRow> resolved;
std::map<std::string, u32> owned_tables;

bool inside_executable(u32 address) {
  return address >= PSX_IMAGE_BASE && address < PSX_IMAGE_BASE + PSX_IMAGE_SIZE && (address & 3) == 0;
}

// Lays out the owned tables: per class (in name order) its rows, then one 8-byte entry point
// per row bound to a native.
void build_owned_tables() {
  owned_tables.clear();
  std::vector<OwnedRow> rows = owned_rows();
  // Rows of one class become neighbours with the highest row last, which gives the table's length,
  // and a row declared twice ends up next to its twin.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const OwnedRow& a, const OwnedRow& b) { return a.cls != b.cls ? a.cls < b.cls : a.row < b.row; });
  u32 cursor = PSX_OWNED_AREA;
  const u32 end = PSX_OWNED_AREA + PSX_OWNED_AREA_SIZE;
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t last = i;
    while (last + 1 < rows.size() && rows[last + 1].cls == rows[i].cls) ++last;
    // The table reaches up to the highest declared row. With row 2 native and row 3 a plain
    // address, it has 4 rows and 1 entry point: 40 bytes, so a table at 0x80008000 has its entry
    // at 0x80008020 and the next table starts at 0x80008028.
    const u32 table_rows = rows[last].row + 1;
    u32 natives = 0;
    for (std::size_t k = i; k <= last; ++k) natives += rows[k].native != nullptr;
    if (cursor + 8 * (table_rows + natives) > end) fatal_error("the program's virtual tables do not fit their area");
    const u32 table = cursor;
    // Rows that nobody declared stay zero.
    std::memset(psx_ptr(table), 0, 8 * table_rows);
    u32 entry = table + 8 * table_rows;
    for (std::size_t k = i; k <= last; ++k) {
      if (k > i && rows[k].row == rows[k - 1].row)
        fatal_error("row %u of the program's table of %s is declared twice", rows[k].row, rows[k].cls.c_str());
      PsxVtableEntry& e = psx_ref<PsxVtableEntry>(table + 8 * rows[k].row);
      e.this_adjust = 0;
      e.reserved = 0;
      if (rows[k].native) {
        e.function = entry;
        // The row only holds the entry's address; the native is reached once the caller binds it
        // there, and the 8 bytes leave room for the 5-byte jump.
        resolved.push_back({entry, rows[k].native, rows[k].name});
        entry += 8;
      } else {
        e.function = rows[k].address;
      }
    }
    owned_tables[rows[i].cls] = table;
    cursor = entry;
    i = last + 1;
  }
}

}  // namespace

PsxVslotRegistrar::PsxVslotRegistrar(u32 table, u32 row, const char* name, void* native) {
  declared_rows().push_back({table, row, name, native});
}

PsxOwnedRowRegistrar::PsxOwnedRowRegistrar(const char* cls, u32 row, const char* name, void* native, u32 address) {
  owned_rows().push_back({cls, row, name, native, address});
}

u32 psx_owned_table(const char* cls) {
  auto it = owned_tables.find(cls);
  if (it == owned_tables.end()) fatal_error("no virtual table of %s was built", cls);
  return it->second;
}

const PsxResolvedRow* psx_resolve_table_rows(u32* count, void* (*claimed)(u32 address)) {
  resolved.clear();
  for (const DeclaredRow& d : declared_rows()) {
    const u32 function = psx_ref<PsxVtableEntry>(d.table + 8 * d.row).function;
    if (function == 0) continue;  // the table is not in this executable's data
    if (!inside_executable(function))
      fatal_error("%s: row %u of the table at %08x points at %08x, outside the executable's code", d.name, d.row,
                  d.table, function);
    void* other = claimed ? claimed(function) : nullptr;
    // Two rows may lead to the same function if they name the same native, and the address is then
    // listed twice; a different native is a conflict.
    for (const PsxResolvedRow& r : resolved)
      if (r.address == function && r.native != d.native) other = r.native;
    if (other && other != d.native)
      fatal_error("%s: row %u of the table at %08x points at %08x, which another function claims", d.name, d.row,
                  d.table, function);
    resolved.push_back({function, d.native, d.name});
  }
  // Owned rows follow the declared ones, in class and row order, and are not checked against
  // `claimed`.
  build_owned_tables();
  *count = static_cast<u32>(resolved.size());
  // Taken after the last push_back, since growth can move the array.
  return resolved.data();
}
