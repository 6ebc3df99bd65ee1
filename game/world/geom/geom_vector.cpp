// Vector normalisation, the 64-bit multiply-divide and the routines that work on the GTE's
// vector registers as the caller left them.
#include "game/world/geom/geom.h"
#include "game/world/geom/m3d_gte.h"
#include "runtime/core/mips_arith.h"

using namespace m3d_gte;

u32 M3dAsm_MulDiv(u32 a, u32 b, u32 c) {
  // Restoring division of the 64-bit product, one quotient bit per step, in 32-bit registers:
  // exact while c <= 2^31 and the quotient fits; by 0 every step subtracts, 0xFFFFFFFF.
  const u64 product = u64{a} * b;
  u32 remainder = static_cast<u32>(product >> 32), low = static_cast<u32>(product), quotient = 0;
  for (int step = 0; step < 32; ++step) {
    remainder = remainder << 1 | low >> 31;
    low <<= 1;
    quotient <<= 1;
    if (remainder >= c) {
      remainder -= c;
      quotient |= 1;
    }
  }
  return quotient;
}
PSX_C(0x8008b62c, "M3dAsm_MulDiv", M3dAsm_MulDiv);

void M3dUtils_NormaliseVector(CVector* v) {
  s32 x = v->x, y = v->y, z = v->z;
  while (!three_squares_fit(x, y, z)) {
    x >>= 1;
    y >>= 1;
    z >>= 1;
  }
  const s32 length = static_cast<s32>(at::M3dAsm_SquareRoot(sum_of_squares(x, y, z)));
  if (length == 0) {
    *v = {4096, 0, 0};
    return;
  }
  *v = {x * 4096 / length, y * 4096 / length, z * 4096 / length};
}
PSX_C(0x80081f24, "M3dUtils_NormaliseVector", M3dUtils_NormaliseVector);

void M3dAsm_CrossProduct(const SVECTOR* v) {
  // The rotation matrix's diagonal holds v; OP takes IR as the other factor.
  gte_state.rt[0][0] = v->vx;
  gte_state.rt[1][1] = v->vy;
  gte_state.rt[2][2] = v->vz;
  gte_command(cmd(gte_op::op, true));
}
PSX_C(0x8008b7b8, "M3dAsm_CrossProduct", M3dAsm_CrossProduct);

void M3dAsm_ApplyMatrixIR(const MATRIX* m) {
  load_matrix(RT, m->m);
  gte_command(mvmva(true, MX_RT, V_IR, CV_NONE));
}
PSX_C(0x8008b71c, "M3dAsm_ApplyMatrixIR", M3dAsm_ApplyMatrixIR);

void M3dAsm_ApplyMatrixV0(const MATRIX* m) {
  load_matrix(RT, m->m);
  gte_command(mvmva(true, MX_RT, V_V0, CV_NONE));
}
PSX_C(0x8008b75c, "M3dAsm_ApplyMatrixV0", M3dAsm_ApplyMatrixV0);

u32 M3dAsm_VectorLength() { return at::M3dAsm_SquareRoot(sum_of_squares(ir(1), ir(2), ir(3))); }
PSX_C(0x8008b79c, "M3dAsm_VectorLength", M3dAsm_VectorLength);

void M3dAsm_NormaliseIR() {
  const s32 x = ir(1), y = ir(2), z = ir(3);
  // A zero length divides by zero: the MIPS quotient, so a zero vector becomes (-1, -1, -1).
  const s32 length = static_cast<s32>(at::M3dAsm_VectorLength());
  set_ir(mips_div(x * 4096, length), mips_div(y * 4096, length), mips_div(z * 4096, length));
}
PSX_C(0x8008b7ec, "M3dAsm_NormaliseIR", M3dAsm_NormaliseIR);

void M3dAsm_ScaleIR(s32 s) {
  gte_mtc2(IR0, static_cast<u32>(s));
  gte_command(cmd(gte_op::gpf, true));
}
PSX_C(0x8008b844, "M3dAsm_ScaleIR", M3dAsm_ScaleIR);

void M3dAsm_AddScaledIR(const SVECTOR* v, s32 s) {
  gte_mtc2(IR0, static_cast<u32>(s));
  gte_mtc2(MAC1, static_cast<u32>(static_cast<s32>(v->vx)));
  gte_mtc2(MAC2, static_cast<u32>(static_cast<s32>(v->vy)));
  gte_mtc2(MAC3, static_cast<u32>(static_cast<s32>(v->vz)));
  gte_command(cmd(gte_op::gpl, true));
}
PSX_C(0x8008b860, "M3dAsm_AddScaledIR", M3dAsm_AddScaledIR);

void M3dAsm_SetTransVector(const CVector* v) { load_vector(TR, v->x >> 12, v->y >> 12, v->z >> 12); }
PSX_C(0x80089f54, "M3dAsm_SetTransVector", M3dAsm_SetTransVector);
