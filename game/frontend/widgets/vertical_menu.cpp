// VerticalMenu and VerticalDialog: the 640x480 screens' menus. They draw into a frame buffer
// that keeps its contents, so each entry's band of background is captured when the menu is made
// and drawn back before the entry's text; the highlight sprites blink beside the current entry
// over captures of what lies under them.
#include <cstring>

#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/text/text.h"
#include "game/frontend/widgets/widgets.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/core/mips_arith.h"
#include "runtime/log/log.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

// The default band runs from 45 to 595, centred on 320.
constexpr s32 kBandWidth = 550, kBandLeft = 45;
// Values of the counter, which falls by one with each VerticalMenu_draw. At 64 and 63 the old
// captures are put back, at 61 new ones are taken, from 60 to 16 the sprites show, at 15 and 14
// the captures cover them, and from 13 to 1 nothing is drawn there. Then it starts again at 60.
constexpr s32 kChanged = 64, kChangedAgain = 62, kCapture = 61, kShown = 60, kBlinkFirst = 16, kBlinkOff = 14;
constexpr u8 kNormal = 122, kDisabled = 64;
constexpr u8 kHighlight[3] = {182, 132, 36};

VerticalMenuEntry& entry(VerticalMenu* self, s32 i) { return self->entries[i]; }
bool valid(const VerticalMenu* self, s32 i) { return i >= 0 && i < self->count; }

// v x hs / s: sizes at the highlight's scale (s is 0 before a font is loaded).
s32 at_highlight(const VerticalMenu* self, s32 v) { return mips_div(v * self->hscale, self->scale); }
// Used both to capture a band and to draw it back, so the two places agree; height is measured
// only in the constructor. With scale 256, hscale 320 and height 20, the top is y - 1 - 12 = y -
// 13.
s32 band_top(const VerticalMenu* self, const VerticalMenuEntry& e) { return e.y - 1 - at_highlight(self, e.height / 2); }
// Distance from the entry's x to the centre of a 44-wide highlight. For width 100 at 1.25 times
// the scale it is 62 + 30 = 92, so the sprites start at x - 114 and x + 70.
s32 half_width(const VerticalMenu* self, const VerticalMenuEntry& e) { return at_highlight(self, e.width / 2) + 30; }

void copy_text(VerticalMenuEntry& e, const char* text) {
  // Clearing all 32 bytes and copying at most 31 keeps the text terminated; a null text becomes an
  // empty one.
  std::memset(e.text, 0, sizeof e.text);
  if (text) std::strncpy(e.text, text, sizeof e.text - 1);
}

void draw_raw(Sprite* s, s32 x, s32 y) {
  if (s) Sprite_draw(s, x, y, 0, -1, 0, 0);
}

void draw_plain_text(const VerticalMenuEntry& e) {
  // The text is centred on y: with height 20 and ascent 18 it is drawn at y + 8.
  const u8 c = e.disabled ? kDisabled : kNormal;
  Mess_SetRGB(c, c, c, 0);
  Mess_DrawText(e.x, e.y + e.ascent - e.height / 2, e.text, 0, 0, 0, false);
}

// The captures under both highlight places of an entry.
void draw_highlight_captures(VerticalMenu* self, const VerticalMenuEntry& e) {
  const s32 hw = half_width(self, e);
  draw_raw(self->left_capture, e.x - 22 - hw, e.y - 34);
  draw_raw(self->right_capture, e.x + hw - 22, e.y - 34);
}

void destroy(Sprite*& s) {
  vdelete<VTABLE_AT_FRONT_END>(s);
  s = nullptr;
}

// The first entry that is not disabled from `from` on (direction 1) or back (-1), wrapping;
// `from` itself last; -1 when every entry is disabled.
s32 first_enabled(const VerticalMenu* self, s32 from, s32 direction) {
  for (s32 k = 1; k <= self->count; ++k) {
    // The second remainder brings negative values into range: from 0 going back with 4 entries, -1
    // becomes 3. At k equal to count, i is from again.
    const s32 i = ((from + direction * k) % self->count + self->count) % self->count;
    if (!self->entries[i].disabled) return i;
  }
  return -1;
}

void step(VerticalMenu* self, s32 direction) {
  // While a change is still being drawn the press is dropped for both pads, because the captures
  // do not yet belong to the current entry.
  if (self->counter > kShown) {
    Pad_ClearTriggers(&Controls[0]);
    Pad_ClearTriggers(&Controls[1]);
    return;
  }
  if (self->count <= 0) return;
  const s32 to = first_enabled(self, self->current, direction);
  if (to >= 0) VerticalMenu_select(self, to);
}

}  // namespace

