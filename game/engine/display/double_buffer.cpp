// A level's display double buffer: each frame is built in CurDispBuf while the other buffer is
// queued, drawing or shown. Drawing starts from the vertical blank only when neither buffer is
// drawing and the queued one is not on the screen; a finished buffer is shown at the next blank.
#include <cstdio>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_call.h"
#include "runtime/clock/game_vblank_count.h"
#include "runtime/clock/vsync.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"
#include "runtime/log/log.h"

// Higher floors, reached at their PS1 addresses.
PSX_FN_ABOVE(0x80089ddc, M3dAsm_CompactOT, s32(u32*, s32));

namespace {

constexpr u32 KSEG0_BIT = 0x80000000u;

SDisplayBuffer& buffer0() { return DisplayBuffers[0]; }
SDisplayBuffer& buffer1() { return DisplayBuffers[1]; }
// Any pointer other than buffer 0, null included, gives buffer 0.
SDisplayBuffer& other_than(SDisplayBuffer* b) { return b == &buffer0() ? buffer1() : buffer0(); }

bool trace_cull() { return env_present("ZEPT_TRACE_CULL"); }

void clear_table(SDisplayBuffer& b) { at::ClearOTagR(b.ot, at::Db_GetOTLength()); }

// Waits one blank; false when the blank cannot come (no vertical-blank callback), so a wait
// for the callback's work does not spin for ever.
bool wait_one_blank() {
  u32 before = VblankCount;
  Pause(1);
  if (VblankCount != before) return true;
  LOG_ONCE("display: no vertical blank advances the display buffers; not waiting for them");
  return false;
}

}  // namespace

// One player gives 4098 entries. Drawing starts at the last of them, so the clear, the compaction
// and the start must all use the same length.
s32 Db_GetOTLength() { return static_cast<s32>(DB_VIEW_ENTRIES) * NumPlayers + 2; }
PSX_C(0x80048c74, "Db_GetOTLength(void)", Db_GetOTLength);

// Forgets the block without freeing it, so that the next Db_Init makes a new one. Db_FreePrimBlock
// is the one that gives the memory back.
void Db_Reset() {
  buffer0().prim_start = 0;
  buffer1().prim_start = 0;
}
PSX_C(0x800491c4, "Db_Reset(void)", Db_Reset);

void Db_InstallCallback() {
  // Registered by its PS1 address, to be called when the GPU finishes drawing.
  at::DrawSyncCallback(psx_fn<void()>(at::Db_CallBack.address));
}
PSX_C(0x800491a0, "Db_InstallCallback(void)", Db_InstallCallback);

void Db_ClearScreenOffsets() {
  for (SDisplayBuffer& b : DisplayBuffers) b.disp.screen.x = b.disp.screen.y = 0;
}
PSX_C(0x80048d00, "Db_ClearScreenOffsets(void)", Db_ClearScreenOffsets);

void Db_UpdateSky() {
  const s32 sky = SkyColour;
  for (SDisplayBuffer& b : DisplayBuffers) {
    // -1 turns the background clear off. Otherwise the colour is split by bytes: 0x204060 gives
    // red 32, green 64, blue 96.
    if (sky == -1) {
      b.draw.isbg = 0;
      continue;
    }
    b.draw.isbg = 1;
    b.draw.r0 = static_cast<u8>(sky >> 16);
    b.draw.g0 = static_cast<u8>(sky >> 8);
    b.draw.b0 = static_cast<u8>(sky);
  }
}
PSX_C(0x80048c8c, "Db_UpdateSky(void)", Db_UpdateSky);

void Db_MakePrimBlock() {
  const u32 allowance = static_cast<u32>(level_prim_allowance());
  const u32 block = psx_addr(at::Mem_NewX(2 * allowance + 2 * DB_PRIM_BASE, 1, 1));
  buffer0().prim_start = block;
  // Both halves share one heap block: with an allowance of 1000, the second starts 98280 bytes in.
  // Only buffer 0's address can therefore be passed to Mem_Delete.
  buffer1().prim_start = block + allowance + DB_PRIM_BASE;
}

