// The memory-card screens' drawing: the 512-wide in-game screen, and the 640-wide screen of the
// shell's load screens, whose texts are dirty rectangles over a static background (each text
// captures the screen under it when first met and is erased by drawing the capture back).
#include <cstdio>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/object/object.h"
#include "game/engine/text/text.h"
#include "game/frontend/card/card.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/widgets/widgets.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

// Indices for Front_Text. TEXT_SCROLL is used as a format string, and one of the three direction
// texts fills its place.
enum : u32 {
  TEXT_NO_REPLAYS = 2, TEXT_NO_CAREERS = 3, TEXT_FILE_BY_THAT = 5, TEXT_NAME_EXISTS = 6, TEXT_ENTER_NAME = 12,
  TEXT_SAVE_COMPLETED = 51, TEXT_LOAD_FAILED = 52, TEXT_SCROLL = 73, TEXT_UP = 74, TEXT_DOWN = 75,
  TEXT_UP_OR_DOWN = 76, TEXT_DO_NOT_REMOVE = 125, TEXT_MEMORY_CARD = 126, TEXT_CHECKING = 127,
  TEXT_OVERWRITE = 137, TEXT_NOW_SAVING = 140, TEXT_SAVE_FAILED = 141, TEXT_CARD_ERROR = 144,
};
// The erase steps of the 640-wide screen.
constexpr s32 ERASE_FIRST = 24, ERASE_SECOND = 25, ERASE_LAST = 26;
constexpr s32 kShellScale = 200, kGameScale = 256;
constexpr char kLoadingVideo[] = "loading video file", kVideoLoaded[] = "Video loaded",
               kLoadingGame[] = "loading saved game";

struct Rgb {
  u8 r, g, b;
};
constexpr Rgb kCursor{182, 132, 36}, kPlace{122, 122, 122};

void text_at(s32 y, const char* text) { Mess_DrawText(GMemCardWidth / 2, y, text, 0, 0, 256, false); }
void text_at(s32 y, u32 index) { text_at(y, Front_Text(index)); }
// The width given to Front_InitMemCardMenus is the only mark that tells the in-game screens from
// the shell's.
bool in_game() { return GMemCardWidth == 512; }
const char* no_files_text() { return Front_Text(GLoadAction == LOAD_ACTION_CAREER ? TEXT_NO_CAREERS : TEXT_NO_REPLAYS); }

// The name entry's ten places: an underline each and the letter over it.
void name_places() {
  const s32 x = GMemCardWidth / 2;
  for (s32 i = 0; i < CARD_NAME_CHARS; ++i) {
    // On the 512-wide screen x is 256, so the places run from 106 to 376 in steps of 30.
    const s32 px = x - 150 + 30 * i;
    const Rgb c = i == GNameCursor ? kCursor : kPlace;
    Mess_SetRGB(c.r, c.g, c.b, 0);
    Mess_SetScale(kGameScale);
    Mess_DrawText(px, 100, "_", 0, 0, 256, false);
    const char letter[2] = {GNameEntry[i], 0};
    if (letter[0]) {
      // The letter under the cursor swells after a change and shrinks back: a blink of 16 gives a
      // scale of 256 + 96 = 352.
      if (i == GNameCursor) Mess_SetScale(kGameScale + 6 * GTextCursorBlink);
      Mess_DrawText(px, 92, letter, 0, 0, 256, false);
    }
    // Counts down once for each place and not once for each frame, so a blink of 16 drops to 6 in
    // the first drawing and runs out during the second.
    if (GTextCursorBlink > 0) GTextCursorBlink = GTextCursorBlink - 1;
  }
  Mess_SetScale(kGameScale);
  RGBGrey();
}

// Texts are matched by address, not by content. A buffer such as GScrollHint therefore keeps its
// single entry when its wording changes, while equal words at another address would get an entry
// of their own.
SDirtyText* dirty_text_of(const char* text) {
  const s32 count = GDirtyTextCount < DIRTY_TEXTS ? GDirtyTextCount : DIRTY_TEXTS;
  for (s32 i = 0; i < count; ++i)
    if (GDirtyTexts[i].text == psx_addr(text)) return &GDirtyTexts[i];
  return nullptr;
}

void text_640(s32 y, const char* text) { Front_DirtyRectText(320, y, text); }
void text_640(s32 y, u32 index) { text_640(y, Front_Text(index)); }

