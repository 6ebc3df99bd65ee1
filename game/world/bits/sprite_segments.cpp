// Sprite segments: a textured sprite from a named animation (tint, rate, scale), the segment
// stretched between two world points that list 2 draws as strips, and the ribbon's segment that
// advances its animation each step.
#include "game/engine/game/game.h"
#include "game/engine/texture/texture.h"
#include "game/world/bits/bits.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"

namespace {

constexpr s16 kDefaultRate = 128;  // half a frame per 30 fps frame
constexpr s16 kDefaultScale = 400;

// Byte arithmetic on the stored address: frame 3 lies 24 bytes past the first. The index is not
// checked here, so the caller must have brought it into range.
u32 frame_address(const CFT4Bit* self, u32 frame) { return self->first_frame + sizeof(SAnimFrame) * frame; }

}  // namespace

// The base constructor writes its own table, so this one is set after it. Frame pointers, strip
// flags and position are not set here and rely on the zero-filled block of CBit_New.
void CFT4Bit_CFT4Bit(CFT4Bit* self) {
  CBit_CBit(self);
  self->vtable = psx_owned_table("CFT4Bit");
  self->colour = SPRITE_COLOUR;
  self->rate = kDefaultRate;
  self->scale = kDefaultScale;
}

void CFT4Bit_Destructor(CFT4Bit* self, s32 flags) {
  self->vtable = psx_owned_table("CFT4Bit");
  // Flags 0 keep the base from freeing the block, which is freed once, below.
  at::CBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_C(0x80028054, "CFT4Bit::~CFT4Bit", CFT4Bit_Destructor);
PSX_OWN_VROW("CFT4Bit", 1, at::CFT4Bit_Destructor.address);
PSX_OWN_VSLOT("CFT4Bit", 2, "CBit::Move", CBit_Move);

void CFT4Bit_SetAnim(CFT4Bit* self, const char* name) {
  const TextureAnimFrame* first = Spool_FindAnim(name);
  self->first_frame = self->frame_ptr = psx_addr(first);
  self->frame = self->fraction = 0;
  // The count is the byte 4 bytes before the first frame, readable only when the animation was
  // found.
  self->frame_count = first ? reinterpret_cast<const u8*>(first)[-4] : 0;
}

// The remainder past the last frame is not kept: the animation starts again at frame 0.
void CFT4Bit_IncFrameWithWrap(CFT4Bit* self) {
  const s32 step = (static_cast<s32>(self->rate) * FrameScale) >> 8;
  // Position in 1/256 frames: frame 2, fraction 200 and step 128 make 840, which is frame 3,
  // fraction 72.
  const s32 f = self->frame * 256 + self->fraction + step;
  self->fraction = static_cast<u8>(f);
  const s32 frame = f >> 8;
  // A negative rate that runs below frame 0 also lands on frame 0, as does a count of 0.
  self->frame = frame >= 0 && frame < self->frame_count ? static_cast<u8>(frame) : 0;
  self->frame_ptr = self->first_frame ? frame_address(self, self->frame) : 0;
}

void CFT4Bit_SetTint(CFT4Bit* self, u8 r, u8 g, u8 b) {
  // The top byte holds the primitive code and is kept, so tint and semi-transparency can be set in
  // either order.
  self->colour = (self->colour & 0xff000000u) | r | g << 8 | b << 16;
}

void CFT4Bit_SetScale(CFT4Bit* self, u16 scale) { self->scale = static_cast<s16>(scale); }

void CFT4Bit_SetSemiTransparent(CFT4Bit* self) { self->colour |= SEMI_TRANSPARENT_BIT; }

void CLinked2EndedBit_CLinked2EndedBit(CLinked2EndedBit* self) {
  CFT4Bit_CFT4Bit(self);
  self->vtable = psx_owned_table("CLinked2EndedBit");
  // Joins at the head, and draw_strips walks from the head: the segment made last is drawn first,
  // so a strip's start segment must be made after the rest of its strip.
  CBit_AttachTo(self, &Linked2EndedBitList);
}

void CLinked2EndedBit_Destructor(CLinked2EndedBit* self, s32 flags) {
  self->vtable = psx_owned_table("CLinked2EndedBit");
  CBit_DeleteFrom(self, &Linked2EndedBitList);
  at::CFT4Bit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_C(0x80029408, "CLinked2EndedBit::~CLinked2EndedBit", CLinked2EndedBit_Destructor);
PSX_OWN_VROW("CLinked2EndedBit", 1, at::CLinked2EndedBit_Destructor.address);
PSX_OWN_VSLOT("CLinked2EndedBit", 2, "CBit::Move", CBit_Move);

void CRibbonBit_CRibbonBit(CRibbonBit* self) {
  CLinked2EndedBit_CLinked2EndedBit(self);
  self->vtable = psx_owned_table("CRibbonBit");
}

void CRibbonBit_Destructor(CRibbonBit* self, s32 flags) {
  self->vtable = psx_owned_table("CRibbonBit");
  at::CLinked2EndedBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_OWN_VSLOT("CRibbonBit", 1, "CRibbonBit::~CRibbonBit", CRibbonBit_Destructor);

void CRibbonBit_Move(CRibbonBit* self) { CFT4Bit_IncFrameWithWrap(self); }
PSX_OWN_VSLOT("CRibbonBit", 2, "CRibbonBit::Move", CRibbonBit_Move);
