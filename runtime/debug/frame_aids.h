// The debug aids of every vertical-blank tick: ZEPT_POKE holds PS1 words at fixed values,
// ZEPT_SHOT dumps the picture and video memory at chosen ticks, ZEPT_FRAMES ends the run.
#pragma once

#include "runtime/core/types.h"

void frame_debug_aids();

struct PokeItem {
  u32 address, value;
};
// The items of a ZEPT_POKE text that can be applied: word-aligned addresses of KSEG0 RAM.
int poke_parse(const char* text, PokeItem* items, int capacity);

// For tests: read the switches again at the next tick and start the tick count anew.
void frame_debug_aids_reset();
