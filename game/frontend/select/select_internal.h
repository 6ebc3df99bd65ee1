// What the two skater selects share inside the module: their drawing helpers (texts in a font,
// bar rows, pictures made and dropped), the press reading and the hidden slot's rule.
#pragma once

#include "game/engine/text/text.h"
#include "game/frontend/select/select.h"
#include "game/frontend/shell/shell_frame.h"
#include "game/frontend/widgets/widgets.h"

namespace select_screen {

inline constexpr s32 SOUND_SLIDE = 148;
inline constexpr s32 ROSTER_BIO_LINES = 6;
inline constexpr s32 MAX_BAR_SEGMENTS = 20;  // a roster value beyond it draws no more segments

struct Colour {
  u8 r, g, b;
};
inline constexpr Colour kGrey = {128, 128, 128};
inline constexpr Colour kGold = {250, 190, 60};

// A text in a font: justify 0 centred, 1 left.
void draw_text(const char* font, s32 x, s32 y, const char* text, Colour c, u8 justify);
// A text's y so that its middle lies on `centre`: centre + height above the baseline - height / 2.
s32 text_middle_y(const char* font, s32 centre, const char* text);
// One bar row: `count` segments of a picture from x in steps, each with its top at y minus half
// the picture's height; gives the x after the last segment.
s32 draw_bar_segments(Sprite* bar, s32 x, s32 y, s32 count, s32 step);
// The personal data lines of a roster slot (age, country, home town, years, stance, height).
const char* bio_line(s32 slot, s32 line);
// The display name of a slot.
const char* display_name(s32 slot);

Sprite* file_sprite(const char* file, bool keep_in_memory);
Sprite* capture(s32 x, s32 y, s32 w, s32 h, s32 pack, s32 slice_w, s32 slice_h);
void drop(Sprite*& s);
void drop(EraseSprite*& s);
void drop(PadBuffer*& p);
PadBuffer* new_pad_buffer(s32 player);

// The start of a select's frame: the music, the pads, the idle time; false when the attract flag
// rose (the screen ends), else the engine's frame hook has run.
bool frame_begins();
// One step of the screen's background loading: its models, then the next screen's files.
void continue_loading(const PreviewSpool& spool);

// A draw area of the whole screen linked at the head of an entry of the current table: what is
// linked at that entry and below draws anywhere on the screen.
void add_full_draw_area(u32 entry);
// The entry above the texts' entries 0 and 1: a whole-screen draw area there ends a preview
// window's clipping before the texts.
inline constexpr u32 kAboveTextLayers = 2;

// The next slot of the ring of `count` slots in a direction (+1 or -1).
inline s32 step_slot(s32 slot, s32 direction, s32 count) {
  slot += direction;
  if (slot >= count) return 0;
  if (slot < 0) return count - 1;
  return slot;
}

}  // namespace select_screen
