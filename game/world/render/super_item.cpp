// Animated objects (CSuper, item flag 0x2) drawn part by part: each part of the object's
// region is a model placed by its part transform in the object matrix, optionally mirrored,
// reflection-mapped or lit, with ellipsoids and ground shadows on its parts; and the object
// matrix built before it is drawn.
#include <cstring>

#include "game/engine/anim/anim.h"
#include "game/engine/object/object.h"
#include "game/world/bits/bits.h"
#include "game/world/render/render_internal.h"
#include "gpu/geom/geom.h"
#include "runtime/core/mips_arith.h"

namespace {

using namespace m3d_gte;

constexpr u32 display_skater_matrix = 0x1, display_mirrored = 0x2;
constexpr u32 skater_matrix_offset = 1932;  // the orientation of objects with display flag 0x1
constexpr u32 ellipsoid_only = 0x80;
constexpr s32 close_range = 1000;

// Negating the same column twice restores the matrix exactly, because the cast wraps -32768 back
// to itself. RenderSuperItem relies on this to undo its mirroring.
void negate_column(MATRIX& m, u32 j) {
  for (auto& row : m.m) row[j] = static_cast<s16>(-row[j]);
}

// (rotation x v) >> 12 in full precision, as the GTE's MAC registers hold it.
VECTOR rotate(const MATRIX& r, s32 x, s32 y, s32 z) {
  s32 out[3];
  // The sums need 64 bits: 4096 (1.0) times 600000 is already 2457600000, past the s32 range.
  for (u32 i = 0; i < 3; ++i)
    out[i] = static_cast<s32>((s64{r.m[i][0]} * x + s64{r.m[i][1]} * y + s64{r.m[i][2]} * z) >> 12);
  return {out[0], out[1], out[2], 0};
}

const SLighting* lighting_of(const CSuper* obj) { return obj->lighting ? obj->lighting : &DefaultLighting; }

// The texture of the ellipsoid's animation frame for this clock frame, or 0 for none.
u32 ellipsoid_texture(u32 kind) {
  // The subtraction is unsigned, so kinds 1 and 2 pick entries 0 and 1 and anything else picks
  // entry 1. The caller handles kind 0 itself.
  const u32 anim = Bit_Anims[kind - 1 < 2 ? kind - 1 : 1];
  const u32 frames = anim ? psx_ref<u8>(anim - 4) : 0;
  if (!frames) {
    LOG_ONCE("render: the ellipsoid animation %u has no frames: no ellipsoid", kind);
    return 0;
  }
  // Frames are 8 bytes long with the texture word at +4. At clock 13 with 5 frames, the remainder
  // 3 gives offset 24, so the word is read at 28.
  const u32 frame = anim + static_cast<u32>(mips_remu(static_cast<u32>(M3d_ClockFrameCount), frames)) * 8;
  return psx_ref<u32>(frame + 4);
}

}  // namespace

void M3d_BuildTransform(CSuper* obj) {
  MATRIX& m = obj->matrix;
  if (obj->display_flags & display_skater_matrix) {
    // Only the 3x3 part is copied; the translation is filled in at the end for both branches.
    std::memcpy(m.m, psx_ptr<MATRIX>(psx_addr(obj) + skater_matrix_offset)->m, sizeof m.m);
    negate_column(m, 1);
  } else {
    at::M3dAsm_RotMatrix(reinterpret_cast<const SVECTOR*>(obj->angles), &m);
  }
  // Scaling has to follow the rotation, since either branch above overwrites the whole 3x3.
  if (obj->flags & ITEM_SCALED) at::M3dAsm_ScaleMatrix(obj, &m);
  for (u32 i = 0; i < 3; ++i) m.t[i] = obj->pos[i] >> 12;
}
PSX_C(0x80085130, "M3d_BuildTransform", M3d_BuildTransform);

