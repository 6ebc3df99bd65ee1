// Binding of PS1 function addresses to native code. Every function that the game's code can
// call by its PS1 address is declared next to its definition with one of these macros:
//
//   int VSync(int mode) { ... }
//   PSX_HLE(0x8008eebc, "VSync", VSync);
//
// Start-up gathers the declarations into the five binding tables (stub, mips, hle, c,
// overrides), merges them into one index and writes a 5-byte jump at every bound address.
// Bound functions are plain cdecl functions (game methods take `self` first).
#pragma once

#include "runtime/core/types.h"

struct PsxBinding {
  u32 address;
  void* native;
};

struct BindingIndexEntry {
  u32 address;
  void* native;
  const char* kind;  // "stub", "mips", "hle" or "c"
};

struct PsxName {
  u32 address;
  const char* name;
};

// The carried tables, in the order they are appended (the later wins for one address).
enum class BindTable : u8 { Stub, Mips, Hle, C, Override, Count };

struct PsxBindingRegistrar {
  PsxBindingRegistrar(BindTable table, u32 address, void* native, const char* name);
};
struct PsxNameRegistrar {
  PsxNameRegistrar(u32 address, const char* name, bool function);
};

template <class F>
inline void* psx_native(F* f) {
  return reinterpret_cast<void*>(f);
}

// A game function compiled natively.
#define PSX_C(address, name, fn) \
  static const ::PsxBindingRegistrar ZEPT_UNIQUE(psx_bind_)(::BindTable::C, address, ::psx_native(&fn), name)
// A host replacement of a PS1 system-library or BIOS function.
#define PSX_HLE(address, name, fn) \
  static const ::PsxBindingRegistrar ZEPT_UNIQUE(psx_bind_)(::BindTable::Hle, address, ::psx_native(&fn), name)
// A host override of a game function (the game's own body is bound with PSX_C and stays
// reachable through c_implementation_of).
#define PSX_OVERRIDE(address, name, fn)                                                              \
  static const ::PsxBindingRegistrar ZEPT_UNIQUE(psx_bind_)(::BindTable::Hle, address, ::psx_native(&fn), name); \
  static const ::PsxBindingRegistrar ZEPT_UNIQUE(psx_bind_)(::BindTable::Override, address, ::psx_native(&fn), name)
// A function that nothing implements: calls log once and return 0. Never for a function that
// returns a structure by value (its caller expects the hidden result pointer to be popped).
// A null name leaves the function nameless ("FUN_%08x" in reports).
#define PSX_STUB(address, name)                                                              \
  static const ::PsxBindingRegistrar ZEPT_UNIQUE(psx_bind_)(::BindTable::Stub, address,     \
                                                          ::psx_native(&::psx_stub<address>), name)
// A known function that is deliberately left unbound: its first bytes trap, so a call of it is
// a crash report rather than a run through zeroed memory.
#define PSX_KNOWN_FUNCTION(address, name) \
  static const ::PsxNameRegistrar ZEPT_UNIQUE(psx_name_)(address, name, true)
// A data label for the name table (a global declared with PSX_VAR has its label already).
#define PSX_LABEL(address, name) static const ::PsxNameRegistrar ZEPT_UNIQUE(psx_name_)(address, name, false)

// ---- missing functions --------------------------------------------------------------------
u32 missing_function_called(u32 address);
void missing_functions_forget();  // for tests: empties the list of reported addresses
template <u32 Address>
u32 psx_stub() {
  return missing_function_called(Address);
}

// ---- the tables and the index -------------------------------------------------------------
// One carried table, sorted by address and ended by a zero row.
const PsxBinding* binding_table(BindTable table);
const char* binding_kind_name(BindTable table);  // "stub", "mips", "hle", "c", "hle"

void bindings_index_add(const PsxBinding* table, const char* kind);
// Sorts (stably) and merges the index: for one address the record appended last wins.
void bindings_index_merge();
const BindingIndexEntry* bindings_index(u32* count);
void bindings_index_clear();  // for tests

struct BindingCounts {
  int c, hle, mips, stub;
};
// Writes the jump at every indexed address and fills the 5 bytes of every known but unbound
// function with a trap. Returns the count of each kind.
BindingCounts bindings_write_jumps();
// The whole start-up step: append the five tables in order, merge, write the jumps.
BindingCounts bindings_install();

void* bindings_find(u32 address);

// Binds one more address after start-up (a test's stand-in for a function): its jump is
// written, and an address that the index lacks is entered there, so that calls through memory
// reach it too. An indexed address keeps its record: bindings_write_jumps aims it back.
void bindings_redirect(u32 address, void* native);

// One bit for every word of RAM (from KSEG0) that holds a jump of the index or the trap of a
// known function: what a call through memory asks (the virtual-call helpers read it too).
extern "C" u32 psx_bound_bits[];
inline bool psx_is_bound(u32 kseg0_address) {
  const u32 offset = kseg0_address - 0x80000000u, word = offset >> 2;
  return offset < 0x800000u && (kseg0_address & 3) == 0 && (psx_bound_bits[word >> 5] >> (word & 31) & 1) != 0;
}
// The KSEG0 address of a KSEG1 or low-mirror address of RAM; any other address as it is.
u32 psx_kseg0_address(u32 address);
int compare_u32(u32 a, u32 b);

// ---- names --------------------------------------------------------------------------------
const PsxName* psx_name_table(u32* count);  // sorted, ended by a zero row
const char* psx_name_lookup(u32 address);
// The name, else "FUN_%08x" in the next of four rotating buffers.
const char* psx_function_name(u32 address);

// The game's own body at an address (also where an override is bound); fatal when there is none.
// Code that falls back on the game's body uses c_implementation (runtime/bind/psx_call.h), which
// is the missing-function stub while the body is not written.
void* c_implementation_of(u32 address);

// Problems found while gathering the tables (an address declared twice in one table, a name
// given twice): one text per problem, for the start-up check and the tests.
const char* const* binding_problems(u32* count);
