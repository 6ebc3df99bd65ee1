// Drawing an item list into the current view: the cull pass over the whole list, then for every
// visible item its region check, level of detail, transform, reflection mapping or lighting,
// model renderer and water split. In whole-level mode items beyond the game's 16-bit range are
// tested in floating point and handed to the native 3D renderer with their matrices.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/object/object.h"
#include "game/world/render/render_internal.h"
#include "gpu/geom/geom.h"
#include "gpu/window/video_settings.h"
#include "gpu/window/window_backend.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"
#include "runtime/core/mips_arith.h"

namespace {

using namespace m3d_gte;

constexpr u32 hide_first_view = ITEM_HIDDEN_VIEW1, hide_second_view = ITEM_HIDDEN_VIEW2;
// 100 fast vertices of 8 bytes end at 0x1f800320 in the scratchpad, below the 32-bit parameter
// words that start at 0x1f800354.
constexpr u32 fast_vertex_limit = 100;
constexpr s32 level_zero = 0;

// One list's drawing.
struct ListPass {
  Item* list;
  bool environment;        // the world item list: level items of 36 bytes
  bool whole_environment;  // whole-level mode over the environment: no level-of-detail skip
  bool whole;
  // Item flags that hide an item in this view; M3d_Render sets it and clears it to 0 for the
  // environment in whole-level mode.
  u32 hide_mask;
  const SCamera* camera;
  SViewport* viewport;
};

// Falls back to DefaultLighting when an object carries no lighting record, so the result is never
// null.
const SLighting* lighting_of(const Item* item) {
  if (spool_region_item(item)) return &DefaultLighting;  // a level item has no record at +60
  const CItem* o = static_cast<const CItem*>(item);
  return o->lighting ? o->lighting : &DefaultLighting;
}

// Packs 8-bit red, green and blue into an 11-11-10 word, each component times 4. For example 32,
// 32, 34 (0x222020) becomes 0x80 | 0x40000 | 0x22000000 = 0x22040080.
u32 pack_tint(u32 c) { return ((c * 4) & 0x3fcu) | ((c << 5) & 0x1fe000u) | ((c << 8) & 0xff000000u); }

// Loads the parameter words that hold for the whole list. draw_model changes the fog start and the
// sort offsets for single items and must put these same values back. The face-flag mask and the
// tint are not set here because they belong to each item.
void list_words() {
  Scratch_FogStart = static_cast<s16>(video_fog_start16(M3d_FogStart, M3d_FogEnd));
  Scratch_FogShift = static_cast<s16>(video_fog_shift(M3d_FogStart, M3d_FogEnd, M3d_FogShift));
  Scratch_SortOffsetA = M3d_SortOffsetA;
  Scratch_SortOffsetB = M3d_SortOffsetB;
  Scratch_MirrorWinding = 0;
  Scratch_ReflectClut = M3d_ReflectClut;
  Scratch_ReflectPage = M3d_ReflectPage;
  Scratch_EmitterFlags = M3d_EmitterFlags;
}

// The level's size, for a Full draw distance: the diagonal of the box of its items' spheres.
void measure_level(Item* list) {
  bool seen = false;
  s32 lo[3] = {}, hi[3] = {};
  for (Item* item = list; item; item = psx_ptr<Item>(item->next)) {
    const SpoolRegion* region = spool_region(item->region);
    // A region that is not processed yet contributes nothing, since its models may not be used
    // before that.
    const SModel* model = region && region->processed ? m3d::region_model(region, item->model) : nullptr;
    if (!model) continue;
    const s32 r = model->radius >> 12;
    for (u32 a = 0; a < 3; ++a) {
      const s32 p = item->pos[a] >> 12;
      // The first measured item sets both bounds whatever its position; without the seen test the
      // box would always include the origin.
      if (!seen || p - r < lo[a]) lo[a] = p - r;
      if (!seen || p + r > hi[a]) hi[a] = p + r;
    }
    seen = true;
  }
  // With no usable item the previous extent stays in force.
  if (!seen) return;
  // The squares are taken in double, as they could overflow 32 bits on a large level.
  const double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
  video_set_level_extent(static_cast<int>(std::sqrt(dx * dx + dy * dy + dz * dz)));
}

// Its models may be drawn and collided (the record's byte +10).
bool region_active(const SpoolRegion* region) { return region && region->processed != 0; }

// The trace of regions whose active state changed since the last item of that slot.
void trace_region(const Item* item, const SpoolRegion* region) {
  // The last state per region slot, with -1 for a slot not met yet, so the first sighting is
  // recorded without printing a change.
  static s8 last[64];
  static bool started = false;
  if (!started) {
    for (auto& l : last) l = -1;
    started = true;
  }
  // The table has 64 slots; a higher region number would write past it.
  if (item->region >= 64) return;
  const s8 now = region_active(region) ? 1 : 0;
  s8& before = last[item->region];
  if (before >= 0 && before != now)
    std::fprintf(stderr, "region f%u region=%u Active %u->%u item=%p\n", frame_number, item->region,
                 static_cast<u32>(before), static_cast<u32>(now), static_cast<const void*>(item));
  before = now;
}

// The far test of whole-level mode: the item's view position in floating point, or false
// when it is not drawn.
struct FarView {
  double x, y, z;
};
bool far_visible(const ListPass& pass, const Item* item, s32 r, FarView* out) {
  const MATRIX& t = pass.camera->transposed;
  double rel[3];
  // Positions are 20.12 and the camera's are whole units, so the shift comes before the
  // subtraction.
  for (u32 a = 0; a < 3; ++a) rel[a] = static_cast<double>((item->pos[a] >> 12) - pass.camera->position[a]);
  double p[3];
  for (u32 i = 0; i < 3; ++i) p[i] = (t.m[i][0] * rel[0] + t.m[i][1] * rel[1] + t.m[i][2] * rel[2]) / 4096.0;
  // Only the near distance is tested in depth. There is no far test, which is what lets
  // whole-level mode keep distant items.
  if (p[2] + r < pass.viewport->near_z) return false;
  for (u32 i = PLANE_WORLD_TOP; i <= PLANE_WORLD_RIGHT; ++i) {
    const ViewPlane& pl = M3d_ViewPlanes[i];
    // The sphere is dropped once its centre lies more than r outside a side plane: a normal of
    // 4096 along x with x = -500 and r = 400 gives -500 < -400, so it is rejected.
    if ((pl.nx * p[0] + pl.ny * p[1] + pl.nz * p[2]) / 4096.0 < -r) return false;
  }
  *out = {p[0], p[1], p[2]};
  return true;
}

// The level-of-detail threshold of a model's distance by the chain's rule.
s32 lod_threshold(s32 h, s32 d, bool negative_rule) {
  // A plain distance is scaled by the projection distance over 191: h = 382 and d = 6000 give
  // 12000 before the video scaling.
  if (!negative_rule) return video_scale_object_distance(mips_div(h * d, 191));
  // A negative distance is a fraction of the fog end in 1/1024 steps: h = 191, d = -512 and a fog
  // end of 8000 give 4000 before the video scaling. The scaled fraction is cut to 16 bits first.
  const s32 fraction = static_cast<s16>(mips_div(h * d, 191));
  return video_scale_object_distance(-((fraction * M3d_FogEnd) >> 10));
}

// The model drawn at view depth vz, or null when the chain ends before it.
SModel* pick_detail(const ListPass& pass, const Item* item, const SpoolRegion* region, SModel* model, s32 vz) {
  const s32 h = pass.viewport->projection_distance;
  // The first model's sign decides the rule for the whole chain, even if a later model has a
  // distance of the other sign.
  const bool negative_rule = model->lod_distance < 0;
  // The word just before the model table bounds the number of steps, so a chain that links back to
  // itself still ends.
  const u32 links = psx_ptr<u32>(region->models)[-1];
  s32 t = lod_threshold(h, model->lod_distance, negative_rule);
  // Moves on while the model's threshold is nearer than the item. With thresholds 2000 and 6000
  // and a depth of 3000, the second model is chosen.
  for (u32 n = 0; t < vz && n < links; ++n) {
    SModel* next = model->lod_next == -1 ? nullptr : m3d::region_model(region, static_cast<u16>(model->lod_next));
    if (!next) break;
    model = next;
    t = lod_threshold(h, model->lod_distance, negative_rule);
  }
  // Past the last threshold the item disappears, except in the whole-level environment, where the
  // last model reached is drawn at any distance.
  if (t >= vz || pass.whole_environment) return model;
  if (negative_rule && m3d::trace_cull_present())
    std::fprintf(stderr, "lodskip(%s) f%u item=%p model=%p LODDist=%d vz=%d thresh=%d\n",
                 model->lod_distance < 0 ? "neg" : "pos", frame_number, static_cast<const void*>(item),
                 static_cast<void*>(model), model->lod_distance, vz, t);
  return nullptr;
}

// 4096 is 1.0 in 4.12; the translation is cleared too.
void identity(MATRIX& m) {
  m = MATRIX{};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
}

void draw_model(const ListPass& pass, Item* item, SpoolRegion* region, SModel* model, bool is_far) {
  const SCamera* camera = pass.camera;
  const MATRIX& view = camera->gte_rotation;
  load_matrix(RT, view.m);
  // The fast and unrotated renderers receive the position as an offset, so on those paths this
  // zero translation is not replaced below.
  load_vector(TR, 0, 0, 0);
  const s32 rel[3] = {(item->pos[0] >> 12) - camera->position[0], (item->pos[1] >> 12) - camera->position[1],
                      (item->pos[2] >> 12) - camera->position[2]};
  VECTOR vpos{};
  if (is_far) {
    double p[3];
    // Flooring matches the GTE's arithmetic shift by 12; a bare cast would turn -1.5 into -1
    // instead of -2.
    for (u32 i = 0; i < 3; ++i) p[i] = std::floor((view.m[i][0] * double(rel[0]) + view.m[i][1] * double(rel[1]) + view.m[i][2] * double(rel[2])) / 4096.0);
    vpos = {static_cast<s32>(p[0]), static_cast<s32>(p[1]), static_cast<s32>(p[2]), 0};
  } else {
    // GTE vector components are signed 16-bit, so the offset must fit that range here. In
    // whole-level mode draw_item sends items at or beyond the far range down the other branch.
    set_v(0, rel[0], rel[1], rel[2]);
    gte_command(mvmva(true, MX_RT, V_V0, CV_NONE));
    vpos = {mac(1), mac(2), mac(3), 0};
  }

  // The choice needs the view depth, and it must come before the tests below, which read the
  // flags, radius and vertex count of the model really drawn.
  model = pick_detail(pass, item, region, model, vpos.vz);
  if (!model || !m3d::model_fits_blocks(model)) return;

  const bool rotated = item->angles[0] || item->angles[1] || item->angles[2];
  const bool is_scaled = m3d::item_scaled(item);
  const s32 radius = model->radius >> 12;
  // Multiplying by 0xcccd and shifting by 19 divides a 16-bit value by 10 without overflowing 32
  // bits: 6000 gives 600.
  const s32 yon10 = static_cast<s32>((static_cast<u32>(static_cast<u16>(pass.viewport->far_z)) * 0xcccdu) >> 19);
  // The fast path asks that the whole sphere lie beyond a tenth of the far distance. With a far
  // distance of 6000 and a radius of 200, a depth of 801 qualifies and 800 does not.
  const bool fast = !is_far && model->vertex_count <= fast_vertex_limit && !(model->flags & MODEL_VERTEX_10) &&
                    !(item->flags & (ITEM_LIT | ITEM_COLOUR_OVERRIDE)) && vpos.vz - radius > yon10 && !rotated;
  M3d_FastPath = fast ? 1 : 0;
  if (m3d::trace_cull_present())
    std::fprintf(stderr, "render f%u item=%p model=%p verts=%d vz=%d radius=%d yon10=%d Fast=%d\n", frame_number,
                 static_cast<void*>(item), static_cast<void*>(model), model->vertex_count, vpos.vz, radius, yon10,
                 fast ? 1 : 0);

  // The item's rotation (and scale) after the view's.
  MATRIX m;
  // Set even for an unrotated item, because the reflection mapping and the far path read it in
  // every case.
  identity(m);
  if (rotated) at::M3dAsm_RotMatrix(reinterpret_cast<const SVECTOR*>(item->angles), &m);
  if (is_scaled) at::M3dAsm_ScaleMatrix(item, &m);
  // Works on a copy, since the product is written back into it and the camera's own matrix has to
  // survive for the next item.
  MATRIX rotation = view;
  if (rotated || is_scaled) {
    at::M3dAsm_MulMatrix(&m, &rotation);
    load_matrix(RT, rotation.m);
  }
  M3d_RegionColours = region->vertex_colours;

  // Reflection wins over lighting: both results go into the same colour word of a vertex's extras,
  // so only one pass may run.
  if ((model->flags & MODEL_REFLECTION) || (item->flags & ITEM_REFLECTION)) {
    at::M3dAsm_EnvMapVertices(&m, &vpos, model);
  } else if ((item->flags & ITEM_LIT) || (model->flags & MODEL_LIT)) {
    const SLighting* lighting = lighting_of(item);
    MATRIX light{};
    std::memcpy(light.m, lighting->light, sizeof light.m);
    if (rotated) {
      MATRIX lm{};
      // Turning the light directions into the model's space once lets the normals be used as
      // stored, without rotating each of them.
      MulMatrix0(&light, &m, &lm);
      load_matrix(LLM, lm.m);
    } else {
      load_matrix(LLM, light.m);
    }
    load_matrix(LCM, *reinterpret_cast<const s16(*)[3][3]>(lighting->colour));
    at::M3dAsm_SetBackColour(lighting->back[0], lighting->back[1], lighting->back[2]);
    at::M3dAsm_LightNormals(model_normals(model), model->normal_count);
  }

  const bool no_fog = (item->flags & ITEM_NO_FOG) != 0;
  // Kept before the override below; no return may be added between here and the restore at the
  // end, or later items would draw with the wrong far distance.
  const s16 far_kept = pass.viewport->far_z;
  // Runs after the fast-path decision, which has to see the view's real far distance.
  if (no_fog) {
    Scratch_FogStart = 0x7fff;
    Scratch_MirrorWinding = 0;
    pass.viewport->far_z = 0x7fff;
  }
  // The stored offset counts steps of 32 bytes, or 8 ordering-table entries: 3 becomes 96 bytes,
  // 24 entries. Zero keeps the list's own offset.
  if (item->sort_offset_a) Scratch_SortOffsetA = static_cast<s16>(item->sort_offset_a * 32);
  if (item->sort_offset_b) Scratch_SortOffsetB = static_cast<s16>(item->sort_offset_b * 32);

  const CVector offset{rel[0], rel[1], rel[2]};
  if (fast) {
    at::RenderModelFast(model, &offset);
  } else if (!is_far && !rotated && !is_scaled) {
    at::RenderModelNonRotated(model, &offset);
  } else if (is_far) {
    // The rotation loaded above already holds view and item together, so the translation is the
    // position in view space.
    load_vector(TR, vpos.vx, vpos.vy, vpos.vz);
    double mm[9];
    for (u32 i = 0; i < 3; ++i)
      for (u32 j = 0; j < 3; ++j) {
        double s = 0;
        for (u32 k = 0; k < 3; ++k) s += double(view.m[i][k]) * double(m.m[k][j]);
        // Both factors are 4.12, so the product carries 4096 x 4096 = 16777216 for 1.0.
        mm[3 * i + j] = s / 16777216.0;
      }
    const double t[3] = {double(vpos.vx), double(vpos.vy), double(vpos.vz)};
    const int fog_start = no_fog ? 0x7fffffff : video_fog_start(M3d_FogStart, M3d_FogEnd);
    // The native renderer takes this transform for the one model that follows; the context is
    // cleared straight afterwards so that the next model does not inherit it.
    zept_call(r3d_set_model_context, static_cast<const double*>(mm), static_cast<const double*>(t), fog_start,
              video_fog_shift(M3d_FogStart, M3d_FogEnd, M3d_FogShift));
    at::RenderModel(model);
    zept_call(r3d_clear_model_context);
  } else {
    load_vector(TR, vpos.vx, vpos.vy, vpos.vz);
    at::RenderModel(model);
  }

  // Put back on every path, because the item may have replaced either offset.
  Scratch_SortOffsetA = M3d_SortOffsetA;
  Scratch_SortOffsetB = M3d_SortOffsetB;
  if (no_fog) {
    Scratch_FogStart = static_cast<s16>(video_fog_start16(M3d_FogStart, M3d_FogEnd));
    pass.viewport->far_z = far_kept;
  }
}

// A super item, and its tinted second pass when it crosses the water.
void draw_super(const ListPass& pass, Item* item) {
  CSuper* obj = static_cast<CSuper*>(item);
  const bool first_skater = psx_addr(item) == psx_addr(SkaterList);
  const s32 water = first_skater ? WaterLevels[0] : WaterLevels[1];
  // The plane's distance is the water height relative to the camera in whole units. The first
  // skater uses one surface, every other super item the other.
  M3d_WaterPlane[3] = static_cast<s16>((water >> 12) - pass.camera->position[1]);
  at::RenderSuperItem(item);
  if (!M3d_WaterSplit) return;
  // The second pass borrows the object's flags, shadow count and the global face mask. The flags
  // and the count are saved here and restored after it; the mask is rebuilt for each item.
  const u16 flags = item->flags;
  const u8 shadows = obj->shadow_count;
  item->flags |= ITEM_COLOUR_OVERRIDE;
  item->colour = LevelIndex == level_zero ? (8u | 13u << 8 | 10u << 16) : (32u | 32u << 8 | 34u << 16);
  // Zero makes mark_water mark the vertices above the water, where the first pass marked those
  // below.
  M3d_WaterTintPass = 0;
  Scratch_TintColour = pack_tint(item->colour);
  const u32 mask = Scratch_FaceFlagMask;
  // Turns lighting off in both halves and sets 0x8, as a colour override without lighting does:
  // 0xffff0000 becomes 0xfffb0008.
  const u32 and_part = (mask >> 16) & ~u32{FACE_LIT}, or_part = ((mask & 0xffff) & ~u32{FACE_LIT}) | 0x8;
  Scratch_FaceFlagMask = and_part << 16 | or_part;
  obj->shadow_count = 0;
  at::RenderSuperItem(item);
  item->flags = flags;
  obj->shadow_count = shadows;
  M3d_WaterTintPass = 0xffff;
}

// Settles whether the item is far, then visibility, region state and face flags, in that order,
// before choosing the super item or the plain model path.
void draw_item(ListPass& pass, Item* item) {
  SpoolRegion* region = spool_region(item->region);
  bool is_far = false;
  FarView fv{};
  if (pass.whole && !(item->flags & ITEM_ANIMATED) && region_active(region)) {
    const SModel* model = m3d::region_model(region, item->model);
    if (!model) return;
    s32 r = model->radius >> 12;
    // Scales are 4.12; the largest one keeps the sphere around an unevenly scaled model.
    if (m3d::item_scaled(item)) r = (r * m3d::largest_scale(item)) >> 12;
    s32 d = 0;
    for (u32 a = 0; a < 3; ++a) {
      // Distance is the greatest axis offset plus the radius, so with the default range an item
      // 29500 away with radius 600 gives 30100 and counts as far.
      const s32 v = std::abs((item->pos[a] >> 12) - pass.camera->position[a]) + r;
      if (v > d) d = v;
    }
    if (d >= m3d_far_range()) {
      // A far item does not rely on the cull pass's ITEM_CULLED result, so the hide flags it would
      // have covered are tested here.
      if (item->flags & (pass.hide_mask | ITEM_NOT_DRAWN)) return;
      if (!far_visible(pass, item, r, &fv)) return;
      is_far = true;
    }
  }
  if (!is_far && (item->flags & ITEM_CULLED)) return;
  if (m3d::trace_cull_present()) trace_region(item, region);
  // Applies to super items as well: nothing of a region is drawn before its models are processed.
  if (!region_active(region)) return;

  // The face-flag mask: AND part high, OR part low.
  u32 and_part = 0xffff, or_part = 0;
  const u16 f = item->flags;
  // Lit and tinted faces keep both bits. A lit item alone clears 0x8 and sets FACE_LIT, giving
  // 0xfff70004; a tint alone does the reverse.
  if ((f & ITEM_LIT) && (f & ITEM_COLOUR_OVERRIDE)) {
    or_part |= FACE_LIT | 0x8;
  } else if (f & ITEM_LIT) {
    and_part &= ~0x8u;
    or_part |= FACE_LIT;
  } else if (f & ITEM_COLOUR_OVERRIDE) {
    and_part &= ~u32{FACE_LIT};
    or_part |= 0x8;
  }
  if (f & ITEM_COLOUR_OVERRIDE) Scratch_TintColour = pack_tint(item->colour);
  if (f & ITEM_REFLECTION) {
    // Clears 0x1 and the texture-window bit, so reflected faces are left with 0x2 whatever the
    // file gave them.
    and_part &= ~0x21u;
    or_part |= 0x2;
  }
  if (f & ITEM_SEMI_TRANSPARENT) {
    // A level item has no blending mode of its own (its +44 lies in the next item): mode 0.
    const u32 mode = spool_region_item(item) ? 0 : static_cast<u32>(static_cast<const CItem*>(item)->semi_transparency) & 0x180;
    or_part |= 0x40 | mode;
  }
  // Must be stored before draw_super, which derives the mask of its tinted pass from it.
  Scratch_FaceFlagMask = and_part << 16 | or_part;
  M3d_WaterSplit = (f & ITEM_WATER_SPLIT) && !is_far ? 1 : 0;

  if (f & ITEM_ANIMATED) {
    // Only an object is a super item: a region file's 36-byte item marked animated (a damaged
    // file) has none of a super item's fields and is drawn as the level item it is.
    if (!spool_region_item(item)) {
      draw_super(pass, item);
      return;
    }
    LOG_ONCE("render: a level item of region %u is marked animated: drawn as a level item", item->region);
  }
  SModel* model = m3d::region_model(region, item->model);
  if (!model) {
    LOG_ONCE("render: an item of region %u names model %u past its region's table: not drawn", item->region,
             item->model);
    return;
  }
  // Tested on the item's first model, before any level of detail is chosen.
  if (model->flags & MODEL_NOTHING_DRAWN) return;
  if (model->flags & MODEL_MOVIE_SCREEN) MovieScreenDrawn = 1;
  draw_model(pass, item, region, model, is_far);
}

}  // namespace

