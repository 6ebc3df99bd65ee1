// Rotation matrices from angles and angles from matrices, products with the GTE's matrices,
// scaling by an item's scale, copies and transposes.
#include <cstring>
#include <utility>

#include "game/engine/object/object.h"
#include "game/world/geom/geom.h"
#include "game/world/geom/m3d_gte.h"
#include "game/world/render/render.h"
#include "gpu/geom/geom.h"
#include "gpu/geom/geom_tables.h"

using namespace m3d_gte;

namespace {

// One MVMVA on vector 0 = (x, y, 0) with rotation rows 0 and 2 = (r0a, r0b) and (r2a, r2b)
// (control words 0 and 3): MAC1 and MAC3 are the two sums of products >> 12.
void two_products(s32 x, s32 y, s32 r0a, s32 r0b, s32 r2a, s32 r2b, s32* out0, s32* out2) {
  gte_ctc2(RT + 0, pack16(r0a, r0b));
  gte_ctc2(RT + 3, pack16(r2a, r2b));
  set_v(0, x, y, 0);
  gte_command(mvmva(true, MX_RT, V_V0, CV_NONE));
  *out0 = mac(1);
  *out2 = mac(3);
}

// out = the GTE matrix of `group` x m, column by column (out may be m).
void multiply_by_gte(Matrix group, const MATRIX* m, MATRIX* out) {
  s16 src[3][3];
  std::memcpy(src, m->m, sizeof src);
  for (int j = 0; j < 3; ++j) {
    set_ir(src[0][j], src[1][j], src[2][j]);
    gte_command(mvmva(true, group, V_IR, CV_NONE));
    for (int i = 0; i < 3; ++i) out->m[i][j] = static_cast<s16>(mac(1 + i));
  }
}

}  // namespace

void M3dAsm_RotMatrix(const SVECTOR* angles, MATRIX* out) {
  const SinCosEntry x = SinCosTable[angles->vx & 0xFFF], y = SinCosTable[angles->vy & 0xFFF],
                    z = SinCosTable[angles->vz & 0xFFF];
  const s32 sx = x.sin, cx = x.cos, sy = y.sin, cy = y.cos, sz = z.sin, cz = z.cos;
  // Control words 0 and 3 of the rotation matrix are borrowed for the products.
  const u32 saved0 = gte_cfc2(RT + 0), saved3 = gte_cfc2(RT + 3);
  s32 p, q, r, s;
  two_products(sz, 0, sx, 0, cx, 0, &p, &q);  // sx sz, cx sz
  two_products(cz, 0, sx, 0, cx, 0, &r, &s);  // sx cz, cx cz
  s32 m00, m20, m01, m21, m02, m22;
  two_products(p, cz, sy, cy, cy, -sy, &m00, &m20);
  two_products(r, sz, sy, -cy, cy, sy, &m01, &m21);
  two_products(cx, 0, sy, 0, cy, 0, &m02, &m22);
  gte_ctc2(RT + 0, saved0);
  gte_ctc2(RT + 3, saved3);
  out->m[0][0] = static_cast<s16>(m00);
  out->m[0][1] = static_cast<s16>(m01);
  out->m[0][2] = static_cast<s16>(m02);
  out->m[1][0] = static_cast<s16>(q);
  out->m[1][1] = static_cast<s16>(s);
  out->m[1][2] = static_cast<s16>(-sx);
  out->m[2][0] = static_cast<s16>(m20);
  out->m[2][1] = static_cast<s16>(m21);
  out->m[2][2] = static_cast<s16>(m22);
}
PSX_C(0x8008b3d4, "M3dAsm_RotMatrix", M3dAsm_RotMatrix);

void M3dUtils_AnglesFromMatrix(SVECTOR* out, const MATRIX* m) {
  const s32 m02 = m->m[0][2], m22 = m->m[2][2];
  const u32 across = static_cast<u32>(m02 * m02) + static_cast<u32>(m22 * m22);
  out->vx = static_cast<s16>(ratan2(-m->m[1][2], static_cast<s32>(at::M3dAsm_SquareRoot(across))));
  out->vy = static_cast<s16>(ratan2(m02, m22));
  out->vz = static_cast<s16>(ratan2(m->m[1][0], m->m[1][1]));
}
PSX_C(0x800816cc, "M3dUtils_AnglesFromMatrix", M3dUtils_AnglesFromMatrix);

void M3dAsm_MulMatrix(const MATRIX* m, MATRIX* out) { multiply_by_gte(MX_RT, m, out); }
PSX_C(0x8008b254, "M3dAsm_MulMatrix", M3dAsm_MulMatrix);

void M3dAsm_MulMatrix2(const MATRIX* m, MATRIX* out) { multiply_by_gte(MX_LCM, m, out); }
PSX_C(0x8008b314, "M3dAsm_MulMatrix2", M3dAsm_MulMatrix2);

// Only objects carry scales (+36): the item is the start of one.
void M3dAsm_ScaleMatrix(const Item* item, MATRIX* m) {
  const CItem* object = static_cast<const CItem*>(item);
  for (int j = 0; j < 3; ++j) {
    gte_mtc2(IR0, static_cast<u32>(static_cast<s32>(object->scale[j])));
    set_ir(m->m[0][j], m->m[1][j], m->m[2][j]);
    gte_command(cmd(gte_op::gpf, true));
    for (int i = 0; i < 3; ++i) m->m[i][j] = static_cast<s16>(ir(1 + i));
  }
}
PSX_C(0x8008b4e0, "M3dAsm_ScaleMatrix", M3dAsm_ScaleMatrix);

void M3dAsm_ZeroMatrix(MATRIX* m) { std::memset(m->m, 0, sizeof m->m); }
PSX_C(0x8008b670, "M3dAsm_ZeroMatrix", M3dAsm_ZeroMatrix);

void M3dAsm_CopyMatrix(const MATRIX* src, MATRIX* dst) { std::memmove(dst->m, src->m, sizeof dst->m); }
PSX_C(0x8008b68c, "M3dAsm_CopyMatrix", M3dAsm_CopyMatrix);

void M3dAsm_TransposeMatrix(const MATRIX* src, MATRIX* dst) {
  s16 m[3][3];
  std::memcpy(m, src->m, sizeof m);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) dst->m[i][j] = m[j][i];
}
PSX_C(0x8008b6bc, "M3dAsm_TransposeMatrix", M3dAsm_TransposeMatrix);

void M3dAsm_TransposeInPlace(MATRIX* m) {
  std::swap(m->m[0][1], m->m[1][0]);
  std::swap(m->m[0][2], m->m[2][0]);
  std::swap(m->m[1][2], m->m[2][1]);
}
PSX_C(0x8008b5a4, "M3dAsm_TransposeInPlace", M3dAsm_TransposeInPlace);
