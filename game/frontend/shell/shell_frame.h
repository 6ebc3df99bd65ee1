// What the shell's screens share besides the front end's helpers: both pads' presses cleared,
// files loaded whole and the sprites kept in PS1 words.
#pragma once

#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/frontend/shell/shell.h"
#include "game/frontend/widgets/screen_helpers.h"
#include "game/frontend/widgets/widgets.h"
#include "runtime/vcall/psx_vcall.h"

inline void shell_clear_presses() {
  Pad_ClearTriggers(&Controls[0]);
  Pad_ClearTriggers(&Controls[1]);
}
inline bool pad2_present() { return Controls[1].connection != 0; }

// A sprite kept in a PS1 word.
inline Sprite* sprite_at(u32 word) { return psx_ptr<Sprite>(word); }
inline void delete_sprite(u32& word) {
  vdelete<VTABLE_AT_FRONT_END>(psx_ptr<Sprite>(word));
  word = 0;
}
// The runner's selected entry, for traces.
extern s32 shell_selected_entry;
// A file read whole into a heap block; null (with a line) when it is missing.
void* shell_load_file(const char* name);
// The text of GFrontText at an index ("" for an empty row).
const char* front_text(s32 index);
