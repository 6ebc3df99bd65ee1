// The bit lists: allocation, the base record's construction and destruction, list links, and
// the per-step passes (move, remove the dead) and the level's tear-down over all thirteen lists.
#include <cstring>

#include "game/engine/heap/heap.h"
#include "game/engine/texture/texture.h"
#include "game/world/bits/bits.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/vcall/psx_vcall.h"
#include "runtime/startup/exe_tables.h"

void* CBit_New(u32 size) {
  void* block = at::Mem_NewX(size, 0, 1);
  if (block) std::memset(block, 0, ((size + 3) / 4) * 4);
  return block;
}
PSX_C(0x80027d08, "CBit::operator new", CBit_New);

void CBit_Delete(void* block) { at::Mem_Delete(block); }

void CBit_CBit(CBit* self) {
  self->friction = {1, 1, 1};
  self->vtable = CBit_vtable_addr;
  ++Bit_LiveCount;
}

void CBit_Destructor(CBit* self, s32 flags) {
  self->vtable = CBit_vtable_addr;
  --Bit_LiveCount;
  if (flags & 1) CBit_Delete(self);
}
PSX_C(0x80027e80, "CBit::~CBit", CBit_Destructor);
PSX_VSLOT(0x8009f8b0, 1, "CBit::~CBit", CBit_Destructor);

void CBit_Move(CBit*) {}
PSX_VSLOT(0x8009f8b0, 2, "CBit::Move", CBit_Move);

void CBit_AttachTo(CBit* self, CBit** list) {
  CBit* old = *list;
  self->prev = 0;
  self->next = psx_addr(old);
  *list = self;
  if (old) old->prev = psx_addr(self);
}

void CBit_DeleteFrom(CBit* self, CBit** list) {
  if (CBit* next = next_bit(self)) next->prev = self->prev;
  if (CBit* prev = psx_ptr<CBit>(self->prev)) prev->next = self->next;
  if (*list == self) *list = next_bit(self);
}

void CBit_Die(CBit* self) { self->dead = 1; }

void CBit_SetPos(CBit* self, const CVector* position) { self->position = *position; }

namespace {

// The passes' orders of the lists.
constexpr u32 kMoveOrder[BIT_LIST_COUNT] = {3, 1, 8, 5, 6, 4, 7, 0, 2, 10, 11, 12, 9};
constexpr u32 kRemoveOrder[BIT_LIST_COUNT] = {0, 1, 2, 3, 10, 11, 4, 5, 6, 7, 8, 12, 9};

void destroy(CBit* bit) { vdelete<VTABLE_AT_EFFECT>(bit); }

// A semi-transparency mode 1 (additive) page over 4-bit textures at the origin.
constexpr int kAdditive = 1;

}  // namespace

// A bit made by a Move goes to the head of its list, in front of the walk: it moves next step.
void MoveBitList(CBit* first) {
  for (CBit* bit = first; bit; bit = next_bit(bit))
    if (!bit->dead) vcall<VTABLE_AT_EFFECT, VSLOT_MOVE>(bit);
}

void RemoveDeadBits(CBit* first) {
  for (CBit* bit = first; bit;) {
    CBit* next = next_bit(bit);
    if (bit->dead) destroy(bit);
    bit = next;
  }
}

void DeleteBitList(CBit* first) {
  for (CBit* bit = first; bit;) {
    CBit* next = next_bit(bit);
    if (!bit->persistent) destroy(bit);
    bit = next;
  }
}

void Bit_MoveAll() {
  for (u32 list : kMoveOrder) MoveBitList(BitLists[list]);
}
PSX_C(0x8002aa6c, "Bit_MoveAll", Bit_MoveAll);

void Bit_RemoveDeadBits() {
  for (u32 list : kRemoveOrder) RemoveDeadBits(BitLists[list]);
}
PSX_C(0x80027c54, "Bit_RemoveDeadBits", Bit_RemoveDeadBits);

void Bit_DeleteAll() {
  for (u32 list : kRemoveOrder) DeleteBitList(BitLists[list]);
}
PSX_C(0x80027b28, "Bit_DeleteAll", Bit_DeleteAll);

void Bit_Init() {
  Bit_LiveCount = 0;
  for (CBit*& head : BitLists) head = nullptr;
  const u16 page = at::GetTPage(0, kAdditive, 0, 0);
  at::SetDrawTPage(reinterpret_cast<DR_TPAGE*>(&Bit_SemiTransPage[0]), 1, 1, page);
  for (u32 i = 0; i < BIT_ANIM_COUNT; ++i) {
    const char* name = psx_ptr<const char>(Bit_AnimNames[i]);
    Bit_Anims[i] = name ? psx_addr(Spool_FindAnim(name)) : 0;
  }
  Bit_ButtonsAnim = psx_addr(Spool_FindAnim("Buttons"));
  Bit_ShadowTexture = psx_addr(Spool_FindTextureEntry(BIT_SHADOW_TEXTURE));
}

namespace {
void walk_anim_names(ExeTableWalk& walk) {
  for (u32 i = 0; i < BIT_ANIM_COUNT; ++i) walk.text(Bit_AnimNames_addr + 4 * i);
}
}  // namespace
EXE_TABLE_CHECK("table of the effects' animation names", walk_anim_names);
