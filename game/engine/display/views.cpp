// One in-level frame's picture: cameras, the view layout chosen with the select buttons, each
// view's drawing order, the overlays, the pause darkening and the flash.
#include <cstdio>

#include "game/engine/display/display.h"
#include "game/engine/flash/flash.h"
#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/text/text.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"

// Higher floors, reached at their PS1 addresses.
PSX_FN_ABOVE(0x80017d70, Front_Display, void());
PSX_FN_ABOVE(0x8002ab20, Bit_DisplayAll, void());
PSX_FN_ABOVE(0x8002efa4, CRindo_BuildDisplayTransform, void(CRindo*));
PSX_FN_ABOVE(0x8002f118, CRindo_TempRestore, void(CRindo*));
PSX_FN_ABOVE(0x8006dc78, Panel_Display, void());
PSX_FN_ABOVE(0x800831f8, M3d_RenderSetup, void(SCamera*, SViewport*, u32*));
PSX_FN_ABOVE(0x80083774, M3d_SetViewportDrawArea, void());
PSX_FN_ABOVE(0x80083838, M3d_Render, void(Item*));
PSX_FN_ABOVE(0x800844b4, M3d_RenderBackground, void(Item*));

namespace {

constexpr s32 kMenuHorseTurnStart = 33;
constexpr u32 kDrawModeSubtract = 0xE1000640;  // semi-transparency 2 (subtract), dithering, display area
constexpr u32 kBlack = 0x40000000;
constexpr s32 kDarkenStep = 4, kDarkenMax = 40;

struct ScreenTint {
  POLY_F4 quad;
  u32 mode_tag;
  u32 mode;
};
ZEPT_SIZE(ScreenTint, 32);

struct Layout {
  SViewport* views[2];
  s32 bars[2][4];  // BlackOut x, y, w, h; w 0 = none
  s32 camera[3];   // replay-camera values
};

Layout layout_of(s32 split) {
  switch (split) {
    case 1: return {{&ViewsSideBySide[0], &ViewsSideBySide[1]}, {{254, 0, 4, 240}, {}}, {286, 118, -140}};
    case 2: return {{&ViewsAboveBelow[0], &ViewsAboveBelow[1]}, {{0, 118, 512, 4}, {}}, {450, 60, -120}};
    case 3:
      return {{&ViewsQuarters[0], &ViewsQuarters[1]}, {{256, 0, 256, 120}, {0, 120, 256, 120}}, {642, 32, -172}};
    default:
      if (AltSingleView) return {{&ViewSingle, nullptr}, {}, {386, 30, -160}};
      return {{&ViewSingle, nullptr}, {}, {290, 150, -108}};
  }
}

void select_buttons() {
  SButton& select1 = Controls[0].button[PAD_CAMERA];
  if (!select1.held) {
    // Pad 1 must be seen released before it can switch again, so holding the button changes the
    // view once.
    SelectLatch = 1;
  } else if (SelectLatch) {
    SelectLatch = 0;
    if (two_views_shown())
      SplitLayout = SplitLayout % 3 + 1;
    else
      AltSingleView = !AltSingleView;
  }
  SButton& select2 = Controls[1].button[PAD_CAMERA];
  // The press is consumed even in HORSE. From layout 3 it goes back to 1 with two views and to 0
  // otherwise, so a one-player game can also step through the split layouts.
  if (select2.pressed) {
    select2.pressed = 0;
    // HORSE has one skater and one camera: it keeps the single view.
    if (GameMode == GAMEMODE_HORSE) return;
    s32 next = SplitLayout + 1;
    if (next > 3) next = two_views_shown() ? 1 : 0;
    SplitLayout = next;
  }
}

Item* first_item(CBody* list) { return list; }

}  // namespace

// Takes its packets at PrimPtr and returns false, with nothing linked or taken, when there is no
// current buffer, the entry is outside the table or the space runs out. A negative entry cast to
// u32 becomes huge and is refused too.
bool add_screen_tint(u32 entry, u8 r, u8 g, u8 b, u32 draw_mode) {
  SDisplayBuffer* buffer = CurDispBuf;
  if (!buffer || entry >= DB_OT_ENTRIES || PrimLimit < PrimPtr + sizeof(ScreenTint)) return false;
  ScreenTint* t = psx_ptr<ScreenTint>(PrimPtr);
  PrimPtr += sizeof(ScreenTint);
  t->quad.tag = 0;
  set_packet_words(&t->quad, 5);
  t->quad.r0 = r, t->quad.g0 = g, t->quad.b0 = b;
  t->quad.code = 0x2A;
  t->quad.x0 = 0, t->quad.y0 = 0;
  t->quad.x1 = 512, t->quad.y1 = 0;
  t->quad.x2 = 0, t->quad.y2 = 240;
  t->quad.x3 = 512, t->quad.y3 = 240;
  t->mode_tag = 0;
  set_packet_words(&t->mode_tag, 1);
  t->mode = draw_mode;
  at::AddPrim(&buffer->ot[entry], &t->quad);
  // AddPrim links at the head of an entry, so the packet added last is drawn first: the mode must
  // be added after the quad to be in force when the quad is drawn.
  at::AddPrim(&buffer->ot[entry], &t->mode_tag);
  return true;
}

