// Sprites: a sliced picture made from an 8-bit BMP file or image, or captured from the frame
// buffer; and EraseSprite, a saved frame-buffer rectangle put back.
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/widgets/widgets.h"
#include "gpu/libgpu/libgpu.h"
#include "media/data/data_names.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/debug/drawn_text.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

// `name` is the picture's file, for the notes of what is drawn.
SlicedImage* new_image(u8* pixels, s32 w, s32 h, s32 slice_w, s32 slice_h, s32 depth, u16 clut, const char* name) {
  // CClass_New only supplies the memory; the constructor on the next line fills it in.
  SlicedImage* image = static_cast<SlicedImage*>(at::CClass_New(sizeof(SlicedImage)));
  SlicedImage_SlicedImage(image, reinterpret_cast<u16*>(pixels), w, h, slice_w, slice_h, depth, clut);
  drawn_sprite_named(psx_addr(image), name);
  return image;
}

// A BMP picture's slices: the slice height when below the picture's, the slice width (in
// words) when twice it is below the picture's width; else whole.
void bmp_slices(s32 w, s32 h, s32* slice_w, s32* slice_h) {
  *slice_h = *slice_h < h ? *slice_h : 0;
  *slice_w = 2 * *slice_w < w ? *slice_w : 0;
}

// Gives the state that every drawing and packing function here skips, since each tests image
// first. The constructors call it before the first step that can fail, so an early return leaves a
// 0x0 sprite that draws nothing.
void empty(Sprite* self, s32 depth) {
  self->width = self->height = 0;
  self->packed = 0;
  self->depth = depth;
  self->image = nullptr;
}

}  // namespace

Sprite* Sprite_Sprite(Sprite* self, const char* file, s32 pack, s32 slice_w, s32 slice_h) {
  self->vtable = Sprite_vtable_addr;
  u8* pixels = nullptr;
  s32 w = 0, h = 0;
  u16 clut = 0;
  empty(self, 8);
  if (!Load8BitBMP(file, &pixels, &w, &h, &clut)) return self;
  self->width = w;
  self->height = h;
  int layout_w = 0, layout_h = 0;
  // A layout size replaces only the size drawn at. The image and its slices keep the file's w and
  // h, and SlicedImage_drawSized stretches the picture to the sprite's size.
  if (bmp_relayout_lookup(file, w, h, &layout_w, &layout_h)) {
    self->width = layout_w;
    self->height = layout_h;
  }
  // Needs the file's size, not the layout's. One word holds two 8-bit pixels, so with slice_w 32 a
  // picture 100 wide keeps its slices (64 < 100) and one 64 wide stays whole.
  bmp_slices(w, h, &slice_w, &slice_h);
  self->image = new_image(pixels, w, h, slice_w, slice_h, 8, clut, file);
  self->packed = pack;
  if (pack) SlicedImage_pack(self->image);
  return self;
}

Sprite* Sprite_Capture(Sprite* self, s32 x, s32 y, s32 w, s32 h, s32 pack, s32 slice_w, s32 slice_h) {
  self->vtable = Sprite_vtable_addr;
  empty(self, 16);
  if (w <= 0 || h <= 0) return self;
  self->width = w;
  self->height = h;
  // A captured pixel is one 16-bit word, so the widths compare directly, without the doubling in
  // bmp_slices. A slice size of 0 stays 0, which means whole.
  slice_w = w > slice_w ? slice_w : 0;
  slice_h = h > slice_h ? slice_h : 0;
  // Two bytes a pixel: a 44x68 capture takes 5984 bytes.
  u8* block = static_cast<u8*>(at::Mem_NewX(u32(w * h) * 2, 1, 1));
  const RECT area{s16(x), s16(y), s16(w), s16(h)};
  at::StoreImage(&area, reinterpret_cast<u32*>(block));
  // StoreImage only queues the transfer. Without this wait the black removal below could work on a
  // block that is still being filled.
  at::DrawSync(0);
  self->image = new_image(block, w, h, slice_w, slice_h, 16, 0, "(captured)");
  // Runs before the pack, while the picture is still only in the main-memory block.
  SlicedImage_removeBlack(self->image);
  self->packed = pack;
  if (pack) SlicedImage_pack(self->image);
  return self;
}

void Sprite_createFixed(Sprite* self, s32 depth, void* bmp, s32 vram_x, s32 vram_y, s32 slice_w, s32 slice_h) {
  self->vtable = Sprite_vtable_addr;
  empty(self, depth);
  u8* pixels = nullptr;
  s32 w = 0, h = 0;
  u16 clut = 0;
  if (!Load8BitBMP2(bmp, &pixels, &w, &h, &clut)) return;
  self->width = w;
  self->height = h;
  bmp_slices(w, h, &slice_w, &slice_h);
  self->image = new_image(pixels, w, h, slice_w, slice_h, depth, clut, "(fixed)");
  // Always packed, at the caller's place in video memory. After a failed load, packed stays 0 and
  // the image null.
  self->packed = 1;
  SlicedImage_packAt(self->image, vram_x, vram_y);
}

