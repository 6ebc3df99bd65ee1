// The in-game screens' text drawing: their colours, a text at a place, and the prompts along
// the bottom of the screen.
#pragma once

#include "game/engine/text/text.h"
#include "game/frontend/ingame/ingame.h"

namespace ingame_text {

struct Rgb {
  u8 r, g, b;
};
inline constexpr Rgb kTitle{182, 132, 36}, kBody{122, 122, 122}, kPrompt{150, 100, 25}, kWarning{180, 10, 10};

inline void colour(Rgb c) { Mess_SetRGB(c.r, c.g, c.b, 0); }
inline void text_at(s32 x, s32 y, const char* text) { Mess_DrawText(x, y, text, 0, 0, 256, false); }
inline void text_at(s32 x, s32 y, u32 index) { text_at(x, y, Front_Text(index)); }

// A prompt centred on x along the bottom line, small, in the prompt colour.
inline void prompt(s32 x, const char* text) {
  Mess_SetTextJustify(1);
  Mess_SetScale(192);
  colour(kPrompt);
  text_at(x, 214, text);
  Mess_SetTextJustify(0);
  Mess_SetScale(256);
}
inline void Front_PrintCentredPrompt(u32 text) { ::Front_PrintCentredPrompt(Front_Text(text)); }

}  // namespace ingame_text
