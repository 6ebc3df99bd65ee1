// CMenu: the in-game text menu, its lines growing toward their target scales, navigation with a
// shared auto-repeat, and the red pointer triangles beside one line.
#include "game/engine/display/display.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/engine/utils/utils.h"
#include "game/frontend/widgets/screen_helpers.h"
#include "game/frontend/widgets/widgets.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/log/log.h"

namespace {

// Keeps a fixed array of text lines, each with a current scale and a target scale. Moving the
// selection changes just the targets; CMenu_Update then brings the scales toward them a step per
// call, and CMenu_Display draws whatever scale it finds. A menu is built by the constructor,
// filled with CMenu_AddEntry, and then updated and displayed in turn. The auto-repeat counter is
// global, so all menus share it and a direction held across a change of menu goes on repeating.
constexpr u8 kSelectedRgb[3] = {182, 132, 36};
constexpr u8 kNormalRgb[3] = {122, 122, 122};
constexpr s16 kScaleStep = 40;
// Counted in updates: a held direction moves at counts 0, 16, 20, 24 and so on.
constexpr s32 kRepeatDelay = 16, kRepeatEvery = 4;

bool held_on_either_pad(int button) { return Controls[0].button[button].held || Controls[1].button[button].held; }

// The next line from `from` (backward or forward, wrapping) that passes `ok`, the line itself
// last; -1 when none does.
template <class Ok>
s32 step(const CMenu* self, s32 from, s32 direction, Ok ok) {
  const s32 n = self->count;
  for (s32 k = 1; k <= n; ++k) {
    const s32 i = wrap_index(from + direction * k, n);
    if (ok(self->lines[i])) return i;
  }
  return -1;
}

// Only targets change here, so the lines shrink and grow over the next updates. The old line's
// target is written before the new one's: when the search comes back to the same line, the
// selected scale must be the one that remains.
void move(CMenu* self, s32 direction) {
  const s32 to = step(self, self->selected, direction,
                      [](const CMenuLine& l) { return l.shown && l.selectable; });
  if (to < 0) return;  // no line to go to: the selection stays
  CMenuLine& from = self->lines[self->selected];
  from.target = from.normal_scale;
  self->selected = u8(to);
  self->lines[to].target = self->lines[to].selected_scale;
  front_sound(6);
}

// Two flat red triangles pointing at the line from both sides, over everything at entry 0.
void draw_pointers(s32 x, s32 y, s32 f) {
  // Checks the room for both triangles at once, so that one is not drawn without the other.
  if (u64(PrimPtr) + 2 * sizeof(POLY_F3) > u64(PrimLimit)) return;
  for (s32 side : {-1, 1}) {
    POLY_F3* t = psx_ptr<POLY_F3>(PrimPtr);
    PrimPtr += sizeof(POLY_F3);
    set_packet_words(t, 4);
    t->r0 = 255, t->g0 = 0, t->b0 = 0;
    t->code = 0x20;
    // The tip lies f from the centre and the base 20 further out. With x = 256 and f = 60 the
    // right pointer runs from 316 to 336 and the left one from 196 to 176.
    const s32 tip = x + side * f, back = tip + side * 20;
    t->x0 = s16(tip), t->y0 = s16(y);
    t->x1 = s16(back), t->y1 = s16(y - 6);
    t->x2 = s16(back), t->y2 = s16(y + 6);
    at::AddPrim(&CurDispBuf->ot[0], t);
  }
}

}  // namespace

CMenu* CMenu_CMenu(CMenu* self, s32 x, s32 y, u8 justify, s32 selected_scale, s32 normal_scale, s32 spacing) {
  self->vtable = CMenu_vtable_addr;
  self->justify = justify;
  self->selected = 0;
  self->pointers_on = 0;
  self->pointer_line = 0;
  self->count = 0;
  self->x = x;
  self->y = y;
  self->spacing = spacing;
  // Prepares the unused slots as well, since CMenu_AddEntry sets neither colours nor scales.
  for (CMenuLine& l : self->lines) {
    l = CMenuLine{};
    for (int k = 0; k < 3; ++k) l.selected_rgb[k] = kSelectedRgb[k], l.normal_rgb[k] = kNormalRgb[k];
    l.fade = 128;
    l.selected_scale = s16(selected_scale);
    l.normal_scale = s16(normal_scale);
  }
  // Has to follow the loop, because it copies the scales just stored there.
  CMenu_SetLine(self, 0);
  return self;
}

void CMenu_Destructor(CMenu* self, s32 flags) {
  self->vtable = FrontEndCClass_vtable_addr;
  // Bit 0 of the flags asks for the object's memory to be freed too; without it the storage stays
  // with the caller.
  if (flags & 1) at::CClass_Delete(self);
}
PSX_VSLOT(0x8009e538, 1, "CMenu::~CMenu", CMenu_Destructor);

void CMenu_AddEntry(CMenu* self, const char* text) {
  if (self->count >= CMENU_LINES) {
    LOG_UP_TO(8, "frontend: a menu holds %u lines; \"%s\" is left out", CMENU_LINES, text ? text : "");
    return;
  }
  CMenuLine& l = self->lines[self->count++];
  // Keeps the caller's pointer, not a copy: the text must outlive the menu or at least its last
  // use.
  l.text = const_cast<char*>(text);
  l.shown = 1;
  l.selectable = 1;
  l.extra_height = 0;
}

