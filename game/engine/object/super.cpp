// CSuper: animated objects. An animation plays once or ping-pong to a target frame, or loops;
// the frame advances by the playback rate scaled by the frame time.
#include <initializer_list>

#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "runtime/bind/psx_bind.h"

void CSuper_CSuper(CSuper* self) {
  at::CBody_CBody(self);
  self->vtable = CSuper_vtable_addr;
  self->display_flags = 0;
  self->rate = 0x10000;
  self->frame_count = 1;
  self->finished = 1;
  self->flags |= ITEM_ANIMATED;
}
PSX_C(0x80043d04, "CSuper::CSuper", CSuper_CSuper);

void CSuper_Destructor(CSuper* self, s32 flags) {
  self->vtable = CSuper_vtable_addr;
  for (void** block : {&self->static_parts, &self->block392, &self->block316, &self->block312}) {
    if (*block) at::Mem_Delete(*block);
    *block = nullptr;
  }
  at::CBody_Destructor(self, DESTROY_ONLY);
  if (flags & 1) at::CItem_Delete(self);
}
PSX_C(0x80043d5c, "CSuper::~CSuper", CSuper_Destructor);

namespace {

// The animation table of the object's region; null when the region slot is past the region
// table (a region that was not loaded) or the region has no animations.
const SAnimTable* anim_table(const CSuper* self) { return CSuper_AnimTable(self); }

// An animation number past the table plays the fallback animation when the table has one, else
// animation 0. False when there is nothing to play: then the object stays on frame 0, finished.
bool choose_anim(CSuper* self, u32 anim) {
  const SAnimTable* table = anim_table(self);
  u32 count = table ? table->count : 0;
  if (count == 0) {
    self->anim = static_cast<u16>(anim);
    self->frame = 0;
    self->fraction = 0;
    self->direction = 0;
    self->target = 0;
    self->next_target = 0;
    self->finished = 1;
    return false;
  }
  if (anim >= count) anim = ANIM_FALLBACK < count ? ANIM_FALLBACK : 0;
  self->anim = static_cast<u16>(anim);
  self->frame_count = table->entries[anim].frame_count;
  return true;
}

s32 clamp_frame(s32 frame, s32 last) {
  if (frame == -1) return last;
  if (frame < 0) return 0;
  return frame > last ? last : frame;
}

}  // namespace

const SAnimTable* CSuper_AnimTable(const CSuper* self) {
  const SpoolRegion* region = spool_region(self->region);
  if (!region || !region->anim_table) return nullptr;
  return psx_ptr<const SAnimTable>(region->anim_table);
}

void CSuper_RunAnim(CSuper* self, u32 anim, s32 from, s32 to, s32 next) {
  self->mode = ANIM_TO_TARGET;
  if (!choose_anim(self, anim)) return;
  s32 last = self->frame_count > 0 ? self->frame_count - 1 : 0;
  from = clamp_frame(from, last);
  to = clamp_frame(to, last);
  self->direction = static_cast<s8>(to > from ? 1 : to < from ? -1 : 0);
  self->frame = static_cast<s16>(from);
  self->target = static_cast<s8>(to);
  self->next_target = static_cast<s8>(next);
  self->fraction = 0;
  self->finished = from == to ? 1 : 0;
}
PSX_C(0x80043e0c, "CSuper::RunAnim", CSuper_RunAnim);

void CSuper_CycleAnim(CSuper* self, u32 anim, s8 direction) {
  self->mode = ANIM_LOOP;
  if (!choose_anim(self, anim)) return;
  self->direction = direction;
  self->frame = 0;
  self->fraction = 0;
  self->finished = 0;
}
PSX_C(0x80043f24, "CSuper::CycleAnim", CSuper_CycleAnim);

namespace {

s32 position_of(const CSuper* self) {
  return static_cast<s32>((static_cast<u32>(static_cast<u16>(self->frame)) << 16) | self->fraction);
}
void set_position(CSuper* self, s32 position) {
  self->frame = static_cast<s16>(position >> 16);
  self->fraction = static_cast<u16>(position);
}

// Moves toward the target by one step in the current direction, stopping on it.
void step_toward_target(CSuper* self, s32 step) {
  s32 target = self->target;
  if (self->direction > 0) {
    s32 position = position_of(self) + step;
    if ((position >> 16) >= target) position = target << 16;
    set_position(self, position);
  } else if (self->direction < 0) {
    s32 position = position_of(self) - step;
    if ((position >> 16) <= target) position = target << 16;
    set_position(self, position);
  }
}

}  // namespace

void CSuper_UpdateAnim(CSuper* self) {
  s32 step = static_cast<s32>(static_cast<u32>(self->rate) * static_cast<u32>(FrameScale)) >> 8;
  if (self->mode == ANIM_LOOP) {
    s32 position = position_of(self) + self->direction * step;
    set_position(self, position);
    s32 count = self->frame_count;
    if (count == 0) self->frame = 0;  // nothing to loop over
    else if (self->frame >= count) self->frame = 0;
    else if (self->frame < 0) self->frame = static_cast<s16>(count - 1);
    return;
  }
  if (self->direction == 0) return;
  bool at_target = self->direction > 0 ? self->frame >= self->target : self->frame <= self->target;
  if (!at_target) {
    step_toward_target(self, step);
    return;
  }
  if (self->next_target > 0) {  // ping-pong: turn round and move on in the same call
    s8 target = self->target;
    self->target = self->next_target;
    self->next_target = target;
    self->direction = static_cast<s8>(-self->direction);
    step_toward_target(self, step);
    return;
  }
  self->finished = 1;
}
PSX_C(0x80043f70, "CSuper::UpdateAnim", CSuper_UpdateAnim);
