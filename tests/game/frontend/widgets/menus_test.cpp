// The menus: CMenu's shared auto-repeat, scale steps, centring, its 15 lines and lists with
// nothing to select; VerticalMenu's layout, highlight counter, refused input, blinking and
// disabled entries; and what erasing and destroying leave behind.
#include <gtest/gtest.h>

#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "tests/game/frontend/frontend_test.h"
#include "tools/make_fnt/fnt_writer.h"

namespace {

// The fixture gives each test a loaded font, idle pads and a sound counter, and lets it build
// menus directly instead of through the front end. Tests set the held flags in Controls, call a
// menu's update or draw once per simulated frame, then read the menu's fields or the packets
// linked in the ordering table. Nothing is sent to a screen. CMenuRepeat and Controls are globals
// shared by all menus, so a value left by one test would change when the next one moves, and SetUp
// clears both.
class Menus : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    std::memset(Controls, 0, sizeof(SControl) * 2);
    CMenuRepeat = 0;
    sounds = 0;
    // Stands in for the sound call and counts only sound 6 at volume 0x2000, so any other sound
    // leaves the counter alone.
    psx_test_redirect(at::SFX_PlayX.address, +[](s32 sound, s32 volume, s32) -> u32 {
      if (sound == 6 && volume == 0x2000) ++sounds;
      return 1;
    });
    // Text widths and line heights come from this font, and the scale of 200 set after it is what
    // a VerticalMenu takes as its own, so the font must be current before a menu is built.
    Mess_LoadFont(const_cast<char*>("mainf.fnt"), static_cast<char*>(heap_copy(fnt_build(fnt_test_font(60)))), -1,
                  -1, -1);
    Mess_SetFontScale(200);
  }
  // Tests rely on these numbers: centre x 256, first line at y 40, scale 300 for the selected line
  // and 200 for the others, 20 between lines.
  static CMenu* cmenu(std::initializer_list<const char*> lines) {
    CMenu* m = CMenu_CMenu(static_cast<CMenu*>(CClass_New(sizeof(CMenu))), 256, 40, 0, 300, 200, 20);
    for (const char* l : lines) CMenu_AddEntry(m, l);
    return m;
  }
  // The entries are laid out between y 100 and 398 with gaps of 15. Callers often pass a temporary
  // vector, so the array is gone after the call and only the strings themselves, which are
  // literals, live on.
  static VerticalMenu* vmenu(const std::vector<const char*>& texts, const s32* xs = nullptr, s32 initial = 0) {
    return VerticalMenu_VerticalMenu(static_cast<VerticalMenu*>(CClass_New(sizeof(VerticalMenu))), 100, 398, 15,
                                     const_cast<const char**>(texts.data()), s32(texts.size()), xs, nullptr, initial);
  }
  // Every textured quad of the current table, as drawn (from the last entry down).
  static std::vector<const POLY_FT4*> quads() {
    std::vector<const POLY_FT4*> out;
    // A link holds the low 24 bits of an address, with 0xFFFFFF as the end mark; adding 0x80000000
    // turns it back into an address that can be read.
    for (u32 at = CurDispBuf->ot[DB_OT_ENTRIES - 1] & 0xFFFFFF; at != 0xFFFFFF; at = psx_ref<u32>(at | 0x80000000u) & 0xFFFFFF) {
      const u32 packet = at | 0x80000000u;
      // The top byte of the first word is the packet's length, 9 words for a textured quad.
      // Masking the low two code bits accepts raw and semi-transparent quads too.
      if ((psx_ref<u32>(packet) >> 24) == 9 && (psx_ref<P_TAG>(packet).code & ~3) == 0x2c)
        out.push_back(psx_ptr<const POLY_FT4>(packet));
    }
    return out;
  }
  // Position alone cannot tell an arrow from the saved background drawn in the same place. The
  // colour depth in the texture page can: 0x80 marks an 8-bit picture, while a capture is 16-bit.
  static int quads_at(s32 x, s32 y, bool eight_bit) {
    int n = 0;
    for (const POLY_FT4* q : quads())
      if (q->x0 == x && q->y0 == y && ((q->tpage & 0x180) == 0x80) == eight_bit) ++n;
    return n;
  }
  // Rewinding PrimPtr reuses the packet memory from its start, so a long loop of frames does not
  // run through the buffer.
  static void frame() {
    Screen_ClearOT();
    Gfx2D_ResetDepth();
    PrimPtr = CurDispBuf->prim_start | 0x80000000u;
  }
  static inline int sounds = 0;
};