void Db_FreePrimBlock() {
  if (buffer0().prim_start) at::Mem_Delete(psx_ptr<void>(buffer0().prim_start));
  buffer0().prim_start = buffer1().prim_start = 0;
}

void Db_Init() {
  at::SetDispMask(0);
  at::DrawSync(0);
  SkyColour = 0;
  // A block that already exists is kept, so repeated set-ups do not allocate again.
  if (buffer0().prim_start == 0) Db_MakePrimBlock();
  buffer0().draw_row = 0;
  buffer1().draw_row = 256;
  at::SetDefDrawEnv(&buffer0().draw, 0, 0, 512, 240);
  at::SetDefDrawEnv(&buffer1().draw, 0, 256, 512, 240);
  // Showing a buffer's picture uses the other record's display environment.
  at::SetDefDispEnv(&buffer0().disp, 0, 256, 512, 240);
  at::SetDefDispEnv(&buffer1().disp, 0, 0, 512, 240);
  at::Db_ClearScreenOffsets();
  at::Db_UpdateSky();
  at::PutDrawEnv(&buffer0().draw);
  at::PutDispEnv(&buffer0().disp);
  for (SDisplayBuffer& b : DisplayBuffers) b.Visible = b.Queued = b.Rendering = b.Drawn = 0;
  CurDispBuf = &buffer1();
  OtherDispBuf = &buffer0();
  clear_table(buffer0());
  clear_table(buffer1());
  // Two clears cover the 512 rows: 0 to 510, then row 511 alone.
  const RECT screen = {0, 0, 512, 511}, last_row = {0, 511, 512, 1};
  at::ClearImage2(&screen, 0, 0, 0);
  at::DrawSync(0);
  at::ClearImage2(&last_row, 0, 0, 0);
  at::DrawSync(0);
  at::SetDispMask(1);
  above::M3dInit_SetResolution(512, 240);
}
PSX_C(0x800491e8, "Db_Init(void)", Db_Init);

void Db_BeginFrame() {
  SDisplayBuffer* cur = CurDispBuf;
  // The buffer may still wait for its turn to be drawn, and clearing its table now would lose that
  // frame.
  while (cur->Queued)
    if (!wait_one_blank()) break;
  // Waits for the GPU to stop reading the table, then runs the callback directly so that Rendering
  // becomes Drawn even if the interrupt has not done it. If it has, the call changes nothing.
  if (cur->Rendering) {
    at::DrawSync(0);
    at::Db_CallBack();
  }
  clear_table(*cur);
  // Primitives start again at the buffer's own half, with bit 31 set to form a KSEG0 address.
  PrimPtr = cur->prim_start | KSEG0_BIT;
}
PSX_C(0x80048fec, "Db_BeginFrame(void)", Db_BeginFrame);

void Db_Render() {
  SDisplayBuffer* cur = CurDispBuf;
  SDisplayBuffer* other = OtherDispBuf;
  // The previous frame has not started drawing yet; one blank gives it the chance, and there is no
  // further wait here.
  if (other->Queued) {
    if (trace_cull())
      std::fprintf(stderr, "db_render_stall f%u other=%p RenderNow=%d Rendering=%d\n", frame_number,
                   static_cast<void*>(other), other->Queued, other->Rendering);
    Pause(1);
  }
  cur->area = {0, static_cast<s16>(cur->draw_row), 512, 240};
  at::SetDrawArea(&cur->area_packet, &cur->area);
  // The table is walked from its last entry down to 0, so entry 1 comes after the views' entries,
  // which start at 2. The draw area is thus full again before the panel primitives of entry 0.
  at::AddPrim(&cur->ot[1], &cur->area_packet);
  above::M3dAsm_CompactOT(cur->ot, at::Db_GetOTLength());
  // Set only once the table is complete: from here on a vertical blank may hand it to the GPU.
  cur->Queued = 1;
  if (trace_cull()) std::fprintf(stderr, "db_render f%u buf=%p\n", frame_number, static_cast<void*>(cur));
  CurDispBuf = other;
  OtherDispBuf = cur;
}
PSX_C(0x80049094, "Db_Render(void)", Db_Render);

