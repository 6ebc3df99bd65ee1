// Restart points by name: the tables of their names (all of them, and those of the HORSE game,
// whose names begin with H), the name of a restart node and the current restart point.
#include "game/engine/trigger/trigger.h"
#include "game/engine/trigger/trigger_internal.h"
#include "game/engine/utils/utils.h"
#include "runtime/log/log.h"

namespace {

inline constexpr u32 WHOLE_STRING = 0xffffffffu;

// Appends a name to a table of 20; false (logged) when it is full.
bool append_name(u32 (&table)[RESTART_NAMES], s32& count, const char* name, const char* what) {
  if (count < 0) count = 0;
  if (u32(count) >= RESTART_NAMES) {
    log_line("trigger: the %s hold %u names; \"%s\" and any after it are left out", what, RESTART_NAMES, name);
    return false;
  }
  table[count++] = psx_addr(name);
  return true;
}

}  // namespace

bool restart_names_equal(const char* a, const char* b) { return Utils_CompareStrings(a, b, WHOLE_STRING) != 0; }

const char* trig_restart_name(s32 node) { return trig_layout(node).name; }

void Trig_BuildRestartTables() {
  RestartNameCount = 0;
  HorseRestartNameCount = 0;
  bool room = true;
  for_each_restart([&](s32, const char* name) {
    if (room) room = append_name(RestartNames, RestartNameCount, name, "restart points");
  });
  room = true;
  for_each_restart([&](s32, const char* name) {
    if (room && name[0] == 'H') room = append_name(HorseRestartNames, HorseRestartNameCount, name, "HORSE restart points");
  });
}

void trig_replace_restart_names(const char* first) {
  RestartNameCount = 0;
  bool room = true;
  for (const char* name = first; *name && room; name = SkipString(name))
    room = append_name(RestartNames, RestartNameCount, name, "restart points");
}

void Trig_SetRestart(const char* name) {
  CurrentRestart = NO_NODE;
  for (s32 node = 0; node < TrigNodeCount && CurrentRestart == NO_NODE; ++node)
    if (const char* restart = trig_restart_name(node); restart && restart_names_equal(name, restart))
      CurrentRestart = u16(node);
}
