// Placement and upload of a region's textures into video memory.
#include "game/engine/pack/pack.h"
#include "game/engine/palette/palette.h"
#include "game/engine/spool/spool.h"
#include "game/engine/spool/spool_file.h"
#include "game/engine/texture/texture.h"
#include "gpu/libgpu/libgpu.h"
#include "media/dreamcast/dreamcast.h"
#include "runtime/log/log.h"


namespace {

// Kinds already logged, so that a kind shared by many records is not reported for each of them.
ReportedSites<16> reported_kinds;

void place_dreamcast(Texture* t) {
  const int number = dc_texture_find(t->checksum);
  dc_texture_ref(number, 1);
  t->palette = 0;
  // Kept in clut so that the reference can be released later by number.
  t->clut = u16(number);
  t->tpage = tpage_mode_mask;
  t->x = t->y = 0;
  t->u0 = 0, t->v0 = 0;
  t->u1 = 255, t->v1 = 0;
  t->u2 = 0, t->v2 = 255;
  t->u3 = 255, t->v3 = 255;
  t->window = 0;
  t->state = (t->state & ~texture_state_mask) | texture_in_vram;
}

// An indexed texture: packed, uploaded, its palette counted, its corners and window set.
void place_indexed(Texture* t, const PsxTextureRecord* rec, u32 options) {
  bool eight = rec->kind == texture_kind_8bit;
  s32 width = rec->width, height = rec->height;
  s32 x, y;
  // Rounds up to whole 16-bit words, which hold two 8-bit or four 4-bit pixels: a width of 13
  // becomes 14 or 16.
  s32 packed_width = eight ? (width + 1) & ~1 : (width + 3) & ~3;
  // On failure the state is left alone, so a later load tries this texture again.
  if (!Pack_Pack(0, packed_width, height, &x, &y, eight ? 8 : 4, s32(options & 1) * 2, t->checksum)) {
    log_line("textures: no room in video memory for texture %08x (%dx%d); it is left out", t->checksum, width,
             height);
    return;
  }
  // The upload rectangle counts words, not pixels: 13 pixels make 7 words at 8 bits and 4 at 4
  // bits.
  RECT rect{s16(x), s16(y), s16(eight ? (width + 1) / 2 : (width + 3) / 4), s16(height)};
  at::LoadImage(&rect, reinterpret_cast<const u32*>(rec + 1));
  t->tpage = at::GetTPage(eight ? 1 : 0, 0, x, y);
  // A texture page starts every 64 words, so x & 63 is the offset inside it. For x = 80 that is 16
  // words, giving u = 32 at 8 bits or 64 at 4 bits.
  u32 u = eight ? (x & 63) * 2 : (x & 63) * 4;

  tag_S_Pal* pal = Pal_FindPaletteEntry(rec->palette_checksum);
  if (pal) {
    // Balanced by the decrement in Spool_RemoveUnusedTextures.
    pal->usage += 1;
    t->palette = psx_addr(pal);
    t->clut = pal->clut;
  } else {
    log_line("textures: texture %08x has no palette %08x", t->checksum, rec->palette_checksum);
    t->palette = 0;
    t->clut = 0;
  }
  t->x = s16(x);
  t->y = s16(y);
  t->u0 = u8(u);
  t->v0 = u8(y);
  // Corners are inclusive, hence the -1: u = 32 and width 64 give 95.
  t->u1 = u8(u + width - 1);
  t->v1 = t->v0;
  t->u2 = t->u0;
  t->v2 = u8(t->v0 + height - 1);
  t->u3 = t->u1;
  t->v3 = t->v2;
  // Mask and offset are in units of 8 texels. The negated size gives the mask for power-of-two
  // sizes: width 64 yields 24 in the low five bits, height 32 yields 28 in the next five. Above
  // them come u / 8 and the page-relative y / 8.
  t->window = 0xE2000000u | ((u32(y) << 12) & 0xF8000) | ((u << 7) & 0x7C00) | ((u32(-height) << 2) & 0x3E0) |
              ((u32(-width >> 3)) & 0x1F);
  t->state = (t->state & ~texture_state_mask) | texture_in_vram;
}

}  // namespace

void Spool_LoadTexturesToVRAM(s32 region, s32 defragment) {
  SpoolRegion* r = spool_region(region);
  if (!r || !r->data || !r->texture_data) return;
  // Done before the loop, so the packer is tidied before any of this region's textures asks for
  // room.
  if (defragment) Pack_DefragmentFully();
  u8* file = psx_ptr<u8>(r->data);
  RegionTail tail = region_tail(file);
  for (u32 i = 0; i < tail.record_count; ++i) {
    const PsxTextureRecord* rec = reinterpret_cast<const PsxTextureRecord*>(file + tail.records[i]);
    if (rec->index >= tail.texture_count) continue;
    Texture* t = psx_ptr<Texture>(tail.textures[rec->index]);
    // A texture already uploaded, for instance by another region that lists it, is not packed a
    // second time.
    if (!t || (t->state & texture_state_mask) == texture_in_vram) continue;
    u32 options = rec->options;
    // Bit 0 is what place_indexed turns into the packer's option 2; the record itself stays
    // unchanged.
    if (t->checksum == texture_checksum_reflection || t->checksum == texture_checksum_option2) options |= 1;
    if (rec->kind == texture_kind_dreamcast) {
      place_dreamcast(t);
    } else if (rec->kind == texture_kind_8bit || rec->kind == texture_kind_4bit) {
      place_indexed(t, rec, options);
    } else if (!reported_kinds.contains(rec->kind) && reported_kinds.add(rec->kind)) {
      log_line("textures: texture %08x has a record of kind %u, which is not loaded", t->checksum, rec->kind);
    }
  }
}
