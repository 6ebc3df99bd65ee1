// Effect bits that add nothing to CBit that this game uses: the flat bit and the motion blur.
// Nothing in the game makes one; their destructors are the base classes' path (their own table,
// then CBit's destructor, the block freed when asked), reached as the other bits' are.
#include "game/world/bits/bits.h"
#include "runtime/bind/psx_vslot.h"

namespace {
void destroy_plain_bit(CBit* self, s32 flags, const char* owner) {
  self->vtable = psx_owned_table(owner);
  at::CBit_Destructor(self, 0);
  if (flags & 1) CBit_Delete(self);
}
}  // namespace

void CFlatBit_Destructor(CBit* self, s32 flags) { destroy_plain_bit(self, flags, "CFlatBit"); }
PSX_C(0x80029368, "CFlatBit::~CFlatBit", CFlatBit_Destructor);
PSX_OWN_VROW("CFlatBit", 1, 0x80029368);
PSX_OWN_VSLOT("CFlatBit", 2, "CBit::Move", CBit_Move);

void CMotionBlur_Destructor(CBit* self, s32 flags) { destroy_plain_bit(self, flags, "CMotionBlur"); }
PSX_C(0x80029ad8, "CMotionBlur::~CMotionBlur", CMotionBlur_Destructor);
PSX_OWN_VROW("CMotionBlur", 1, 0x80029ad8);
PSX_OWN_VSLOT("CMotionBlur", 2, "CBit::Move", CBit_Move);
