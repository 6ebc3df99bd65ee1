// The skater selects' drawing helpers and the start of their frames.
#include "game/frontend/select/select_internal.h"

#include "game/engine/game/game.h"
#include "game/engine/object/object.h"
#include "game/frontend/resources/resources.h"
#include "runtime/vcall/psx_vcall.h"

namespace select_screen {

// Wraps the engine's text, sprite and pad calls for the skater selects and starts their frames.
// Font, colour and justification are state held by the text module, so they are set before each
// draw; measuring a text also changes the current font.
void draw_text(const char* font, s32 x, s32 y, const char* text, Colour c, u8 justify) {
  Mess_SetCurrentFont(const_cast<char*>(font));
  Mess_SetRGB(c.r, c.g, c.b, 0);
  Mess_SetTextJustify(justify);
  Mess_DrawText(x, y, text, 1, 0, 256, false);
}

s32 text_middle_y(const char* font, s32 centre, const char* text) {
  Mess_SetCurrentFont(const_cast<char*>(font));
  // With centre 100, 12 above the baseline and height 16, y is 100 + 12 - 8 = 104.
  return centre + Mess_TextHeightAboveBaseline(text) - Mess_TextHeight(text) / 2;
}

s32 draw_bar_segments(Sprite* bar, s32 x, s32 y, s32 count, s32 step) {
  if (!bar) return x;
  // Capping before the loop also limits the returned x: 25 segments in steps of 8 from x 100 draw
  // 20 and return 260.
  if (count > MAX_BAR_SEGMENTS) count = MAX_BAR_SEGMENTS;
  for (s32 i = 0; i < count; ++i, x += step) Sprite_draw(bar, x, y - bar->height / 2, 0, -1, -1, -1);
  return x;
}

const char* bio_line(s32 slot, s32 line) {
  const SRosterRecord& r = roster_row(slot);
  const u32 lines[ROSTER_BIO_LINES] = {r.age, r.country, r.home_town, r.years_pro, r.stance, r.height};
  // The range is tested before the array is read, so a line outside 0 to 5 gives an empty text.
  return line >= 0 && line < ROSTER_BIO_LINES ? Roster_Text(lines[line]) : "";
}

const char* display_name(s32 slot) { return Roster_Text(roster_row(slot).display_name); }

Sprite* file_sprite(const char* file, bool keep_in_memory) {
  Sprite* s = Sprite_New(file, 1, 32, 128);
  if (s && !keep_in_memory) Sprite_removeFromMemory(s);
  return s;
}

Sprite* capture(s32 x, s32 y, s32 w, s32 h, s32 pack, s32 slice_w, s32 slice_h) {
  return Sprite_NewCapture(x, y, w, h, pack, slice_w, slice_h);
}

void drop(Sprite*& s) {
  vdelete<VTABLE_AT_FRONT_END>(s);
  // The pointer is taken by reference, so the caller's own copy is cleared and keeps no deleted
  // address.
  s = nullptr;
}
void drop(EraseSprite*& s) {
  vdelete<VTABLE_AT_FRONT_END>(s);
  s = nullptr;
}
void drop(PadBuffer*& p) {
  vdelete<VTABLE_AT_FRONT_END>(p);
  p = nullptr;
}

bool frame_begins() {
  Shell_SetMusic();
  Pad_Update();
  Shell_IdleTimeout();
  // Tested after the idle check, so a flag raised there skips the engine's hook in the same frame.
  if (GAttractFlag) return false;
  at::Game_FrameHook();
  return true;
}

void continue_loading(const PreviewSpool& spool) {
  if (!*spool.all_spooled)
    preview_spool_step(spool);
  else
    Shell_ContinueLoading();
}

PadBuffer* new_pad_buffer(s32 player) {
  auto* p = static_cast<PadBuffer*>(at::CClass_New(sizeof(PadBuffer)));
  return PadBuffer_PadBuffer(p, player);
}

}  // namespace select_screen
