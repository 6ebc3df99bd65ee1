// The part transforms of an animated object's current frame.
#include <cstring>

#include "game/engine/anim/anim.h"
#include "game/engine/heap/heap.h"
#include "game/engine/spool/spool.h"
#include "gpu/gte/gte.h"
#include "runtime/bind/psx_call.h"
#include "runtime/log/log.h"

// The world's geometry, at its addresses: the rotation part of a matrix from three angles, and
// the interpolation of an object's part transforms into the world's in-between buffer.
PSX_FN_ABOVE(0x8008b3d4, M3dAsm_RotMatrix, void(const SVECTOR*, MATRIX*));
PSX_FN_ABOVE(0x80081448, M3dUtils_InBetween, void(CSuper*));

namespace {

constexpr u32 precomputed_tag_offset = 8;  // the chunk's tag word lies 8 bytes before its data

// What an object without usable animation data is drawn with: every part at rest.
PartTransform* rest_transforms() {
  static PartTransform rest[anim_transform_parts];
  static bool made = false;
  if (!made) {
    for (PartTransform& p : rest) p = PartTransform{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
    made = true;
  }
  return rest;
}

// Once per animation set (its address), up to a cap.
ReportedSites<16> reported_sets;
void report_once(u32 region, const char* what) {
  u32 set = SpoolRegions[region].anim_table;
  if (reported_sets.contains(set) || !reported_sets.add(set)) return;
  log_line("anim: region %u (%.9s): %s; its objects are drawn at rest", region, SpoolRegions[region].name, what);
}

u32 chunk_size_of(u32 data) { return psx_ref<u32>(data - 4); }

const SAnimEntry* entries(u32 set) { return psx_ptr<SAnimEntry>(set + 4); }

// Whether the set's count of entries lies inside its chunk.
bool entries_fit(u32 set, u32 count) { return u64(count) * sizeof(SAnimEntry) + 4 <= chunk_size_of(set); }

// Builds the breadth-first order from the root; false when the parents form no tree.
bool build_order(const u16* parent, u32 parts, u16* order, u16* root_out) {
  s32 root = -1;
  for (u32 p = 0; p < parts; ++p) {
    if (parent[p] >= parts) return false;
    if (parent[p] == p) root = s32(p);
  }
  if (root < 0) return false;
  u32 filled = 0;
  order[filled++] = u16(root);
  for (u32 i = 0; i < filled; ++i)
    for (u32 p = 0; p < parts; ++p)
      if (p != u32(root) && parent[p] == order[i] && p != order[i]) order[filled++] = u16(p);
  if (filled != parts) return false;
  *root_out = u16(root);
  return true;
}

void rotate(const s16* angles, PartTransform* out) {
  SVECTOR v{angles[0], angles[1], angles[2], 0};
  above::M3dAsm_RotMatrix(&v, reinterpret_cast<MATRIX*>(out));
}

// (parent rotation x translation) >> 12 through the GTE, plus the parent's translation.
void place_child(const PartTransform& parent, const s16* translation, PartTransform* out) {
  const s16* m = &parent.m[0][0];
  auto pack = [](s16 lo, s16 hi) { return u32(u16(lo)) | u32(u16(hi)) << 16; };
  gte_ctc2(0, pack(m[0], m[1]));
  gte_ctc2(1, pack(m[2], m[3]));
  gte_ctc2(2, pack(m[4], m[5]));
  gte_ctc2(3, pack(m[6], m[7]));
  gte_ctc2(4, u32(u16(m[8])));
  gte_mtc2(0, pack(translation[0], translation[1]));
  gte_mtc2(1, u32(u16(translation[2])));
  gte_command(0x00486012);
  for (u32 i = 0; i < 3; ++i) out->t[i] = s16(s16(gte_mfc2(9 + i)) + parent.t[i]);
}

PartTransform* precomputed(CSuper* obj, const SpoolRegion& r, u32 set) {
  u32 count = psx_ref<u32>(set);
  u32 parts = r.part_count;
  if (count == 0 || parts == 0) return rest_transforms();
  if (!entries_fit(set, count)) {
    report_once(obj->region, "its animation table runs past its chunk");
    return rest_transforms();
  }
  const SAnimTable* table = psx_ptr<SAnimTable>(set);
  u32 anim = obj->anim < count ? obj->anim : 0;
  s32 frames = entries(set)[anim].frame_count, frame = obj->frame;
  if (frame >= frames) frame = frames - 1;
  if (frame < 0) frame = 0;
  const s32 in_between = anim_in_between(table, anim);
  if (in_between && parts <= anim_in_between_parts) {
    above::M3dUtils_InBetween(obj);
    return psx_ptr<PartTransform>(anim_in_between_buffer);
  }
  // Every frame is a key, or (more parts than the buffer holds) the key at or before the frame.
  const PartTransform* key = anim_precomputed_key(table, anim, u32(frame / (in_between + 1)), parts);
  if (!key) {
    report_once(obj->region, "an animation's transforms run past their chunk");
    return rest_transforms();
  }
  return const_cast<PartTransform*>(key);
}

// Decodes every channel of the animation into the cache's frames.
bool decompress(CSuper* obj, u32 set, u32 anim, u32 parts) {
  const SAnimEntry& e = entries(set)[anim];
  u32 size = chunk_size_of(set);
  if (e.word0 >= size) return false;
  u8* at = psx_ptr<u8>(set + e.word0);
  const u8* end = psx_ptr<u8>(set + size);
  s16* frames = reinterpret_cast<s16*>(static_cast<u8*>(obj->block312) + parts * sizeof(PartTransform));
  for (u32 p = 0; p < parts; ++p)
    for (u32 c = 0; c < anim_channels; ++c) {
      at = decompress_channel(at, end, frames + anim_channels * p + c, s32(anim_channels * parts), e.frame_count);
      if (!at) return false;
    }
  obj->anim_cached = u8(anim);
  obj->anim_built_frame = -1;  // the next call builds the frame from the new channels
  return true;
}

u32 cache_bytes(u32 frames, u32 parts) { return (frames * anim_channels * 2 + sizeof(PartTransform)) * parts; }

// The cache holds what it was made for: the set the region held then. A region refilled since
// (its data block is newer than the cache), or a set whose current animation or part count the
// cache cannot hold, needs a new one.
bool cache_holds(const CSuper* obj, const SpoolRegion& r, u32 frames, u32 parts) {
  const SBlockHeader* cache = block_of(obj->block312);
  const SBlockHeader* order = block_of(obj->block316);
  const SBlockHeader* data = r.data ? block_of(psx_ptr<void>(r.data)) : nullptr;
  return data && cache->word0 > data->word0 && block_size(cache) >= cache_bytes(frames, parts) && block_size(order) >= 2 * parts;
}

void drop_cache(CSuper* obj) {
  at::Mem_Delete(obj->block312);
  at::Mem_Delete(obj->block316);
  obj->block312 = obj->block316 = nullptr;
}

// The cache and the processing order, made at the first use (and again for a set it cannot
// hold), sized for the set's longest animation.
bool make_cache(CSuper* obj, const SpoolRegion& r, u32 set, u32 count, u32 parts) {
  if (!r.hierarchy || chunk_size_of(r.hierarchy) < 2 * parts) return false;
  u32 longest = 0;
  for (u32 a = 0; a < count; ++a)
    if (entries(set)[a].frame_count > longest) longest = entries(set)[a].frame_count;
  u16* order = static_cast<u16*>(at::Mem_NewTop(2 * parts));
  u16 root;
  if (!build_order(psx_ptr<u16>(r.hierarchy), parts, order, &root)) {
    at::Mem_Delete(order);
    return false;
  }
  void* cache = at::Mem_NewX(cache_bytes(longest, parts), 1, 1);
  std::memcpy(cache, rest_transforms(), parts * sizeof(PartTransform));
  obj->block312 = cache;
  obj->block316 = order;
  obj->anim_root = root;
  return true;
}

}  // namespace

bool anim_entry_in_chunk(const SAnimTable* set, u32 anim) {
  return set && anim < set->count && entries_fit(psx_addr(set), anim + 1);
}

s32 anim_in_between(const SAnimTable* set, u32 anim) {
  if (!anim_entry_in_chunk(set, anim)) return 0;
  const s32 n = set->entries[anim].in_between;
  return n > 0 ? n : 0;
}

const PartTransform* anim_precomputed_key(const SAnimTable* set, u32 anim, u32 key, u32 parts) {
  if (!anim_entry_in_chunk(set, anim)) return nullptr;
  const u64 at = set->entries[anim].word0 + u64(key) * parts * sizeof(PartTransform);
  if (at % alignof(PartTransform) || at + u64(parts) * sizeof(PartTransform) > chunk_size_of(psx_addr(set)))
    return nullptr;
  return psx_ptr<PartTransform>(psx_addr(set) + u32(at));
}

PartTransform* Decomp_GetAnimTransform(CSuper* obj) {
  SpoolRegion* r = spool_region(obj->region);
  if (!r || !r->anim_table) return rest_transforms();
  u32 set = r->anim_table;
  if (psx_ref<u32>(set - precomputed_tag_offset) == chunk_anims_precomputed) return precomputed(obj, *r, set);

  u32 count = psx_ref<u32>(set), parts = r->part_count;
  if (count == 0 || parts == 0 || parts > anim_transform_parts) return rest_transforms();
  if (!entries_fit(set, count)) {
    report_once(obj->region, "its animation table runs past its chunk");
    return rest_transforms();
  }
  u32 anim = obj->anim < count ? obj->anim : 0;
  if (obj->block312 && (!obj->block316 || !cache_holds(obj, *r, entries(set)[anim].frame_count, parts))) drop_cache(obj);
  bool first_use = !obj->block312;
  if (first_use && !make_cache(obj, *r, set, count, parts)) {
    report_once(obj->region, "its hierarchy has no root part or its parents form a loop");
    return rest_transforms();
  }
  PartTransform* transforms = static_cast<PartTransform*>(obj->block312);
  if ((first_use || anim != obj->anim_cached) && !decompress(obj, set, anim, parts)) {
    report_once(obj->region, "an animation's channels run past their chunk");
    obj->anim_cached = 0xff;
    return rest_transforms();
  }
  s32 frames = entries(set)[anim].frame_count;
  if (frames == 0) return transforms;
  s32 frame = obj->frame;
  if (frame >= frames) frame = frames - 1;
  if (frame < 0) frame = 0;
  if (frame == obj->anim_built_frame) return transforms;

  const s16* f = reinterpret_cast<const s16*>(transforms + parts) + u32(frame) * parts * anim_channels;
  const u16* order = static_cast<const u16*>(obj->block316);
  const u16* parent = psx_ptr<u16>(r->hierarchy);
  u32 root = obj->anim_root;
  rotate(f + anim_channels * root, &transforms[root]);
  for (u32 i = 0; i < 3; ++i) transforms[root].t[i] = f[anim_channels * root + 3 + i];
  for (u32 i = 1; i < parts; ++i) {
    u32 p = order[i];
    rotate(f + anim_channels * p, &transforms[p]);
    place_child(transforms[parent[p]], f + anim_channels * p + 3, &transforms[p]);
  }
  obj->anim_built_frame = s8(frame);
  return transforms;
}