// Answers 0 both for the first line and for a text that is not found, so callers should pass a
// text the menu holds.
s32 CMenu_FindEntry(CMenu* self, const char* text) {
  for (s32 i = 0; i < self->count && i < s32(CMENU_LINES); ++i)
    if (Utils_CompareStrings(text, self->lines[i].text, u32(-1))) return i;
  return 0;
}

void CMenu_EntryOn(CMenu* self, const char* text) { self->lines[CMenu_FindEntry(self, text)].shown = 1; }
void CMenu_EntryOff(CMenu* self, const char* text) { self->lines[CMenu_FindEntry(self, text)].shown = 0; }
s32 CMenu_IsEntryOn(CMenu* self, const char* text) { return self->lines[CMenu_FindEntry(self, text)].shown == 1; }

s32 CMenu_ChoiceIs(CMenu* self, const char* text) {
  // The remainder keeps the index inside the array even if selected was set past its end.
  return Utils_CompareStrings(self->lines[self->selected % CMENU_LINES].text, text, u32(-1));
}

// Sets scale and target together, so the lines jump to their sizes without growing. It covers
// every slot, not just the filled ones, so it also works before entries are added.
void CMenu_SetLine(CMenu* self, u8 line) {
  self->selected = line;
  for (u32 i = 0; i < CMENU_LINES; ++i) {
    CMenuLine& l = self->lines[i];
    l.scale = l.target = i == line ? l.selected_scale : l.normal_scale;
  }
}

void CMenu_CentreY(CMenu* self) {
  s32 shown = 0, extra = 0;
  for (s32 i = 0; i < self->count; ++i)
    if (self->lines[i].shown) ++shown, extra += self->lines[i].extra_height;
  // Puts the middle of the shown lines at 120. Five lines with a spacing of 20 and no extra height
  // give (-80 + 240) / 2 = 80, so they run from 80 to 160.
  self->y = ((1 - shown) * self->spacing - extra + 240) / 2;
}

void CMenu_Update(CMenu* self) {
  if (self->count == 0) return;
  // A stale or too large selection falls back to the first line before it is used as an index.
  if (self->selected >= self->count) self->selected = 0;
  CMenuLine& current = self->lines[self->selected];
  if (!current.shown) {
    // Looks for a shown line and does not ask whether it is selectable, unlike move.
    const s32 to = step(self, self->selected, 1, [](const CMenuLine& l) { return l.shown != 0; });
    if (to >= 0) {  // with no line shown the selection stays
      current.target = current.scale = current.normal_scale;
      self->selected = u8(to);
      self->lines[to].target = self->lines[to].selected_scale;
      // The new line starts from its normal scale and grows, while the hidden one drops to normal
      // at once.
      self->lines[to].scale = self->lines[to].normal_scale;
    }
  }

  const bool up = held_on_either_pad(PAD_MENU_UP), down = held_on_either_pad(PAD_MENU_DOWN);
  if (!up && !down) {
    // Releasing both directions restarts the count, so the next press moves without a delay.
    CMenuRepeat = 0;
  } else {
    const s32 n = CMenuRepeat;
    const bool moves = n == 0 || (n >= kRepeatDelay && n % kRepeatEvery == 0);
    CMenuRepeat = n + 1;
    if (moves && up) move(self, -1);
    if (moves && down) move(self, 1);
  }

  for (s32 i = 0; i < self->count; ++i) {
    CMenuLine& l = self->lines[i];
    // Each step is cut at the target, so a scale cannot swing past it: 100 toward 256 goes 140,
    // 180, 220, 256.
    if (l.scale < l.target)
      l.scale = s16(l.scale + kScaleStep > l.target ? l.target : l.scale + kScaleStep);
    else if (l.scale > l.target)
      l.scale = s16(l.scale - kScaleStep < l.target ? l.target : l.scale - kScaleStep);
  }
}

void CMenu_Display(CMenu* self) {
  Mess_SetTextJustify(self->justify);
  s32 y = self->y;
  for (s32 i = 0; i < self->count; ++i) {
    CMenuLine& l = self->lines[i];
    // Added before the shown test, so a hidden line's extra height still pushes the later ones
    // down, although its spacing is dropped.
    y += l.extra_height;
    if (!l.shown) continue;
    // A line that cannot be selected is drawn at half brightness: a normal colour of 122 becomes
    // 122 * 64 / 128 = 61.
    const u32 brightness = l.selectable ? 128 : 64;
    l.fade = i == self->selected ? 0 : u8(brightness + 60 < 128 ? brightness + 60 : 128);
    // A line without size draws nothing but keeps its place in the column.
    if (l.scale <= 0) {
      y += self->spacing;
      continue;
    }
    Mess_SetScale(l.scale);
    if (i == self->selected)
      Mess_SetRGB(l.selected_rgb[0], l.selected_rgb[1], l.selected_rgb[2], 0);
    else
      Mess_SetRGB(u8(l.normal_rgb[0] * brightness / 128), u8(l.normal_rgb[1] * brightness / 128),
                  u8(l.normal_rgb[2] * brightness / 128), 0);
    // Lines larger than their normal scale go to layer 0, the others to layer 1.
    Mess_SetOTLayer(l.normal_scale >= l.scale ? 1 : 0);
    const s32 width = Mess_DrawText(self->x, y, l.text, 0, 0, 0, false);
    // The pointers are laid out evenly around x, which suits justify 0. Their distance is half the
    // scaled width plus a scaled gap of 14: a width of 100 at scale 256 gives 50 + 14 = 64.
    if (self->pointers_on && i == self->pointer_line && self->justify == 0)
      draw_pointers(self->x, y, width * l.scale / 512 + l.scale * 14 / 256);
    y += self->spacing;
  }
}
