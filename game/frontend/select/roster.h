// The skater roster as the selection screens read it, and the rules they share: how many roster
// slots are offered (the hidden skater's slot opens at 30 tapes), the attributes a skater shows,
// the players' stored choices in the career block and the trucks' turn values. The roster record
// itself (SRosterRecord) and which of a skater's boards its tapes unlock are the engine's
// (game/engine/game/game.h), as the skater's start of a run reads them too; the career block is
// the career module's.
#pragma once

#include "game/engine/game/game.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

inline constexpr s32 ROSTER_REGULAR_SLOTS = 10;  // slot 10 is the hidden skater
inline constexpr s32 ROSTER_HIDDEN_SLOT = 10;
inline constexpr u8 HIDDEN_SKATER_TAPES = 30;    // a career record with this many opens slot 10
inline constexpr s32 ROSTER_ATTRIBUTES = 4;

// Truck choices and their turn values ({5, 3, 1}: loose, medium, tight). The one-player screens
// read the first copy, the two-player screens the second.
inline constexpr s32 TRUCK_CHOICES = 3;
inline constexpr u8 TRUCKS_LOOSE = 0, TRUCKS_MEDIUM = 1, TRUCKS_TIGHT = 2;
PSX_VAR(s32[TRUCK_CHOICES], GTruckTurn1P, 0x800be438);
PSX_VAR(s32[TRUCK_CHOICES], GTruckTurn2P, 0x800be42c);

// Slots the skater selects offer: 11 when any career record has 30 tapes or more, else 10.
s32 Roster_SlotCount();
// Attribute k as the selects show it: the base level plus the unlocked board level's value k.
s32 Roster_ShownAttribute(s32 slot, s32 k);
// A player's turn value of a truck choice; a choice outside the table (from a damaged career)
// reads the medium trucks.
s32 Roster_TruckTurn(const s32 (&table)[TRUCK_CHOICES], u8 trucks);

// The player's stored skater as a start for a select's cursor: a stored value at or above the
// slots offered (a career saved with the hidden skater, or a damaged one) gives `fallback`.
s32 Roster_StoredSkater(s32 player, s32 slot_count, s32 fallback);
// A player changed skater: deck 0, wheels 0, trucks medium (the level byte is the caller's).
void Roster_ResetEquipment(s32 player);
// A text of a roster record ("" for a null pointer or one outside RAM).
const char* Roster_Text(u32 address);
// The slot's front-end model region name is given (the selects show no model otherwise).
bool Roster_HasFrontEndModel(s32 slot);
