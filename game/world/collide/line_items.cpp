// The item-list path: a pre-pass that stamps the items the line cannot touch, then each item
// of any rotation and scale tested in line space (its vertices brought onto the line's frame,
// the faces tested by their edges and planes). Also the command points of crossed trigger
// faces, shared with the cached path.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/engine/spool/spool.h"
#include "game/engine/trigger/trigger.h"
#include "game/world/collide/collide_internal.h"
#include "game/world/geom/geom.h"
#include "game/world/geom/m3d_gte.h"
#include "gpu/geom/geom.h"
#include "gpu/gte/gte.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/core/mips_arith.h"

using namespace m3d_gte;

namespace collide {

SModel* item_model(const Item* item) { return spool_region_model(spool_region(item->region), item->model); }

namespace {

LineBox line_box(const SLineInfo* li) {
  LineBox b{};
  const s32* s = &li->start.x;
  const s32* e = &li->end.x;
  for (int a = 0; a < 3; ++a) {
    const s32 sa = s[a] >> 12, ea = e[a] >> 12;
    if (sa > ea) b.swapped |= 1u << a;
    b.lo[a] = sa > ea ? ea : sa;
    b.hi[a] = sa > ea ? sa : ea;
  }
  return b;
}

// The segment from the origin to d (d >= 0 on every axis) against the box [q, p]: three of the
// edge planes of the box seen along d (each necessary for a crossing).
bool segment_may_cross(const CVector& d, const CVector& p, const CVector& q) {
  const CVector c1 = cross_wrapped(d, p);
  if (c1.x < 0 && c1.y >= 0) {
    const CVector c = cross_wrapped(d, {q.x, q.y, p.z});
    return c.x >= 0 && c.y <= 0;
  }
  if (c1.x >= 0 && c1.z < 0) {
    const CVector c = cross_wrapped(d, {q.x, p.y, q.z});
    return c.x <= 0 && c.z >= 0;
  }
  const CVector c = cross_wrapped(d, {p.x, q.y, q.z});
  return c.y >= 0 && c.z <= 0;
}

// (m^T v) >> 12 per component.
void rotate_transposed(const MATRIX& m, const s32 (&v)[3], s32 (&out)[3]) {
  for (int i = 0; i < 3; ++i)
    out[i] = static_cast<s32>((s64{m.m[0][i]} * v[0] + s64{m.m[1][i]} * v[1] + s64{m.m[2][i]} * v[2]) >> 12);
}

s16 saturate16(s64 v) { return static_cast<s16>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// The work buffer for a model's line-space vertices: the scratchpad for small models, the big
// vertex buffer up to its 400 records, and beyond that a buffer of our own. Every buffer holds
// at least 256 records, so a face's corner index always reads inside it.
SLineVertex* work_buffer(u32 vertices) {
  if (vertices <= line_scratch_vertices) return psx_ptr<SLineVertex>(PSX_SCRATCHPAD);
  if (vertices <= big_vertex_buffer_records) return reinterpret_cast<SLineVertex*>(&M3d_BigVertexBuffer[0]);
  static std::vector<SLineVertex> host;
  if (host.size() < vertices) host.resize(vertices);
  return host.data();
}

// The pre-pass test of one item: false when the line cannot touch its model. Only an object's
// own scales (+36) widen its box.
bool line_may_touch(const LineBox& box, const SLineInfo* li, const Item* item, const SModel* model) {
  const s32 p[3] = {item->pos[0] >> 12, item->pos[1] >> 12, item->pos[2] >> 12};
  s32 lo[3], hi[3];
  u32 swapped = box.swapped;
  const bool scaled = m3d::item_scaled(item);
  const s16* scale = static_cast<const CItem*>(item)->scale;
  if (item_rotated(item)) {
    // The bounding sphere, grown by the largest scale of a scaled object.
    s32 r = model->radius >> 12;
    if (scaled) {
      s32 k = 4096;
      for (int a = 0; a < 3; ++a) k = std::max(k, std::abs(s32{scale[a]}));
      r = static_cast<s32>((s64{r} * k) >> 12);
    }
    for (int a = 0; a < 3; ++a)
      if (box.lo[a] - p[a] - r > 0 || box.hi[a] - p[a] + r < 0) return false;
    // The line's own ends go into model space. Its box's minimum and maximum corners, turned
    // the same way, are the line only when no axis or every axis runs backwards; with some
    // axes swapped they are the box's other diagonal, and the test would pass or stamp the item
    // by a segment the line is not.
    MATRIX m;
    at::M3dAsm_RotMatrix(reinterpret_cast<const SVECTOR*>(item->angles), &m);
    const s32 s[3] = {(li->start.x >> 12) - p[0], (li->start.y >> 12) - p[1], (li->start.z >> 12) - p[2]};
    const s32 e[3] = {(li->end.x >> 12) - p[0], (li->end.y >> 12) - p[1], (li->end.z >> 12) - p[2]};
    s32 ms[3], me[3];
    rotate_transposed(m, s, ms);
    rotate_transposed(m, e, me);
    swapped = 0;
    for (int a = 0; a < 3; ++a) {
      if (ms[a] > me[a]) swapped |= 1u << a;
      lo[a] = ms[a] > me[a] ? me[a] : ms[a];
      hi[a] = ms[a] > me[a] ? ms[a] : me[a];
    }
  } else {
    for (int a = 0; a < 3; ++a) lo[a] = box.lo[a] - p[a], hi[a] = box.hi[a] - p[a];
  }
  s32 bmin[3], bmax[3];
  for (int a = 0; a < 3; ++a) {
    bmin[a] = model->box[a][1] - 2;
    bmax[a] = model->box[a][0] + 2;
    if (scaled) {
      const s32 k = scale[a];
      const s32 x = (bmin[a] * k) >> 12, y = (bmax[a] * k) >> 12;
      bmin[a] = x < y ? x : y;
      bmax[a] = x < y ? y : x;
    }
    if (swapped & (1u << a)) {
      const s32 sum = lo[a] + hi[a], low = bmin[a];
      bmin[a] = sum - bmax[a];
      bmax[a] = sum - low;
    }
    if (bmin[a] > hi[a] || bmax[a] < lo[a]) return false;
  }
  return segment_may_cross({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]},
                           {bmax[0] - lo[0], bmax[1] - lo[1], bmax[2] - lo[2]},
                           {bmin[0] - lo[0], bmin[1] - lo[1], bmin[2] - lo[2]});
}

}  // namespace

LineBox line_cull_begin(const SLineInfo* li) {
  const LineBox box = line_box(li);
  const s16 extents[3][3] = {{static_cast<s16>(box.hi[0] - box.lo[0]), 0, 0},
                             {0, static_cast<s16>(box.hi[1] - box.lo[1]), 0},
                             {0, 0, static_cast<s16>(box.hi[2] - box.lo[2])}};
  load_matrix(RT, extents);
  return box;
}

void line_cull_item(Item* item, const LineBox& box, const SLineInfo* li, u16 stamp) {
  if (item->stamp == stamp) return;
  if ((item->flags & ITEM_HIDDEN_BOTH) == ITEM_HIDDEN_BOTH || (item->flags & ITEM_NOT_COLLIDABLE)) {
    item->stamp = stamp;
    return;
  }
  const SModel* model = item_model(item);
  if (!model || !line_may_touch(box, li, item, model)) item->stamp = stamp;
}

void fire_command_point(const Item* item, s32 model) {
  const s32 slot = Spool_GetEnvIndex(item->region);
  if (slot < 0) return;  // a platform, or a region outside both environment slots
  const u32 table = EnvModelChecksums[slot];
  const SpoolRegion* r = spool_region(item->region);
  if (!table || !r || !r->models || u32(model) >= psx_ref<u32>(r->models - 4)) return;
  const u32 id = psx_ref<u32>(table + 4 * u32(model));
  EnvReplaceSlot = slot ^ 1;
  // The command list may run a query of its own (a broken window probes the floor): the
  // answer of this one and the GTE's frames stay as they were.
  const GteState gte = gte_state;
  const MATRIX work = M3dColij_WorkMatrix;
  const u32 normal = M3dColij_HitNormal, face = M3dColij_HitFace;
  const u32 exclude = M3dColij_FaceExclude, require_not = M3dColij_FaceRequireNot;
  const s32 trigger = M3dColij_TriggerModel;
  trig_hook_hit_command_point(id);
  gte_state = gte;
  M3dColij_WorkMatrix = work;
  M3dColij_HitNormal = normal;
  M3dColij_HitFace = face;
  M3dColij_FaceExclude = exclude;
  M3dColij_FaceRequireNot = require_not;
  M3dColij_TriggerModel = trigger;
}

}  // namespace collide

