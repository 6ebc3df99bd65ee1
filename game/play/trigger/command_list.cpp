// The command interpreter: a list runs command by command to its 0xffff, with the node whose
// list it is (its links, its command point) and the wait flag of start scripts and restarts.
// Runs nest (a pulse runs another node's list before the outer run goes on), to a bounded depth.
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/game/run_state.h"
#include "game/engine/object/object.h"
#include "game/engine/sound/sound.h"
#include "game/engine/spool/spool.h"
#include "game/engine/utils/utils.h"
#include "game/play/camera/camera.h"
#include "game/play/objects/objects.h"
#include "game/play/trigger/executor_internal.h"
#include "runtime/bind/psx_call.h"
#include "runtime/log/log.h"

namespace {

s32 depth = 0;        // runs in progress
s32 nested_runs = 0;  // runs since the outermost one began
std::vector<bool> reported;  // nodes whose dropped run was logged; the last entry: no node

// Each box of a box list that starts at `at`, in whole units shifted into 20.12.
template <class F>
void for_each_box(const u16* at, F f) {
  u32 word = psx_addr(at);
  while (psx_ref<u16>(word) != 0x00ff) {
    const u8* box = psx_ptr<u8>(a4(word));
    f(read_position(box), read_position(box + 12));
    word = psx_addr(box) + 24;
  }
}

// Behind the next end_if, or null when the list ends first.
const u16* skip_block(const u16* command, u32 end) {
  while (command && *command != COMMAND_LIST_END) {
    if (TrigCommand(*command) == TrigCommand::end_if) return command + 1;
    command = command_end(command, end);
  }
  return nullptr;
}

CCamera* first_camera() { return static_cast<CCamera*>(CameraList); }

const char* string_operand(const u16* command) { return reinterpret_cast<const char*>(command + 1); }

// The operands of new_background and gap begin at A4 behind the opcode.
const u8* aligned_operands(const u16* command) { return psx_ptr<u8>(a4(psx_addr(command + 1))); }

void new_background(const u16* command) {
  const u8* operands = aligned_operands(command);
  const CSVector angular_velocity = read_angles(operands + 4);
  CBackground_CBackground(at::CItem_New(BACKGROUND_SIZE), read_u32(operands), angular_velocity);
}

void run_list(const u16* list, s32 node, bool wait) {
  using C = TrigCommand;
  SCommandPoint* point = GetCommandPoint(node);
  const u16* links = Trig_GetLinksPointer(node);
  const u32 end = command_limit(list);
  bool fog = false;
  u16 fog_a = 0, fog_b = 0, fog_c = 0;
  for (const u16* command = list; command && *command != COMMAND_LIST_END;) {
    const u16* next = command_end(command, end);
    const u16* arg = command + 1;
    CCamera* camera = first_camera();
    switch (TrigCommand(*command)) {
      case C::set_restart_names: trig_replace_restart_names(string_operand(command)); break;
      case C::pulse_links:
        if (!point) {
          Trig_SendPulse(links);
        } else if (point->budget != 0) {
          // Spent before the pulse, so a pulse that comes back to this point sees what is left:
          // a point linked back to itself pulses its budget's worth, where spending after the
          // pulse would pulse again on every return until the nesting bound drops the runs.
          if (point->budget != BUDGET_UNLIMITED) --point->budget;
          Trig_SendPulse(links);
        }
        break;
      case C::wake_links:
      case C::suspend_links: SendSuspendOrActivate(links, *command); break;
      case C::signal_links: SendSignalToLinks(links); break;
      case C::kill_links: SendKillFromNode(node, 0); break;
      case C::hit_links: SendKillFromNode(node, 1); break;
      case C::show_links: SendVisibleFromNode(node, arg[0]); break;
      case C::fog:
        fog = true;
        fog_a = arg[0], fog_b = arg[1], fog_c = arg[2];
        break;
      case C::play_sound: at::SFX_PlayX(s16(arg[0]), 0x2000, 0); break;
      case C::stop_sound: at::SFX_Stop(u32(s32(s16(arg[0])))); break;
      case C::load_region:
      case C::load_environment:
        Spool_PSX(string_operand(command),
                  TrigCommand(*command) == C::load_environment ? spool_type_environment : spool_type_region, 0);
        if (wait) Spool_Sync();
        break;
      case C::unload_region: Spool_ClearPSX(string_operand(command)); break;
      case C::wait_for_regions: Spool_Sync(); break;
      case C::background_on: Backgrnd_On(arg[0]); break;
      case C::background_off: Backgrnd_Off(arg[0]); break;
      case C::kill_in_boxes:
        for_each_box(arg, [](const CVector& min, const CVector& max) { Utils_KillEverythingInBox(min, max); });
        break;
      case C::pulse_budget:
        if (point && !point->budget_set) {
          point->budget = arg[0];
          point->budget_set = 1;
        }
        break;
      case C::cd_music_allowed: at::Redbook_XAAllow(1); break;
      case C::cd_music_forbidden: at::Redbook_XAAllow(0); break;
      case C::set_restart:
        trig_command_set_restart(string_operand(command), RestartChange::clear_messages_and_save);
        break;
      case C::set_restart_and_save: trig_command_set_restart(string_operand(command), RestartChange::save); break;
      case C::set_restart_two_players:
        if (two_player_game()) trig_command_set_restart(string_operand(command), RestartChange::nothing);
        break;
      case C::visibility_in_boxes:
        for_each_box(arg + 2, [arg](const CVector& min, const CVector& max) {
          Utils_SetVisibilityInBox(min, max, arg[0] != 0, arg[1] != 0);
        });
        break;
      case C::object_model_region:
        ObjectModelRegion = psx_addr(string_operand(command));
        ExtraAnimatedRegion = u8(Spool_FindRegion(string_operand(command)));
        break;
      case C::if_pulse_count:
        if (point && point->pulse_count != arg[0]) next = skip_block(next, end);
        break;
      case C::midi_channel_mute: at::SFX_MIDIChannelMute(arg[0]); break;
      case C::return_to_restart: trig_return_to_restart(node); break;
      case C::camera_ray_lr: if (camera) CCamera_SetCollisionRayLR(camera, s16(arg[0])); break;
      case C::camera_ray_back: if (camera) CCamera_SetCollisionRayBack(camera, s16(arg[0])); break;
      case C::midi_fade_in: at::SFX_MIDIFadeIn(arg[0]); break;
      case C::midi_fade_out: at::SFX_MIDIFadeOut(arg[0]); break;
      case C::reverb: at::SFX_SetReverbType(*reinterpret_cast<const u8*>(arg)); break;
      case C::game_over: at::Game_Over(); break;
      case C::load_midi: at::SFX_SpoolInMIDI(string_operand(command)); break;
      case C::camera_mode: if (camera) camera->mode = arg[0]; break;
      case C::camera_angle_lr: if (camera) CCamera_SetCollisionAngLR(camera, s16(arg[0])); break;
      case C::camera_angle_back: if (camera) CCamera_SetCollisionAngBack(camera, s16(arg[0])); break;
      case C::sort_offset_a: M3d_SortOffsetA = s16(arg[0]); break;
      case C::camera_zoom: if (camera) CCamera_SetZoom(camera, arg[0], arg[1]); break;
      case C::camera_vertical_factor: if (camera) camera->vertical_factor[0] = s16(arg[0]); break;
      case C::sort_offset_b: M3d_SortOffsetB = s16(arg[0]); break;
      case C::suspend_distance: SuspendDistance = arg[0]; break;
      case C::new_background: new_background(command); break;
      case C::camera_vertical_factor_2: if (camera) camera->vertical_factor[1] = s16(arg[0]); break;
      case C::camera_follow_second: if (camera) camera->followed2 = camera->followed; break;
      case C::emitter_flags: M3d_EmitterFlags = u32(arg[0]) << 16 | arg[1]; break;
      case C::gap: {
        const u8* operands = aligned_operands(command);
        trig_command_gap(point, read_u32(operands), read_u16(operands + 4));
        break;
      }
      case C::sky_colour:
        SkyColour = s32(u32(arg[0]) << 16 | arg[1]);
        at::Db_UpdateSky();
        break;
      default:
        // The camera's angle, distance, offsets and complex mode are set through operations
        // that do nothing in this game; the other opcodes have no effect.
        break;
    }
    command = next;
  }
  if (fog) above::M3dInit_SetFoggingParams(fog_a, fog_b, fog_c);
}

}  // namespace

