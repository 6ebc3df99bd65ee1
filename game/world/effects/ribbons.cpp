// Ribbons: a chain of sprite segments stretched along a short history of a moving head (list 2
// draws the chain as one strip); the smoke trail, a ribbon of the "Ribbon" texture darkening
// towards its tail; and the non-rendered bits the ribbons and lights are.
#include "game/engine/heap/heap.h"
#include "game/world/effects/effects.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

constexpr const char* kSmokeAnim = "Ribbon";
constexpr s32 kSmokeSpacing = 2;
constexpr s32 kSmokeScale = 400;

CVector* history(CRibbon* self) { return psx_ptr<CVector>(self->history); }
CRibbonBit* segment(CRibbon* self, s32 i) {
  return self->segments ? psx_ptr<CRibbonBit>(psx_ptr<u32>(self->segments)[i]) : nullptr;
}

}  // namespace

void CNonRenderedBit_CNonRenderedBit(CBit* self) {
  CBit_CBit(self);
  self->vtable = psx_owned_table("CNonRenderedBit");
  CBit_AttachTo(self, &NonRenderedBitList);
}

void CNonRenderedBit_Destructor(CBit* self, s32 flags) {
  self->vtable = psx_owned_table("CNonRenderedBit");
  CBit_DeleteFrom(self, &NonRenderedBitList);
  at::CBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_C(0x80027fa4, "CNonRenderedBit::~CNonRenderedBit", CNonRenderedBit_Destructor);
PSX_OWN_VROW("CNonRenderedBit", 1, at::CNonRenderedBit_Destructor.address);
PSX_OWN_VSLOT("CNonRenderedBit", 2, "CBit::Move", CBit_Move);

// Segment 0 is the tail and starts the strip; made from the head down, each at the head of the
// segment list, they lie on it from the tail to the head, the order the strip is drawn in.
void CRibbon_CRibbon(CRibbon* self, const CVector* position, s32 segments, s32 spacing, const char* segment_anim,
                     const char* tail_anim, s32 scale, s32 semi_transparent) {
  CNonRenderedBit_CNonRenderedBit(self);
  self->vtable = psx_owned_table("CRibbon");
  const s32 s = segments < 1 ? 1 : segments;
  self->segment_count = s;
  self->steps = (spacing < 1 ? 1 : spacing) - 1;
  self->history_length = s * self->steps + 1;
  self->newest = 0;
  auto* h = static_cast<CVector*>(at::Mem_NewX(sizeof(CVector) * static_cast<u32>(self->history_length), 0, 1));
  auto* list = static_cast<u32*>(at::Mem_NewX(4 * static_cast<u32>(s), 0, 1));
  self->history = psx_addr(h);
  self->segments = psx_addr(list);
  if (!h || !list) return;
  for (s32 i = 0; i < self->history_length; ++i) h[i] = *position;
  for (s32 i = s - 1; i >= 0; --i) {
    auto* bit = static_cast<CRibbonBit*>(at::CBit_New(sizeof(CRibbonBit)));
    list[i] = psx_addr(bit);
    if (!bit) continue;
    CRibbonBit_CRibbonBit(bit);
    bit->persistent = 1;
    CFT4Bit_SetAnim(bit, segment_anim);
    CFT4Bit_SetScale(bit, static_cast<u16>(scale));
    if (semi_transparent) CFT4Bit_SetSemiTransparent(bit);
    bit->end_a = bit->end_b = *position;
  }
  if (CRibbonBit* tail = segment(self, 0)) {
    tail->strip_flags = STRIP_START;
    CFT4Bit_SetAnim(tail, tail_anim);
  }
}

void CRibbon_Destructor(CRibbon* self, s32 flags) {
  self->vtable = psx_owned_table("CRibbon");
  for (s32 i = 0; self->segments && i < self->segment_count; ++i)
    if (CRibbonBit* bit = segment(self, i)) vdelete<VTABLE_AT_EFFECT>(bit);
  if (self->history) at::Mem_Delete(history(self));
  if (self->segments) at::Mem_Delete(psx_ptr<void>(self->segments));
  CNonRenderedBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_OWN_VSLOT("CRibbon", 1, "CRibbon::~CRibbon", CRibbon_Destructor);
PSX_OWN_VSLOT("CRibbon", 2, "CBit::Move", CBit_Move);

// The head segment spans the newest steps; each segment starts where the next one towards the
// head ends.
void CRibbon_SetPos(CRibbon* self, const CVector* head) {
  if (!self->history || !self->segments) return;
  const s32 h = self->history_length;
  self->newest = (self->newest + 1) % h;
  history(self)[self->newest] = *head;
  s32 n = self->newest;
  for (s32 i = self->segment_count - 1; i >= 0; --i) {
    CRibbonBit* bit = segment(self, i);
    if (bit) bit->end_b = history(self)[n];
    n -= self->steps;
    if (n < 0) n += h;
    if (bit) bit->end_a = history(self)[n];
  }
}

void CRibbon_SetTint(CRibbon* self, u8 r, u8 g, u8 b) {
  for (s32 i = 0; self->segments && i < self->segment_count; ++i)
    if (CRibbonBit* bit = segment(self, i)) CFT4Bit_SetTint(bit, r, g, b);
}

void CRibbon_SetScale(CRibbon* self, s32 scale) {
  for (s32 i = 0; self->segments && i < self->segment_count; ++i)
    if (CRibbonBit* bit = segment(self, i)) CFT4Bit_SetScale(bit, static_cast<u16>(scale));
}

// The head has the full colour; each segment towards the tail loses a segment's share.
void CSmokeTrail_CSmokeTrail(CSmokeTrail* self, const CVector* position, s32 segments, u8 r, u8 g, u8 b) {
  CRibbon_CRibbon(self, position, segments, kSmokeSpacing, kSmokeAnim, kSmokeAnim, kSmokeScale, 1);
  self->vtable = psx_owned_table("CSmokeTrail");
  const s32 s = self->segment_count;
  for (s32 f = 0; self->segments && f < s; ++f) {
    const s32 k = s - 1 - f;
    if (CRibbonBit* bit = segment(self, f))
      CFT4Bit_SetTint(bit, static_cast<u8>(r - k * (r / s)), static_cast<u8>(g - k * (g / s)),
                      static_cast<u8>(b - k * (b / s)));
  }
}

void CSmokeTrail_Destructor(CSmokeTrail* self, s32 flags) {
  self->vtable = psx_owned_table("CSmokeTrail");
  CRibbon_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
PSX_OWN_VSLOT("CSmokeTrail", 1, "CSmokeTrail::~CSmokeTrail", CSmokeTrail_Destructor);
PSX_OWN_VSLOT("CSmokeTrail", 2, "CBit::Move", CBit_Move);