// The list of saves: five names at a time from the scroll position, the blinking scroll hint.
void load_list() {
  const s32 lines = GLoadCount < LOAD_LINES ? GLoadCount : LOAD_LINES;
  if (!GLoadMenu) {
    auto* menu = VerticalMenu_VerticalMenu(static_cast<VerticalMenu*>(at::CClass_New(sizeof(VerticalMenu))), 100, 398,
                                           15, reinterpret_cast<const char**>(&GLoadNamePtrs[0]), lines, nullptr,
                                           nullptr, 0);
    GLoadMenu = psx_addr(menu);
    // The up-or-down wording goes in first, so the captured area is sized for it. The later
    // wordings share the buffer and hence this same capture.
    std::snprintf(GScrollHint, sizeof GScrollHint, Front_Text(TEXT_SCROLL), Front_Text(TEXT_UP_OR_DOWN));
    text_640(380, GScrollHint);
  }
  auto* menu = psx_ptr<VerticalMenu>(GLoadMenu);
  const s32 selected = VerticalMenu_getSelected(menu);
  for (s32 line = 0; line < lines; ++line) {
    const s32 name = GLoadScroll + line;
    if ((line != selected || GLoadScrolled) && name >= 0 && name < GLoadCount)
      VerticalMenu_setString(menu, line, GLoadNames + name * LOAD_NAME_BYTES);
  }
  if (GLoadCount > LOAD_LINES) {
    // With eight saves and five lines, scroll 0 offers only down, 1 and 2 offer both ways, and 3
    // offers only up.
    const u32 way = GLoadScroll <= 0 ? TEXT_DOWN : GLoadScroll >= GLoadCount - LOAD_LINES ? TEXT_UP : TEXT_UP_OR_DOWN;
    std::snprintf(GScrollHint, sizeof GScrollHint, Front_Text(TEXT_SCROLL), Front_Text(way));
    // Draws the hint for 60 of every 80 logic steps; it is left out during the first 20.
    if ((LogicSteps / 20) % 4 != 0) text_640(380, GScrollHint);
  }
  vcall<VTABLE_AT_FRONT_END, VSLOT_DRAW>(menu);
  if (in_game()) Front_PrintGoBackSelect();
}

// A career's load: the list and its scroll hint go from both buffers, then "loading saved game"
// for four frames. The text is held as the screen's other texts are (the screen under it
// captured first), so that the erase steps of "memory card error" and the way out of the
// screens take it away again rather than leave it on the shell's background.
void career_loading_frames() {
  for (s32 i = 0; i < 2; ++i) {
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    Front_RestoreBackground();
    if (GLoadMenu) VerticalMenu_erase(psx_ptr<VerticalMenu>(GLoadMenu));
    at::Screen_FlipWithHook();
  }
  // Waits until the drawing is finished, so that the capture below takes the screen with the list
  // already erased.
  at::DrawSync(0);
  // The call for an unknown text captures the background without drawing. The test keeps a
  // repeated visit from drawing the text here as well as in the loop.
  if (!dirty_text_of(kLoadingGame)) Front_DirtyRectText(320, 240, kLoadingGame);
  for (s32 i = 0; i < 4; ++i) {
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    Mess_DrawText(320, 240, kLoadingGame, 0, 0, 256, false);
    at::Screen_FlipWithHook();
  }
  // Leaves the erase under way: the next state's first call finds ERASE_FIRST, the second
  // ERASE_SECOND, and the third drops the captures and draws.
  GHiResShown = ERASE_FIRST;
}

// The texts of a new state replace the old ones after three erase steps; false while erasing.
bool ready_to_draw(s32 state) {
  // Going from state 20 to 22, three calls each restore the background and return false while
  // GHiResShown runs through 24, 25 and 26. The fourth deletes the captures, records 22 and lets
  // the new texts be drawn.
  if (state == GHiResShown) {
    Front_RestoreBackground();
    return true;
  }
  // States 15 and 16 draw the same texts, so leaving 15 needs no erase and the captures stay in
  // use.
  if (GHiResShown == 15) {
    GHiResShown = state;
    return true;
  }
  if (GHiResShown == ERASE_LAST) {
    Front_DeleteMemCardItems();
    GHiResShown = state;
    return true;
  }
  Front_RestoreBackground();
  GHiResShown = GHiResShown == ERASE_FIRST ? ERASE_SECOND : GHiResShown == ERASE_SECOND ? ERASE_LAST : ERASE_FIRST;
  return false;
}

}  // namespace

void RGBRed() { Mess_SetRGB(96, 96, 96, 0); }
void RGBGrey() { Mess_SetRGB(96, 96, 96, 0); }

// The first call for a text only captures the screen under it; the text itself appears from the
// next call on. The pointer must stay the same between calls. Once the table is full, a new text
// is neither captured nor drawn.
void Front_DirtyRectText(s32 x, s32 y, const char* text) {
  if (dirty_text_of(text)) {
    Mess_DrawText(x, y, text, 0, 0, 256, false);
    return;
  }
  if (GDirtyTextCount < 0 || GDirtyTextCount >= DIRTY_TEXTS) return;
  SDirtyText& r = GDirtyTexts[GDirtyTextCount];
  const s32 w = Mess_TextWidth(text), h = Mess_TextHeight(text);
  r.text = psx_addr(text);
  // x is the middle of the text and y its bottom edge. A text 100 wide and 16 high at (320, 220)
  // is captured from (270, 204), 104 by 20 with the margin of 4.
  r.x = static_cast<s16>(x - w / 2);
  r.y = static_cast<s16>(y - h);
  r.sprite = psx_addr(Sprite_NewCapture(r.x, r.y, w + 4, h + 4, 1, 32, 128));
  // State 2 marks an entry as holding a capture, which Front_RestoreBackground requires before it
  // draws one.
  r.state = 2;
  GDirtyTextCount = GDirtyTextCount + 1;
}

