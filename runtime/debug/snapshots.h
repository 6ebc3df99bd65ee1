// ZEPT_SNAP: snapshots of the whole PS1 state at calls of chosen PS1 functions. Each hooked
// address's jump is aimed at a trampoline that enters snap_trampoline_entry with the PS1
// address; the entry counts the call, writes "%s/%08x_%d.snp" when one is due (folder
// ZEPT_SNAPDIR or "snaps"), and runs what the address reached before with the call's first 12
// argument words, returning its result and leaving the caller's stack as that function did.
//
// Snapshot file (little-endian): "ZSNP", version 2, the PS1 address, 12 (argument words), R (RAM
// size), G (GTE state size), the emulated sp and gp; the 12 argument words; PS1 RAM (R bytes);
// the first 1024 bytes of the scratchpad; the GTE state (G bytes); B, L and L bytes of the
// native stack from B.
#pragma once

#include "runtime/core/hook.h"
#include "runtime/core/types.h"

inline constexpr int SNAP_HOOKS_MAX = 256;
inline constexpr int SNAP_ARGUMENT_WORDS = 12;
inline constexpr u32 SNAP_STACK_MAX = 0x40000;

struct SnapHeader {
  char magic[4];     // "ZSNP"
  u32 version;       // 2
  u32 address;       // the hooked function
  u32 argument_words;
  u32 ram_size;      // psx_ram_end - 0x80000000
  u32 gte_size;
  u32 sp, gp;        // the emulated MIPS registers
  u32 arguments[SNAP_ARGUMENT_WORDS];
};
ZEPT_OFFSET(SnapHeader, arguments, 32);
ZEPT_SIZE(SnapHeader, 80);

// Hooks the items of a ZEPT_SNAP text ("address[:snapshots[:every n-th call]]", hexadecimal
// address, decimal numbers, separated by ","), writing into `folder`. Returns the hook count.
int snap_install(const char* list, const char* folder);
// Start-up's step: ZEPT_SNAP and ZEPT_SNAPDIR.
void snap_init();

// The hooked call of `address` (args: its argument words): counts it, writes a snapshot when
// one is due, and gives the function to run. An address without a hook is fatal.
extern "C" void* snap_hook_call(u32 address, const u32* args);
struct SnapHook;
void snap_write(SnapHook& hook, const u32* args);

// For tests: every hooked jump aimed back, no hooks left.
void snap_remove();

// The GTE's registers for a snapshot (filled by the GTE): bytes written, 0 when none.
ZEPT_HOOK(u32, snap_save_gte, void* buffer, u32 capacity);