using namespace collide;


void M3dAsm_CullItemsForLine(Item* list, s32, SLineInfo* li, u16 stamp) {
  const LineBox box = line_cull_begin(li);
  for (Item* it = list; it; it = psx_ptr<Item>(it->next)) line_cull_item(it, box, li, stamp);
}
PSX_C(0x8008a658, "M3dAsm_CullItemsForLine", M3dAsm_CullItemsForLine);

void M3dColij_LineToItem(Item* list, SLineInfo* li) {
  if (!list || li->length == 0) return;
  load_matrix(RT, li->frame);
  at::M3dAsm_CullItemsForLine(list, 0, li, li->stamp);
  for (Item* it = list; it; it = psx_ptr<Item>(it->next)) {
    if (it->stamp == li->stamp) continue;
    it->stamp = li->stamp;
    at::M3dColij_LineToThisItem(it, li);
  }
}
PSX_C(0x8007ee84, "M3dColij_LineToItem", M3dColij_LineToItem);

void M3dColij_LineToThisItem(Item* item, SLineInfo* li) {
  // A line of no length meets nothing (and its faces' distances would divide by it).
  if (li->length == 0) return;
  SModel* model = item_model(item);
  if (!model) return;
  load_matrix(LCM, li->frame);
  SLineVertex* buffer = work_buffer(model->vertex_count);
  CVector offset{0, 0, 0};
  const s32 rel[3] = {mips_sub(item->pos[0], li->start.x) >> 12, mips_sub(item->pos[1], li->start.y) >> 12,
                      mips_sub(item->pos[2], li->start.z) >> 12};
  const bool scaled = m3d::item_scaled(item);
  if (item_rotated(item) || scaled) {
    MATRIX& m = M3dColij_WorkMatrix;
    if (li->vertical) {
      m.t[0] = rel[0], m.t[1] = -rel[2], m.t[2] = rel[1];
    } else {
      for (int i = 0; i < 3; ++i)
        m.t[i] = static_cast<s32>(
            (s64{li->frame[i][0]} * rel[0] + s64{li->frame[i][1]} * rel[1] + s64{li->frame[i][2]} * rel[2]) >> 12);
    }
    SetTransMatrix(&m);
    if (item_rotated(item))
      at::M3dAsm_RotMatrix(reinterpret_cast<const SVECTOR*>(item->angles), &m);
    else
      at::M3dAsm_SetIdentity(&m);
    if (scaled) at::M3dAsm_ScaleMatrix(item, &m);
    at::M3dAsm_MulMatrix2(&m, &m);  // the line's frame (the colour matrix) x the item's
    load_matrix(LCM, m.m);
  } else {
    load_vector(TR, 0, 0, 0);
    offset = {rel[0], rel[1], rel[2]};
  }
  if (at::M3dAsm_TransformToLineSpace(model, buffer, li->length, &offset)) return;
  M3dColij_TriggerModel = -1;
  at::M3dAsm_LineToFaces(model, buffer, li, item);
  if (M3dColij_TriggerModel != -1) fire_command_point(item, M3dColij_TriggerModel);
}
PSX_C(0x80080964, "M3dColij_LineToThisItem", M3dColij_LineToThisItem);