void ExecuteCommandList(const u16* list, s32 node, s32 wait) {
  if (!list || !trig_run_allowed(node)) return;
  trig_run_enter();
  run_list(list, node, wait != 0);
  trig_run_leave();
}

void Trig_HitCommandPoint(u32 id) {
  const u8 player = player_number(ActiveSkater);
  for (SCommandPoint* point = psx_ptr<SCommandPoint>(CommandPointHash[id & 0xff]); point;
       point = psx_ptr<SCommandPoint>(point->next_in_bucket)) {
    if (point->id != id) continue;
    point->touched |= player;
    if (point->executed & player) continue;
    ExecuteCommandList(psx_ptr<const u16>(point->list), point->node, 0);
    point->executed |= player;
    return;
  }
}
ZEPT_FILL_HOOK(trig_hook_hit_command_point, Trig_HitCommandPoint);

bool trig_run_allowed(s32 node) {
  if (reported.empty()) reported.assign(1, false);
  if (depth < TRIG_NESTING_MAX && (depth == 0 || nested_runs < TRIG_NESTED_RUNS_MAX)) return true;
  const u32 index = node >= 0 && node < s32(reported.size()) - 1 ? u32(node) : u32(reported.size() - 1);
  if (!reported[index]) {
    reported[index] = true;
    if (depth >= TRIG_NESTING_MAX)
      log_line("trigger: command lists run %d deep; the run of node %d is dropped", depth, node);
    else
      log_line("trigger: command lists ran %d times from one list; the run of node %d is dropped", nested_runs, node);
  }
  return false;
}

void trig_run_enter() {
  if (depth++ == 0) nested_runs = 0;
  else ++nested_runs;
}

void trig_run_leave() { --depth; }

void trig_runs_reset(s32 node_count) {
  reported.assign(u32(node_count) + 1, false);
  depth = 0;
}
