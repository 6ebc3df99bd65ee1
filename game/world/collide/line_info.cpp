// A query's preparation (the line's box, length and frame), the inquiry stamps, and the
// answer: the hit face's normal in world space.
#include <cstdlib>
#include <cstring>

#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"
#include "game/world/collide/collide_internal.h"
#include "game/world/geom/geom.h"
#include "game/world/geom/m3d_gte.h"
#include "gpu/geom/geom.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/core/mips_arith.h"

namespace {

// n = leading zeros - 1 of a value below 2^31 (and above 0): the even shift k = n & 0x1e brings
// it up to bit 29 or 30 for the square root, and half = n >> 1 takes the root's scale off.
struct Scaled {
  u32 root;
  s32 half;
};
Scaled scaled_root(u32 value) {
  s32 n = __builtin_clz(value) - 1;
  return {at::M3dAsm_SquareRoot(value << (n & 0x1e)), n >> 1};
}

void set_rows(s16 (&m)[3][3], s32 a0, s32 a1, s32 a2, s32 b0, s32 b1, s32 b2, s32 c0, s32 c1, s32 c2) {
  const s32 v[9] = {a0, a1, a2, b0, b1, b2, c0, c1, c2};
  for (int i = 0; i < 9; ++i) m[i / 3][i % 3] = static_cast<s16>(v[i]);
}

}  // namespace

void NextInquiry() {
  if (M3dColij_InquiryStamp != 0xFFFF) {
    M3dColij_InquiryStamp = static_cast<u16>(M3dColij_InquiryStamp + 1);
    return;
  }
  M3dColij_InquiryStamp = 1;
  for (Item* it = psx_ptr<Item>(WorldItemList); it; it = psx_ptr<Item>(it->next)) it->stamp = 0;
  for (CBody* b = PlatformList; b; b = next_body(b)) b->stamp = 0;
}
PSX_C(0x8007ea94, "NextInquiry", NextInquiry);

void M3dColij_InitLineInfo(SLineInfo* li) {
  li->hit_item = nullptr;
  li->hit_face = 0;
  li->nearest = line_no_hit;
  li->best_fraction = line_no_hit;
  li->word132 = -1;
  li->fire_triggers = 0;
  li->vertical = 0;

  s32 dx = static_cast<s16>(mips_sub(li->end.x, li->start.x) >> 12);
  s32 dy = mips_sub(li->end.y, li->start.y) >> 12;
  s32 dz = static_cast<s16>(mips_sub(li->end.z, li->start.z) >> 12);
  u32 h = static_cast<u32>(dx * dx) + static_cast<u32>(dz * dz);
  if (h == 0) {
    // Straight up or down: the frame swaps y and z.
    li->length = std::abs(static_cast<s32>(static_cast<s16>(dy)));
    const s32 s = dy >= 0 ? 4096 : -4096;
    li->vertical = dy >= 0;
    set_rows(li->frame, 4096, 0, 0, 0, 0, -s, 0, s, 0);
  } else {
    // The frame depends on the direction only: a line of 46341 units or more (whose squared
    // length no longer fits below 2^31) is halved until it does, and its length doubled back.
    s32 halvings = 0;
    u64 f64 = u64{h} + static_cast<u64>(s64{dy} * dy);
    while (f64 >= 0x80000000u) {
      dx >>= 1, dy >>= 1, dz >>= 1;
      ++halvings;
      h = static_cast<u32>(dx * dx + dz * dz);
      f64 = u64{h} + static_cast<u64>(s64{dy} * dy);
    }
    if (h == 0) {
      // What is left of the horizontal part halved away: straight up or down.
      li->length = std::abs(dy) << halvings;
      const s32 s = dy >= 0 ? 4096 : -4096;
      li->vertical = dy >= 0;
      set_rows(li->frame, 4096, 0, 0, 0, 0, -s, 0, s, 0);
    } else {
      const u32 f = static_cast<u32>(f64);
      const Scaled across = scaled_root(h);
      const s32 q = static_cast<s32>(across.root);
      // The roots come from the executable's square-root table: a damaged table can give 0, and
      // the divisions then give the MIPS results.
      const s32 cx = mips_div(dx << (across.half + 12), q);
      const s32 cz = mips_div(dz << (across.half + 12), q);
      MATRIX& yaw = M3dColij_WorkMatrix;
      set_rows(yaw.m, cz, 0, -cx, 0, 4096, 0, cx, 0, cz);
      const Scaled whole = scaled_root(f);
      const s32 q2 = static_cast<s32>(whole.root);
      li->length = (q2 >> whole.half) << halvings;
      const s32 sy = mips_div(dy << (whole.half + 12), q2);
      const s32 ch = mips_div(q << 12, q2 << (across.half - whole.half));
      MATRIX pitch{};
      set_rows(pitch.m, 4096, 0, 0, 0, ch, -sy, 0, sy, ch);
      MulMatrix(&pitch, &yaw);
      std::memcpy(li->frame, pitch.m, sizeof li->frame);
    }
  }

  m3d_gte::load_matrix(m3d_gte::RT, li->frame);
  const s32* s = &li->start.x;
  const s32* e = &li->end.x;
  s32* lo = &li->box_min.x;
  s32* hi = &li->box_max.x;
  for (int a = 0; a < 3; ++a) {
    lo[a] = s[a] < e[a] ? s[a] : e[a];
    hi[a] = s[a] < e[a] ? e[a] : s[a];
  }
  at::NextInquiry();
  li->stamp = M3dColij_InquiryStamp;
}
PSX_C(0x8007eb08, "M3dColij_InitLineInfo", M3dColij_InitLineInfo);

s32 M3dColij_GetLineInfo(SLineInfo* li) {
  Item* item = li->hit_item;
  if (!item) return 0;
  MATRIX& m = M3dColij_WorkMatrix;
  at::M3dAsm_RotMatrix(reinterpret_cast<const SVECTOR*>(item->angles), &m);
  const SVertex* n = psx_ptr<SVertex>(M3dColij_HitNormal);
  for (int i = 0; i < 3; ++i)
    li->hit_normal[i] = static_cast<s16>((m.m[i][0] * n->x + m.m[i][1] * n->y + m.m[i][2] * n->z) >> 12);
  return 1;
}
PSX_C(0x800808b0, "M3dColij_GetLineInfo", M3dColij_GetLineInfo);
