// The layout of a region file as the loader walks it: the tables behind the chunk list, and the
// check of a loaded file against its heap block before anything of it is trusted.
#pragma once

#include "game/engine/spool/spool.h"
#include "runtime/core/types.h"

// The tables behind the chunk list's end tag, as pointers into the file. Only the model
// checksums and the texture table outlast the upload (the rest is dropped unless the region
// keeps its texture data).
struct RegionTail {
  u32* model_checksums;
  u32 model_count;
  u32 texture_count;
  u32* textures;             // checksums in the file, Texture* once prepared
  u32 pal16_count;
  PsxPalette16* pal16;
  u32 pal256_count;
  PsxPalette256* pal256;
  u32 record_count;
  u32* records;              // offsets of PsxTextureRecord from the file's start
};

// The tail of a whole file (the palettes and texture records still there).
RegionTail region_tail(const u8* file);

// The model checksums and the texture table of a prepared region.
struct RegionTables {
  u32* model_checksums;
  u32 model_count;
  u32 texture_count;
  u32* textures;
};
RegionTables region_tables(const SpoolRegion& region);

// The chunks of a file in order (up to the end tag); the data follow each header.
template <class F>
void for_each_chunk(const u8* file, F&& visit) {
  const u8* at = file + reinterpret_cast<const PsxFileHeader*>(file)->chunk_list;
  for (;;) {
    const PsxChunk* c = reinterpret_cast<const PsxChunk*>(at);
    if (c->tag == chunk_end) return;
    visit(c, at + sizeof(PsxChunk));
    at += sizeof(PsxChunk) + c->size;
  }
}

// Checks every count, offset and size of a region file of `size` bytes that the preparation
// reads: the items, the models and their faces (sizes, texture indices), the chunk list and its
// end tag, the texture animation packets, the checksum tables, the palettes and the texture
// records with their pixels; that the structures the preparation reads as words lie at offsets
// that are multiples of 4; that no two of them share a byte (preparation rewrites them in place);
// and that no model lies in the part dropped after the upload. Null when sound, else what is
// wrong.
const char* psx_file_problem(const u8* file, u32 size);

// The payload size of the heap block that holds a region's data.
u32 region_block_size(const void* data);

// The bytes of a region's file: as many as its file held when it was loaded (the block holds
// whole sectors), or the block's size for data that came otherwise.
u32 region_file_size(s32 region);
