// The in-game screens' text drawing: their colours, a text at a place, and the prompts along
// the bottom of the screen.
#pragma once

#include "game/engine/text/text.h"
#include "game/frontend/ingame/ingame.h"
#include "runtime/core/types.h"

namespace ingame_text {

struct Rgb {
  u8 r, g, b;
};
inline constexpr Rgb kTitle{182, 132, 36}, kBody{122, 122, 122}, kPrompt{150, 100, 25}, kWarning{180, 10, 10};

inline void colour(Rgb c) { Mess_SetRGB(c.r, c.g, c.b, 0); }
inline void text_at(s32 x, s32 y, const char* text) { Mess_DrawText(x, y, text, 0, 0, 256, false); }
inline void text_at(s32 x, s32 y, u32 index) { text_at(x, y, Front_Text(index)); }

// The pad buttons a prompt shows beside its text: frames of the panel's "Buttons" animation.
enum class Icon : u32 { accept = 0, back = 1 };
// A prompt along the bottom line, small, in the prompt colour, with its button's icon at icon_x.
void prompt(s32 x, const char* text, Icon icon, s32 icon_x);
inline void Front_PrintCentredPrompt(u32 text) { ::Front_PrintCentredPrompt(Front_Text(text)); }

}  // namespace ingame_text
