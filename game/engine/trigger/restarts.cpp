// Restart points: the tables of their names, the current one, putting the skaters on it at the
// start of a run, and the commands that move it or send a skater back to one.
#include <algorithm>

#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/object/object.h"
#include "game/engine/text/text.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/trigger/trigger_hooks.h"
#include "game/engine/trigger/trigger_internal.h"
#include "game/engine/utils/utils.h"
#include "runtime/bind/psx_call.h"
#include "runtime/bios/libc_replacements.h"
#include "runtime/log/log.h"

namespace {

// Chooses the level's current starting place and puts skaters on it. The name tables hold
// addresses of strings inside the loaded trigger file, so they are good only while that file stays
// loaded. Trig_SetRestart turns a name into a node index in CurrentRestart; Trig_ExecuteRestart
// places the whole SkaterList there and then runs the node's command list. trig_return_to_restart
// ignores CurrentRestart and moves just the active skater. Both write the node's angles first and
// then call FudgeAngles, which derives the matrix from them.
inline constexpr u32 WHOLE_STRING = 0xffffffffu;
inline constexpr s32 RESTART_DROP = 0x19000;  // 25 units above the point
inline constexpr s32 RESTART_FALL = -0x4000;
inline constexpr s32 NEAREST_START = 10000000;
inline constexpr s32 TWO_PLAYER_STEP = 100;  // units along the forward vector
inline constexpr char SECOND_PLAYER_START[] = "RE_2P";

// A nonzero result counts as equal here, the reverse of strcmp.
bool names_equal(const char* a, const char* b) { return Utils_CompareStrings(a, b, WHOLE_STRING) != 0; }

// Appends a name to a table of 20; false (logged) when it is full.
bool append_name(u32 (&table)[RESTART_NAMES], s32& count, const char* name, const char* what) {
  // A negative count would index in front of the table, so it starts again at 0.
  if (count < 0) count = 0;
  if (u32(count) >= RESTART_NAMES) {
    log_line("trigger: the %s hold %u names; \"%s\" and any after it are left out", what, RESTART_NAMES, name);
    return false;
  }
  table[count++] = psx_addr(name);
  return true;
}

// Each restart node in node order.
template <class F>
void for_each_restart(F f) {
  // The callback cannot stop the walk; callers that are done must ignore the remaining nodes
  // themselves.
  for (s32 node = 0; node < TrigNodeCount; ++node)
    if (const char* name = trig_restart_name(node)) f(node, name);
}

s32 first_restart() {
  for (s32 node = 0; node < TrigNodeCount; ++node)
    if (trig_node_type(node) == NODE_RESTART) return node;
  return -1;
}

// A skater on a restart node: its position, the position its next movement starts from and the
// node's angles, turned round.
void place(CRindo* skater, const CVector& position, const CSVector& angles) {
  item_position(skater) = position;
  skater->pos_before = position;
  item_angles(skater) = angles;
}

// The HORSE turn's restart name, or null when the index lies outside the table.
const char* horse_restart_name() {
  // The count is itself a variable in game memory, so the index is also held against the table's
  // fixed size.
  if (GHorseStartIndex < 0 || GHorseStartIndex >= HorseRestartNameCount || u32(GHorseStartIndex) >= RESTART_NAMES)
    return nullptr;
  return psx_ptr<const char>(HorseRestartNames[GHorseStartIndex]);
}

// The named restart node nearest to a point, or -1.
s32 nearest_horse_restart(const CVector& from) {
  s32 best = -1, best_distance = NEAREST_START;
  const s32 names = std::min<s32>(HorseRestartNameCount, s32(RESTART_NAMES));
  for (s32 i = 0; i < names; ++i) {
    const char* wanted = psx_ptr<const char>(HorseRestartNames[i]);
    for_each_restart([&](s32 node, const char* name) {
      if (!names_equal(wanted, name)) return;
      CVector position;
      Trig_GetPosition(position, node);
      const CVector apart = position - from;
      const s32 distance = CVector_Length(&apart);
      if (distance < best_distance) best_distance = distance, best = node;
    });
  }
  return best;
}

}  // namespace

// Only a restart node's layout fills in a name, so other types and indices outside the table give
// null.
const char* trig_restart_name(s32 node) { return trig_layout(node).name; }

void Trig_BuildRestartTables() {
  RestartNameCount = 0;
  HorseRestartNameCount = 0;
  // Once the table is full this turns false and the remaining nodes are passed over, so the log
  // gets one line and not one per name left out.
  bool room = true;
  for_each_restart([&](s32, const char* name) {
    if (room) room = append_name(RestartNames, RestartNameCount, name, "restart points");
  });
  room = true;
  for_each_restart([&](s32, const char* name) {
    if (room && name[0] == 'H') room = append_name(HorseRestartNames, HorseRestartNameCount, name, "HORSE restart points");
  });
}

// Walks strings laid end to end, each starting on an even address, up to an empty one. The HORSE
// table keeps its names.
void trig_replace_restart_names(const char* first) {
  RestartNameCount = 0;
  bool room = true;
  for (const char* name = first; *name && room; name = SkipString(name))
    room = append_name(RestartNames, RestartNameCount, name, "restart points");
}

// The first node in node order with the name wins. When none has it, CurrentRestart stays NO_NODE
// and Trig_ExecuteRestart falls back to the file's first restart point.
void Trig_SetRestart(const char* name) {
  CurrentRestart = NO_NODE;
  for (s32 node = 0; node < TrigNodeCount && CurrentRestart == NO_NODE; ++node)
    if (const char* restart = trig_restart_name(node); restart && names_equal(name, restart)) CurrentRestart = u16(node);
}

