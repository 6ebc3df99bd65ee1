// Virtual calls, deletes and base-class destruction of game objects through their PS1 virtual
// tables. Each call goes to the PS1 address in the table, so the bound jump there decides what
// runs (the game's body, a host override, a counter, a stub); a row whose address nothing binds
// is reported as a missing function and gives 0. A null object makes no call and gives 0, as
// deleting null does in C++.
#pragma once

#include <type_traits>

#include "runtime/bind/psx_call.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

// The table row `Slot` of the table whose pointer is at `TableAt` within the object.
template <u32 TableAt, u32 Slot>
inline const PsxVtableEntry& vtable_entry(const void* object) {
  u32 table = psx_ref<u32>(psx_addr(object) + TableAt);
  return psx_ref<const PsxVtableEntry>(table + 8 * Slot);
}

// A typed virtual call: vcall<VTABLE_AT_GAME_OBJECT, VSLOT_HIT, s32>(obj, other, how).
template <u32 TableAt, u32 Slot, class R = void, class... Args>
inline R vcall(void* object, Args... args) {
  if (!object) {
    if constexpr (std::is_void_v<R>) return;
    else return R{};
  }
  const PsxVtableEntry& e = vtable_entry<TableAt, Slot>(object);
  void* self = psx_ptr(psx_addr(object) + static_cast<u32>(static_cast<s32>(e.this_adjust)));
  return psx_callee<R(void*, Args...)>(e.function)(self, args...);
}

// Deletes an object through its table: row k + 1 (callers pass k = 0: the destructor) with
// (object + adjustment, 3, object); returns what the destructor returns.
u32 psx_delete_virtual(u32 table, s32 k, void* object);
// The same for an object whose table pointer is at `TableAt`.
template <u32 TableAt>
inline u32 vdelete(void* object) {
  if (!object) return 0;
  return psx_delete_virtual(psx_ref<u32>(psx_addr(object) + TableAt), 0, object);
}
// Destroys without freeing a front-end object (table pointer at 0): row 1 with (object + adj, 0).
void psx_virtual_destroy(void* object);

// The call sites' own helpers: each reads its family's table, takes its fixed row, adjusts the
// object and jumps to the row's function with the caller's other arguments untouched (a tail
// call, so any operation's arguments and result pass through). Arguments are integers and
// pointers, as the game's operations take.
extern "C" {
#define ZEPT_VCALL_HELPER(name, table_at, slot) u32 name(void* object, ...);
#include "runtime/vcall/vcall_helpers.inc"
#undef ZEPT_VCALL_HELPER
}
