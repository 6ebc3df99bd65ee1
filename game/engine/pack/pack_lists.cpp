// The packer's two lists: records, set-up, merging, giving back and defragmentation.
#include <vector>

#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"

namespace {

TSPack* rec(u32 address) { return psx_ptr<TSPack>(address); }

// Pack_New zeroes the record first, so owner, group, depth, mode and the requested size stay 0
// until a caller fills them in.
TSPack* new_record(u32* head, s32 x, s32 y, s32 w, s32 h) {
  TSPack* r = Pack_New(head);
  r->x = s16(x);
  r->y = s16(y);
  r->w = s16(w);
  r->h = s16(h);
  return r;
}

// The two edges touch along their whole length (see Pack_Merge).
bool touches(const TSPack* f, const TSPack* r) {
  // Rectangles in the same row are decided here alone: equal y and height, with one's right edge
  // on the other's left.
  if (f->y == r->y && f->h == r->h) return f->x + f->w == r->x || r->x + r->w == f->x;
  if (f->x != r->x || f->w != r->w) return false;
  if ((f->y & 0x100) != (r->y & 0x100)) return false;
  return f->y + f->h == r->y || r->y + r->h == f->y;
}

// Edges are half-open, so rectangles that only share an edge do not overlap.
bool overlaps(const TSPack* u, s32 x, s32 y, s32 w, s32 h) {
  return u->x < x + w && x < u->x + u->w && u->y < y + h && y < u->y + u->h;
}

}  // namespace

TSPack* Pack_GetSlot() { return static_cast<TSPack*>(at::Mem_NewX(sizeof(TSPack), 0, 1)); }

void Pack_KillSlot(TSPack* record) { at::Mem_Delete(record); }

TSPack* Pack_New(u32* list_head) {
  TSPack* r = Pack_GetSlot();
  *r = TSPack{};
  // New records go in at the head, so both lists run from newest to oldest.
  r->next = *list_head;
  *list_head = psx_addr(r);
  return r;
}

void Pack_Remove(u32* list_head, TSPack* record) {
  u32 target = psx_addr(record);
  // The link is the word that holds a record's address, either the head or a next field, so
  // removing the first record needs no special case. The record is freed, so callers must copy
  // what they need beforehand; one that is not in the list is left untouched.
  for (u32* link = list_head; *link; link = &rec(*link)->next) {
    if (*link == target) {
      *link = record->next;
      Pack_KillSlot(record);
      return;
    }
  }
}

TSPack* Pack_NewFree(s32 x, s32 y, s32 w, s32 h) { return new_record(&PackFreeList, x, y, w, h); }
TSPack* Pack_NewUsed(s32 x, s32 y, s32 w, s32 h) { return new_record(&PackUsedList, x, y, w, h); }

namespace {

// Both lists empty and the texture area from `left` as two free halves, the top one first.
void init_area(s32 left) {
  PackFreeList = 0;
  PackUsedList = 0;
  PackAreaLeft = left;
  // The lower half goes in first because the last one added becomes the head.
  Pack_NewFree(left, 256, 1024 - left, 256);
  Pack_NewFree(left, 0, 1024 - left, 256);
}

}  // namespace

void Pack_Init() { init_area(512); }
void Pack_Init640x480() { init_area(640); }

// Expects two free records that pass the touches test. Both are freed and a new one covers their
// union: x 512, w 64 and x 576, w 32 give x 512, w 96.
TSPack* Pack_MergeAdjacent(TSPack* a, TSPack* b) {
  s32 x, y, w, h;
  if (a->y == b->y) {
    x = a->x < b->x ? a->x : b->x;
    y = a->y;
    w = a->w + b->w;
    h = a->h;
  } else {
    const TSPack* upper = a->y < b->y ? a : b;
    x = upper->x;
    y = upper->y;
    w = a->w;
    h = a->h + b->h;
  }
  Pack_Remove(&PackFreeList, a);
  Pack_Remove(&PackFreeList, b);
  return Pack_NewFree(x, y, w, h);
}