TEST_F(Menus, AHeldDirectionMovesAtOnceThenAfter16FramesEvery4) {
  CMenu* m = cmenu({"A", "B", "C", "D", "E", "F", "G"});
  Controls[1].button[PAD_MENU_DOWN].held = 1;  // either pad
  std::vector<int> moved;
  u8 line = m->selected;
  for (int f = 0; f < 26; ++f) {
    CMenu_Update(m);
    if (m->selected != line) moved.push_back(f);
    line = m->selected;
  }
  EXPECT_EQ(moved, (std::vector<int>{0, 16, 20, 24}));
  EXPECT_EQ(sounds, 4);
  Controls[1].button[PAD_MENU_DOWN].held = 0;
  // An update with nothing held clears the shared repeat counter. Without it the press of up would
  // fall into the running delay instead of moving at once from 4 to 3.
  CMenu_Update(m);
  EXPECT_EQ(CMenuRepeat, 0);
  Controls[0].button[PAD_MENU_UP].held = 1;
  CMenu_Update(m);
  EXPECT_EQ(m->selected, 3);
  vdelete<VTABLE_AT_FRONT_END>(m);
}

TEST_F(Menus, ScalesStepBy40TowardTheirTargets) {
  CMenu* m = cmenu({"A", "B"});
  EXPECT_EQ(m->lines[0].scale, 300);
  Controls[0].button[PAD_MENU_DOWN].held = 1;
  // The selection moves in the first update and scaling starts in that same update. The last step
  // is cut short at the target: 300, 260, 220, then 200 rather than 180, while the other line goes
  // 240, 280, then 300 rather than 320.
  const s16 want0[] = {260, 220, 200, 200}, want1[] = {240, 280, 300, 300};
  for (int f = 0; f < 4; ++f) {
    CMenu_Update(m);
    EXPECT_EQ(m->lines[0].scale, want0[f]) << f;
    EXPECT_EQ(m->lines[1].scale, want1[f]) << f;
  }
  vdelete<VTABLE_AT_FRONT_END>(m);
}

TEST_F(Menus, CentringCountsShownLinesAndTheirExtraHeights) {
  CMenu* m = cmenu({"A", "B", "C", "D"});
  CMenu_EntryOff(m, "c");  // names compare without case
  EXPECT_EQ(CMenu_IsEntryOn(m, "C"), 0);
  m->lines[1].extra_height = 7;
  m->lines[2].extra_height = 50;  // hidden: not counted
  CMenu_CentreY(m);
  // Three lines are shown, two steps of 20 apart, and only B's extra 7 counts: (-40 - 7 + 240) / 2
  // = 193 / 2, which truncates to 96.
  EXPECT_EQ(m->y, ((1 - 3) * 20 - 7 + 240) / 2);
  EXPECT_EQ(CMenu_FindEntry(m, "d"), 3);
  // An unknown name gives 0, which is also the index of the first line, so the result alone does
  // not tell the two apart.
  EXPECT_EQ(CMenu_FindEntry(m, "none"), 0);
  EXPECT_EQ(CMenu_ChoiceIs(m, "a"), 1);
  vdelete<VTABLE_AT_FRONT_END>(m);
}

TEST_F(Menus, AMenuKeepsItsFirst15LinesAndAListWithNothingToSelectLeavesTheSelection) {
  CMenu* m = cmenu({});
  const char* names[20] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t"};
  for (const char* n : names) CMenu_AddEntry(m, n);
  EXPECT_EQ(m->count, 15);
  // This compares pointers, not characters: the line keeps the caller's string, which must
  // therefore outlive the menu.
  EXPECT_EQ(m->lines[14].text, names[14]);
  for (u32 i = 0; i < 15; ++i) m->lines[i].shown = 0;
  Controls[0].button[PAD_MENU_DOWN].held = 1;
  CMenu_Update(m);  // every line hidden
  EXPECT_EQ(m->selected, 0);
  for (u32 i = 0; i < 15; ++i) m->lines[i].shown = 1, m->lines[i].selectable = 0;
  // Makes the button, still held, count as a new press. Otherwise the update could sit in the
  // repeat delay and never search for a selectable line.
  CMenuRepeat = 0;
  CMenu_Update(m);  // shown, none selectable
  EXPECT_EQ(m->selected, 0);
  EXPECT_EQ(sounds, 0);
  vdelete<VTABLE_AT_FRONT_END>(m);
}