void trig_command_set_restart(const char* name, RestartChange change) {
  const u16 before = CurrentRestart;
  // In HORSE the turn's own start replaces the command's name; an index outside the table leaves
  // the current point alone.
  if (GameMode == GAMEMODE_HORSE) {
    if (const char* horse = horse_restart_name()) Trig_SetRestart(horse);
  } else {
    Trig_SetRestart(name);
  }
  // Loading a file sets NO_NODE, so the first point set after a load neither clears messages nor
  // saves the game.
  if (change == RestartChange::nothing || before == NO_NODE || CurrentRestart == before) return;
  if (change == RestartChange::clear_messages_and_save) Mess_DeleteAll();
  above::Front_SaveGameState();
}

void FudgeAngles(CRindo* skater) {
  CSVector& angles = item_angles(skater);
  angles.x = 0;
  angles.z = 0;
  // A full turn is 4096, so this adds half a turn and wraps: 3072 + 2048 = 5120 becomes 1024. A
  // second call would turn the skater back, so callers write the node's angles afresh before each
  // one.
  angles.y = s16((angles.y + 2048) & 0xfff);
  CVector right, forward;
  Utils_RotateY(right, CVector{-4096, 0, 0}, angles.y);
  Utils_RotateY(forward, CVector{0, 0, -4096}, angles.y);
  s16 (&m)[3][3] = skater->matrix.m;
  // The columns are right, up and forward, with 4096 as 1.0. Pitch and roll were zeroed above,
  // which is why the middle column is the plain vertical axis.
  m[0][0] = s16(right.x), m[1][0] = s16(right.y), m[2][0] = s16(right.z);
  m[0][1] = 0, m[1][1] = -4096, m[2][1] = 0;
  m[0][2] = s16(forward.x), m[1][2] = s16(forward.y), m[2][2] = s16(forward.z);
  skater->forward = forward;
  skater->up = {0, -4096, 0};
}

void Trig_ExecuteRestart() {
  // NO_NODE lies outside every node table, so it fails this test too.
  if (trig_node_type(CurrentRestart) != NODE_RESTART) {
    // No point was named, or the launch named one the file lacks: the file's first.
    const s32 first = first_restart();
    if (first < 0) {
      log_line("trigger: the level has no restart point; the skaters stay where they are");
      return;
    }
    CurrentRestart = u16(first);
  }
  CVector position;
  const CSVector angles = read_angles(Trig_GetPosition(position, CurrentRestart));
  for (CBody* body = SkaterList; body; body = next_body(body)) {
    auto* skater = static_cast<CRindo*>(body);
    place(skater, position, angles);
    // These are the node's own angles, before FudgeAngles adds the half turn.
    psx::printf("%d,%d,%d\n", angles.x, angles.y, angles.z);
    FudgeAngles(skater);
  }
  ExecuteCommandList(trig_layout(CurrentRestart).list, CurrentRestart, 1);
  if (!two_view_game() || GameMode == GAMEMODE_HORSE || !SkaterList) return;
  auto* first = static_cast<CRindo*>(SkaterList);
  // Relies on the forward vector FudgeAngles has just set: its length is 4096, so 100 times it is
  // 100 whole units.
  item_position(first) += first->forward * TWO_PLAYER_STEP;
  // The head of SkaterList is the one moved. A node with this name overrides the step forward, and
  // the last such node wins.
  for_each_restart([&](s32 node, const char* name) {
    if (!names_equal(name, SECOND_PLAYER_START)) return;
    CVector there;
    place(first, there, read_angles(Trig_GetPosition(there, node)));
    FudgeAngles(first);
  });
}

void trig_return_to_restart(s32 node) {
  CRindo* skater = active_skater();
  if (!skater) return;
  CVector position;
  CSVector angles;
  // The first linked node, when it has a position; else the nearest HORSE restart point.
  const u16* links = Trig_GetLinksPointer(node);
  // links[0] is the count and links[1] the first index; the shared empty list has no second word,
  // so the count must be tested first.
  const u8* behind = links[0] ? Trig_GetPosition(position, links[1]) : nullptr;
  // Some node types may end the file right behind their position, so the six bytes of angles are
  // tested before they are read.
  if (behind && trig_file_holds(psx_addr(behind), 6)) {
    angles = read_angles(behind);
  } else if (behind) {
    angles = {0, 0, 0};
  } else {
    const s32 nearest = nearest_horse_restart(skater->ground_pos);
    // Without any point to return to, the run ends in the end-of-level menu and the skater is left
    // untouched.
    if (nearest < 0) {
      above::Front_SwitchOnEndLevelMenu();
      return;
    }
    angles = read_angles(Trig_GetPosition(position, nearest));
  }
  position.y -= RESTART_DROP;
  item_position(skater) = position;
  skater->velocity = {0, RESTART_FALL, 0};
  skater->acceleration = {0, 0, 0};
  zept_call(trig_hook_bail, skater);
  skater->in_trick = 0;
  skater->jump_charging = 0;
  skater->jump_charge = 0;
  zept_call(trig_hook_reset_trick_buffers, skater);
  skater->rail_offered = 0;
  // The angles are written after the bail and trick hooks, and bailing is cleared behind them, so
  // nothing those hooks set there survives the move.
  item_angles(skater) = angles;
  FudgeAngles(skater);
  // Both remembered positions take the raised point, so neither still refers to the place the
  // skater left.
  skater->pos_before = position;
  skater->safe_pos = position;
  skater->bailing = 0;
  if (skater->camera) zept_call(trig_hook_camera_reset_orientation, skater->camera);
  at::CSuper_RunAnim(skater, 0, 0, -1, -1);
  zept_call(trig_hook_out_of_bounds, static_cast<void*>(&skater->panel));
}

CRindo* active_skater() { return static_cast<CRindo*>(ActiveSkater); }
