// The front end's display: both buffer records draw into one 640x480 area, and each screen's
// loop clears its table, draws and flips by itself.
#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "gpu/geom/geom.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_call.h"

// Sets up and flips the front end's display. Screen_Init must run first: it gives each buffer
// record half of one heap block for primitives and makes record 0 current. Drawing then takes
// packets from PrimPtr and links them into CurDispBuf's ordering table, and a flip submits that
// table and moves both globals to the other record. The hook is called only by Screen_FlipWithHook
// and may stay null.
void (*ScreenRestoreHook)() = nullptr;

// Higher floors, reached at their PS1 addresses.
PSX_FN_ABOVE(0x8008b238, M3dAsm_SetIdentity, void(MATRIX*));
PSX_FN_ABOVE(0x80059018, Shell_WaitFieldFlip, void());

namespace {

constexpr u32 KSEG0_BIT = 0x80000000u;
constexpr u32 kFlipEntry = 4098;

void flip_from(u32 entry) {
  at::ResetGraph(1);
  SDisplayBuffer* cur = CurDispBuf;
  // The table is walked from this entry down to 0, so primitives linked at a higher entry are not
  // drawn.
  at::DrawOTag(&cur->ot[entry]);
  SDisplayBuffer* next = cur == &DisplayBuffers[0] ? &DisplayBuffers[1] : &DisplayBuffers[0];
  CurDispBuf = next;
  PrimPtr = next->prim_start | KSEG0_BIT;
  at::Game_FrameHook();
}

}  // namespace

void Screen_Init(s32 clear) {
  at::SetDispMask(0);
  const u32 block = psx_addr(at::Mem_NewX(SCREEN_PRIM_BLOCK, 1, 1));
  DisplayBuffers[0].prim_start = block;
  DisplayBuffers[1].prim_start = block + SCREEN_PRIM_BLOCK / 2;
  for (SDisplayBuffer& b : DisplayBuffers) {
    at::SetDefDrawEnv(&b.draw, 0, 0, 640, 480);
    at::SetDefDispEnv(&b.disp, 0, 0, 640, 480);
  }
  at::Db_ClearScreenOffsets();
  const u8 colours[2][3] = {{255, 0, 0}, {0, 0, 255}};  // without effect while the clear is off
  for (int i = 0; i < 2; ++i) {
    DRAWENV& d = DisplayBuffers[i].draw;
    d.dfe = 0;
    d.isbg = 0;
    d.r0 = colours[i][0], d.g0 = colours[i][1], d.b0 = colours[i][2];
  }
  at::PutDrawEnv(&DisplayBuffers[0].draw);
  at::PutDispEnv(&DisplayBuffers[0].disp);
  // Screen_ClearScreen ends with the display on; with clear 0 this function leaves the mask as it
  // set it at the top.
  if (clear) at::Screen_ClearScreen();
  at::PutDrawEnv(&DisplayBuffers[0].draw);
  CurDispBuf = &DisplayBuffers[0];
  PrimLimit = 0xffffffffu;
  PrimPtr = DisplayBuffers[0].prim_start;
  above::M3dInit_SetResolution(640, 480);
  // Half of a 30 fps frame, as Game_UpdateFrameRate gets from three one-tick frames: 3 * 256 / 6 =
  // 128.
  FrameScale = 128;
  M3d_SortOffsetA = 0;
  M3d_SortOffsetB = 0;
}
PSX_C(0x8006b01c, "Screen_Init(int)", Screen_Init);

void Screen_ClearScreen() {
  at::SetDispMask(0);
  const RECT screen = {0, 0, 640, 512}, last_row = {0, 511, 640, 1};
  at::ClearImage2(&screen, 0, 0, 0);
  at::DrawSync(0);
  at::ClearImage2(&last_row, 0, 0, 0);
  at::DrawSync(0);
  DRAWENV& d = DisplayBuffers[0].draw;
  d.dfe = 0;
  d.isbg = 0;
  at::PutDrawEnv(&d);
  at::SetDispMask(1);
}
PSX_C(0x8006af64, "Screen_ClearScreen(void)", Screen_ClearScreen);

// Must run before a frame's first primitive: without it the links from the record's last use would
// be drawn again.
void Screen_ClearOT() { at::ClearOTagR(CurDispBuf->ot, DB_OT_ENTRIES); }
PSX_C(0x8006b240, "Screen_ClearOT(void)", Screen_ClearOT);

void Screen_Flip() { flip_from(kFlipEntry); }
PSX_C(0x8006b2f4, "Screen_Flip(void)", Screen_Flip);

void Screen_FlipWithHook() {
  above::Shell_WaitFieldFlip();
  if (ScreenRestoreHook) ScreenRestoreHook();
  flip_from(kFlipEntry);
}
PSX_C(0x8006b26c, "Screen_FlipWithHook(void)", Screen_FlipWithHook);

void Screen_FlipFullOT() { flip_from(DB_OT_ENTRIES - 1); }
PSX_C(0x8006b374, "Screen_FlipFullOT(void)", Screen_FlipFullOT);

SViewport* Screen_ResetView() {
  FrontEndViewport.fov_factor = 3413;
  SCamera& camera = SCameras[0];
  above::M3dAsm_SetIdentity(&camera.view);
  camera.position[0] = 0;
  camera.position[1] = 0;
  camera.position[2] = -200;
  VECTOR position = {camera.position[0], camera.position[1], camera.position[2], 0};
  at::TransMatrix(&camera.view, &position);
  above::M3dInit_SetFoggingParams(10, 6000, 2048);
  return &FrontEndViewport;
}
PSX_C(0x8006b1c8, "Screen_ResetView(void)", Screen_ResetView);