u32 M3dAsm_TransformToLineSpace(SModel* model, SLineVertex* out, s32 length, const CVector* offset) {
  s16 m[3][3];
  store_matrix(LCM, m);
  const s64 tr[3] = {s64{static_cast<s32>(gte_cfc2(TR + 0))} << 12, s64{static_cast<s32>(gte_cfc2(TR + 1))} << 12,
                     s64{static_cast<s32>(gte_cfc2(TR + 2))} << 12};
  u32 all = SIDE_ALL;
  const SVertex* v = model_vertices(model);
  for (u32 i = 0; i < model->vertex_count; ++i) {
    const s32 x = v[i].x + offset->x, y = v[i].y + offset->y, z = v[i].z + offset->z;
    SLineVertex& o = out[i];
    o.x = saturate16((tr[0] + m[0][0] * x + m[0][1] * y + m[0][2] * z) >> 12);
    o.y = saturate16((tr[1] + m[1][0] * x + m[1][1] * y + m[1][2] * z) >> 12);
    o.z = saturate16((tr[2] + m[2][0] * x + m[2][1] * y + m[2][2] * z) >> 12);
    u16 sides = 0;
    if (o.z < 0) sides |= SIDE_BEFORE;
    if (o.y < 0) sides |= SIDE_Y_NEG;
    if (o.x < 0) sides |= SIDE_X_NEG;
    if (o.z > length) sides |= SIDE_BEYOND;
    if (o.y > 0) sides |= SIDE_Y_POS;
    if (o.x > 0) sides |= SIDE_X_POS;
    o.sides = sides;
    all &= sides;
  }
  return all & SIDE_ALL;
}
PSX_C(0x8008aa50, "M3dAsm_TransformToLineSpace", M3dAsm_TransformToLineSpace);