void RenderSuperItem(Item* item) {
  CSuper* obj = static_cast<CSuper*>(item);
  const SpoolRegion* region = spool_region(item->region);
  const SCamera* camera = M3d_CurrentCamera;
  if (!region || !camera) return;
  M3d_FastPath = region->small_parts && !(item->flags & (ITEM_LIT | ITEM_COLOUR_OVERRIDE | ITEM_SEMI_TRANSPARENT));
  const bool fast = M3d_FastPath != 0;

  const bool mirrored = (obj->display_flags & display_mirrored) != 0;
  // This changes the object's own matrix, so every path from here must reach the second negation
  // at the end; the early return comes before it.
  if (mirrored) negate_column(obj->matrix, 0);
  // Mirroring reverses the winding of the faces. The flag is written in both cases so that no
  // earlier object's value remains.
  Scratch_MirrorWinding = mirrored ? 1 : 0;

  load_matrix(RT, camera->gte_rotation.m);
  MATRIX c{};
  at::M3dAsm_MulMatrix(&obj->matrix, &c);
  const s32 rel[3] = {(item->pos[0] >> 12) - camera->position[0], (item->pos[1] >> 12) - camera->position[1],
                      (item->pos[2] >> 12) - camera->position[2]};
  VECTOR v = rotate(camera->gte_rotation, rel[0], rel[1], rel[2]);
  // Depths below 1000, negative ones included, redo the offset in sixteenths of a unit. For pos
  // 5000000 and camera 1000, whole units give 220, while 19531 - 16000 gives 3531, about 220.7
  // units.
  M3d_ClosePrecision = static_cast<s16>(v.vz) < close_range ? 1 : 0;
  if (M3d_ClosePrecision)
    v = rotate(camera->gte_rotation, (item->pos[0] >> 8) - camera->position[0] * 16,
               (item->pos[1] >> 8) - camera->position[1] * 16, (item->pos[2] >> 8) - camera->position[2] * 16);
  c.t[0] = v.vx;
  c.t[1] = v.vy;
  c.t[2] = v.vz;

  const bool static_parts = (item->flags & ITEM_STATIC_PARTS) != 0;
  const PartTransform* parts = static_parts ? static_cast<const PartTransform*>(obj->static_parts) : Decomp_GetAnimTransform(obj);
  const SLighting* lighting = lighting_of(obj);
  MATRIX light{}, l{};
  std::memcpy(light.m, lighting->light, sizeof light.m);
  MulMatrix0(&light, &obj->matrix, &l);

  // The top byte holds the kind in its low seven bits and ellipsoid_only in its high bit:
  // 0x82112233 means kind 2, models not drawn, and 0x112233 passed to the ellipsoid renderer.
  const u32 kind = (obj->ellipsoid >> 24) & 0x7f;
  const u32 texture = kind ? ellipsoid_texture(kind) : 0;
  const bool ellipsoid = kind && texture;

  // The stack top is reset once per object, not per part, because later parts read vertices that
  // earlier parts pushed. Part order therefore matters.
  M3d_SharedVertexTop = fast ? fast_stack_first : VertexWorkBuffers[0] + shared_stack_first;
  M3d_RegionColours = region->vertex_colours;

  // Without transforms the count is 0, so nothing is drawn but the mirroring is still undone.
  u32 count = parts ? region->part_count : 0;
  if (!static_parts && count > anim_transform_parts) {
    LOG_ONCE("render: region %u claims %u parts; the animation's first %u are drawn", item->region, count,
             anim_transform_parts);
    count = anim_transform_parts;
  }
  for (u32 i = 0; i < count; ++i) {
    SModel* model = m3d::region_model(region, i);
    if (!model || !m3d::model_fits_blocks(model)) continue;
    // Parts from 32 on have no bit in the mask and count as visible; the test also keeps the shift
    // in range.
    M3d_PartHidden = i < 32 ? static_cast<s32>((obj->hidden_parts >> i) & 1) : 0;
    const PartTransform& part = parts[i];
    MATRIX part_matrix{}, p{};
    std::memcpy(part_matrix.m, part.m, sizeof part_matrix.m);
    MulMatrix0(&obj->matrix, &part_matrix, &p);
    // The part offsets are in sixteenths, as c.t is when close; otherwise c.t is in whole units
    // and the scaled variant is used.
    if (M3d_ClosePrecision)
      at::M3dAsm_SetPartMatrix(&c, &l, &part);
    else
      at::M3dAsm_SetPartMatrixScaled(&c, &l, &part);

    // Reflection takes precedence over lighting because both write the same extras colour word.
    // Either pass must run before the model is rendered, as the transform pushes and shares those
    // slots afterwards.
    if ((model->flags & MODEL_REFLECTION) || (item->flags & ITEM_REFLECTION)) {
      at::M3dAsm_EnvMapVertices(&p, &v, model);
    } else if ((item->flags & ITEM_LIT) || (model->flags & MODEL_LIT)) {
      load_matrix(LCM, *reinterpret_cast<const s16(*)[3][3]>(lighting->colour));
      at::M3dAsm_SetBackColour(lighting->back[0], lighting->back[1], lighting->back[2]);
      at::M3dAsm_LightNormals(model_normals(model), model->normal_count);
    }
    if (!(obj->ellipsoid >> 24 & ellipsoid_only)) {
      if (fast)
        at::RenderModelInSuperFast(model);
      else
        at::RenderModelInSuper(model);
    }

    if (M3d_PartHidden || (!obj->shadow_count && !ellipsoid)) continue;
    // The part's world position (whole units) goes with P to the shadows and ellipsoids.
    for (u32 a = 0; a < 3; ++a)
      p.t[a] = static_cast<s32>(((s64{obj->matrix.m[a][0]} * part.t[0] + s64{obj->matrix.m[a][1]} * part.t[1] +
                                  s64{obj->matrix.m[a][2]} * part.t[2]) >> 12) >> 4) + (item->pos[a] >> 12);
    // With the water split on, a part's y must be under the level minus 40: at level 1000, 959
    // draws and 960 does not.
    if (ellipsoid && (!M3d_WaterSplit || p.t[1] < (WaterLevels[0] >> 12) - 40))
      at::M3dElips_RenderEllipsoid(model, &p, obj->ellipsoid & 0x00ffffffu, obj->ellipsoid_size[0],
                                   obj->ellipsoid_size[1], texture);
    // Records (8 bytes) and colours (4 bytes) run in parallel by j; if either table is null, no
    // shadow is drawn.
    for (u32 j = 0; obj->shadow_records && obj->shadow_colours && j < obj->shadow_count; ++j)
      at::M3dElips_RenderShadow(model, &p, &obj->ground_normal, &obj->ground_point,
                                static_cast<const u8*>(obj->shadow_records) + 8 * j,
                                psx_ref<u32>(psx_addr(obj->shadow_colours) + 4 * j));
  }
  if (mirrored) negate_column(obj->matrix, 0);
}
PSX_C(0x8008468c, "RenderSuperItem", RenderSuperItem);
