// Animation decompression: the compressed channels of animated hierarchical models (three
// angles and three translations per part and frame) are decoded into a per-object cache when
// the animation changes, and each part's transform is built from them when the frame changes.
// Sets of precomputed part transforms (chunk 42) are read in place.
//
// Compressed set: u32 animation count, per animation {u32 offset of its data from the set's
// start, u32 frame count}, then each animation's channels: per part six of them (x, y, z angle,
// x, y, z translation). A channel: byte 0 = n << 4 | mode (a key every n + 1 frames; mode 15
// all zero, 14 one constant s16, 0 raw s16 keys, 1-13 a first s16 key and then signed
// (mode + 1)-bit differences, most significant bit first, to the byte's end).
#pragma once

#include "game/engine/object/object.h"
#include "gpu/geom/geom_types.h"
#include "runtime/core/types.h"

// The transform of one part of a model, as the renderer reads it.
struct PartTransform {
  s16 m[3][3];  // rotation, 4.12
  s16 t[3];     // translation, 16x precision
};
ZEPT_OFFSET(PartTransform, t, 18);
ZEPT_SIZE(PartTransform, 24);

inline constexpr u32 anim_channels = 6;
// The world's in-between buffer (M3dUtils_InBetweenBuffer), where M3dUtils_InBetween leaves an
// object's interpolated part transforms: 30 parts.
inline constexpr u32 anim_in_between_buffer = 0x800c4b3c;
inline constexpr u32 anim_in_between_parts = 30;

u8* DecompressStream(u8* data, s16* out, s32 stride, s32 count);
// The object's part transforms, one for each part of its region up to anim_transform_parts: a
// region that claims more parts (a damaged file) gets the rest transforms of that many.
PartTransform* Decomp_GetAnimTransform(CSuper* obj);
inline constexpr u32 anim_transform_parts = 256;

// DecompressStream within [data, end): null when the channel would read past end.
u8* decompress_channel(u8* data, const u8* end, s16* out, s32 stride, s32 count);

// A set of precomputed transforms is read in place, within its chunk (the set's size is the
// word before it). An animation stores a key every in-between count + 1 frames, each key the
// transforms of all parts in part order.
// Whether the set has animation `anim` with its entry inside the chunk.
bool anim_entry_in_chunk(const SAnimTable* set, u32 anim);
// The animation's in-between count; 0 for an entry outside the chunk or a negative count (a
// damaged entry: every frame is a key).
s32 anim_in_between(const SAnimTable* set, u32 anim);
// The transforms of `parts` parts of key `key` (a frame divided by the key spacing); null when
// they do not all lie inside the chunk or lie at an odd offset (the console could not read them).
const PartTransform* anim_precomputed_key(const SAnimTable* set, u32 anim, u32 key, u32 parts);