// Grows r until no free record touches it. After a merge r is a new record, so a result of 1 means
// the caller's pointer is dead. The scan restarts at the head because the merge freed the record
// it stood on; each merge leaves one record fewer, so it ends.
s32 Pack_Merge(TSPack* r) {
  s32 merged = 0;
  for (u32 at = PackFreeList; at;) {
    TSPack* f = rec(at);
    if (f != r && touches(f, r)) {
      r = Pack_MergeAdjacent(f, r);
      merged = 1;
      at = PackFreeList;
      continue;
    }
    at = f->next;
  }
  return merged;
}

void Pack_Unpack(s16 x, s16 y) {
  for (u32 at = PackUsedList; at; at = rec(at)->next) {
    TSPack* u = rec(at);
    // Only the exact top-left corner identifies a rectangle; a point inside one gives nothing
    // back.
    if (u->x != x || u->y != y) continue;
    s32 w = u->w, h = u->h;
    Pack_Remove(&PackUsedList, u);
    Pack_Merge(Pack_NewFree(x, y, w, h));
    return;
  }
}

// Adds to the free list the parts of the area that no used rectangle covers. Pieces are split, one
// handled by recursion and the other by the loop, until each is wholly free or wholly used.
void Pack_Zap(s32 x, s32 y, s32 w, s32 h) {
  while (w > 0 && h > 0) {
    const TSPack* u = nullptr;
    for (u32 at = PackUsedList; at && !u; at = rec(at)->next)
      if (overlaps(rec(at), x, y, w, h)) u = rec(at);
    if (!u) {
      Pack_Merge(Pack_NewFree(x, y, w, h));
      return;
    }
    if (u->x <= x && u->y <= y && u->x + u->w >= x + w && u->y + u->h >= y + h) return;
    // Partly used pieces are halved along the longer side until both sides are under 32; only then
    // do the cuts follow the used rectangle's edges.
    if (w >= 32 || h >= 32) {
      if (w >= h) {
        s32 half = w / 2;
        Pack_Zap(x, y, half, h);
        x += half;
        w -= half;
      } else {
        s32 half = h / 2;
        Pack_Zap(x, y, w, half);
        y += half;
        h -= half;
      }
      continue;
    }
    // Cut along the first of U's edges that lies inside: left, right, top, bottom.
    s32 cut;
    // U overlaps the piece without covering it, so one of its edges lies strictly inside and the
    // cut always makes progress. With x 512, w 20 and U spanning 500 to 520, the cut is 8: the
    // left 8 words are used and the loop goes on with x 520, w 12.
    if (u->x > x && u->x < x + w) {
      cut = u->x - x;
    } else if (u->x + u->w > x && u->x + u->w < x + w) {
      cut = u->x + u->w - x;
    } else {
      s32 top = u->y, bottom = u->y + u->h;
      cut = top > y && top < y + h ? top - y : bottom - y;
      Pack_Zap(x, y, w, cut);
      y += cut;
      h -= cut;
      continue;
    }
    Pack_Zap(x, y, cut, h);
    x += cut;
    w -= cut;
  }
}

void Pack_DefragmentFully() {
  if (!PackFreeList) return;
  while (PackFreeList) Pack_Remove(&PackFreeList, rec(PackFreeList));
  if (PackAreaLeft == 640) {
    Pack_Zap(640, 256, 128, 256);
    Pack_Zap(768, 256, 256, 256);
    Pack_Zap(640, 0, 128, 256);
    Pack_Zap(768, 0, 256, 256);
  } else {
    Pack_Zap(512, 256, 512, 256);
    Pack_Zap(512, 0, 512, 256);
  }
  // Passes over the rectangles still in the list until one merges nothing.
  std::vector<u32> pass;
  for (bool merged = true; merged;) {
    merged = false;
    pass.clear();
    for (u32 at = PackFreeList; at; at = rec(at)->next) pass.push_back(at);
    for (u32 candidate : pass) {
      bool listed = false;
      // An earlier merge in this pass may have freed the candidate, so its address is looked up in
      // the list before it is dereferenced.
      for (u32 at = PackFreeList; at && !listed; at = rec(at)->next) listed = at == candidate;
      if (listed && Pack_Merge(rec(candidate))) merged = true;
    }
  }
}
