// The base commands of the scripts (CBaddy::ExecuteCommand): flow, if-forms, labels, looks,
// sounds, effects, the in-game movie, signals and pulses.
#include "game/engine/flash/flash.h"
#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/heap/heap.h"
#include "game/engine/movie/movie.h"
#include "game/engine/object/object.h"
#include "game/engine/sound/sound.h"
#include "game/engine/trigger/trigger.h"
#include "game/play/trigger/executor.h"
#include "game/play/camera/camera.h"
#include "game/play/career/career.h"
#include "game/play/pickups/pickups.h"
#include "game/play/script/script_internal.h"
#include "game/world/bits/bits.h"
#include "game/world/effects/effects.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/vcall/psx_vcall.h"

using namespace script;

namespace {

// Carries out one command token per call. ParseScript has already moved script_pos past the token,
// so each case has to read its own operands and no more, or the next word read as a command would
// be the wrong one. GO_ON lets ParseScript take the next token in the same frame; YIELD ends the
// frame's run, and the script resumes wherever script_pos then stands. Jumps go through the label
// positions kept on the object, and an if-form that fails moves script_pos to behind its end-if.
constexpr s32 GO_ON = 1, YIELD = 0;

// The label slot of a jump, or 0 (the script stops) for one it never defined.
u32 label_target(CBaddy* self, u16 n) {
  // A slot holding 0 counts as undefined. The caller must yield on 0 and leave script_pos alone.
  if (n < SCRIPT_LABELS && self->labels[n]) return self->labels[n];
  script_stop(self, "jumps to a label it has not defined");
  return 0;
}

void define_label(CBaddy* self, u16 n, u32 position) {
  if (n < SCRIPT_LABELS) self->labels[n] = position;
  else report(self, "defines a label above 7; it is left out");
}

// 0x4105: every 0x4104 from here to the end token defines its label.
void define_labels_ahead(CBaddy* self) {
  // Works with a cursor of its own, so the script continues right behind 0x4105. This is what
  // allows jumps forward, to labels the script has not yet run over.
  for (u32 at = self->script_pos; in_file(at, 2); at += 2) {
    const u16 token = psx_ref<u16>(at);
    if (token == SCRIPT_END) return;
    if (token == 0x4104 && in_file(at + 2, 2)) {
      // With the label token at P, its number is at P + 2 and the slot gets P + 4, the same
      // position that running the 0x4104 itself would store.
      define_label(self, psx_ref<u16>(at + 2), at + 4);
      at += 2;
    }
  }
}

// 0x4110, 0x4111: the variable with its arguments, plus or minus x. SetVariable reads the same
// arguments and the new value from a copy (zeros behind it, for a SetVariable that reads more).
void add_to_variable(CBaddy* self, bool add) {
  const u16 variable = next_token(self);
  // GetVariable takes the variable's arguments from the script, so the distance moved gives their
  // count: with the base handler, 0x2120 reads an index (args 1) and 0x2100 reads nothing (args
  // 0).
  const u32 args_at = self->script_pos;
  const u16 current = u16(vcall<VTABLE_AT_GAME_OBJECT, VSLOT_GET_VARIABLE, s32>(self, variable));
  const u32 args = (self->script_pos - args_at) / 2;
  u16 tokens[16] = {};
  for (u32 i = 0; i < args && i < 7; ++i) tokens[i] = psx_ref<u16>(args_at + 2 * i);
  const s32 x = script_inline_value(self, true);
  // If x ran off the end of the file the script is stopped, and the variable keeps its value.
  if (!self->running) return;
  if (args > 7) {
    report(self, "adds to a variable with more than 7 arguments; it is left as it is");
    return;
  }
  // The new value goes right behind the arguments. Adding 2 to user variable 3 holding 5 gives the
  // words 3, 7, 0 and so on, from which SetVariable reads index 3 and value 7. The result wraps at
  // 16 bits.
  tokens[args] = u16(add ? current + x : current - x);
  const u32 resume = self->script_pos;
  substitute(tokens, 16);
  vcall<VTABLE_AT_GAME_OBJECT, VSLOT_SET_VARIABLE>(self, variable);
  end_substitute();
  self->script_pos = resume;
}

// The node operand of a command; -1 when the file has no such node.
s32 node_operand(CBaddy* self) {
  // The cast keeps a node within 0 to 65535, which leaves -1 free to mean failure.
  const s32 node = u16(script_inline_value(self, false));
  return script_node_ok(self, node, "names a node the trigger file does not have") ? node : -1;
}

// Grey pixels along the object's angles, spread by a wide cone, fading by 4 a step.
void spark_burst(CBaddy* self, u16 count) {
  if (Bit_LiveCount > 199) return;
  Bit_CreationFlag = 0;
  const CSVector cone{0x200, 0x1000, 0};
  for (u32 i = 0; i < count; ++i) {
    // With 10000 or less free the spark is skipped, but the loop still runs to its end, so that
    // Bit_CreationFlag is set back to 1.
    if (at::Mem_GetFree(1) <= 10000) continue;
    Bit_SetSparkTrajectory(&item_angles(self));
    Bit_SetSparkTrajectoryCone(&cone);
    Bit_SetSparkSize(1);
    Bit_SetSparkRGB(128, 128, 128);
    Bit_SetSparkFadeRGB(4, 4, 4);
    CSpark_New(&item_position(self), 0x20, 0x2000, 0x20);
  }
  Bit_CreationFlag = 1;
}

void start_movie(CBaddy* self) {
  at::GameFMV_AddScreen(&item_position(self));
  // The first word is the number of links and the nodes follow from index 1; without links the
  // object's own screen is the only one.
  const u16* links = Trig_GetLinksPointer(self->trigger_node);
  for (u32 i = 0; i < links[0]; ++i) {
    CVector p;
    Trig_GetPosition(p, links[1 + i]);
    at::GameFMV_AddScreen(&p);
  }
  // In GAMEMODE_HORSE the screens are added but no movie is started here.
  if (GameMode != GAMEMODE_HORSE) at::GameFMV_StartFMV(NumPlayers == 1 && current_level().movie_screen != 0 ? 1 : 0);
}

void set_water_height(CBaddy* self) {
  const s32 y = item_position(self).y;
  if (!self->owner) WaterLevels[0] = WaterLevels[1] = y;
  else if (reinterpret_cast<CBody*>(self->owner) == SkaterList) WaterLevels[0] = y;
  else WaterLevels[1] = y;
}

void create_powerup(CBaddy* self) {
  const u16 type = u16(script_inline_value(self, false));
  // The declarators are evaluated left to right, so the operands are read in script order. They
  // are consumed before the creation, so a null pickup does not shift the script.
  const u16 flags = script_literal(self), value = script_literal(self), gravity = script_literal(self);
  CVector still = {0, 0, 0};
  if (CPowerUp* pickup = PowerUp_Create(type, item_position(self), u32(flags), s32(value), still))
    CPowerUp_SetGravity(pickup, s32(gravity) * 4096, 5);
}

// The operands of 0x429a and 0x42a6 after their node: a selector, and for selector 2 a value
// and two literals.
void skip_selector(CBaddy* self) {
  // Selector 0 takes one word. Selector 2 with a plain value takes four, and more if the value is
  // a variable with arguments, which is why it is read through GetScriptValue.
  if (script_literal(self) != 2) return;
  CBaddy_GetScriptValue(self);
  script_literal(self);
  script_literal(self);
}

}  // namespace