void Db_KickPending() {
  for (int i = 0; i < 2; ++i) {
    SDisplayBuffer& b = DisplayBuffers[i];
    SDisplayBuffer& other = DisplayBuffers[1 - i];
    if (!b.Queued) continue;
    // One buffer is drawn at a time, and never the one on the screen. A blocked buffer stays
    // queued and is tried again at the next call.
    if (b.Rendering || other.Rendering || b.Visible) {
      if (trace_cull())
        std::fprintf(stderr, "d24_blocked f%u buf=%d Rendering=%d,%d Visible=%d\n", frame_number, i, b.Rendering,
                     other.Rendering, b.Visible);
      continue;
    }
    b.Queued = 0;
    // Set before drawing starts, because Db_CallBack ignores a completion when neither buffer is
    // marked as rendering.
    b.Rendering = 1;
    at::PutDrawEnv(&b.draw);
    // The table is linked in reverse, so the chain begins at its last entry.
    at::DrawOTag(&b.ot[at::Db_GetOTLength() - 1]);
    if (trace_cull()) std::fprintf(stderr, "d24_fired f%u buf=%d\n", frame_number, i);
  }
}
PSX_C(0x80048d24, "Db_KickPending(void)", Db_KickPending);

void Db_Vblank() {
  for (int i = 0; i < 2; ++i) {
    SDisplayBuffer& b = DisplayBuffers[i];
    SDisplayBuffer& other = DisplayBuffers[1 - i];
    if (!b.Drawn) continue;
    // Each record's display environment points at the other buffer's rows, so showing b takes the
    // other's.
    at::PutDispEnv(&other.disp);
    b.Drawn = 0;
    b.Visible = 1;
    other.Visible = 0;
    b.ShownAt = VblankCount;
  }
  // Comes after the flip so that the buffer just taken off the screen can start at once: if buffer
  // 1 was visible and queued, showing buffer 0 clears its Visible and this call draws it.
  at::Db_KickPending();
}
PSX_C(0x80048ed8, "Db_Vblank(void)", Db_Vblank);

void Db_CallBack() {
  if (!buffer0().Rendering && !buffer1().Rendering) return;
  // DrawSync(1) returns the work still outstanding without waiting; while it is not 0 the buffer
  // stays Rendering.
  if (at::DrawSync(1) != 0) return;
  for (SDisplayBuffer& b : DisplayBuffers)
    if (b.Rendering) {
      b.Rendering = 0;
      // The picture is only marked here. Db_Vblank shows it, so the flip falls in a blank.
      b.Drawn = 1;
    }
}
PSX_C(0x80048e40, "Db_CallBack(void)", Db_CallBack);

// Changes the build buffer without queueing the old one or touching OtherDispBuf, and without
// waiting for the GPU.
void Db_Swap() {
  SDisplayBuffer& next = other_than(CurDispBuf);
  CurDispBuf = &next;
  clear_table(next);
  PrimPtr = next.prim_start | KSEG0_BIT;
}
PSX_C(0x80049474, "Db_Swap(void)", Db_Swap);

void Panel_addPrim(void* primitive) {
  if (!CurDispBuf) return;
  // AddPrim inserts at the head of the entry, so of two panel primitives the one added later is
  // drawn first and lies underneath.
  at::AddPrim(&CurDispBuf->ot[0], primitive);
  PanelDrawn = 1;
}

void Db_RenderNow() {
  SDisplayBuffer* cur = CurDispBuf;
  // Drops the drawing in progress and the queued commands, then draws the current buffer directly.
  // The Queued and Rendering flags are not set, so the blank and the callback do not carry this
  // frame on.
  at::ResetGraph(1);
  at::PutDrawEnv(&cur->draw);
  at::PutDispEnv(&cur->disp);
  above::M3dAsm_CompactOT(cur->ot, at::Db_GetOTLength());
  at::DrawOTag(&cur->ot[at::Db_GetOTLength() - 1]);
}
PSX_C(0x800494dc, "Db_RenderNow(void)", Db_RenderNow);
