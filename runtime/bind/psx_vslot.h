// Virtual methods bound through the rows of their class's table. Game objects call their
// methods through the PS1 virtual tables (runtime/vcall), whose rows hold PS1 function
// addresses. Where the table's address is known but the method's is not, the method is declared
// with its table and row, after the function like PSX_C:
//
//   void CRindo_AI(CRindo* self) { ... }
//   PSX_VSLOT(0x800a0534, 3, "CRindo::AI", CRindo_AI);
//
// Start-up, once the executable is in memory, reads the row's PS1 address and binds the native
// function there. A row that points outside the executable, or at an address another function
// claims, is a fatal start-up error naming the method and row; a table whose row is zero (not in
// this executable's data, as in tests that do not seed it) binds nothing.
//
// Where not even the table's address is known, the program builds the class's table in PS1
// memory it owns (the console's kernel area, which the game never uses), with one PS1 entry
// address per row bound to the native, so overrides, counters and traces still see every call:
//
//   PSX_OWN_VSLOT("CSparkBit", 2, "CSparkBit::Move", CSparkBit_Move);
//   PSX_OWN_VROW("CSparkBit", 3, 0x8002a000);   // a row inherited from a base at a known address
//   ... self->vtable = psx_owned_table("CSparkBit");
//
// Owned tables are laid out in class-name order, so their addresses are the same in every run.
#pragma once

#include "runtime/bind/psx_bind.h"

struct PsxVslotRegistrar {
  PsxVslotRegistrar(u32 table, u32 row, const char* name, void* native);
};
struct PsxOwnedRowRegistrar {
  // native, or (native null) a PS1 address the row holds as it is
  PsxOwnedRowRegistrar(const char* cls, u32 row, const char* name, void* native, u32 address);
};

#define PSX_VSLOT(table, row, name, fn) \
  static const ::PsxVslotRegistrar ZEPT_UNIQUE(psx_vslot_)(table, row, name, ::psx_native(&fn))
#define PSX_OWN_VSLOT(cls, row, name, fn) \
  static const ::PsxOwnedRowRegistrar ZEPT_UNIQUE(psx_vrow_)(cls, row, name, ::psx_native(&fn), 0)
#define PSX_OWN_VROW(cls, row, address) \
  static const ::PsxOwnedRowRegistrar ZEPT_UNIQUE(psx_vrow_)(cls, row, nullptr, nullptr, address)

// The PS1 address of a class's owned table (valid once the bindings are installed); fatal for
// a class that declares no owned rows.
u32 psx_owned_table(const char* cls);

// PS1 memory the program owns for its tables and their entry points.
inline constexpr u32 PSX_OWNED_AREA = 0x80008000u;
inline constexpr u32 PSX_OWNED_AREA_SIZE = 0x8000u;

struct PsxResolvedRow {
  u32 address;  // where the native is bound
  void* native;
  const char* name;
};
// Reads every declared row (from the executable in memory) and builds the owned tables; the
// bindings to add, in declaration order. Fatal on a row outside the executable or one whose
// address is claimed by another function of `claimed` (an address -> native lookup).
const PsxResolvedRow* psx_resolve_table_rows(u32* count, void* (*claimed)(u32 address));
