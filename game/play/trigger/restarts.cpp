// Restart points in play: putting the skaters on the current one at the start of a run (and on
// the competition's own behind its screens), and the commands that move it or send a skater back
// to one.
#include <algorithm>

#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/object/object.h"
#include "game/engine/text/text.h"
#include "game/engine/utils/utils.h"
#include "game/play/camera/camera.h"
#include "game/play/panel/panel.h"
#include "game/play/skater/skater.h"
#include "game/play/trigger/executor_internal.h"
#include "runtime/bind/psx_call.h"
#include "runtime/bios/libc_replacements.h"
#include "runtime/log/log.h"

namespace {

inline constexpr s32 RESTART_DROP = 0x19000;  // 25 units above the point
inline constexpr s32 RESTART_FALL = -0x4000;
inline constexpr s32 NEAREST_START = 10000000;
inline constexpr s32 TWO_PLAYER_STEP = 100;  // units along the forward vector
inline constexpr char SECOND_PLAYER_START[] = "RE_2P";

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
      if (!restart_names_equal(wanted, name)) return;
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

void trig_command_set_restart(const char* name, RestartChange change) {
  const u16 before = CurrentRestart;
  if (GameMode == GAMEMODE_HORSE) {
    if (const char* horse = horse_restart_name()) Trig_SetRestart(horse);
  } else {
    Trig_SetRestart(name);
  }
  if (change == RestartChange::nothing || before == NO_NODE || CurrentRestart == before) return;
  if (change == RestartChange::clear_messages_and_save) Mess_DeleteAll();
  above::Front_SaveGameState();
}

void FudgeAngles(CRindo* skater) {
  CSVector& angles = item_angles(skater);
  angles.x = 0;
  angles.z = 0;
  angles.y = s16((angles.y + 2048) & 0xfff);
  CVector right, forward;
  Utils_RotateY(right, CVector{-4096, 0, 0}, angles.y);
  Utils_RotateY(forward, CVector{0, 0, -4096}, angles.y);
  s16 (&m)[3][3] = skater->matrix.m;
  m[0][0] = s16(right.x), m[1][0] = s16(right.y), m[2][0] = s16(right.z);
  m[0][1] = 0, m[1][1] = -4096, m[2][1] = 0;
  m[0][2] = s16(forward.x), m[1][2] = s16(forward.y), m[2][2] = s16(forward.z);
  skater->forward = forward;
  skater->up = {0, -4096, 0};
}

void Trig_ExecuteRestart() {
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
    psx::printf("%d,%d,%d\n", angles.x, angles.y, angles.z);
    FudgeAngles(skater);
  }
  ExecuteCommandList(trig_layout(CurrentRestart).list, CurrentRestart, 1);
  if (!two_views_shown() || !SkaterList) return;
  auto* first = static_cast<CRindo*>(SkaterList);
  item_position(first) += first->forward * TWO_PLAYER_STEP;
  for_each_restart([&](s32 node, const char* name) {
    if (!restart_names_equal(name, SECOND_PLAYER_START)) return;
    CVector there;
    place(first, there, read_angles(Trig_GetPosition(there, node)));
    FudgeAngles(first);
  });
}

void RestartCompFrig() {
  if (LevelIndex != 8) return;
  const u16 kept = CurrentRestart;
  Trig_SetRestart("RE_START_FRIG");
  // A level without that point has nothing to execute.
  if (CurrentRestart != NO_NODE) Trig_ExecuteRestart();
  CurrentRestart = kept;
}

void trig_return_to_restart(s32 node) {
  CRindo* skater = active_skater();
  if (!skater) return;
  CVector position;
  CSVector angles;
  // The first linked node, when it has a position; else the nearest HORSE restart point.
  const u16* links = Trig_GetLinksPointer(node);
  const u8* behind = links[0] ? Trig_GetPosition(position, links[1]) : nullptr;
  if (behind && trig_file_holds(psx_addr(behind), 6)) {
    angles = read_angles(behind);
  } else if (behind) {
    angles = {0, 0, 0};
  } else {
    const s32 nearest = nearest_horse_restart(skater->ground_pos);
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
  CRindo_Trick_Bail(skater);
  skater->in_trick = 0;
  skater->jump_charging = 0;
  skater->jump_charge = 0;
  CRindo_ResetTrickBuffers(skater);
  skater->rail_offered = 0;
  item_angles(skater) = angles;
  FudgeAngles(skater);
  skater->pos_before = position;
  skater->safe_pos = position;
  skater->bailing = 0;
  if (skater->camera) CCamera_ResetOrientation(skater->camera);
  at::CSuper_RunAnim(skater, 0, 0, -1, -1);
  CPanelData_OutOfBounds(&skater->panel);
}

CRindo* active_skater() { return static_cast<CRindo*>(ActiveSkater); }
