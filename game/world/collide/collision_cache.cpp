// The zoned path: a cell's items, each unrotated one tested through the world-space boxes of
// its faces, kept in ten cache records over a pool of 500 boxes, without any vertex transform.
#include <cstdlib>

#include "game/world/collide/collide_internal.h"
#include "game/world/geom/geom.h"
#include "game/world/geom/m3d_gte.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/core/mips_arith.h"

using namespace collide;

namespace {

// d . (a x b) >= 0: the line passes the edge from a to b on its inner side.
bool inside_edge(const CVector& d, const CVector& a, const CVector& b) { return dot_wide(d, cross_wrapped(a, b)) >= 0; }

SColCache* find_record(const Item* item, const SModel* model) {
  for (SColCache& record : M3dColij_Cache)
    if (record.item == item && record.model == model) return &record;
  return nullptr;
}

// Hands out the boxes of a model's faces (the pool restarts at 0 when they would reach its
// end) and fills them: each face's corners in world space.
SColCache* fill_record(Item* item, SModel* model) {
  if (M3dColij_CacheNext < 0 || M3dColij_CacheNext >= s32(cache_records)) M3dColij_CacheNext = 0;
  SColCache& record = M3dColij_Cache[M3dColij_CacheNext];
  M3dColij_CacheNext = (M3dColij_CacheNext + 1) % s32(cache_records);
  const s32 faces = model->face_count;
  s32 first = M3dColij_FaceBoxesUsed;
  if (first < 0 || first + faces >= s32(face_box_count)) first = 0;
  M3dColij_FaceBoxesUsed = first + faces;
  // A record whose boxes these overwrite is emptied.
  for (SColCache& other : M3dColij_Cache)
    if (other.item && &other != &record && other.first_box < first + faces && first < other.first_box + other.face_count)
      other.item = nullptr;
  record = {item, model, faces, first};
  const SVertex* v = model_vertices(model);
  for_each_face(model, [&](u8* face, u32 i) {
    SFaceBox& box = M3dColij_FaceBoxes[u32(first) + i];
    const u16 flags = reinterpret_cast<const SFace*>(face)->flags;
    box.flags = flags;
    const u32 corners = (flags & FACE_TRIANGLE) ? 3 : 4;
    s32* lo = &box.min.x;
    s32* hi = &box.max.x;
    for (u32 k = 0; k < corners; ++k) {
      const SVertex& p = v[face[4 + k]];
      const s32 w[3] = {mips_add(item->pos[0], p.x * 4096), mips_add(item->pos[1], p.y * 4096),
                        mips_add(item->pos[2], p.z * 4096)};
      for (int a = 0; a < 3; ++a) {
        if (k == 0 || w[a] < lo[a]) lo[a] = w[a];
        if (k == 0 || w[a] > hi[a]) hi[a] = w[a];
      }
    }
  });
  return &record;
}

// An item the boxes cannot stand for (rotated, or with more faces than the pool holds) is
// tested in line space; its hit also sets the fraction the cached items compare with. The
// boxes are the model's coordinates moved by the item's position, with no rotation: a turned
// level item tested through them would collide where its unturned model would stand, so it goes
// the platforms' way, rotation and all.
void test_uncached(Item* item, SLineInfo* li) {
  const Item* before = li->hit_item;
  const s32 nearest = li->nearest;
  at::M3dColij_LineToThisItem(item, li);
  if (li->hit_item == item && (before != item || li->nearest != nearest))
    li->best_fraction = static_cast<s32>(at::M3dAsm_MulDiv(static_cast<u32>(li->nearest), line_whole_fraction,
                                                           static_cast<u32>(li->length)));
}

}  // namespace

void M3dColij_ResetCache() {
  M3dColij_CacheNext = 0;
  M3dColij_FaceBoxesUsed = 0;
  for (SColCache& record : M3dColij_Cache) record.item = nullptr;
}
PSX_C(0x8007ef30, "M3dColij_ResetCache", M3dColij_ResetCache);

void M3dAsm_CullItemsForLineZoned(Item** cell, s32, SLineInfo* li, u16 stamp) {
  const LineBox box = line_cull_begin(li);
  for (Item** at = cell; *at; ++at) line_cull_item(*at, box, li, stamp);
}
PSX_C(0x8008a948, "M3dAsm_CullItemsForLineZoned", M3dAsm_CullItemsForLineZoned);

