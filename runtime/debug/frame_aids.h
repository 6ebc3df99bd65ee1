// The debug aids of every vertical-blank tick: ZEPT_POKE holds PS1 words at fixed values,
// ZEPT_SHOT dumps the picture and video memory at chosen ticks, ZEPT_FRAMES ends the run.
#pragma once

#include "runtime/core/hook.h"
#include "runtime/core/types.h"

void frame_debug_aids();

// What ZEPT_SHOT asks of the modules that draw (0, or -1 on failure); an empty hook writes
// nothing. The window fills the first two, the native 3D renderer the third (ZEPT_R3D_DUMP).
ZEPT_HOOK(int, debug_dump_display, const char* path);
ZEPT_HOOK(int, debug_dump_vram, const char* path);
ZEPT_HOOK(void, debug_dump_r3d_faces, const char* path);

struct PokeItem {
  u32 address, value;
};
// The items of a ZEPT_POKE text that can be applied: word-aligned addresses of KSEG0 RAM.
int poke_parse(const char* text, PokeItem* items, int capacity);

// For tests: read the switches again at the next tick and start the tick count anew.
void frame_debug_aids_reset();