s32 CBaddy_ExecuteCommand(CBaddy* self, u16 token) {
  switch (token) {
    case 0x4101:
    case 0x4102: {
      const u32 target = label_target(self, script_literal(self));
      if (!target) return YIELD;
      self->script_pos = target;
      // 0x4101 runs on from the label at once, while 0x4102 resumes there next frame. A loop
      // closed by 0x4101 therefore needs a yield inside it, or it runs up to the token limit.
      return token == 0x4101 ? GO_ON : YIELD;
    }
    case 0x4104: {
      const u16 n = script_literal(self);
      define_label(self, n, self->script_pos);
      return GO_ON;
    }
    case 0x4105: define_labels_ahead(self); return GO_ON;
    case 0x4106: {
      const s32 node = node_operand(self);
      CVector p;
      const u8* behind = node < 0 ? nullptr : Trig_GetPosition(p, node);
      if (!behind) {
        script_stop(self, "continues with a node that has no script");
        return YIELD;
      }
      // Steps over the 6 bytes behind the position. Labels and trigger_node are not changed, so
      // earlier labels still lead into the old script and links are still those of the object's
      // own node.
      self->script_pos = psx_addr(behind) + 6;
      return GO_ON;
    }
    case 0x4107: return YIELD;
    case 0x4110: add_to_variable(self, true); return GO_ON;
    case 0x4111: add_to_variable(self, false); return GO_ON;
    case 0x4112:
    case 0x4113:
    case 0x4114: {
      // A variable holding 0xffff compares as -1, but a literal is not sign-extended: 0x8001 is
      // 32769.
      const s32 a = script_inline_value(self, true), b = script_inline_value(self, true);
      const bool holds = token == 0x4112 ? a > b : token == 0x4113 ? a < b : a == b;
      if (!holds) CBaddy_SkipToEndif(self);
      return GO_ON;
    }
    case 0x4115:
    case 0x4116: {
      const u32 mask = script_literal(self);
      // 0x4115 wants all bits of the mask set, 0x4116 wants none. With mask 6 and flags 2 neither
      // holds; with mask 0 both do.
      const bool holds = token == 0x4115 ? (self->script_flags & mask) == mask : (self->script_flags & mask) == 0;
      if (!holds) CBaddy_SkipToEndif(self);
      return GO_ON;
    }
    case 0x4200: {
      const u32 name = script_string(self);
      if (name) at::CItem_InitItem(self, psx_ptr<const char>(name));
      return GO_ON;
    }
    case 0x4201: {
      const u16 anim = script_literal(self);
      const s8 direction = s8(script_literal(self));
      at::CSuper_CycleAnim(self, anim, direction);
      return GO_ON;
    }
    case 0x4202: at::CSuper_RunAnim(self, script_literal(self), 0, -1, -1); return GO_ON;
    case 0x4203: self->flags &= u16(~1u); return GO_ON;
    // Sets bits 0 and 6; 0x4203 takes back bit 0 alone.
    case 0x4204: self->flags |= 0x41; return GO_ON;
    case 0x4205: vcall<VTABLE_AT_GAME_OBJECT, VSLOT_DIE>(self); return GO_ON;
    case 0x4226: self->velocity = {0, 0, 0}; return GO_ON;
    case 0x4227:
      if (script_literal(self)) self->script_flags |= 2;
      else self->script_flags &= ~2u;
      return GO_ON;
    case 0x4240: self->running = 0; return YIELD;
    // script_run spends one call on each count: a wait of 3 gives three idle calls and the script
    // resumes on the fourth. A wait of 0 is a plain yield.
    case 0x4280: self->wait = u16(script_inline_value(self, false)); return YIELD;
    case 0x4281:
      if (self->frame_input & BODY_SIGNAL) return GO_ON;
      // Steps back onto this token, so that it is tried again next frame. The signal in
      // frame_input is not used up here, so a second 0x4281 in the same frame passes too.
      self->script_pos -= 2;
      return YIELD;
    case 0x4290: at::SFX_PlayX(s16(script_literal(self)), 0x2000, 0); return GO_ON;
    case 0x4291: at::SFX_PlayPos(s16(script_literal(self)), &item_position(self), 0); return GO_ON;
    case 0x4292: spark_burst(self, script_literal(self)); return GO_ON;
    case 0x4293: {
      const u32 checksum = script_long(self);
      // A read past the file also returns 0, so running is what tells a failed read from a
      // checksum.
      if (self->running) at::GameFMV_StartOnTexture(checksum);
      return GO_ON;
    }
    case 0x4294: start_movie(self); return GO_ON;
    case 0x4295: at::GameFMV_StopFMV(); return GO_ON;
    case 0x4296: at::SFX_MIDIFadeIn(script_literal(self)); return GO_ON;
    case 0x4297: at::SFX_MIDIFadeOut(script_literal(self)); return GO_ON;
    case 0x4298: {
      const u16 kind = u16(script_inline_value(self, false));
      if (CameraList)
        CCamera_Shake(reinterpret_cast<CCamera*>(CameraList), item_position(self), kind == 0 ? 2 : kind == 1 ? 1 : 0);
      return GO_ON;
    }
    case 0x4299: at::GameFMV_SelectStream(s32(script_literal(self))); return GO_ON;
    case 0x429a:
      script_inline_value(self, false);
      skip_selector(self);
      return GO_ON;
    case 0x429c: {
      u16 v[5];
      // Read one by one because C++ does not fix the order in which call arguments are evaluated.
      for (u16& x : v) x = script_literal(self);
      Flash_Screen(u8(v[0]), u8(v[1]), u8(v[2]), v[3], 0, v[4]);
      return GO_ON;
    }
    case 0x429d:
      at::GameFMV_AddScreen(&item_position(self));
      GameFMV_RequestStop();
      return GO_ON;
    case 0x429e: set_water_height(self); return GO_ON;
    case 0x42a0: create_powerup(self); return GO_ON;
    case 0x42a2: script_literal(self); return GO_ON;
    case 0x42a6: skip_selector(self); return GO_ON;
    case 0x42b0: script_string(self); return GO_ON;
    case 0x42b1:
    case 0x42b2:
    case 0x42b3:
    case 0x42b4: {
      const s32 node = node_operand(self);
      if (node < 0) return GO_ON;
      // 0x42b1 and 0x42b2 address the nodes linked from the operand's node; 0x42b3 and 0x42b4
      // address that node itself.
      if (token == 0x42b1) SendSignalToLinks(Trig_GetLinksPointer(node));
      else if (token == 0x42b2) Trig_SendPulse(Trig_GetLinksPointer(node));
      else if (token == 0x42b3) SendSignalToNode(BaddyList, node), SendSignalToNode(PlatformList, node);
      else Trig_SendPulseToNode(node);
      return GO_ON;
    }
    case 0x42c0: {
      const u16 item = script_literal(self);
      if (GameMode == GAMEMODE_CAREER && !at::Career_Got(1) && VideoInfo[0].mode != VIDEO_PLAYBACK)
        Panel_GoalItem(s32(item));
      return GO_ON;
    }
    // An unknown command consumes nothing, so its operands, if it has some, are read as tokens
    // next.
    default: return GO_ON;
  }
}
PSX_VSLOT(0x800a0270, 8, "CBaddy::ExecuteCommand", CBaddy_ExecuteCommand);
