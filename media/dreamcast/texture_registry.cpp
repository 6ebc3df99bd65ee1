// The registry of converted Dreamcast textures: records numbered from 1, found by id through a
// hash of 16384 slots (home slot (id x 0x9E3779B1) >> 18, collisions in the next slots), and
// counted by the level textures that use them.
#include <cstdlib>
#include <cstring>

#include "gpu/gl/gl_backend.h"
#include "media/dreamcast/dreamcast.h"

namespace {

constexpr u32 kSlots = 16384;
DcTexture textures[DC_TEXTURES_MAX + 1];  // [0] unused: number 0 means none
int texture_count = 0;
u16 slots[kSlots];

u32 home_slot(u32 id) { return (id * 0x9E3779B1u) >> 18; }

}  // namespace

int dc_texture_find(u32 id) {
  for (u32 slot = home_slot(id); slots[slot]; slot = (slot + 1) % kSlots)
    if (textures[slots[slot]].id == id) return slots[slot];
  return 0;
}

int dc_texture_register(u32 id, u16 width, u16 height, u8 pixel_format, u8 data_format, const u8* data, u32 size) {
  if (texture_count == DC_TEXTURES_MAX) return 0;
  u8* copy = static_cast<u8*>(std::malloc(size ? size : 1));
  if (!copy) return 0;
  if (size) std::memcpy(copy, data, size);
  const int number = ++texture_count;
  textures[number] = {id, width, height, pixel_format, data_format, size, copy, 0};
  u32 slot = home_slot(id);
  while (slots[slot]) slot = (slot + 1) % kSlots;
  slots[slot] = static_cast<u16>(number);
  return number;
}

const DcTexture* dc_texture_get(int number) {
  return number >= 1 && number <= texture_count ? &textures[number] : nullptr;
}

int dc_texture_count() { return texture_count; }

void dc_texture_ref(int number, int delta) {
  if (number < 1 || number > texture_count) return;
  DcTexture& t = textures[number];
  t.references += delta;
  if (t.references <= 0) {
    t.references = 0;
    gl_release_hd_texture(number);
  }
}

void dc_textures_forget() {
  for (int i = 1; i <= texture_count; ++i) std::free(textures[i].data);
  texture_count = 0;
  std::memset(slots, 0, sizeof slots);
}
