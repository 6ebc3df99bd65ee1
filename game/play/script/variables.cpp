// The base variables of the scripts (CBaddy::SetVariable, CBaddy::GetVariable).
#include <algorithm>

#include "game/engine/game/run_state.h"
#include "game/engine/movie/movie.h"
#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "game/play/script/script_internal.h"
#include "game/world/collide/collide.h"
#include "runtime/bind/psx_vslot.h"

using namespace script;

namespace {

// A user variable or parameter slot; null (reported) for an index above 5.
u16* slot(CBaddy* self, u16* slots, u32 index) {
  if (index < SCRIPT_SLOTS) return slots + index;
  report(self, "uses a variable index above 5; it is left out");
  return nullptr;
}

}  // namespace

bool script_model_ok(u32 model, u32 region) {
  // The region must be checked before it indexes SpoolRegions, and a region without models has no
  // count to read.
  if (region >= region_count || !SpoolRegions[region].models) return false;
  // The count is the u32 just in front of the model table, so valid models run from 0 to count -
  // 1.
  return model < psx_ref<u32>(SpoolRegions[region].models - 4);
}

void CBaddy_SetVariable(CBaddy* self, u16 token) {
  switch (token) {
    // The word is signed: 0xffff sets -1, which GetVariable returns as 0xffff.
    case 0x2100: self->hit_points = s16(script_literal(self)); break;
    case 0x2101: self->radius = s16(script_literal(self)); break;
    case 0x2114:
    case 0x2115:
    // The operand is consumed without effect, so that it is not taken for a token.
    case 0x2122: script_literal(self); break;
    case 0x2120: {
      const u32 index = script_literal(self) & 0xff;
      // The value is read before the index is checked, so a bad index still leaves the script at
      // the next command. Only the low byte of the index counts here, while 0x2125 uses the whole
      // word: 0x0103 is user variable 3 but no parameter slot.
      const u16 value = u16(CBaddy_GetScriptValue(self));
      if (u16* v = slot(self, self->user_vars, index)) *v = value;
      break;
    }
    case 0x2121: self->rate = s16(script_literal(self)); break;
    case 0x2125: {
      const u32 index = script_literal(self);
      const u16 value = script_literal(self);
      if (u16* v = slot(self, self->params, index)) *v = value;
      break;
    }
    case 0x212c: self->signal_count = u8(script_literal(self)); break;
    case 0x212d: self->script_byte = u8(script_literal(self)); break;
    case 0x212e: self->script_value = script_literal(self); break;
    case 0x212f: {
      // An unknown checksum gives the region's model count: the object keeps its model.
      const u32 checksum = script_long(self);
      const s32 model = Spool_GetModel(checksum, self->region);
      if (script_model_ok(u32(model), self->region)) self->model = u16(model);
      else report(self, "names a model its region does not have; it keeps its model");
      break;
    }
    case 0x2131:
      if (script_literal(self)) self->flags |= 8;
      else self->flags &= u16(~8u);
      break;
    case 0x2135: script_long(self); break;
    case 0x2140:
    case 0x2141:
    // Positions are in 4096ths of a unit and the token picks the axis: 0x2141 with 2 sets pos[1]
    // to 8192, and 0xffff gives -4096.
    case 0x2142: self->pos[token - 0x2140] = s32(s16(CBaddy_GetScriptValue(self))) * 4096; break;
    default: break;
  }
}
PSX_VSLOT(0x800a0270, 9, "CBaddy::SetVariable", CBaddy_SetVariable);

s32 CBaddy_GetVariable(CBaddy* self, u16 token) {
  // Null when there is no skater, so the cases that use it need an answer of their own for that.
  CBody* skater = skater_list_head();
  switch (token) {
    case 0x2100: return u16(self->hit_points);
    case 0x2120: {
      const u16* v = slot(self, self->user_vars, script_literal(self) & 0xff);
      return v ? *v : 0;
    }
    case 0x2129: return Redbook_Rnd(script_literal(self));
    case 0x212a: return self->trigger_node;
    case 0x212b: {
      const s32 node = u16(script_inline_value(self, false));
      if (!script_node_ok(self, node, "names a node the trigger file does not have")) return 0;
      const u16* links = Trig_GetLinksPointer(node);
      // The first linked node, or 0 when the node has no links.
      return links[0] ? links[1] : 0;
    }
    case 0x212c: return self->signal_count;
    case 0x212d: return self->script_byte;
    case 0x212e: return self->script_value;
    // The distance is capped at 8191, which also stands for a missing skater, so a "nearer than"
    // test against a limit up to 8191 fails without one.
    case 0x2132: return skater ? std::min(Utils_XZDist(item_position(self), item_position(skater)), 8191) : 8191;
    case 0x2133: {
      if (!skater) return 0;
      CVector eye = item_position(self);
      // y grows downward, so subtracting raises the eye above the object's position.
      eye.y -= s32(self->eye_height) * 4096;
      return Utils_LineOfSight(eye, item_position(skater)) ? 1 : 0;
    }
    case 0x2136: return s32(FmvFrameNumber);
    case 0x2140:
    case 0x2141:
    // The shift undoes the scaling of SetVariable and rounds down: 8191 reads as 1, and -1 reads
    // as -1.
    case 0x2142: return self->pos[token - 0x2140] >> 12;
    case 0x2150:
    case 0x2151:
    case 0x2152: return skater ? skater->pos[token - 0x2150] >> 12 : 0;
    default: return 0;
  }
}
PSX_VSLOT(0x800a0270, 10, "CBaddy::GetVariable", CBaddy_GetVariable);
