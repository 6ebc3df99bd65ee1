// Flat and gouraud poly-lines: chains of N points that their owners move (rain streaks, water
// ripples); the points live in a heap block of their own.
#include "game/engine/heap/heap.h"
#include "game/world/effects/effects.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"

namespace {

constexpr u32 kFlatWhite = 0x40ffffff, kGouraudWhite = 0x50ffffff;

// A negative count becomes zero before it is multiplied, so it cannot turn into a huge size.
u32 new_points(s32 count, u32 colour) {
  const u32 n = count > 0 ? static_cast<u32>(count) : 0;
  auto* points = static_cast<SPolyPoint*>(at::Mem_NewX(n * sizeof(SPolyPoint), 0, 1));
  for (u32 i = 0; points && i < n; ++i) points[i] = {{0, 0, 0}, colour};
  return psx_addr(points);
}

// Or-ing in the one bit leaves each point's colour and line code as they were. A line without a
// point block is left alone.
void set_semi_transparent(u32 points, s32 count) {
  auto* p = psx_ptr<SPolyPoint>(points);
  for (s32 i = 0; p && i < count; ++i) p[i].colour |= SEMI_TRANSPARENT_BIT;
}

}  // namespace

void CPolyLine_CPolyLine(CPolyLine* self, s32 count) {
  CBit_CBit(self);
  self->vtable = psx_owned_table("CPolyLine");
  // The count is kept as given, even when the block could not be had or the count is negative, so
  // code that walks the points must test the handle too.
  self->count = count;
  self->points = new_points(count, kFlatWhite);
  CBit_AttachTo(self, &PolyLineBitList);
}

void CPolyLine_Destructor(CPolyLine* self, s32 flags) {
  self->vtable = psx_owned_table("CPolyLine");
  // Off the draw list before its points are freed, so nothing walking the list meets a line whose
  // points are gone.
  CBit_DeleteFrom(self, &PolyLineBitList);
  if (self->points) at::Mem_Delete(psx_ptr<void>(self->points));
  at::CBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_OWN_VSLOT("CPolyLine", 1, "CPolyLine::~CPolyLine", CPolyLine_Destructor);
PSX_OWN_VSLOT("CPolyLine", 2, "CBit::Move", CBit_Move);

void CPolyLine_SetSemiTransparent(CPolyLine* self) { set_semi_transparent(self->points, self->count); }

void CGPolyLine_CGPolyLine(CGPolyLine* self, s32 count) {
  CBit_CBit(self);
  self->vtable = psx_owned_table("CGPolyLine");
  self->count = count;
  self->points = new_points(count, kGouraudWhite);
  // The chain's start has a colour word of its own outside the point block, given the same white
  // as the points.
  self->start_colour = kGouraudWhite;
  CBit_AttachTo(self, &GPolyLineBitList);
}

void CGPolyLine_Destructor(CGPolyLine* self, s32 flags) {
  // Same order as CPolyLine_Destructor, but on the gouraud list: leave the list, free the points,
  // then the base.
  self->vtable = psx_owned_table("CGPolyLine");
  CBit_DeleteFrom(self, &GPolyLineBitList);
  if (self->points) at::Mem_Delete(psx_ptr<void>(self->points));
  at::CBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_OWN_VSLOT("CGPolyLine", 1, "CGPolyLine::~CGPolyLine", CGPolyLine_Destructor);
PSX_OWN_VSLOT("CGPolyLine", 2, "CBit::Move", CBit_Move);

void CGPolyLine_SetSemiTransparent(CGPolyLine* self) {
  set_semi_transparent(self->points, self->count);
  // The start colour is not in the block that set_semi_transparent walks, so it needs the bit
  // separately; otherwise the first segment's two ends would disagree.
  self->start_colour |= SEMI_TRANSPARENT_BIT;
}