void M3dAsm_LineToFaces(SModel* model, const SLineVertex* vertices, SLineInfo* li, Item* item) {
  const s32 reach = static_cast<s16>(li->length + 2);
  gte_ctc2(LLM + 3, 0);
  gte_ctc2(LLM + 4, static_cast<u32>(reach));
  s16 m[3][3];
  store_matrix(LCM, m);
  bool hit = false;
  for_each_face(model, [&](u8* face, u32) {
    const u32 word = face_word(face);
    if (!face_counts(word)) return;
    const SLineVertex& a = vertices[face[4]];
    const SLineVertex& b = vertices[face[5]];
    const SLineVertex& c = vertices[face[6]];
    const SLineVertex& d = vertices[face[7]];
    if (a.sides & b.sides & c.sides & d.sides & SIDE_ALL) return;
    // The line (the origin) inside the outline: triangle a b c, or for a quad on the other
    // side of the diagonal b c the triangle b d c (the outline runs 0, 1, 3, 2).
    const s32 e1 = mips_sub(mips_mul(b.x, c.y), mips_mul(c.x, b.y));
    s32 e2, e3;
    if (e1 < 0) {
      if (reinterpret_cast<const SFace*>(face)->flags & FACE_TRIANGLE) return;
      e2 = mips_sub(mips_mul(d.x, c.y), mips_mul(c.x, d.y));
      e3 = mips_sub(mips_mul(b.x, d.y), mips_mul(d.x, b.y));
    } else {
      e2 = mips_sub(mips_mul(c.x, a.y), mips_mul(a.x, c.y));
      e3 = mips_sub(mips_mul(a.x, b.y), mips_mul(b.x, a.y));
    }
    if (e2 < 0 || e3 < 0) return;
    // The plane: the face must look at the start and be crossed within the line's reach.
    const SVertex* n = face_normal(model, word);
    s16 nl[3];
    for (int i = 0; i < 3; ++i) nl[i] = saturate16((m[i][0] * n->x + m[i][1] * n->y + m[i][2] * n->z) >> 12);
    const s32 dist = static_cast<s32>(s64{nl[0]} * a.x + s64{nl[1]} * a.y + s64{nl[2]} * a.z);
    const s32 limit = mips_mul(reach, nl[2]);
    if (limit > dist || dist > 0) return;
    if (face_is_trigger(word)) {
      if (li->fire_triggers) M3dColij_TriggerModel = item->model;
      return;
    }
    // A line lying in the face's plane (dist and n.z both 0) crosses nothing.
    if (nl[2] == 0) return;
    const s32 t = mips_div(dist, nl[2]);
    if (t >= li->nearest) return;
    li->hit_item = item;
    li->nearest = t;
    li->hit_face = psx_addr(face);
    li->word132 = limit;
    M3dColij_HitNormal = psx_addr(n);
    M3dColij_HitFace = psx_addr(face);
    hit = true;
  });
  if (!hit) return;
  // The point at that distance along the line.
  const s32 fraction = mips_div(mips_mul(li->nearest, 4096), li->length);
  const s32* s = &li->start.x;
  const s32* e = &li->end.x;
  s32* out = &li->hit_point.x;
  for (int i = 0; i < 3; ++i) out[i] = mips_add(s[i], mips_mul(mips_sub(e[i], s[i]) >> 12, fraction));
}
PSX_C(0x8008ab28, "M3dAsm_LineToFaces", M3dAsm_LineToFaces);