VerticalMenu* VerticalMenu_VerticalMenu(VerticalMenu* self, s32 top, s32 bottom, s32 gap, const char** texts,
                                        s32 count, const s32* xs, const s32* ys, s32 initial) {
  self->vtable = VerticalMenu_vtable_addr;
  self->gap = gap;
  // entries has room for VMENU_ENTRIES, so 13 becomes 12 and a negative count becomes 0.
  if (count < 0 || count > s32(VMENU_ENTRIES)) {
    log_line("frontend: a menu of %d entries; keeping the first %u", count, VMENU_ENTRIES);
    count = count < 0 ? 0 : s32(VMENU_ENTRIES);
  }
  self->count = count;
  self->scale = s32(Mess_GetFontScale());
  // 320 / 256 is 1.25, so a scale of 256 gives 320.
  self->hscale = (self->scale * 320) >> 8;
  s32 total = 0;
  for (s32 i = 0; i < count; ++i) {
    VerticalMenuEntry& e = entry(self, i);
    copy_text(e, texts[i]);
    e.width = Mess_TextWidth(e.text);
    e.height = Mess_TextHeight(e.text);
    e.x = xs ? xs[i] : 320;
    e.ascent = Mess_TextHeightAboveBaseline(e.text);
    e.disabled = 0;
    total += e.height + gap;
  }
  // Despite its name, this is the top edge of the next entry. The total counts a gap after the
  // last entry too: top 100, bottom 300, gap 10 and two entries of height 20 give 60, so the edge
  // starts at 170 and the entries' y are 180 and 210.
  s32 centre = (top + bottom - total) / 2;
  Mess_SetTextJustify(0);
  for (s32 i = 0; i < count; ++i) {
    VerticalMenuEntry& e = entry(self, i);
    e.y = ys ? ys[i] : centre + e.height / 2;
    centre += gap + e.height;
    // An entry at x 0 or 320 gets the default band; one at 300 gets a band starting at 70.
    e.band_x = e.x == 0 || e.x == 320 ? kBandLeft : e.x - 230;
    // Must come before this entry's text is drawn, or the text would be part of the background put
    // back later.
    e.band = Sprite_NewCapture(e.band_x, band_top(self, e), kBandWidth, at_highlight(self, e.height) + 4, 1, 32, 128);
    at::DrawSync(0);
    draw_plain_text(e);
  }
  self->left = self->right = self->left_capture = self->right_capture = nullptr;
  self->borrowed = 0;
  // Set before the select below, which reads the counter: 0 makes it start the full change at 64.
  // An initial index out of range leaves entry 0 current.
  self->counter = 0;
  self->current = self->previous = valid(self, initial) ? initial : 0;
  VerticalMenu_select(self, initial);
  return self;
}

VerticalDialog* VerticalDialog_VerticalDialog(VerticalDialog* self, s32 top, s32 bottom, s32 gap, const char** texts,
                                              s32 count, const s32* xs, const s32* ys, s32 initial) {
  VerticalMenu_VerticalMenu(self, top, bottom, gap, texts, count, xs, ys, initial);
  // Replaces the table set by the menu's constructor, so the draw row leads to
  // VerticalDialog_draw.
  self->vtable = VerticalDialog_vtable_addr;
  return self;
}

u32 VerticalMenu_Destructor(VerticalMenu* self, s32 flags) {
  // Highlight sprites given through setSprites stay the caller's; the captures and bands are the
  // menu's own.
  if (!self->borrowed) {
    destroy(self->left);
    destroy(self->right);
  }
  destroy(self->left_capture);
  destroy(self->right_capture);
  for (s32 i = 0; i < self->count && i < s32(VMENU_ENTRIES); ++i) destroy(self->entries[i].band);
  self->vtable = FrontEndCClass_vtable_addr;
  if (flags & 1) at::CClass_Delete(self);
  return 0;
}
PSX_C(0x80064720, "VerticalMenu::~VerticalMenu(void)", VerticalMenu_Destructor);

u32 VerticalDialog_Destructor(VerticalDialog* self, s32 flags) {
  // DESTROY_ONLY keeps the memory, which is then freed once, below.
  at::VerticalMenu_Destructor(self, DESTROY_ONLY);
  if (flags & 1) at::CClass_Delete(self);
  return 0;
}
PSX_VSLOT(0x800a2140, 1, "VerticalDialog::~VerticalDialog", VerticalDialog_Destructor);

void VerticalMenu_setSprites(VerticalMenu* self, Sprite* left, Sprite* right) {
  self->borrowed = 1;
  // A sprite already set is kept, so a later call fills only a side that is still null.
  if (!self->left) self->left = left;
  if (!self->right) self->right = right;
}

void VerticalMenu_setDisabled(VerticalMenu* self, s32 i, s32 flag) {
  if (!valid(self, i)) return;
  entry(self, i).disabled = flag ? 1 : 0;
  if (!flag || i != self->current) return;
  // Disabling the current entry moves the selection to the next enabled one below, then above,
  // without wrapping: for entry 2 of 4 it tries 3, 1, 0. If none is left, the current entry stays.
  for (s32 k = i + 1; k < self->count; ++k)
    if (!self->entries[k].disabled) return VerticalMenu_select(self, k);
  for (s32 k = i - 1; k >= 0; --k)
    if (!self->entries[k].disabled) return VerticalMenu_select(self, k);
}