void M3dColij_LineToItemZoned(Item** cell, SLineInfo* li) {
  if (!cell || !*cell || li->length == 0) return;
  m3d_gte::load_matrix(m3d_gte::RT, li->frame);
  at::M3dAsm_CullItemsForLineZoned(cell, 0, li, li->stamp);
  for (Item** at = cell; *at; ++at) {
    Item* it = *at;
    if (it->stamp == li->stamp) continue;
    it->stamp = li->stamp;
    SModel* model = item_model(it);
    if (!model) continue;
    if (item_rotated(it) || model->face_count >= s32(face_box_count)) {
      test_uncached(it, li);
      continue;
    }
    SColCache* record = find_record(it, model);
    if (!record) record = fill_record(it, model);
    at::M3dColij_LineToThisItemCached(it, li, record);
  }
}
PSX_C(0x80080328, "M3dColij_LineToItemZoned", M3dColij_LineToItemZoned);

void M3dColij_LineToThisItemCached(Item* item, SLineInfo* li, SColCache* record) {
  SModel* model = record->model;
  if (!record->item || !model) return;
  // The line's box in whole units, widened by 4.
  s32 lo[3], hi[3];
  const s32* bmin = &li->box_min.x;
  const s32* bmax = &li->box_max.x;
  for (int a = 0; a < 3; ++a) {
    lo[a] = mips_sub(bmin[a] & ~0xFFF, 0x4000);
    hi[a] = mips_add(bmax[a] & ~0xFFF, 0x4000);
  }
  const CVector p{item->pos[0] >> 12, item->pos[1] >> 12, item->pos[2] >> 12};
  const CVector s{li->start.x >> 12, li->start.y >> 12, li->start.z >> 12};
  const CVector e{li->end.x >> 12, li->end.y >> 12, li->end.z >> 12};
  const CVector d{e.x - s.x, e.y - s.y, e.z - s.z};
  const SVertex* v = model_vertices(model);
  const s32 first = record->first_box;
  s32 trigger = -1;
  for_each_face(model, [&](u8* face, u32 i) {
    if (s32(i) >= record->face_count || first + s32(i) >= s32(face_box_count)) return;
    const SFaceBox& box = M3dColij_FaceBoxes[u32(first) + i];
    const s32* fl = &box.min.x;
    const s32* fh = &box.max.x;
    for (int a = 0; a < 3; ++a)
      if (fl[a] > hi[a] || fh[a] < lo[a]) return;
    const u32 word = face_word(face);
    if (!face_counts(word)) return;
    // The plane: from its front to its back (or onto it).
    const SVertex* n = face_normal(model, word);
    const CVector nv{n->x, n->y, n->z};
    auto corner = [&](u32 k) {
      const SVertex& c = v[face[4 + k]];
      return CVector{c.x + p.x - s.x, c.y + p.y - s.y, c.z + p.z - s.z};
    };
    const CVector c0 = corner(0);
    const s64 m_front = -dot_wide(nv, c0);                                  // n . (s - c0)
    const s64 m_back = dot_wide(nv, CVector{d.x - c0.x, d.y - c0.y, d.z - c0.z});  // n . (e - c0)
    if (m_front < 0 || m_back > 0) return;
    const CVector c1 = corner(1), c2 = corner(2);
    if (reinterpret_cast<const SFace*>(face)->flags & FACE_TRIANGLE) {
      if (!inside_edge(d, c0, c1) || !inside_edge(d, c1, c2) || !inside_edge(d, c2, c0)) return;
    } else {
      const CVector c3 = corner(3);
      if (!inside_edge(d, c0, c1) || !inside_edge(d, c2, c0) || !inside_edge(d, c1, c3) || !inside_edge(d, c3, c2))
        return;
    }
    li->word132 = item->model;
    if (face_is_trigger(word)) {
      if (li->fire_triggers) trigger = item->model;
      return;
    }
    // A line lying in the face's plane crosses nothing.
    if (m_front == m_back) return;
    const s32 t = static_cast<s32>(at::M3dAsm_MulDiv(static_cast<u32>(m_front), line_whole_fraction,
                                                     static_cast<u32>(m_front - m_back)));
    if (t >= li->best_fraction) return;
    const s32 from[3] = {s.x - p.x, s.y - p.y, s.z - p.z};
    const s32 dd[3] = {d.x, d.y, d.z};
    s32* out = &li->hit_point.x;
    for (int a = 0; a < 3; ++a)
      out[a] = mips_add(item->pos[a], mips_add(mips_mul(from[a], 16384), mips_mul(dd[a], t)) >> 2);
    li->best_fraction = t;
    li->hit_item = item;
    li->hit_face = psx_addr(face);
    li->nearest = (mips_mul(li->length, t) >> 12) >> 2;
    M3dColij_HitNormal = psx_addr(n);
    M3dColij_HitFace = psx_addr(face);
  });
  if (trigger != -1) fire_command_point(item, trigger);
}
PSX_C(0x8007ef68, "M3dColij_LineToThisItemCached", M3dColij_LineToThisItemCached);
