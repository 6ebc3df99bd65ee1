// Preparation of a loaded region file in place: pointers, texture entries, palettes, video
// memory, the world renderer's fix-up and the tagged chunks.
#include <cstdio>

#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"
#include "game/engine/palette/palette.h"
#include "game/engine/spool/spool.h"
#include "game/engine/spool/spool_file.h"
#include "game/engine/spool/spool_internal.h"
#include "game/engine/texture/texture.h"
#include "game/engine/utils/utils.h"
#include "media/data/manifest.h"
#include "runtime/core/env.h"
#include "runtime/log/log.h"

namespace {

// Points every textured face's texture index at its entry of the texture table.
void bind_faces(const RegionTail& tail, u32* models) {
  for (u32 i = 0; i < tail.model_count; ++i) {
    const SModel* m = psx_ptr<SModel>(models[i]);
    u32 at = models[i] + sizeof(SModel) + model_vertex_size * (u32(m->vertex_count) + m->normal_count);
    for (u32 f = 0; f < m->face_count; ++f) {
      SFace* face = psx_ptr<SFace>(at);
      u32 first = psx_ref<u32>(at);
      if (first & face_textured_bit) face->texture = tail.textures[face->texture];
      at += face_record_size(face);
    }
  }
}

}  // namespace

bool spool_trace_on() {
  static const bool on = env_number_on("ZEPT_TRACE_PSX");
  return on;
}

u8* Spool_SkipPackets(const u8* file) {
  const u8* end = file + reinterpret_cast<const PsxFileHeader*>(file)->chunk_list;
  for_each_chunk(file, [&](const PsxChunk* c, const u8* data) { end = data + c->size; });
  return const_cast<u8*>(end) + 4;
}

void ProcessNewPSX(s32 region) {
  SpoolRegion* r = spool_region(region);
  if (!r || !r->data) return;
  u8* file = psx_ptr<u8>(r->data);
  if (spool_trace_on()) log_line("ProcessNewPSX(%d) pPSX=%08x name=%.9s", region, r->data, r->name);
  char file_name[region_name_size + 5];
  std::snprintf(file_name, sizeof file_name, "%.9s.psx", r->name);
  HeapFileScope scope(file_name);  // an exhausted heap names the file
  if (const char* problem = psx_file_problem(file, region_file_size(region)))
    fatal_error("%.9s.psx is damaged (%s). %s", r->name, problem, manifest_extract_again_advice());

  // Model offsets become pointers; textures are found or made, and counted once for this region.
  const PsxFileHeader* header = reinterpret_cast<const PsxFileHeader*>(file);
  u32* models = reinterpret_cast<u32*>(file + sizeof(PsxFileHeader) + sizeof(Item) * header->item_count + 4);
  RegionTail tail = region_tail(file);
  for (u32 i = 0; i < tail.model_count; ++i) models[i] += r->data;
  r->models = psx_addr(models);
  r->model_checksums = psx_addr(tail.model_checksums);
  for (u32 i = 0; i < tail.texture_count; ++i) {
    Texture* t = Spool_FindTextureEntry(tail.textures[i]);
    if (!t) t = NewTextureEntry(tail.textures[i]);
    t->usage += 1;
    tail.textures[i] = psx_addr(t);
  }
  bind_faces(tail, models);

  Spool_RemoveUnusedTextures();
  Pal_RemoveUnusedPalettes();
  for (u32 i = 0; i < tail.pal16_count; ++i)
    if (!Pal_FindPaletteEntry(tail.pal16[i].checksum)) Pal_LoadPalette(tail.pal16[i].checksum, tail.pal16[i].colours, pal_16);
  for (u32 i = 0; i < tail.pal256_count; ++i)
    if (!Pal_FindPaletteEntry(tail.pal256[i].checksum))
      Pal_LoadPalette(tail.pal256[i].checksum, tail.pal256[i].colours, pal_256);

  s32 bits = Utils_CompareStrings(r->name, "bits", region_name_size);
  PackOptionA = bits;
  PackOptionB = bits;
  r->texture_data = 1;
  Spool_LoadTexturesToVRAM(region, 0);
  PackOptionA = 0;
  PackOptionB = 0;
  // The palettes and texture records go unless the region keeps them. The block ends there
  // for good: the model checksums and the texture table in front of them stay in use until the
  // region is cleared, also in a region with texture animations.
  if (!r->keep) {
    u32 palettes_at = psx_addr(tail.pal16) - 4 - r->data;  // the 16-colour palette count
    at::Mem_Shrink(file, (palettes_at + 3) & ~3u);
    r->texture_data = 0;
  }

  above::M3dInit_ParsePSX(region);

  // Every chunk pointer comes from this file alone: a reused record must not keep the last
  // file's hierarchy or colour table, which would now point into this file's block.
  r->has_anims = 0;
  r->anim_table = 0;
  r->hierarchy = r->vertex_colours = 0;
  r->wibble_list = 0;
  r->pulse_list = 0;
  for_each_chunk(file, [&](const PsxChunk* c, const u8* data) {
    u32 at = psx_addr(data);
    switch (c->tag) {
      case chunk_wibble: r->wibble_list = at; break;
      case chunk_pulse: r->pulse_list = at; break;
      case chunk_zone:
        // A zone grid belongs to an environment slot; outside one there is nothing to install.
        if (s32 slot = Spool_GetEnvIndex(region); slot >= 0)
          above::M3dZone_SetZone(slot, reinterpret_cast<const u32*>(data));
        break;
      case chunk_anims_precomputed:
      case chunk_anims:
        r->anim_table = at;
        r->has_anims = 1;
        break;
      case chunk_hierarchy: r->hierarchy = at; break;
      case chunk_vertex_colours: r->vertex_colours = at; break;
      case chunk_texture_anims: PreProcessAnimPacket(file, psx_ptr<u32>(at)); break;
      default: break;
    }
  });
  r->processed = 1;
}