s32 m3d_far_range() {
  // Read from the environment once; a later change of the variable has no effect.
  static const s32 range = env_int("ZEPT_FAR_RANGE", 30000);
  return range;
}

void M3d_Render(Item* list) {
  ListPass pass{list, false, false, video_draw_whole_level(), 0, M3d_CurrentCamera, M3d_CurrentViewport};
  const bool baddies = list && psx_addr(list) == psx_addr(BaddyList);
  // BaddyList tests the first view's flag in both views; other lists test the flag of the view
  // being drawn.
  pass.hide_mask = baddies ? hide_first_view : CurViewport == 0 ? hide_first_view : hide_second_view;
  if (!list || !pass.camera || !pass.viewport) return;
  pass.environment = psx_addr(list) == WorldItemList;

  // The GTE's light and colour matrices carry the plane normals for the cull pass. draw_model
  // overwrites them for lit items, so the whole list must be culled before the first item is
  // drawn.
  load_matrix(LLM, M3d_WorldPlanesA);
  load_matrix(LCM, M3d_WorldPlanesB);
  load_vector(BK, M3d_ViewPlanes[PLANE_FAR].distance >> 1, M3d_ViewPlanes[PLANE_NEAR].distance >> 1, 0);
  at::M3dAsm_CullList(list, baddies ? hide_first_view : pass.hide_mask);

  if (pass.environment) {
    if (pass.whole) {
      // Repeated with no hide mask, so items hidden only by a view flag become visible again;
      // clearing pass.hide_mask below does the same for far items.
      at::M3dAsm_CullList(list, 0);
      at::M3d_PreprocessWibblyTextures(EnvRegion[0]);
      at::M3d_PreprocessWibblyTextures(EnvRegion[1]);
      measure_level(list);
      pass.hide_mask = 0;
      pass.whole_environment = true;
    } else {
      at::M3d_PreprocessWibblyTextures(EnvRegion[0]);
      at::M3d_PreprocessWibblyTextures(EnvRegion[1]);
    }
  }
  list_words();
  u32 n = 0;
  for (Item* item = list; item; item = psx_ptr<Item>(item->next)) {
    // Stops the drawing of a list whose links form a loop.
    if (++n > (1u << 20)) {
      LOG_ONCE("render: an item list of more than %u items loops: the rest is not drawn", 1u << 20);
      break;
    }
    draw_item(pass, item);
  }
}
PSX_C(0x80083838, "M3d_Render", M3d_Render);
