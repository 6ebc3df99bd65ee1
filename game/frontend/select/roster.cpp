// The roster rules the selection screens share and the players' stored choices.
#include "game/frontend/select/roster.h"

#include "game/play/career/career.h"

// Turns the career block and roster records into what the selects offer and show, replacing
// out-of-range truck choices and unavailable stored skaters with defaults.
s32 Roster_SlotCount() {
  for (const SCareerRecord& r : CareerData.records)
    if (r.tapes >= HIDDEN_SKATER_TAPES) return ROSTER_ROWS;
  return ROSTER_REGULAR_SLOTS;
}

s32 Roster_ShownAttribute(s32 slot, s32 k) {
  if (k < 0 || k >= ROSTER_ATTRIBUTES) return 0;
  const SRosterRecord& r = roster_row(slot);
  // The board's value is added to the skater's own: a base of 5 with a board value of 2 shows 7.
  return r.attributes[k] + r.boards[Roster_UnlockedBoardLevel(slot)].attributes[k];
}

s32 Roster_TruckTurn(const s32 (&table)[TRUCK_CHOICES], u8 trucks) {
  return table[trucks < TRUCK_CHOICES ? trucks : TRUCKS_MEDIUM];
}

s32 Roster_StoredSkater(s32 player, s32 slot_count, s32 fallback) {
  const s32 stored = CareerData.skater[player & 1];
  // With 10 slots offered, a stored 9 is kept and a stored 10 gives the fallback.
  return stored < slot_count ? stored : fallback;
}

void Roster_ResetEquipment(s32 player) {
  const s32 p = player & 1;
  CareerData.deck[p] = 0;
  CareerData.wheels[p] = 0;
  CareerData.trucks[p] = TRUCKS_MEDIUM;
}

const char* Roster_Text(u32 address) { return address ? image_string(address) : ""; }

bool Roster_HasFrontEndModel(s32 slot) { return Roster_Text(roster_row(slot).frontend_model)[0] != 0; }