// Draws the captures back over the texts but keeps the entries, so it can run on every frame.
void Front_RestoreBackground() {
  const s32 count = GDirtyTextCount < DIRTY_TEXTS ? GDirtyTextCount : DIRTY_TEXTS;
  for (s32 i = 0; i < count; ++i) {
    const SDirtyText& r = GDirtyTexts[i];
    if (r.state == 2 && r.sprite) Sprite_draw(psx_ptr<Sprite>(r.sprite), r.x, r.y, 0, -1, -1, -1);
  }
}

// Frees the capture sprites and empties the table. A text drawn after this is new again and
// captures whatever is then on the screen, so the old texts must already be erased.
void Front_DeleteMemCardItems() {
  const s32 count = GDirtyTextCount < DIRTY_TEXTS ? GDirtyTextCount : DIRTY_TEXTS;
  for (s32 i = 0; i < count; ++i) {
    SDirtyText& r = GDirtyTexts[i];
    if (r.sprite) vdelete<VTABLE_AT_FRONT_END>(psx_ptr<Sprite>(r.sprite));
    r.sprite = 0;
    r.state = 0;
  }
  GDirtyTextCount = 0;
}

// Clearing the address matters as much as deleting the menu: load_list builds a new one only when
// it finds 0.
void Front_DeleteMemCardMenus() {
  if (GLoadMenu) vdelete<VTABLE_AT_FRONT_END>(psx_ptr<VerticalMenu>(GLoadMenu));
  GLoadMenu = 0;
}

void Front_MemCardDisplay() {
  Mess_SetScale(kGameScale);
  Mess_SetTextJustify(0);
  RGBGrey();
  switch (GMemCardState) {
    case 2:
      text_at(40, TEXT_ENTER_NAME);
      name_places();
      Front_PrintGoBackSelect();
      break;
    case 3:
      text_at(50, TEXT_FILE_BY_THAT);
      text_at(76, TEXT_NAME_EXISTS);
      text_at(102, TEXT_OVERWRITE);
      Front_PrintGoBackSelect();
      if (CMenu* menu = Front_Menu(GYesNoMenu)) {
        menu->y = 145;
        CMenu_Display(menu);
      }
      break;
    case 4: text_at(110, TEXT_NOW_SAVING); break;
    case 6:
      text_at(110, TEXT_SAVE_FAILED);
      Front_PrintCentredPrompt(Front_Text(TEXT_CONTINUE));
      break;
    case 7:
      text_at(110, TEXT_SAVE_COMPLETED);
      Front_PrintCentredPrompt(Front_Text(TEXT_CONTINUE));
      break;
    case 19:
      text_at(110, no_files_text());
      // In the shared states the prompt is drawn only on the in-game screen.
      if (in_game()) Front_PrintCentredPrompt(Front_Text(TEXT_CONTINUE));
      break;
    case 20:
      if (in_game()) Front_PrintGoBackSelect();
      break;
    case 21: text_at(110, kLoadingVideo); break;
    case 22:
      text_at(110, TEXT_LOAD_FAILED);
      if (in_game()) Front_PrintCentredPrompt(Front_Text(TEXT_CONTINUE));
      break;
    default: break;
  }
}

void Front_MemCardHiResDisplay() {
  const s32 state = GMemCardState;
  Mess_SetScale(kShellScale);
  Mess_SetTextJustify(0);
  RGBGrey();
  // A career load draws its own frames and sets GHiResShown itself, so it has to leave before
  // ready_to_draw.
  if (state == 21 && GLoadAction == LOAD_ACTION_CAREER) {
    career_loading_frames();
    return;
  }
  // After a change of state nothing new is drawn until the old texts are erased.
  if (!ready_to_draw(state)) return;
  switch (state) {
    case 15:
    case 16:
      text_640(180, TEXT_CHECKING);
      text_640(280, TEXT_DO_NOT_REMOVE);
      text_640(332, TEXT_MEMORY_CARD);
      break;
    case 19:
      text_640(220, no_files_text());
      break;
    case 20: load_list(); break;
    case 21:
      text_640(220, kLoadingVideo);
      text_640(280, TEXT_DO_NOT_REMOVE);
      text_640(332, TEXT_MEMORY_CARD);
      break;
    case 22: text_640(220, TEXT_CARD_ERROR); break;
    case 23: text_640(220, kVideoLoaded); break;
    default: break;
  }
}
