// What the item renderer, the transforms and the emitters share inside the module: the vertex
// blocks and the shared-vertex stack, the current view's edges, and logging once per site.
#pragma once

#include "game/engine/game/game.h"
#include "game/engine/object/object.h"
#include "game/world/geom/geom.h"
#include "game/world/geom/m3d_gte.h"
#include "game/world/render/render.h"
#include "runtime/log/log.h"

namespace m3d {

inline M3dVertex* vertices() { return psx_ptr<M3dVertex>(VertexWorkBuffers[0]); }
inline M3dVertexExtra* extras() { return psx_ptr<M3dVertexExtra>(VertexWorkBuffers[1]); }
inline M3dFastVertex* fast_vertices() { return psx_ptr<M3dFastVertex>(fast_vertices_addr); }
// Bytes from a transformed vertex to its extras.
inline u32 extras_distance() { return VertexWorkBuffers[1] - VertexWorkBuffers[0]; }

// The current viewport's edges and depth range.
struct ViewEdges {
  s32 right, bottom, left, top, near_z, far_z;
};
inline ViewEdges view_edges() {
  const SViewport* vp = M3d_CurrentViewport;
  if (!vp) return {0, 0, 0, 0, 0, 0};
  return {vp->right, vp->bottom, vp->left, vp->top, vp->near_z, vp->far_z};
}

// The outcode of a projected vertex (screen bits inverted behind the eye) and its pair.
inline u32 outcode(s32 sx, s32 sy, s32 z, const ViewEdges& e) {
  u32 code = 0;
  if (sx > e.right) code |= OUT_RIGHT;
  if (sx < e.left) code |= OUT_LEFT;
  if (sy > e.bottom) code |= OUT_BELOW;
  if (sy < e.top) code |= OUT_ABOVE;
  if (z < e.near_z) code |= OUT_NEAR;
  if (z > e.far_z) code |= OUT_FAR;
  if (z < 0) code ^= 0xf;
  return code;
}
inline u16 outcode_pair(u32 code) { return static_cast<u16>((code & 0xff) | ((code ^ 0xff) & 0xff) << 8); }

// The shared-vertex stack of one transform: its first slot, the lowest address a slot may take
// (the vertex entries lie below it) and the slot the next push takes.
struct SharedStack {
  u32 first;
  u32 lowest;
  u32 top;
  // The slot of a shared vertex whose x field holds the byte offset below the first slot, or 0
  // when that lies outside the stack or between two of its 8-byte slots (a damaged model).
  u32 slot(const SVertex& v) const {
    const u32 offset = static_cast<u16>(v.x);
    return offset <= first - lowest && offset % 8 == 0 ? first - offset : 0;
  }
};

// The general stack in the vertex block, the fast one in the scratchpad; each starts at
// M3d_SharedVertexTop when that lies inside it, else at its first slot.
inline SharedStack general_stack() {
  const u32 first = VertexWorkBuffers[0] + shared_stack_first;
  const u32 top = M3d_SharedVertexTop;
  return {first, VertexWorkBuffers[0], top >= VertexWorkBuffers[0] && top <= first ? top : first};
}
inline SharedStack fast_stack() {
  const u32 top = M3d_SharedVertexTop;
  return {fast_stack_first, fast_vertices_addr, top >= fast_vertices_addr && top <= fast_stack_first ? top : fast_stack_first};
}

// Whether `count` entries from `base` and the vertices the model pushes fit below the stack.
inline bool fits_beside_stack(u32 base, const SVertex* v, s32 count, const SharedStack& stack) {
  u32 pushes = 0;
  for (s32 i = 0; i < count; ++i)
    if ((v[i].flags & (VERTEX_PUSH | VERTEX_SHARED)) == VERTEX_PUSH) ++pushes;
  const u64 end = u64{base} + 8ull * static_cast<u32>(count);
  return u64{stack.top} >= 8ull * pushes + stack.lowest && end <= u64{stack.top} - 8ull * pushes + 8;
}

}  // namespace m3d

namespace m3d {

// ZEPT_TRACE_CULL is looked up at each use.
bool trace_cull_present();

// The largest of an object's three scales (4096 = 1).
inline s32 largest_scale(const Item* item) {
  const s16* scale = static_cast<const CItem*>(item)->scale;
  s32 s = scale[0];
  if (scale[1] > s) s = scale[1];
  if (scale[2] > s) s = scale[2];
  return s;
}

// A model whose vertices or normals would run past the vertex blocks is not drawn.
bool model_fits_blocks(const SModel* model);

// The model of index `index` of a region's table, or null past its count.
SModel* region_model(const SpoolRegion* region, u32 index);

}  // namespace m3d
