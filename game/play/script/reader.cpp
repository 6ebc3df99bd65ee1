// Reading a script's tokens and operands, kept inside the loaded trigger file.
#include <set>
#include <string>
#include <utility>

#include "game/engine/object/object.h"
#include "game/engine/trigger/trigger.h"
#include "game/play/script/script_internal.h"
#include "runtime/log/log.h"
#include "runtime/vcall/psx_vcall.h"

namespace script {
namespace {

// Hands out a script's words in order, from the trigger file at script_pos or, while a
// substitution is on, from a copied list that leaves script_pos alone. The list is a single object
// shared by all scripts, so substitutions cannot nest and each must be ended before normal reading
// resumes. A read outside the file stops the script and returns the end token or 0, so callers
// that act on the result should look at running first.
struct Substitute {
  bool on;
  u16 tokens[16];
  u32 count, at;
};
Substitute sub;

}  // namespace

bool in_file(u32 address, u32 size) { return trig_file_holds(address, size); }

void substitute(const u16* tokens, u32 count) {
  sub.on = true;
  sub.count = count < 16 ? count : 16;
  for (u32 i = 0; i < sub.count; ++i) sub.tokens[i] = tokens[i];
  sub.at = 0;
}
void end_substitute() { sub.on = false; }
bool substituting() { return sub.on; }

u16 next_token(CBaddy* self) {
  if (sub.on) return sub.at < sub.count ? sub.tokens[sub.at++] : 0;
  const u32 at = self->script_pos;
  if (!in_file(at, 2)) {
    script_stop(self, "runs past the end of the trigger file");
    return SCRIPT_END;
  }
  self->script_pos = at + 2;
  return psx_ref<u16>(at);
}

u16 peek_token(const CBaddy* self) {
  if (sub.on) return sub.at < sub.count ? sub.tokens[sub.at] : 0;
  return in_file(self->script_pos, 2) ? psx_ref<u16>(self->script_pos) : SCRIPT_END;
}

std::set<std::pair<s32, std::string>>& reported() {
  static std::set<std::pair<s32, std::string>> r;
  return r;
}

void report(const CBaddy* self, const char* what) {
  auto& reported = script::reported();
  // Once 256 entries are held, new ones are dropped silently until script_forget_reports empties
  // the set.
  if (reported.size() < 256 && reported.insert({self->trigger_node, what}).second)
    log_line("script: the script of node %d %s", self->trigger_node, what);
}

}  // namespace script

using namespace script;

void script_forget_reports() { reported().clear(); }

void script_stop(CBaddy* self, const char* why) {
  self->running = 0;
  report(self, why);
}

bool script_node_ok(CBaddy* self, s32 node, const char* what) {
  if (node >= 0 && node < TrigNodeCount) return true;
  report(self, what);
  return false;
}

u16 script_literal(CBaddy* self) { return next_token(self); }

s32 CBaddy_GetScriptValue(CBaddy* self) {
  const u16 token = next_token(self);
  // Bit 15 turns a variable token back into a number: 0x2120 reads a variable, 0xa120 is 41248.
  // script_inline_value ignores bit 15 and would pass both to GetVariable.
  if ((token & 0xa000) != 0x2000) return token;
  return u16(vcall<VTABLE_AT_GAME_OBJECT, VSLOT_GET_VARIABLE, s32>(self, token));
}

s32 script_inline_value(CBaddy* self, bool signed_variable) {
  const u16 token = next_token(self);
  if (!(token & 0x2000)) return token;
  const s32 v = vcall<VTABLE_AT_GAME_OBJECT, VSLOT_GET_VARIABLE, s32>(self, token);
  return signed_variable ? s32(s16(v)) : s32(u16(v));
}

u32 script_long(CBaddy* self) {
  if (sub.on) {
    const u32 lo = next_token(self);
    return lo | u32(next_token(self)) << 16;
  }
  // Rounds up to a multiple of 4: 0x1002 reads at 0x1004, and 0x1004 stays.
  const u32 at = (self->script_pos + 3) & ~3u;
  if (!in_file(at, 4)) {
    script_stop(self, "runs past the end of the trigger file");
    return 0;
  }
  self->script_pos = at + 4;
  return psx_ref<u32>(at);
}

u32 script_string(CBaddy* self) {
  const u32 start = self->script_pos;
  if (sub.on) return 0;
  for (u32 at = start; in_file(at, 1); ++at)
    if (psx_ref<u8>(at) == 0) {
      // A NUL at 0x1003 continues at 0x1004, one at 0x1004 at 0x1006.
      self->script_pos = (at + 2) & ~1u;
      return start;
    }
  script_stop(self, "has a string that runs past the end of the trigger file");
  return 0;
}