// The sprite owns its image and deletes it here. Bit 0 of flags also frees the sprite itself, so
// it must be set only for heap objects such as those of Sprite_New.
void Sprite_Destructor(Sprite* self, s32 flags) {
  vdelete<VTABLE_AT_FRONT_END>(self->image);
  self->image = nullptr;
  self->vtable = FrontEndCClass_vtable_addr;
  if (flags & 1) at::CClass_Delete(self);
}
PSX_VSLOT(0x800a2190, 1, "Sprite::~Sprite", Sprite_Destructor);

// Only a packed sprite honours the drawn size, fixed and the colours; the unpacked path takes just
// the position.
void Sprite_draw(Sprite* self, s32 x, s32 y, s32 fixed, s32 r, s32 g, s32 b) {
  if (!self->image) return;
  if (self->packed)
    SlicedImage_drawSized(self->image, x, y, self->width, self->height, fixed, r, g, b, 0, 0);
  else
    SlicedImage_rotateDraw(self->image, x, y);
}

// The same sized drawing with semi set to 1, chosen without looking at packed.
void Sprite_drawFaded(Sprite* self, s32 x, s32 y, s32 fixed, s32 r, s32 g, s32 b) {
  if (self->image) SlicedImage_drawSized(self->image, x, y, self->width, self->height, fixed, r, g, b, 1, 0);
}

void Sprite_pack(Sprite* self) {
  if (!self->image) return;
  // The flag and the image's own state must change together, because Sprite_draw picks its path by
  // the flag.
  self->packed = 1;
  SlicedImage_pack(self->image);
}

void Sprite_unpack(Sprite* self) {
  if (!self->image) return;
  self->packed = 0;
  SlicedImage_unpack(self->image);
}

void Sprite_removeFromMemory(Sprite* self) {
  if (self->image) SlicedImage_removeFromMemory(self->image);
}

void Sprite_setSTP(Sprite* self) {
  if (self->image) SlicedImage_setSTP(self->image);
}

Sprite* Sprite_New(const char* file, s32 pack, s32 slice_w, s32 slice_h) {
  return Sprite_Sprite(static_cast<Sprite*>(at::CClass_New(sizeof(Sprite))), file, pack, slice_w, slice_h);
}

Sprite* Sprite_NewCapture(s32 x, s32 y, s32 w, s32 h, s32 pack, s32 slice_w, s32 slice_h) {
  return Sprite_Capture(static_cast<Sprite*>(at::CClass_New(sizeof(Sprite))), x, y, w, h, pack, slice_w, slice_h);
}

EraseSprite* EraseSprite_EraseSprite(EraseSprite* self, s32 x, s32 y, s32 w, s32 h) {
  self->vtable = EraseSprite_vtable_addr;
  self->rect = RECT{s16(x), s16(y), s16(w), s16(h)};
  // Null marks that nothing was saved, so restore does nothing for an empty rectangle.
  self->saved = nullptr;
  if (w <= 0 || h <= 0) return self;
  self->saved = static_cast<u16*>(at::Mem_NewX(u32(w * h) * 2, 1, 1));
  at::StoreImage(&self->rect, reinterpret_cast<u32*>(self->saved));
  // Waits until the saved pixels are complete before the caller gets the object.
  at::DrawSync(0);
  return self;
}

// The saved pixels are kept, so the rectangle can be put back more than once.
void EraseSprite_restore(EraseSprite* self) {
  if (!self->saved) return;
  at::LoadImage(&self->rect, reinterpret_cast<const u32*>(self->saved));
  // The transfer reads from saved, so it must be finished before a destructor may free that
  // memory.
  at::DrawSync(0);
}

void EraseSprite_Destructor(EraseSprite* self, s32 flags) {
  at::Mem_Delete(self->saved);
  self->saved = nullptr;
  self->vtable = FrontEndCClass_vtable_addr;
  if (flags & 1) at::CClass_Delete(self);
}
PSX_VSLOT(0x800a2180, 1, "EraseSprite::~EraseSprite", EraseSprite_Destructor);

EraseSprite* EraseSprite_New(s32 x, s32 y, s32 w, s32 h) {
  return EraseSprite_EraseSprite(static_cast<EraseSprite*>(at::CClass_New(sizeof(EraseSprite))), x, y, w, h);
}