void Game_Display() {
  if (!InMenu || FreeCamera) at::Ob_AI(&CameraList);
  if (!FreeCamera) select_buttons();
  if (two_views_shown() && SplitLayout == 0) SplitLayout = 1;

  const Layout layout = layout_of(SplitLayout);
  if (!InMenu)
    for (int i = 0; i < 3; ++i) ReplayCameraValues[i] = layout.camera[i];
  // The bars go into entry 2 before the views do: whatever AddPrim puts in that entry afterwards
  // is drawn earlier, so the bars stay on top of it.
  for (const auto& bar : layout.bars)
    if (bar[2] != 0) at::BlackOut(bar[0], bar[1], bar[2], bar[3]);
  for (s32 view = 0; view < 2; ++view)
    if (layout.views[view]) at::Display_Viewport(layout.views[view], view);

  Font_Display();
  above::Panel_Display();
  above::Front_Display();
  Mess_Display();

  if (GamePaused && PausedStatus != kMenuHorseTurnStart)
    at::Feln_Darken();
  else
    DarkenLevel = 0;
  Flash_Display();

  // PrimPtr may carry the KSEG0 bit while prim_start does not, so both are masked before
  // subtracting: 0x80100400 and 0x00100000 give 1024.
  const s32 start = static_cast<s32>(CurDispBuf->prim_start & 0x7fffffff);
  const s32 used = static_cast<s32>(PrimPtr & 0x7fffffff) - start;
  PrimBytesUsed = used;
  if (env_present("ZEPT_TRACE_CULL"))
    std::fprintf(stderr, "polybuf f%u used=%d cap=%ld remaining=%ld\n", frame_number, used,
                 static_cast<long>(static_cast<s32>(PrimLimit & 0x7fffffff) - start),
                 static_cast<long>(static_cast<s32>(PrimLimit - PrimPtr)));
}
PSX_C(0x80024fa4, "Game_Display(void)", Game_Display);

void Display_Viewport(SViewport* viewport, s32 index) {
  index &= 1;
  CurViewport = index;
  SDisplayBuffer* buffer = CurDispBuf;
  // View 0 starts at entry 2 and view 1 DB_VIEW_ENTRIES later. Lower entries are drawn later, so
  // entries 0 and 1 lie over both pictures.
  u32* view_ot = &buffer->ot[2 + DB_VIEW_ENTRIES * static_cast<u32>(index)];
  buffer->view_ot = psx_addr(view_ot);
  above::M3d_RenderSetup(&SCameras[index], viewport, view_ot);
  above::M3d_Render(psx_ptr<Item>(WorldItemList));
  above::M3d_Render(first_item(PlatformList));

  CRindo* skaters[2] = {Skater1, Skater2};
  for (CRindo* s : skaters)
    if (s) above::CRindo_BuildDisplayTransform(s);
  // The offsets set below are for the skater list alone, so the old values go back before the next
  // lists are drawn. Skater1 decides for both skaters: 128 while its physics_state is non-zero and
  // it is not bailing.
  const s16 keep_a = M3d_SortOffsetA, keep_b = M3d_SortOffsetB;
  const s16 shade = Skater1 && Skater1->physics_state != 0 && Skater1->bailing == 0 ? 128 : 0;
  M3d_SortOffsetA = shade;
  M3d_SortOffsetB = shade;
  above::M3d_Render(first_item(SkaterList));
  for (CRindo* s : skaters)
    if (s) above::CRindo_TempRestore(s);
  M3d_SortOffsetA = keep_a;
  M3d_SortOffsetB = keep_b;

  above::Bit_DisplayAll();
  above::M3d_Render(first_item(BaddyList));
  above::M3d_Render(first_item(PowerUpList));
  if (SplitLayout == 0) above::M3d_RenderBackground(first_item(BackgroundList));
  above::M3d_SetViewportDrawArea();
}
PSX_C(0x80024ce4, "Display_Viewport(SViewport *, int)", Display_Viewport);

// Corners come in order round the rectangle, but POLY_F4 wants them in Z order, so corner 3 goes
// to vertex 2 and corner 2 to vertex 3. The GPU leaves out a polygon's right and bottom edges,
// hence the + 1: BlackOut(254, 0, 4, 240) puts vertices at x 254 and 259 and fills columns 254 to
// 258.
void Draw_Rect(s32 x0, s32 y0, s32 x1, s32 y1, s32 x2, s32 y2, s32 x3, s32 y3, u32 colour) {
  POLY_F4* p = psx_ptr<POLY_F4>(PrimPtr);
  p->tag = 0;
  *reinterpret_cast<u32*>(&p->r0) = colour;
  p->x0 = static_cast<s16>(x0), p->y0 = static_cast<s16>(y0);
  p->x1 = static_cast<s16>(x1 + 1), p->y1 = static_cast<s16>(y1);
  p->x2 = static_cast<s16>(x3), p->y2 = static_cast<s16>(y3 + 1);
  p->x3 = static_cast<s16>(x2 + 1), p->y3 = static_cast<s16>(y2 + 1);
  // Must come after the colour word, whose top byte lands on the packet's code; SetPolyF4 then
  // writes the real code.
  at::SetPolyF4(p);
  at::AddPrim(&CurDispBuf->ot[2], p);
  PrimPtr += sizeof(POLY_F4);
}
PSX_C(0x80024e98, "Draw_Rect(int, int, int, int, int, int, int, int, unsigned int)", Draw_Rect);

void BlackOut(s32 x, s32 y, s32 w, s32 h) { at::Draw_Rect(x, y, x + w, y, x + w, y + h, x, y + h, kBlack); }
PSX_C(0x80024f64, "BlackOut(int, int, int, int)", BlackOut);

void Feln_Darken() {
  // Reaches 40 on the tenth frame of a pause; Game_Display sets the level back to 0 when not
  // darkening, so the next pause starts again at 4. At 40 a colour component of 200 is drawn as
  // 160.
  if (DarkenLevel < kDarkenMax) DarkenLevel += kDarkenStep;
  const u8 level = static_cast<u8>(DarkenLevel);
  add_screen_tint(1, level, level, level, kDrawModeSubtract);
}
PSX_C(0x80024454, "Feln_Darken(void)", Feln_Darken);
