// Animated objects: where a hook of a part lies in the world, and the key-frame in-betweens of
// the part transforms of a precomputed animation (chunk 42).
#include <algorithm>

#include "game/engine/anim/anim.h"
#include "game/engine/object/object.h"
#include "game/world/geom/geom.h"
#include "game/world/geom/m3d_gte.h"
#include "runtime/core/mips_arith.h"
#include "runtime/log/log.h"

using namespace m3d_gte;

namespace {

inline constexpr u16 DISPLAY_MIRRORED = 0x2;  // CSuper::display_flags: mirrored in x

const SAnimTable* anim_table(const SpoolRegion* r) { return r ? psx_ptr<SAnimTable>(r->anim_table) : nullptr; }

// The in-between count of the object's animation, 0 when it has none (or no table holds it).
s32 in_between_of(const SAnimTable* table, const CSuper* obj) { return anim_in_between(table, obj->anim); }

// The part transforms of key frame k (a multiple of the spacing) of the object's animation, or
// null when they lie outside the table's chunk.
const PartTransform* key_frame(const SAnimTable* table, const CSuper* obj, s32 key, s32 spacing, s32 parts) {
  return anim_precomputed_key(table, obj->anim, static_cast<u32>(key / spacing), static_cast<u32>(parts));
}

// The frame and the two keys it lies between, with the blend factor (4096 = the second key).
struct Blend {
  s32 from, to, factor;
};
Blend blend_of(s32 frame, s32 spacing, s32 frames, bool loops) {
  const s32 g = mips_rem(frame, spacing), h = frame - g, next = h + spacing;
  if (next < frames) return {h, next, mips_div(g * 4096, spacing)};
  if (loops) return {h, 0, mips_div(g * 4096, frames - h)};
  if (h == 0) return {0, 0, 0};
  // Past the last key the motion of the last two keys goes on (a factor of 4096 or more).
  return {h - spacing, h, mips_div((frame - (h - spacing)) * 4096, spacing)};
}

}  // namespace

void M3dUtils_ReadHooksPacket(CSuper* obj, const void* packet) {
  SpoolRegion* r = spool_region(obj->region);
  if (!r) {
    LOG_ONCE("render: hooks of an object without a region (region %d)", obj->region);
    return;
  }
  r->hooks = psx_addr(packet) + 4;
}
PSX_C(0x8008123c, "M3dUtils_ReadHooksPacket", M3dUtils_ReadHooksPacket);

void M3dAsm_TransformHookPoint(const SHook* hook, const PartTransform* part, const MATRIX* object) {
  set_v(0, hook->x, hook->y, hook->z);
  load_matrix(RT, part->m);
  load_vector(TR, part->t[0], part->t[1], part->t[2]);
  gte_command(mvmva(true, MX_RT, V_V0, CV_TR));  // into the object's space, in IR
  load_matrix(LLM, object->m);
  load_vector(BK, object->t[0], object->t[1], object->t[2]);
  gte_command(mvmva(true, MX_LLM, V_IR, CV_BK));  // into the world, in MAC1-MAC3
}
PSX_C(0x80089eac, "M3dAsm_TransformHookPoint", M3dAsm_TransformHookPoint);

namespace {

// The transform of one part in the object's current frame, or null.
const PartTransform* part_transform(CSuper* obj, const SpoolRegion* r, u32 part) {
  if (obj->flags & ITEM_STATIC_PARTS) {
    const PartTransform* parts = static_cast<const PartTransform*>(obj->static_parts);
    return parts ? parts + part : nullptr;
  }
  const SAnimTable* table = anim_table(r);
  if (const s32 n = in_between_of(table, obj)) {
    if (part < inbetween_parts) {
      at::M3dUtils_InterpolateVectors(4, n + 1, table, obj, static_cast<s32>(part), r->part_count);
      return &M3dUtils_InBetweenBuffer[part];
    }
    // The buffer holds 30 parts: beyond them the key frame's transform stands in.
    const s32 frames = table->entries[obj->anim].frame_count;
    const s32 frame = std::clamp<s32>(obj->frame, 0, std::max(frames - 1, 0));
    const PartTransform* key = key_frame(table, obj, frame - frame % (n + 1), n + 1, r->part_count);
    return key ? key + part : nullptr;
  }
  // The animation's transforms stop at anim_transform_parts; a region that claims more parts is
  // damaged, and a hook on one of those has no transform.
  if (part >= anim_transform_parts) {
    LOG_ONCE("render: a hook on part %u, past the %u parts an animation holds (region %d)", part,
             anim_transform_parts, obj->region);
    return nullptr;
  }
  const PartTransform* parts = Decomp_GetAnimTransform(obj);
  return parts ? parts + part : nullptr;
}

}  // namespace

