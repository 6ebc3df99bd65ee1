// The gap table: a command point's gap command closes the skater's pending gaps that end at its
// id (game/play/trigger); the rows it awards them by lie in the executable's data.
#include "game/engine/trigger/trigger.h"
#include "runtime/startup/exe_tables.h"

namespace {

inline constexpr u32 GAP_TABLE_ROWS_MAX = 1024;  // the table's end is looked for no further

void walk_gaps(ExeTableWalk& walk) {
  const SGap* row = &GapTable;
  for (u32 i = 0; i < GAP_TABLE_ROWS_MAX && row->id != GAP_TABLE_END; ++i, ++row)
    walk.text(psx_addr(row) + offsetof(SGap, name));
}

}  // namespace

const SGap* trig_find_gap(u32 id) {
  const SGap* row = &GapTable;
  for (u32 i = 0; i < GAP_TABLE_ROWS_MAX && row->id != GAP_TABLE_END; ++i, ++row)
    if (s32(row->id) == s32(id)) return row;
  return nullptr;
}

EXE_TABLE_CHECK("gap table", walk_gaps);
