// Cheat sequences: presses of eight buttons on pad 1, entered in the pause menu with L1 held, are
// mixed into a running hash; a hash equal to one of the stored values changes its switch. The
// same hash is handed to the hidden-skater unlock. The buttons' values, the multiplier and the
// sequences are the program's constants, kept here once; the switches the skater reads and the
// unlock's code are the skater's (game/play/skater/skater_cheats.h).
#pragma once

#include "game/play/skater/skater_cheats.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

PSX_VAR(u32, GCheatHash, 0x800d1fec);
PSX_VAR(s32, GCheatBigHead, 0x800d1724);
PSX_VAR(s32, GLevelsUnlocked, 0x800d1708);
PSX_VAR(s32, GCheatSkipToRestart, 0x800d1710);
PSX_VAR(s32, GCheatAllTapes, 0x800d1d24);

inline constexpr u32 CHEAT_BUTTONS = 8;
// The buttons in the order they are tested (the first pressed one counts): up, right, down,
// left, grind, grab, ollie, flip; and each one's value.
inline constexpr int kCheatButtons[CHEAT_BUTTONS] = {10, 9, 11, 8, 0, 2, 3, 1};
inline constexpr u32 kCheatButtonValues[CHEAT_BUTTONS] = {0x3c6ef372u, 0xa54ff53au, 0x510e527fu, 0x9b05688cu,
                                                          0x1f83d9abu, 0x5be0cd19u, 0xcbbb9d5du, 0x629a292au};
inline constexpr u32 kCheatMultiplier = 0x9e3779b1u;

// The hash after one more press (before the unlock's addition, which is 0).
constexpr u32 cheat_mix(u32 hash, u32 value) {
  const u32 h = hash ^ value;
  return ((h << 1) | (h >> 31)) * kCheatMultiplier;
}

// What a completed sequence does.
enum class CheatAction : u8 { slow_motion, max_stats, big_head, levels, skip_to_restart, all_tapes, skater_10, skater_13 };
inline constexpr u32 CHEATS = 8;
inline constexpr u32 CHEAT_PRESSES = 8;
enum : u8 { CHEAT_UP, CHEAT_RIGHT, CHEAT_DOWN, CHEAT_LEFT, CHEAT_GRIND, CHEAT_GRAB, CHEAT_OLLIE, CHEAT_FLIP };
struct CheatSequence {
  CheatAction action;
  u8 presses[CHEAT_PRESSES];  // indices into kCheatButtons
};
inline constexpr CheatSequence kCheatSequences[CHEATS] = {
    {CheatAction::slow_motion, {CHEAT_FLIP, CHEAT_UP, CHEAT_GRAB, CHEAT_LEFT, CHEAT_FLIP, CHEAT_UP, CHEAT_GRAB, CHEAT_LEFT}},
    {CheatAction::max_stats, {CHEAT_GRAB, CHEAT_OLLIE, CHEAT_UP, CHEAT_LEFT, CHEAT_LEFT, CHEAT_GRAB, CHEAT_RIGHT, CHEAT_DOWN}},
    {CheatAction::big_head, {CHEAT_GRIND, CHEAT_GRAB, CHEAT_UP, CHEAT_LEFT, CHEAT_LEFT, CHEAT_GRIND, CHEAT_RIGHT, CHEAT_UP}},
    {CheatAction::levels, {CHEAT_UP, CHEAT_GRIND, CHEAT_RIGHT, CHEAT_UP, CHEAT_GRIND, CHEAT_RIGHT, CHEAT_UP, CHEAT_GRIND}},
    {CheatAction::skip_to_restart, {CHEAT_OLLIE, CHEAT_LEFT, CHEAT_UP, CHEAT_RIGHT, CHEAT_OLLIE, CHEAT_LEFT, CHEAT_UP, CHEAT_RIGHT}},
    {CheatAction::all_tapes, {CHEAT_FLIP, CHEAT_LEFT, CHEAT_UP, CHEAT_GRIND, CHEAT_FLIP, CHEAT_LEFT, CHEAT_UP, CHEAT_GRIND}},
    {CheatAction::skater_10, {CHEAT_GRAB, CHEAT_GRAB, CHEAT_DOWN, CHEAT_DOWN, CHEAT_GRIND, CHEAT_GRIND, CHEAT_UP, CHEAT_UP}},
    {CheatAction::skater_13, {CHEAT_GRIND, CHEAT_GRIND, CHEAT_UP, CHEAT_UP, CHEAT_GRAB, CHEAT_GRAB, CHEAT_DOWN, CHEAT_DOWN}},
};
// The hash a sequence leaves, starting from an empty hash.
constexpr u32 cheat_sequence_hash(const CheatSequence& s) {
  u32 h = 0;
  for (u8 p : s.presses) h = cheat_mix(h, kCheatButtonValues[p]);
  return h;
}
// The hidden skater's sequence: it leaves the hash the unlock compares with.
inline constexpr CheatSequence kHiddenSkaterSequence = {
    CheatAction::slow_motion, {CHEAT_LEFT, CHEAT_UP, CHEAT_FLIP, CHEAT_GRIND, CHEAT_RIGHT, CHEAT_UP, CHEAT_GRAB, CHEAT_OLLIE}};
static_assert(cheat_sequence_hash(kHiddenSkaterSequence) == kHiddenSkaterCode);

// 1 when a cheat's switch changed this frame.
s32 Shell_DoCheatProcessing();
void frug(u32 value);