void M3dUtils_GetHookPosition(VECTOR* out, CSuper* obj, s32 hook) {
  const CVector& position = item_position(obj);
  const SpoolRegion* r = spool_region(obj->region);
  // Without a hooks packet, or for a hook on a part the model does not have, the object's
  // own position is the answer.
  const SHook* h = r && r->hooks ? psx_ptr<SHook>(r->hooks) + hook : nullptr;
  const PartTransform* part = h && h->part < r->part_count ? part_transform(obj, r, h->part) : nullptr;
  if (!part) {
    if (!h || h->part >= r->part_count) LOG_ONCE("render: a hook that the region does not have (region %d)", obj->region);
    out->vx = position.x;
    out->vy = position.y;
    out->vz = position.z;
    return;
  }
  MATRIX& m = obj->matrix;
  const s16 column[3] = {m.m[0][0], m.m[1][0], m.m[2][0]};
  const bool mirrored = obj->display_flags & DISPLAY_MIRRORED;
  if (mirrored)
    for (int i = 0; i < 3; ++i) m.m[i][0] = static_cast<s16>(-column[i]);
  at::M3dAsm_TransformHookPoint(h, part, &m);
  if (mirrored)
    for (int i = 0; i < 3; ++i) m.m[i][0] = column[i];
  // The hook and part data are at 16x precision: a sixteenth of the way from the position.
  const s32 p[3] = {position.x, position.y, position.z};
  s32 world[3];
  for (int i = 0; i < 3; ++i) world[i] = mips_add(p[i], mips_sub(mips_sll(mac(1 + i), 12), p[i]) >> 4);
  out->vx = world[0];
  out->vy = world[1];
  out->vz = world[2];
}
PSX_C(0x8008125c, "M3dUtils_GetHookPosition", M3dUtils_GetHookPosition);

void M3dUtils_InBetween(CSuper* obj) {
  const SpoolRegion* r = spool_region(obj->region);
  const SAnimTable* table = anim_table(r);
  if (const s32 n = in_between_of(table, obj))
    at::M3dUtils_InterpolateVectors(4 * r->part_count, n + 1, table, obj, 0, r->part_count);
}
PSX_C(0x80081448, "M3dUtils_InBetween", M3dUtils_InBetween);

void M3dUtils_InterpolateVectors(s32 count, s32 spacing, const SAnimTable* table, CSuper* obj, s32 part,
                                 s32 part_count) {
  if (!anim_entry_in_chunk(table, obj->anim) || spacing <= 0 || part < 0) {
    LOG_ONCE("render: in-betweens of an animation that the region does not have (region %d)", obj->region);
    return;
  }
  const s32 frames = table->entries[obj->anim].frame_count;
  if (frames == 0) return;
  // Frames outside the animation would read keys that are not there.
  const s32 frame = std::clamp<s32>(obj->frame, 0, frames - 1);
  // The buffer holds 30 parts: an object with more gets the first 30 (the rest stand in from
  // their key frames).
  const s32 room = (static_cast<s32>(sizeof M3dUtils_InBetweenBuffer) - 24 * part) / 6;
  if (count > room) {
    LOG_ONCE("render: in-betweens of more parts than the buffer holds (region %d)", obj->region);
    count = std::max(room, 0);
  }
  const Blend b = blend_of(frame, spacing, frames, obj->mode == ANIM_LOOP);
  const PartTransform* from = key_frame(table, obj, b.from, spacing, part_count);
  const PartTransform* to = key_frame(table, obj, b.to, spacing, part_count);
  if (!from || !to) {
    LOG_ONCE("render: in-betweens of keys that the animation table's chunk does not hold (region %d)", obj->region);
    return;
  }
  const s16* src = &from[part].m[0][0];
  const s16* dst = &to[part].m[0][0];
  s16* out = &M3dUtils_InBetweenBuffer[part].m[0][0];
  for (s32 v = 0; v < count; ++v, src += 3, dst += 3, out += 3) {
    if (b.factor == 0) {
      std::copy(src, src + 3, out);
      continue;
    }
    gte_mtc2(IR0, static_cast<u32>(b.factor));
    set_ir(dst[0] - src[0], dst[1] - src[1], dst[2] - src[2]);
    for (int i = 0; i < 3; ++i) gte_mtc2(MAC1 + i, static_cast<u32>(static_cast<s32>(src[i])));
    gte_command(cmd(gte_op::gpl, true));
    for (int i = 0; i < 3; ++i) out[i] = static_cast<s16>(mac(1 + i));
  }
}
PSX_C(0x800814b0, "M3dUtils_InterpolateVectors", M3dUtils_InterpolateVectors);
