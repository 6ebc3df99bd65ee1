// The per-vertex passes beside the transforms: water-plane marks on the transformed vertices,
// reflection-map coordinates and lit colours in their extras, and the GTE back colour.
#include "game/world/render/render_internal.h"

namespace {

using namespace m3d_gte;

// The general stack as the lighting and reflection passes walk it: they run before the
// transform, write the extras word of each pushed vertex at the slot the transform will push it
// to, and read that of each shared one; M3d_SharedVertexTop is left for the transform to move.
struct ExtrasStack {
  bool used;
  m3d::SharedStack stack;
};
ExtrasStack extras_stack() {
  const m3d::SharedStack s = m3d::general_stack();
  return {M3d_SharedVertexTop == s.top, s};
}

// The colour word of vertex i from its slot (shared), or `value` written at i and pushed.
void store_extra_colour(ExtrasStack& es, const SVertex* flags_of, s32 i, u32 value, bool computed) {
  M3dVertexExtra* extra = m3d::extras();
  const u16 flags = flags_of ? flags_of[i].flags : 0;
  if (es.used && (flags & VERTEX_SHARED)) {
    if (const u32 slot = es.stack.slot(flags_of[i]))
      extra[i].colour = psx_ref<u32>(slot + m3d::extras_distance() + 4);
    return;
  }
  if (computed) extra[i].colour = value;
  if (es.used && (flags & VERTEX_PUSH) && es.stack.top >= es.stack.lowest) {
    psx_ref<u32>(es.stack.top + m3d::extras_distance() + 4) = extra[i].colour;
    es.stack.top -= 8;
  }
}

s32 bounded(s32 count, const char* what) {
  if (count <= s32(vertex_block_entries)) return count;
  LOG_ONCE("render: %s of %d entries stop at the block's %u", what, count, vertex_block_entries);
  return vertex_block_entries;
}

}  // namespace

void M3dAsm_MarkUnderwaterVertices(s32 count, u32 side) {
  const SCamera* camera = M3d_CurrentCamera;
  if (!camera || count <= 0) return;
  count = bounded(count, "water marks");
  // Row 1 of the camera orientation, with the row-0 entry that shares its first register.
  const u8* c = reinterpret_cast<const u8*>(camera);
  gte_ctc2(RT + 1, psx_ref<u32>(psx_addr(c) + 56));
  gte_ctc2(RT + 2, psx_ref<u32>(psx_addr(c) + 60));
  gte_ctc2(TR + 1, static_cast<u32>(-static_cast<s32>(M3d_WaterPlane[3])));
  M3dVertex* out = m3d::vertices();
  const M3dVertexExtra* extra = m3d::extras();
  for (s32 i = 0; i < count; ++i) {
    set_v(0, lo16(extra[i].view_xy), hi16(extra[i].view_xy), out[i].z);
    gte_command(mvmva(true, MX_RT, V_V0, CV_TR));
    const u32 below_or_above = ir(2) < 0 ? 0xffffu : 0u;
    out[i].outcodes ^= static_cast<u16>((side ^ below_or_above) & 0x8080u);
  }
}
PSX_C(0x80086500, "M3dAsm_MarkUnderwaterVertices", M3dAsm_MarkUnderwaterVertices);

void M3dAsm_EnvMapVertices(const MATRIX* m, const VECTOR* p, SModel* model) {
  const u32 tr[3] = {gte_cfc2(TR), gte_cfc2(TR + 1), gte_cfc2(TR + 2)};
  const u32 ofx = gte_cfc2(24), ofy = gte_cfc2(25), h = gte_cfc2(26);
  s16 llm[3][3], rt[3][3];
  store_matrix(LLM, llm);
  store_matrix(RT, rt);

  load_vector(TR, 0, 0, 0);
  gte_ctc2(24, 0);
  gte_ctc2(25, 0);
  gte_ctc2(26, 1024);
  // The camera in model space: the transposed rotation without the horizontal aspect.
  s16 light[3][3];
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) light[j][i] = static_cast<s16>(i == 0 ? (rt[i][j] * 5) >> 3 : rt[i][j]);
  load_matrix(LLM, light);
  load_matrix(RT, m->m);
  set_v(0, -p->vx, -p->vy, -p->vz);
  gte_command(mvmva(true, MX_LLM, V_V0, CV_NONE));
  const s32 ex = ir(1), ey = ir(2), ez = ir(3);

  const SVertex* v = model_vertices(model);
  const SVertex* n = model_normals(model);
  const s32 count = bounded(model->vertex_count, "reflection coordinates");
  ExtrasStack es = extras_stack();
  for (s32 i = 0; i < count; ++i) {
    const bool shared = es.used && (v[i].flags & VERTEX_SHARED);
    if (shared || i >= model->normal_count) {
      store_extra_colour(es, v, i, 0, false);
      continue;
    }
    const s32 dx = static_cast<s16>(ex - v[i].x), dy = static_cast<s16>(ey - v[i].y), dz = static_cast<s16>(ez - v[i].z);
    const s16 rows[3][3] = {{static_cast<s16>(dx), static_cast<s16>(dy), static_cast<s16>(dz)}, {0, 4096, 0}, {0, 0, 4096}};
    load_matrix(LLM, rows);
    set_v(0, n[i].x, n[i].y, n[i].z);
    gte_command(mvmva(true, MX_LLM, V_V0, CV_NONE));
    const s32 s = ir(1);
    const s32 rx = ((2 * s * n[i].x) >> 12) - dx, ry = -dy, rz = ((2 * s * n[i].z) >> 12) - dz;
    set_v(0, rx, ry, rz);
    gte_command(cmd(gte_op::rtps, true));
    const u32 sxy = gte_mfc2(SXY2);
    const u32 u = static_cast<u32>((lo16(sxy) >> 5) + 32) & 63, vv = static_cast<u32>((hi16(sxy) >> 5) + 32) & 63;
    store_extra_colour(es, v, i, (u | vv << 8) + M3d_ReflectUV, true);
  }

  load_vector(TR, static_cast<s32>(tr[0]), static_cast<s32>(tr[1]), static_cast<s32>(tr[2]));
  gte_ctc2(24, ofx);
  gte_ctc2(25, ofy);
  gte_ctc2(26, h);
  load_matrix(LLM, llm);
  load_matrix(RT, rt);
}
PSX_C(0x800866cc, "M3dAsm_EnvMapVertices", M3dAsm_EnvMapVertices);

void M3dAsm_LightNormals(const SVertex* normals, s32 count) {
  if (count <= 0) return;
  count = bounded(count, "lit colours");
  gte_mtc2(6, 0x00ffffff);  // white
  ExtrasStack es = extras_stack();
  for (s32 i = 0; i < count; ++i) {
    const bool shared = es.used && (normals[i].flags & VERTEX_SHARED);
    if (shared) {
      store_extra_colour(es, normals, i, 0, false);
      continue;
    }
    set_v(0, normals[i].x, normals[i].y, normals[i].z);
    gte_command(cmd(gte_op::ncs, true, true));
    const u32 packed = static_cast<u32>(ir(1) >> 5) | static_cast<u32>(ir(2) >> 5) << 11 | static_cast<u32>(ir(3) >> 5) << 22;
    store_extra_colour(es, normals, i, packed, true);
  }
}
PSX_C(0x80086a4c, "M3dAsm_LightNormals", M3dAsm_LightNormals);

void M3dAsm_SetBackColour(s32 r, s32 g, s32 b) { load_vector(BK, r, g, b); }
PSX_C(0x80086f20, "M3dAsm_SetBackColour", M3dAsm_SetBackColour);
