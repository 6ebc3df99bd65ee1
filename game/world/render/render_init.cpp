// The renderer's start-up: screen size and aspect factors, the fog range, the wibble table and
// the emitters' flag word.
#include "game/world/render/render.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/core/mips_arith.h"

void M3dInit_Init() {
  at::M3dInit_SetResolution(512, 240);
  at::M3dInit_SetFoggingParams(10, 6000, 2048);
  // Row d holds d x the sine of k/64 of a turn, >> 4.
  for (u32 d = 0; d < wibble_rows; ++d)
    for (u32 k = 0; k < wibble_columns; ++k)
      M3d_WibbleTable[d][k] = static_cast<s16>(static_cast<s32>(d) * SinCosTable[k * 64].sin >> 4);
  M3d_EmitterFlags = emitter_flags_at_start;
}
PSX_C(0x80082054, "M3dInit_Init", M3dInit_Init);

void M3dInit_SetResolution(u32 width, u32 height) {
  M3d_ScreenWidth = width;
  M3d_ScreenHeight = height;
  if (4 * height < 3 * width) {
    M3d_AspectY = 4096;
    M3d_AspectX = static_cast<s32>(mips_divu(3 * width * 4096, 4 * height));
  } else {
    M3d_AspectX = 4096;
    M3d_AspectY = static_cast<s32>(mips_divu(4 * height * 4096, 3 * width));
  }
}
PSX_C(0x800820e4, "M3dInit_SetResolution", M3dInit_SetResolution);

void M3dInit_SetFoggingParams(s32 ignored, s32 start, u32 range) {
  M3d_FogStart = start;
  M3d_FogEnd = mips_add(start, static_cast<s32>(range));
  // The shift that brings the range into 2049..4096. A range of 0 would double for ever: it
  // keeps shift 0.
  s32 shift = 0;
  if (range != 0) {
    while (range < 4096) {
      range <<= 1;
      ++shift;
    }
    while (range > 4096) {
      range >>= 1;
      --shift;
    }
  }
  M3d_FogShift = shift;
  M3d_FogEndCopy = M3d_FogEnd;
  M3d_FogStartCopy = M3d_FogStart;
  M3d_FogShiftCopy = shift;
}
PSX_C(0x80082158, "M3dInit_SetFoggingParams", M3dInit_SetFoggingParams);
