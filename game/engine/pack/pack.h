// The video-memory packer: hands out rectangles of the texture area (the right-hand part of
// video memory, beside the frame buffers) by a best-fit rule that respects the texture pages,
// splits what is left into free rectangles, merges free neighbours, gives rectangles back and
// rebuilds the free list from the used one. Callers upload the pixels themselves.
//
// Units: x and widths in 16-bit words (one 16-bit pixel, two 8-bit or four 4-bit pixels), y and
// heights in lines. A texture page starts at every multiple of 64 words.
#pragma once

#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// A record of the free or the used list.
struct TSPack {
  s16 x, y;
  s16 w, h;       // w in words
  u32 next;       // TSPack* of its list
  u8 owner;       // 0 ordinary, 0xff reserved
  u8 group;       // low byte of packing option A when it was placed
  u8 depth;       // 4, 8 or 16
  u8 mode;        // as requested (0 for a 256 x 256 request made with a positive mode)
  u16 req_width;  // as requested, in pixels of the depth
  u16 req_height;
};
ZEPT_OFFSET(TSPack, next, 8);
ZEPT_OFFSET(TSPack, owner, 12);
ZEPT_OFFSET(TSPack, req_width, 16);
ZEPT_SIZE(TSPack, 20);

PSX_VAR(u32, PackFreeList, 0x800d1a60);  // TSPack*
PSX_VAR(u32, PackUsedList, 0x800d1a64);  // TSPack*
PSX_VAR(s32, PackAreaLeft, 0x800d1a74);  // 512, or 640 with a 640-wide frame buffer
PSX_VAR(s32, PackOptionA, 0x800d1a6c);   // keep rectangles off the bottom line of a 256-line half
PSX_VAR(s32, PackOptionB, 0x800d1a70);   // keep rectangles off the right end of a page

void Pack_Init();
void Pack_Init640x480();
TSPack* Pack_Pack(s32 owner, s32 width, s32 height, s32* out_x, s32* out_y, s32 depth, s32 mode, u32 tag);
void Pack_Unpack(s16 x, s16 y);
void Pack_DefragmentFully();
s32 Pack_Merge(TSPack* free);
TSPack* Pack_MergeAdjacent(TSPack* a, TSPack* b);
void Pack_Zap(s32 x, s32 y, s32 w, s32 h);
TSPack* Pack_NewFree(s32 x, s32 y, s32 w, s32 h);
TSPack* Pack_NewUsed(s32 x, s32 y, s32 w, s32 h);
TSPack* Pack_New(u32* list_head);
void Pack_Remove(u32* list_head, TSPack* record);
TSPack* Pack_GetSlot();
void Pack_KillSlot(TSPack* record);