void VerticalMenu_select(VerticalMenu* self, s32 i) {
  if (!valid(self, i) || entry(self, i).disabled) return;
  self->previous = self->current;
  self->current = i;
  // During a change the captures are not yet those of the entry being left, so 62 skips the steps
  // that would put them back there.
  self->counter = self->counter <= kShown ? kChanged : kChangedAgain;
}

s32 VerticalMenu_getSelected(VerticalMenu* self) { return self->current; }
void VerticalMenu_up(VerticalMenu* self) { step(self, -1); }
void VerticalMenu_down(VerticalMenu* self) { step(self, 1); }

void VerticalMenu_setString(VerticalMenu* self, s32 i, const char* text) {
  if (!valid(self, i)) return;
  copy_text(entry(self, i), text);
  // Selecting the entry again makes previous equal to current, so draw covers the old highlights
  // at the old width before measuring the new text.
  if (self->counter <= kShown && i == self->current) VerticalMenu_select(self, i);
}

void VerticalMenu_erase(VerticalMenu* self) {
  // Above kShown the captures may belong to another entry, so they are not drawn.
  if (self->counter <= kShown && valid(self, self->current)) draw_highlight_captures(self, entry(self, self->current));
  for (s32 i = 0; i < self->count; ++i) draw_raw(self->entries[i].band, self->entries[i].band_x, band_top(self, self->entries[i]));
}

void VerticalMenu_draw(VerticalMenu* self) {
  Mess_SetTextJustify(0);
  // Also needed for the measuring below: widths are kept at the normal scale and enlarged by
  // at_highlight.
  Mess_SetFontScale(u32(self->scale));
  if (self->count <= 0) return;
  if (!valid(self, self->current)) self->current = 0;
  if (!valid(self, self->previous)) self->previous = self->current;
  VerticalMenuEntry& cur = entry(self, self->current);
  if (self->counter == 63 || self->counter == 64) {
    draw_highlight_captures(self, entry(self, self->previous));
    // Must follow the line that puts the captures back, which may need this entry's old width to
    // find their place.
    if (self->counter == 63) cur.width = Mess_TextWidth(cur.text);
  }
  for (s32 i = 0; i < self->count; ++i) {
    VerticalMenuEntry& e = entry(self, i);
    draw_raw(e.band, e.band_x, band_top(self, e));
    if (i == self->current) {
      Mess_SetRGB(kHighlight[0], kHighlight[1], kHighlight[2], 0);
      Mess_SetFontScale(u32(self->hscale));
      // The offset grows with the text: height 20 and ascent 18 give y + 10 at 1.25 times the
      // scale, where the plain text has y + 8.
      Mess_DrawText(e.x, e.y - at_highlight(self, e.height / 2 - e.ascent), e.text, 0, 0, 0, false);
      Mess_SetFontScale(u32(self->scale));
    } else {
      draw_plain_text(e);
    }
  }
  const s32 hw = half_width(self, cur), wide = at_highlight(self, cur.width / 2);
  // Taken before the sprites first show at 60, at the same places draw_highlight_captures uses: 52
  // is the 22 and 30 of the sprite's place, and 8 is 30 - 22.
  if (self->counter == kCapture) {
    destroy(self->left_capture);
    destroy(self->right_capture);
    self->left_capture = Sprite_NewCapture(cur.x - 52 - wide, cur.y - 34, 44, 68, 1, 0, 0);
    self->right_capture = Sprite_NewCapture(cur.x + wide + 8, cur.y - 34, 44, 68, 1, 0, 0);
  }
  if (self->counter >= kBlinkFirst && self->counter <= kShown) {
    if (self->left) Sprite_draw(self->left, cur.x - 22 - hw, cur.y - 34, 0, 128, 128, 128);
    if (self->right) Sprite_draw(self->right, cur.x + hw - 22, cur.y - 34, 0, 128, 128, 128);
  } else if (self->counter == kBlinkOff || self->counter == kBlinkOff + 1) {
    draw_highlight_captures(self, cur);
  }
  // Going from 1 to 0 returns to 60, so a blink lasts 60 draws, 45 of them with the sprites; 61 to
  // 64 come only from a select.
  if (--self->counter <= 0) self->counter = kShown;
}
PSX_VSLOT(0x800a2158, 2, "VerticalMenu::draw", VerticalMenu_draw);

// Draws every entry plain and leaves the counter alone. After a valid initial select it stays at
// 64 while only this draw runs, so up and down are refused.
void VerticalDialog_draw(VerticalDialog* self) {
  Mess_SetTextJustify(0);
  Mess_SetFontScale(u32(self->scale));
  for (s32 i = 0; i < self->count; ++i) {
    VerticalMenuEntry& e = entry(self, i);
    draw_raw(e.band, e.band_x, band_top(self, e));
    draw_plain_text(e);
  }
}
PSX_VSLOT(0x800a2140, 2, "VerticalDialog::draw", VerticalDialog_draw);
