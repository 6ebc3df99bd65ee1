// The cull pass of an item list: every item outside the six view planes (by its bounding sphere
// and, for unrotated items, its box), hidden in this view or beyond the 16-bit range gets item
// flag 0x8000; and the host's trace of each pass, bound at the cull routine's address.
#include "game/engine/object/object.h"
#include "game/world/render/render_internal.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"

namespace {

using namespace m3d_gte;

constexpr u32 box_corners_addr = 0x1f800000;
constexpr u32 longest_list = 1u << 20;  // a list longer than any level's is taken for a loop

struct BoxCorner {
  s16 x, y, z, pad;
};

// Plane values (half scale) of one point: planes 0-2 from the light matrix plus the back
// colour, 3-5 from the colour matrix.
void plane_values(s32 x, s32 y, s32 z, s32 out[6]) {
  set_v(0, x, y, z);
  gte_command(mvmva(true, MX_LLM, V_V0, CV_BK));
  out[0] = ir(1);
  out[1] = ir(2);
  out[2] = ir(3);
  gte_command(mvmva(true, MX_LCM, V_V0, CV_NONE));
  out[3] = ir(1);
  out[4] = ir(2);
  out[5] = ir(3);
}

bool culled(const Item* item, u32 hide_mask, const SCamera* camera, const u32 (&corner)[6]) {
  if (item->flags & hide_mask) return true;
  const SModel* model = m3d::region_model(spool_region(item->region), item->model);
  if (!model) {
    LOG_ONCE("render: an item of region %u names model %u past its region's table: not drawn", item->region,
             item->model);
    return true;
  }
  const s32 rel[3] = {(item->pos[0] >> 12) - camera->position[0], (item->pos[1] >> 12) - camera->position[1],
                      (item->pos[2] >> 12) - camera->position[2]};
  const bool no_far = (item->flags & ITEM_NO_FOG) != 0;
  if (rel[0] < -32767 || rel[0] > 32766 || rel[1] < -32767 || rel[1] > 32766 || rel[2] < -32767 ||
      (rel[2] > 32766 && !no_far))
    return true;
  s32 d[6];
  plane_values(rel[0] >> 1, rel[1] >> 1, rel[2] >> 1, d);
  s32 r = model->radius >> 13;
  const bool scaled = m3d::item_scaled(item);
  if (scaled) r = (r * m3d::largest_scale(item)) >> 12;
  for (u32 p = no_far ? 1 : 0; p < 6; ++p)
    if (d[p] < -r) return true;

  if (item->angles[0] || item->angles[1] || item->angles[2] || scaled || (item->flags & ITEM_ANIMATED)) return false;
  // The box: corner bit 0 takes the second value of the x pair (its minimum), bit 1 of y, bit 2
  // of z; each plane tests the corner farthest along its normal.
  BoxCorner* corners = psx_ptr<BoxCorner>(box_corners_addr);
  for (u32 i = 0; i < 8; ++i)
    corners[i] = {static_cast<s16>((rel[0] + model->box[0][i & 1]) >> 1),
                  static_cast<s16>((rel[1] + model->box[1][(i >> 1) & 1]) >> 1),
                  static_cast<s16>((rel[2] + model->box[2][(i >> 2) & 1]) >> 1), 0};
  for (u32 p = no_far ? 1 : 0; p < 6; ++p) {
    const BoxCorner& c = *psx_ptr<BoxCorner>(corner[p]);
    s32 v[6];
    plane_values(c.x, c.y, c.z, v);
    if (v[p] < 0) return true;
  }
  return false;
}

}  // namespace

void M3dAsm_SelectBoxCorners(u32 first, u32* corners) {
  s16 m[3][3];
  store_matrix(first, m);
  for (u32 i = 0; i < 3; ++i) {
    const u32 index = (m[i][0] < 0 ? 1u : 0u) + (m[i][1] < 0 ? 2u : 0u) + (m[i][2] < 0 ? 4u : 0u);
    corners[i] = box_corners_addr + 8 * index;
  }
}

void M3dAsm_CullList(Item* list, u32 hide_mask) {
  const SCamera* camera = M3d_CurrentCamera;
  if (!camera) return;
  hide_mask |= ITEM_NOT_DRAWN;
  u32 corner[6];
  M3dAsm_SelectBoxCorners(LLM, corner);
  M3dAsm_SelectBoxCorners(LCM, corner + 3);
  u32 n = 0;
  for (Item* item = list; item; item = psx_ptr<Item>(item->next)) {
    if (++n > longest_list) {
      LOG_ONCE("render: an item list of more than %u items loops: the rest is not culled", longest_list);
      break;
    }
    if (culled(item, hide_mask, camera, corner))
      item->flags |= ITEM_CULLED;
    else
      item->flags &= static_cast<u16>(~ITEM_CULLED);
  }
}
PSX_C(0x800858ac, "M3dAsm_CullList", M3dAsm_CullList);

// ---- the trace ------------------------------------------------------------------------------

namespace {

constexpr u32 counted_items = 10000, flip_items = 512, flip_lists = 200;

struct FlipMemory {
  u32 length = 0;
  u32 items[flip_items] = {};
  bool culled[flip_items] = {};
};

u32 count_culled(const Item* list, u32* total) {
  u32 n = 0, c = 0;
  for (const Item* i = list; i && n < counted_items; i = psx_ptr<Item>(i->next), ++n)
    if (i->flags & ITEM_CULLED) ++c;
  if (total) *total = n;
  return c;
}

void trace_cull_list(Item* list, u32 hide_mask) {
  static const auto game_cull = c_implementation(at::M3dAsm_CullList);
  static const bool on = env_number_on("ZEPT_TRACE_CULL");
  if (!on || !list) {
    game_cull(list, hide_mask);
    return;
  }
  const u32 before = count_culled(list, nullptr);
  game_cull(list, hide_mask);
  u32 total = 0;
  const u32 after = count_culled(list, &total);
  static FlipMemory memory;
  if (total > flip_lists) {
    u32 i = 0;
    for (const Item* it = list; it && i < flip_items; it = psx_ptr<Item>(it->next), ++i) {
      const bool now = (it->flags & ITEM_CULLED) != 0;
      if (memory.length == total && memory.items[i] == psx_addr(it) && memory.culled[i] != now)
        log_line("  flip f%u idx=%u item=%08x %s pos %d %d %d", frame_number, i, psx_addr(it),
                 now ? "NOW_CULLED" : "NOW_VISIBLE", it->pos[0] >> 12, it->pos[1] >> 12, it->pos[2] >> 12);
      memory.items[i] = psx_addr(it);
      memory.culled[i] = now;
    }
    memory.length = total;
  }
  log_line("cull f%u list %08x: %u items, %u culled (%u before), flags %x", frame_number, psx_addr(list), total, after,
           before, hide_mask);
  if (const SCamera* camera = M3d_CurrentCamera)
    log_line("   camera %08x pos %d %d %d; item0 flags %04x pos %d %d %d", psx_addr(camera), camera->position[0],
             camera->position[1], camera->position[2], list->flags, list->pos[0] >> 12, list->pos[1] >> 12,
             list->pos[2] >> 12);
  if (const CBody* skater = SkaterList)
    log_line("   skater %08x pos %d %d %d", psx_addr(skater), skater->pos[0] >> 12, skater->pos[1] >> 12,
             skater->pos[2] >> 12);
}

}  // namespace
PSX_OVERRIDE(0x800858ac, "trace_cull_list", trace_cull_list);
