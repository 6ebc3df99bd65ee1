// Placement of a rectangle: best fit over the free list within a texture page, the aligned
// placement of positive modes, and the page cut of the last pass.
#include "game/engine/pack/pack.h"

namespace {

TSPack* rec(u32 address) { return psx_ptr<TSPack>(address); }

struct Request {
  s32 owner;
  s32 w, h;     // words, lines
  s32 page;     // page width in words
  s32 mode;
  s32 width;    // pixels as requested
};

s32 words_of(s32 width, s32 depth) {
  if (depth == 16) return width;
  if (depth == 8) return (width + 1) / 2;
  return ((width + 1) / 2 + 1) / 2;
}

bool off_bottom_line(s32 y, s32 h) { return PackOptionA && ((y + h) & 0xff) == 0; }

// The filter of passes 1 and 2 at position x of the free rectangle f.
bool placeable(const Request& q, const TSPack* f, s32 x) {
  s32 end = (x & ~63) + q.page;
  bool crosses = x + q.w > end;
  bool misaligned = !crosses && q.mode == -1 && ((x & (q.w - 1)) || (f->y & (q.h - 1)));
  if (off_bottom_line(f->y, q.h)) return false;
  if (PackOptionB && x + q.w == end) return false;
  if (q.owner >= 0 && (crosses || misaligned)) return false;
  return true;
}

// The choice rule: a fitting f beats the best so far when its area is strictly smaller; while
// the best matches the width or the height exactly, only rectangles of that width or height
// are considered.
bool better(const Request& q, const TSPack* f, const TSPack* best) {
  if (!best) return true;
  if ((best->w == q.w || best->h == q.h) && f->w != q.w && f->h != q.h) return false;
  return s32(f->w) * f->h < s32(best->w) * best->h;
}

// Takes the free rectangle b for a placement at x; the leftovers go back merged.
TSPack* allocate(const Request& q, TSPack* b, s32 x, bool right_edge, s32* out_x, s32* out_y) {
  s32 bx = b->x, by = b->y, bw = b->w, bh = b->h;
  Pack_Remove(&PackFreeList, b);
  TSPack* used = Pack_NewUsed(x, by, q.w, q.h);
  if (q.w < bw) Pack_Merge(Pack_NewFree(right_edge ? bx : bx + q.w, by, bw - q.w, bh));
  if (q.h < bh) Pack_Merge(Pack_NewFree(x, by + q.h, q.w, bh - q.h));
  *out_x = x;
  *out_y = by;
  return used;
}

TSPack* place(s32 owner, s32 width, s32 height, s32* out_x, s32* out_y, s32 depth, s32 mode, u32 tag);

// A positive mode: a position aligned to the rectangle's own size.
TSPack* place_aligned(const Request& q, s32 width, s32 height, s32* out_x, s32* out_y, s32 depth, u32 tag) {
  if (TSPack* r = place(q.owner, width, height, out_x, out_y, depth, -1, tag)) return r;
  s32 x0, y0;
  TSPack* block = width == 256 || height == 256
                      ? place(q.owner, 256, 256, &x0, &y0, depth, 0, tag)
                      : place(q.owner, 2 * width, 2 * height, &x0, &y0, depth, 0, tag);
  if (!block) return nullptr;
  // The block as placed: for a 16-bit 256-wide block that is all 256 words, so its right half
  // comes back as free space too.
  s32 bw = block->w, bh = block->h;
  s32 x = (x0 + q.w - 1) & -q.w;
  s32 y = (y0 + q.h - 1) & -q.h;
  if (x + q.w > x0 + bw || y + q.h > y0 + bh) {
    // The block does not start where an aligned place fits inside it: the rectangle would
    // cover its neighbours. The block goes back and there is no room.
    Pack_Unpack(s16(x0), s16(y0));
    return nullptr;
  }
  block->x = s16(x);
  block->y = s16(y);
  block->w = s16(q.w);
  block->h = s16(q.h);
  if (x > x0) Pack_Merge(Pack_NewFree(x0, y0, x - x0, bh));
  if (x0 + bw > x + q.w) Pack_Merge(Pack_NewFree(x + q.w, y0, x0 + bw - (x + q.w), bh));
  if (y > y0) Pack_Merge(Pack_NewFree(x, y0, q.w, y - y0));
  if (y0 + bh > y + q.h) Pack_Merge(Pack_NewFree(x, y + q.h, q.w, y0 + bh - (y + q.h)));
  *out_x = x;
  *out_y = y;
  return block;
}

TSPack* place(s32 owner, s32 width, s32 height, s32* out_x, s32* out_y, s32 depth, s32 mode, u32 tag) {
  Request q{owner, words_of(width, depth), height, depth == 4 ? 64 : depth == 8 ? 128 : 256, mode, width};
  if (mode > 0) {
    if (width != 256 || height != 256) return place_aligned(q, width, height, out_x, out_y, depth, tag);
    q.mode = 0;
  }
  if (!PackFreeList) return nullptr;

  // Pass 1 at each rectangle's left edge, pass 2 at its right edge.
  for (int pass = 1; pass <= 2; ++pass) {
    TSPack* best = nullptr;
    for (u32 at = PackFreeList; at; at = rec(at)->next) {
      TSPack* f = rec(at);
      s32 x = pass == 1 ? f->x : f->x + f->w - q.w;
      if (f->w < q.w || f->h < q.h || !placeable(q, f, x)) continue;
      if (pass == 1 && f->w == q.w && f->h == q.h) return allocate(q, f, x, false, out_x, out_y);
      if (better(q, f, best)) best = f;
    }
    if (best) return allocate(q, best, pass == 1 ? best->x : best->x + best->w - q.w, pass == 2, out_x, out_y);
  }
  if (q.mode == -1) return nullptr;

  // Pass 3: a rectangle that holds the request from its next page start is cut there.
  TSPack* best = nullptr;
  for (u32 at = PackFreeList; at; at = rec(at)->next) {
    TSPack* f = rec(at);
    s32 c = (f->x + 64) & ~63;
    s32 r = f->x + f->w - c;
    if (off_bottom_line(f->y, q.h)) continue;
    if (PackOptionB && width == 256) continue;
    if (q.w > r || f->h < q.h) continue;
    if (better(q, f, best)) best = f;
  }
  if (!best) return nullptr;
  s32 c = (best->x + 64) & ~63;
  s32 r = best->x + best->w - c;
  best->w = s16(c - best->x);
  Pack_NewFree(c, best->y, r, best->h);
  return place(owner, width, height, out_x, out_y, depth, 0, tag);
}

}  // namespace

TSPack* Pack_Pack(s32 owner, s32 width, s32 height, s32* out_x, s32* out_y, s32 depth, s32 mode, u32 tag) {
  TSPack* r = place(owner, width, height, out_x, out_y, depth, mode, tag);
  if (!r) return nullptr;
  r->req_width = u16(width);
  r->req_height = u16(height);
  r->depth = u8(depth);
  r->mode = u8(mode > 0 && width == 256 && height == 256 ? 0 : mode);
  r->owner = u8(owner);
  r->group = u8(PackOptionA);
  return r;
}
