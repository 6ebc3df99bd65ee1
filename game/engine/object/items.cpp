// CClass and CItem: allocation, construction and destruction, the region of an item's model,
// and colour flashes.
#include <cstring>
#include <set>
#include <string>

#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"

namespace {

// Game objects and front-end objects come zero-filled from the top of heap 1; fatal when
// the heap is full.
void* new_zeroed(u32 size) {
  // The clear is rounded up to whole words, so size 10 clears 12 bytes. A null block is passed on
  // untouched.
  void* block = at::Mem_NewX(size, 0, 1);
  if (block) std::memset(block, 0, ((size + 3) / 4) * 4);
  return block;
}

}  // namespace

void* CClass_New(u32 size) { return new_zeroed(size); }
PSX_C(0x800241dc, "CClass::operator new", CClass_New);

void CClass_Delete(void* p) { at::Mem_Delete(p); }
PSX_C(0x80024238, "CClass::operator delete", CClass_Delete);

// Bit 0 of flags also frees the block; without it only the table pointer is reset.
void CClass_Destructor(CClass* self, s32 flags) {
  self->vtable = CClass_vtable_addr;
  if (flags & 1) at::CClass_Delete(self);
}
PSX_C(0x8001d21c, "CClass::~CClass", CClass_Destructor);

void* CItem_New(u32 size) { return new_zeroed(size); }
PSX_C(0x800434d4, "CItem::operator new", CItem_New);

void CItem_Delete(void* p) { at::Mem_Delete(p); }
PSX_C(0x80043530, "CItem::operator delete", CItem_Delete);

void CItem_CItem(CItem* self) {
  self->vtable = CItem_vtable_addr;
  self->scale[0] = self->scale[1] = self->scale[2] = 4096;
  // Points at the one shared record, so writing through this pointer relights every item still
  // using it.
  self->lighting = &DefaultLighting;
}
PSX_C(0x80043550, "CItem::CItem", CItem_CItem);

void CItem_Destructor(CItem* self, s32 flags) {
  self->vtable = CItem_vtable_addr;
  if (flags & 1) at::CItem_Delete(self);
}
PSX_C(0x80043584, "CItem::~CItem_Game", CItem_Destructor);

// A region that is not loaded gives slot -1, kept as 0xff: past the region table, so the
// object has no animations (see the animation table's lookup). Said once per name.
void CItem_InitItem(CItem* self, const char* region_name) {
  s32 slot = Spool_FindRegion(region_name);
  self->region = static_cast<u8>(slot);
  self->model = 0;
  if (spool_region(self->region)) return;
  static std::set<std::string> reported;
  std::string name = region_name ? region_name : "(null)";
  // The size test comes first, so the set stops growing at 64 names and later ones go unreported.
  // insert().second is true only for a new name.
  if (reported.size() < 64 && reported.insert(name).second)
    log_line("object: region \"%s\" is not loaded; its objects have no animations", name.c_str());
}
PSX_C(0x800435b8, "CItem::InitItem", CItem_InitItem);

namespace {

// Byte 0 is red, 1 green, 2 blue.
u8 colour_byte(u32 colour, int i) { return static_cast<u8>(colour >> (8 * i)); }

}  // namespace

// Positive frames start at the given colour and fade towards 128 per channel; negative frames
// start at 128 and move towards the colour; zero sets the colour without touching the counter.
void CItem_Flash(CItem* self, s32 frames, u8 r, u8 g, u8 b) {
  const u8 target[3] = {r, g, b};
  if (frames > 0) {
    // Division truncates: red 255 over 4 frames steps by -31, giving 224, 193, 162, 131. The extra
    // count below is the update that restores the saved colour.
    for (int i = 0; i < 3; ++i) self->flash_step[i] = static_cast<s16>((128 - target[i]) / frames);
    self->flash_frames = static_cast<s16>(frames + 1);
    // A flash started during another keeps the first saved colour, so the tint is not mistaken for
    // the object's own.
    if (!(self->saved_colour & FLASH_SAVED))
      self->saved_colour = (self->colour & 0xFFFFFF) | FLASH_SAVED |
                           ((self->flags & ITEM_COLOUR_OVERRIDE) ? FLASH_HAD_OVERRIDE : 0);
  }
  if (frames < 0) {
    s32 n = -frames;
    self->flash_frames = static_cast<s16>(n);
    for (int i = 0; i < 3; ++i) self->flash_step[i] = static_cast<s16>((target[i] - 128) / n);
    self->colour = 0x808080;
  } else {
    self->colour = r | (g << 8) | (b << 16);
  }
  self->flags |= ITEM_COLOUR_OVERRIDE;
}
PSX_C(0x800435e8, "CItem::Flash", CItem_Flash);

void CItem_FlashUpdate(CItem* self) {
  if (self->flash_frames == 0) return;
  // The counter drops before the test, so a count of 5 gives four colour steps and then the
  // restore.
  if (--self->flash_frames != 0) {
    // The top byte is kept, and each sum is cut to 8 bits so no channel carries into the next.
    u32 colour = self->colour & 0xFF000000u;
    for (int i = 0; i < 3; ++i)
      colour |= static_cast<u32>(static_cast<u8>(colour_byte(self->colour, i) + self->flash_step[i])) << (8 * i);
    self->colour = colour;
    self->flags |= ITEM_COLOUR_OVERRIDE;
    return;
  }
  // The override stays on if it was on before the flash.
  if (!(self->saved_colour & FLASH_HAD_OVERRIDE)) self->flags &= ~ITEM_COLOUR_OVERRIDE;
  self->colour = self->saved_colour & 0xFFFFFF;
  // Also drops FLASH_SAVED, so the next flash saves the colour afresh.
  self->saved_colour = 0;
}
PSX_C(0x80043728, "CItem::FlashUpdate", CItem_FlashUpdate);
