// The interpreter: the script step, ParseScript and SkipToEndif.
#include "game/engine/object/object.h"
#include "game/play/script/script_internal.h"
#include "runtime/vcall/psx_vcall.h"

using namespace script;

void script_take_input(CBaddy* self) {
  self->frame_input = self->input_flags;
  if (self->input_flags & BODY_SIGNAL) {
    self->input_flags &= u16(~BODY_SIGNAL);
    ++self->signal_count;
  }
}

void script_run(CBaddy* self) {
  if (!self->running) return;
  if (self->wait) {
    --self->wait;
    return;
  }
  CBaddy_ParseScript(self, self->script_pos);
}

u32 CBaddy_ParseScript(CBaddy* self, u32 position) {
  self->script_pos = position;
  for (u32 tokens = 0;; ++tokens) {
    if (tokens == SCRIPT_TOKENS_PER_CALL) {
      report(self, "ran 100000 tokens in one frame without yielding; it goes on next frame");
      return 0;
    }
    const u32 at = self->script_pos;
    if (!in_file(at, 2)) {
      script_stop(self, "runs past the end of the trigger file");
      return 0;
    }
    const u16 token = psx_ref<u16>(at);
    if (token == SCRIPT_END) {
      self->running = 0;
      return at;
    }
    self->script_pos = at + 2;
    if (token & 0x4000) {
      if (!vcall<VTABLE_AT_GAME_OBJECT, VSLOT_EXECUTE_COMMAND, s32>(self, token)) return 0;
    } else if (token & 0x2000) {
      vcall<VTABLE_AT_GAME_OBJECT, VSLOT_SET_VARIABLE>(self, token);
    }
    // A script stopped for running out of its file or jumping nowhere yields at once.
    if (!self->running) return 0;
  }
}

// The scan stops on the end token, so that an if-form without its end-if stops the script there
// rather than running into the next node's bytes.
void CBaddy_SkipToEndif(CBaddy* self) {
  for (s32 depth = 0;;) {
    const u32 at = self->script_pos;
    if (!in_file(at, 2)) {
      script_stop(self, "runs past the end of the trigger file");
      return;
    }
    const u16 token = psx_ref<u16>(at);
    if (token == SCRIPT_END) return;
    self->script_pos = at + 2;
    if (token == SCRIPT_ENDIF) {
      if (depth == 0) return;
      --depth;
    } else if (token >= 0x4112 && token <= 0x4116) {
      ++depth;
    }
  }
}
