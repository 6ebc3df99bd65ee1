// The texture entries: the hash by checksum, the walk over all entries, usage counts and the
// freeing of unused textures.
#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"
#include "game/engine/palette/palette.h"
#include "game/engine/spool/spool.h"
#include "game/engine/spool/spool_file.h"
#include "game/engine/texture/texture.h"
#include "media/dreamcast/dreamcast.h"

namespace {

Texture* tex(u32 address) { return psx_ptr<Texture>(address); }
// The mask works because the bucket count is a power of two: checksum 0x68B7B136 lands in bucket
// 0x136.
u32& bucket_of(u32 checksum) { return TextureBuckets[checksum & (texture_bucket_count - 1)]; }

}  // namespace

// Does not look for an existing entry with this checksum; a duplicate would hide the older one
// from Spool_FindTextureEntry, as new entries go to the bucket's head.
Texture* NewTextureEntry(u32 checksum) {
  Texture* t = static_cast<Texture*>(at::Mem_NewX(sizeof(Texture), 0, 1));
  *t = Texture{};
  t->checksum = checksum;
  u32& head = bucket_of(checksum);
  t->next = head;
  if (head) tex(head)->prev = psx_addr(t);
  head = psx_addr(t);
  return t;
}

void RemoveTextureEntry(Texture* t) {
  // A null prev marks the bucket's head, so the bucket itself must then be moved on.
  if (t->prev)
    tex(t->prev)->next = t->next;
  else
    bucket_of(t->checksum) = t->next;
  if (t->next) tex(t->next)->prev = t->prev;
  at::Mem_Delete(t);
}

Texture* Spool_FindTextureEntry(u32 checksum) {
  for (u32 at = bucket_of(checksum); at; at = tex(at)->next)
    if (tex(at)->checksum == checksum) return tex(at);
  return nullptr;
}

void GotoStartOfTextureList() {
  TextureWalkBucket = 0;
  TextureWalkNext = TextureBuckets[0];
}

Texture* NextTexture() {
  while (!TextureWalkNext) {
    if (++TextureWalkBucket >= s32(texture_bucket_count)) {
      // Pinning the index at 512 keeps further calls returning null until GotoStartOfTextureList
      // restarts the walk.
      TextureWalkBucket = s32(texture_bucket_count);
      return nullptr;
    }
    TextureWalkNext = TextureBuckets[TextureWalkBucket];
  }
  Texture* t = tex(TextureWalkNext);
  // The successor is saved before t is handed out, so the caller may delete t. The position is
  // global, so two walks cannot be interleaved.
  TextureWalkNext = t->next;
  return t;
}

// Only lowers the counts; the entries stay until Spool_RemoveUnusedTextures runs.
void DecrementTextureUsage(s32 region) {
  const SpoolRegion* r = spool_region(region);
  if (!r || !r->model_checksums) return;
  RegionTables tables = region_tables(*r);
  for (u32 i = 0; i < tables.texture_count; ++i)
    if (tables.textures[i]) tex(tables.textures[i])->usage -= 1;
}

void Spool_RemoveUnusedTextures() {
  GotoStartOfTextureList();
  while (Texture* t = NextTexture()) {
    // Entries that are not in video memory are kept even at usage 0.
    if ((t->state & texture_state_mask) != texture_in_vram || t->usage != 0) continue;
    if (texture_is_dreamcast(t)) {
      // For a Dreamcast texture clut holds the registry number, and this gives back the reference
      // place_dreamcast took.
      dc_texture_ref(t->clut, -1);
    } else {
      if (tag_S_Pal* p = texture_palette(t)) p->usage -= 1;
      Pack_Unpack(t->x, t->y);
    }
    RemoveTextureEntry(t);
  }
}