TEST_F(Menus, ThePointerTrianglesPointAtTheLineFromBothSides) {
  CMenu* m = cmenu({"A", "BB"});
  m->pointers_on = 1;
  m->pointer_line = 1;
  m->lines[1].selectable = 0;
  CMenu_Display(m);
  std::vector<u32> at0;  // the triangles among the glyphs at entry 0
  for (u32 p : linked_at(0))
    if ((psx_ref<u32>(p) >> 24) == 4 && psx_ref<P_TAG>(p).code == 0x20) at0.push_back(p);
  ASSERT_EQ(at0.size(), 2u);
  Mess_SetScale(200);
  // Half the text's width at scale 200 (of 256), plus a gap that grows with the scale: 200 * 14 /
  // 256 = 10. Each triangle's tip lies this far from the centre x of 256.
  const s32 f = Mess_TextWidth("BB") * 200 / 512 + 200 * 14 / 256;
  // Packets at one entry are listed with the last linked first, so the right triangle comes before
  // the left.
  const POLY_F3& right = psx_ref<POLY_F3>(at0[0]);
  const POLY_F3& left = psx_ref<POLY_F3>(at0[1]);
  EXPECT_EQ(left.code, 0x20);
  EXPECT_EQ(left.r0, 255);
  EXPECT_EQ(left.x0, 256 - f);
  EXPECT_EQ(left.y0, 60);
  EXPECT_EQ(left.x1, 256 - f - 20);
  EXPECT_EQ(left.y1, 54);
  EXPECT_EQ(left.y2, 66);
  EXPECT_EQ(right.x0, 256 + f);
  EXPECT_EQ(right.x2, 256 + f + 20);
  EXPECT_EQ(m->lines[0].fade, 0);
  EXPECT_EQ(m->lines[1].fade, 124);  // not selectable: 64 + 60
  vdelete<VTABLE_AT_FRONT_END>(m);
}

TEST_F(Menus, AVerticalMenuLaysOutItsEntriesAndTheirBands) {
  const s32 xs[3] = {0, 320, 400};
  VerticalMenu* v = vmenu({"ONE", "TWO", "THREE"}, xs);
  EXPECT_EQ(v->scale, 200);
  EXPECT_EQ(v->hscale, 250);
  // An x of 0 gives the same band as 320.
  EXPECT_EQ(v->entries[0].band_x, 45);
  EXPECT_EQ(v->entries[1].band_x, 45);
  EXPECT_EQ(v->entries[2].band_x, 170);
  s32 total = 0;
  for (int i = 0; i < 3; ++i) total += v->entries[i].height + 15;
  // Every entry, the last included, counts its height plus 15, and the block is centred between
  // 100 and 398. With heights of 25 the total would be 120, the first top 189 and its y 189 + 12 =
  // 201, since y is the entry's middle.
  s32 c = (100 + 398 - total) / 2;
  for (int i = 0; i < 3; ++i) {
    const VerticalMenuEntry& e = v->entries[i];
    EXPECT_EQ(e.y, c + e.height / 2) << i;
    c += 15 + e.height;
    EXPECT_EQ(e.band->width, 550);
    // The band must cover the text at the highlight's scale of 250, not 200, with 4 to spare: a
    // height of 25 gives 31 + 4 = 35.
    EXPECT_EQ(e.band->height, e.height * 250 / 200 + 4);
    EXPECT_EQ(e.width, Mess_TextWidth(e.text));
  }
  EXPECT_EQ(v->counter, 64);
  vdelete<VTABLE_AT_FRONT_END>(v);
  Mess_SetFontScale(201);
  VerticalMenu* w = vmenu({"A"});
  EXPECT_EQ(w->hscale, 251);  // 201 x 320 >> 8
  vdelete<VTABLE_AT_FRONT_END>(w);
}

