// A region file (.psx) given by the input, loaded through the level loader as the game loads
// one, for the targets that read regions (fuzz_region_file, fuzz_region_render).
//
// The file's block lies at the very top of the heap, and the bytes behind the file (the zeros
// that fill its last sector and a guard beyond the heap) are poisoned, so that any read of the
// game's code past the file is reported. The part of the block that the preparation gives back
// (Mem_Shrink) is poisoned in place instead of freed, so that a read of it is reported too.
#pragma once

#include <cstddef>

#include "runtime/core/types.h"

// The heap and its guard lie in the 2 MB of RAM (video memory takes its uploads from there only).
inline constexpr u32 kRegionHeap = 0x80100000, kRegionHeapSize = 0xF0000, kRegionHeapGuard = 0x1000;
inline constexpr std::size_t kRegionInputMax = 256 * 1024;

// A fresh heap, video memory and loader, with the file module serving `size` bytes of `file`
// as "FUZZ.psx" (and nothing else).
void fuzz_region_begin(const u8* file, std::size_t size);
// Loads and prepares the file as an ordinary region or an environment (`keep`: its texture
// data stays); the region's slot. Inside fuzz_run: a fatal error of the loader ends the input.
s32 fuzz_region_load(bool environment, bool keep);
// Every region cleared and the heap made fresh again.
void fuzz_region_end();
