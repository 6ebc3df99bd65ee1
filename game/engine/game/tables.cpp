// The executable's level table and roster, read with their indices checked.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "runtime/startup/exe_tables.h"

namespace {

// The most extra primitive bytes a level can have: both halves of the primitive block, each
// the allowance and the base, fit in heap 1 as laid out for the RAM there is.
s32 allowance_max() {
  // The subtraction is unsigned, so an end below the start would give a huge size. The next test
  // turns that case, and a range smaller than one block header, into 0.
  const u32 heap = HeapTable[1].end - HeapTable[1].start;
  if (HeapTable[1].end < HeapTable[1].start || heap < heap_header_size) return 0;
  const u32 half = (heap - heap_header_size) / 2;
  // The strict comparison comes first so that the unsigned subtraction cannot wrap, and the mask
  // rounds down to whole words: a half that exceeds the base by 1003 bytes allows 1000.
  return half > DB_PRIM_BASE ? static_cast<s32>((half - DB_PRIM_BASE) & ~3u) : 0;
}

}  // namespace

// Returns a reference into the table itself, so a caller's write changes the row. The index is
// compared as signed, which sends a negative one to row 0 as well.
GLevelRecord& current_level() {
  const s32 index = LevelIndex;
  if (index >= 0 && index < static_cast<s32>(LEVEL_ROWS)) return GLevelTable[index];
  LOG_ONCE("game: level %d is outside the level table; reading row 0", index);
  return GLevelTable[0];
}

SRosterRecord& roster_row(s32 row) {
  if (row >= 0 && row < ROSTER_ROWS) return Roster[row];
  LOG_ONCE("game: roster row %d is outside the roster; reading row 0", row);
  return Roster[0];
}

// Entry 1 of the pair is for two players, entry 0 for any other count. A negative value, or one
// above what the heap can hold, counts as no allowance rather than being clamped to the limit.
s32 level_prim_allowance() {
  const s32 allowance = current_level().prim_allowance[NumPlayers == 2 ? 1 : 0];
  if (allowance >= 0 && allowance <= allowance_max()) return allowance;
  LOG_ONCE("game: level %d asks for %d extra primitive bytes; using none", LevelIndex, allowance);
  return 0;
}

void roster_use_game_models_for_missing_frontend_models() {
  if (!data_is_dreamcast()) return;
  auto in_image = [](u32 address) { return address >= PSX_IMAGE_BASE && address <= 0x801fffffu; };
  for (SRosterRecord& r : Roster) {
    if (!in_image(r.model_1p) || !in_image(r.frontend_model)) continue;
    // Both addresses have passed in_image by now, so the strings can be read in place. An empty
    // front-end name is left as it is.
    const char* frontend = psx_ptr<const char>(r.frontend_model);
    if (!frontend[0]) continue;
    char file[64], path[HOST_PATH_MAX];
    // The name is cut to 50 characters: with ".psx" and the terminator that makes at most 55
    // bytes, which fits the buffer.
    std::snprintf(file, sizeof file, "%.50s.psx", frontend);
    if (data_lookup(file, path, sizeof path)) continue;
    trace_line("dc: %s has no front-end model: using %s", file, psx_ptr<const char>(r.model_1p));
    // Only the address is replaced: both fields then name the same string, and no text is copied.
    r.frontend_model = r.model_1p;
  }
}

// The terminator must be found before the end of RAM, so a caller reading the string cannot run
// past it. The address is checked first because it sets the length of that search.
const char* image_string(u32 address) {
  if (address >= PSX_KSEG0 && address < psx_ram_end && std::memchr(psx_ptr<char>(address), 0, psx_ram_end - address))
    return psx_ptr<const char>(address);
  LOG_ONCE("game: a name of the executable's tables at %08x is not in RAM; using an empty name", address);
  return "";
}

// Takes the PS1 address of a record and passes on the address of each text field, not the string
// it points at.
void exe_walk_roster_record(ExeTableWalk& walk, u32 at) {
  for (u32 field : {offsetof(SRosterRecord, model_1p), offsetof(SRosterRecord, model_2p),
                    offsetof(SRosterRecord, frontend_model), offsetof(SRosterRecord, display_name),
                    offsetof(SRosterRecord, age), offsetof(SRosterRecord, country), offsetof(SRosterRecord, home_town),
                    offsetof(SRosterRecord, years_pro), offsetof(SRosterRecord, stance), offsetof(SRosterRecord, height)})
    walk.text(at + field);
  for (u32 board = 0; board < u32(ROSTER_BOARDS); ++board) {
    const u32 b = at + offsetof(SRosterRecord, boards) + board * sizeof(SRosterBoard);
    walk.text(b + offsetof(SRosterBoard, picture));
    walk.text(b + offsetof(SRosterBoard, name));
  }
}

namespace {

// The rows up to the first without a name (the level select's end); of that row only its name.
void walk_level_table(ExeTableWalk& walk) {
  for (u32 row = 0; row < LEVEL_ROWS; ++row) {
    const u32 at = GLevelTable_addr + row * sizeof(GLevelRecord);
    walk.text(at + offsetof(GLevelRecord, name));
    // The name is walked before this test, so the ending row's name is still visited. Without such
    // a row the loop stops at LEVEL_ROWS.
    if (!GLevelTable[row].name) return;
    for (u32 field : {offsetof(GLevelRecord, place), offsetof(GLevelRecord, short_name),
                      offsetof(GLevelRecord, file_name), offsetof(GLevelRecord, select_picture),
                      offsetof(GLevelRecord, loading_picture), offsetof(GLevelRecord, loading_background),
                      offsetof(GLevelRecord, goal_items)})
      walk.text(at + field);
  }
}

// Unlike the level table, the roster has no ending row: every row is walked.
void walk_roster(ExeTableWalk& walk) {
  for (u32 row = 0; row < u32(ROSTER_ROWS); ++row) exe_walk_roster_record(walk, Roster_addr + row * sizeof(SRosterRecord));
}

}  // namespace

EXE_TABLE_CHECK("level table", walk_level_table);
EXE_TABLE_CHECK("roster", walk_roster);