TEST_F(Menus, InputIsRefusedUntilTheCounterReaches60AndTheHighlightBlinks) {
  use_data_files();
  PREMgr_Create();
  VerticalMenu* v = vmenu({"ONE", "TWO", "THREE"});
  Sprite* l = Sprite_New("levbut2.bmp", 1, 32, 128);
  Sprite* r = Sprite_New("levbut1.bmp", 1, 32, 128);
  VerticalMenu_setSprites(v, l, r);
  // Each draw takes one off the counter, so four frames pass before input counts. A refused call
  // also clears the accept press, so it cannot act later.
  for (s32 counter = 64; counter > 60; --counter) {
    Controls[0].button[PAD_ACCEPT].pressed = 1;
    VerticalMenu_down(v);
    EXPECT_EQ(v->current, 0) << counter;
    EXPECT_EQ(Controls[0].button[PAD_ACCEPT].pressed, 0) << counter;
    frame();
    VerticalMenu_draw(v);
  }
  ASSERT_EQ(v->counter, 60);
  ASSERT_NE(v->left_capture, nullptr);
  const VerticalMenuEntry& e = v->entries[0];
  // The arrow's top left corner: half the text at highlight scale plus 30 out from the entry's x,
  // then back by half the arrow's size, 22 across and 34 up.
  const s32 hw = (e.width / 2) * 250 / 200 + 30, lx = e.x - 22 - hw, ly = e.y - 34;
  std::vector<int> shown, captured;
  for (int f = 0; f < 60; ++f) {
    frame();
    const s32 counter = v->counter;
    VerticalMenu_draw(v);
    if (quads_at(lx, ly, true)) shown.push_back(counter);
    if (quads_at(lx, ly, false)) captured.push_back(counter);
  }
  // One blink lasts 60 draws. The arrow shows for counters 60 to 16, the saved background covers
  // it at 15 and 14, nothing is drawn there from 13 to 1, and the counter then returns to 60
  // rather than to 64, so input stays accepted.
  EXPECT_EQ(shown.size(), 45u);
  EXPECT_EQ(shown.front(), 60);
  EXPECT_EQ(shown.back(), 16);
  EXPECT_EQ(captured, (std::vector<int>{15, 14}));
  EXPECT_EQ(v->counter, 60);
  VerticalMenu_down(v);
  EXPECT_EQ(v->current, 1);
  EXPECT_EQ(v->previous, 0);
  EXPECT_EQ(v->counter, 64);
  const u32 before = heap_free();
  vdelete<VTABLE_AT_FRONT_END>(v);
  EXPECT_GT(heap_free(), before);
  EXPECT_EQ(l->vtable, Sprite_vtable_addr);  // borrowed sprites stay
  vdelete<VTABLE_AT_FRONT_END>(l);
  vdelete<VTABLE_AT_FRONT_END>(r);
  PREMgr_Delete();
}

TEST_F(Menus, DisablingTheCurrentEntryMovesTheSelection) {
  VerticalMenu* v = vmenu({"A", "B", "C", "D"}, nullptr, 2);
  EXPECT_EQ(v->current, 2);
  // Disabling the chosen entry passes the selection to the next enabled one after it, here from 2
  // to 3.
  VerticalMenu_setDisabled(v, 2, 1);
  EXPECT_EQ(v->current, 3);
  VerticalMenu_setDisabled(v, 3, 1);
  EXPECT_EQ(v->current, 1);  // none after: the first before
  VerticalMenu_select(v, 3);
  EXPECT_EQ(v->current, 1);  // disabled entries are not selected
  // Set by hand to get past the refusal of input after a change, without drawing four frames.
  v->counter = 60;
  VerticalMenu_down(v);
  EXPECT_EQ(v->current, 0);  // wrapping past the disabled ones
  v->counter = 60;
  VerticalMenu_up(v);
  EXPECT_EQ(v->current, 1);
  VerticalMenu_setString(v, 1, "LONGER TEXT");
  EXPECT_STREQ(v->entries[1].text, "LONGER TEXT");
  EXPECT_EQ(v->counter, 64);
  vdelete<VTABLE_AT_FRONT_END>(v);
}

}  // namespace
