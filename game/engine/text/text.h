// Text: the loaded .fnt fonts and the built-in sprite fonts, drawing strings with justification,
// colour and scale, the message queue with its falling texts, and the sprite-font text queue.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// Fonts and the text state shared by every drawing call.
PSX_VAR(s32, FontSlotsUsed, 0x800d15e0);  // one more than the highest slot handed out
PSX_VAR(s32, CurrentFont, 0x800d15e4);
PSX_VAR(u8, TextJustify, 0x800d15f0);       // 0 centre, 1 left, 2 right
PSX_VAR(u32, TextColour, 0x800d15f4);       // r, g, b and a primitive code byte
PSX_VAR(u16, TextScale, 0x800d15f8);        // of the built-in sprite font, 256 = 1.0
PSX_VAR(u16, TextOTLayer, 0x800d15fa);      // the ordering-table entry of the glyphs
PSX_VAR(u8, UseFntFonts, 0x800d1602);       // 1 once the first .fnt font is loaded
PSX_VAR(u32, SavedTextColour, 0x800d2204);  // what a closing bracket restores

// Messages (newest first) and the falling text that Mess_DrawText uses (0 for none).
PSX_VAR(u32, MessageList, 0x800d15ec);
PSX_VAR(u32, CurrentFallingText, 0x800d15e8);
// The sprite-font text queue: the slot holding its end marker, and the next free byte of the
// number buffer.
PSX_VAR(u32, FontQueueEnd, 0x800d1aec);
PSX_VAR(u32, FontNumberNext, 0x800d1af0);
