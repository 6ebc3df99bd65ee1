// What the front end's screens share: a button's press on either pad (tested, cleared or taken),
// the menus' sounds at their volume, an index wrapped round a count, and a font unloaded by name.
#pragma once

#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "runtime/core/types.h"

inline constexpr s32 FRONT_SOUND_VOLUME = 0x2000;

inline void front_sound(s32 sound, s32 volume = FRONT_SOUND_VOLUME) { at::SFX_PlayX(sound, volume, 0); }

// The button's press began on either pad.
inline bool front_pressed(int button) { return Controls[0].button[button].pressed || Controls[1].button[button].pressed; }
inline void front_unpress(int button) { Controls[0].button[button].pressed = Controls[1].button[button].pressed = 0; }
// A press on either pad, consumed.
inline bool front_take_press(int button) {
  const bool pressed = front_pressed(button);
  front_unpress(button);
  return pressed;
}

// v within 0..n-1, counted round from either end (0 for an empty count).
inline s32 wrap_index(s32 v, s32 n) { return n > 0 ? ((v % n) + n) % n : 0; }

// Makes the named font current and unloads it.
inline void front_unload_font(const char* name) {
  Mess_SetCurrentFont(const_cast<char*>(name));
  Mess_UnloadFont();
}
