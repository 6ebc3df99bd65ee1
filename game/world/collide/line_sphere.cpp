// The sphere test: the nearest body of a list whose collision sphere a segment meets.
#include "game/engine/object/object.h"
#include "game/world/collide/collide.h"
#include "game/world/geom/geom.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/core/mips_arith.h"

namespace {

// Walks a linked list of bodies once and keeps the one whose sphere meets the segment at the
// smallest distance along it. Differences of 20.12 positions are cut to whole units before they
// are multiplied, while the direction keeps 12 fraction bits. Cheap box and line-distance tests
// come first, and M3dColij_SphereBest carries the best distance between bodies and into the hit
// point.
s64 squared(s64 x, s64 y, s64 z) { return x * x + y * y + z * z; }

}  // namespace

// The hit point is the centre's projection on the line, not the entry into the sphere: a centre 10
// units along with radius 3 gives 10, not 7. With no hit, `hit` stays unwritten.
CBody* M3dColij_LineToSphere(const CVector* start, const CVector* end, CVector* hit, CBody* list, CBody* skip, s32) {
  M3dColij_SphereHit = 0;
  M3dColij_SphereBest = line_no_hit;
  const s32 d[3] = {mips_sub(end->x, start->x) >> 12, mips_sub(end->y, start->y) >> 12,
                    mips_sub(end->z, start->z) >> 12};
  const s32 length = static_cast<s32>(at::M3dAsm_SquareRoot(static_cast<u32>(squared(d[0], d[1], d[2]))));
  // Guards the divisions below; the two globals are already reset by then.
  if (length == 0) return nullptr;
  // For d = (3, 0, 4) the length is 5 and u is (2457, 0, 3276).
  const s32 u[3] = {(d[0] << 12) / length, (d[1] << 12) / length, (d[2] << 12) / length};
  const s32* s = &start->x;
  const s32* e = &end->x;
  s32 lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = s[a] < e[a] ? s[a] : e[a];
    hi[a] = s[a] < e[a] ? e[a] : s[a];
  }
  CBody* found = nullptr;
  for (CBody* b = list; b; b = next_body(b)) {
    if ((b->state_flags & BODY_DEAD) || b == skip) continue;
    const s32 r = static_cast<u16>(b->radius);
    // 64 bits, as 65535 squared does not fit s32.
    const s64 r2 = s64{r} * r;
    const s32* p = b->pos;
    bool outside = false;
    for (int a = 0; a < 3 && !outside; ++a)
      outside = s64{p[a]} - s64{r} * 4096 > hi[a] || s64{p[a]} + s64{r} * 4096 < lo[a];
    if (outside) continue;
    const s32 v[3] = {mips_sub(p[0], s[0]) >> 12, mips_sub(p[1], s[1]) >> 12, mips_sub(p[2], s[2]) >> 12};
    // Distance from the line, then how far along it the centre lies.
    const s64 cx = (s64{u[1]} * v[2] - s64{u[2]} * v[1]) >> 12;
    const s64 cy = (s64{u[2]} * v[0] - s64{u[0]} * v[2]) >> 12;
    const s64 cz = (s64{u[0]} * v[1] - s64{u[1]} * v[0]) >> 12;
    if (squared(cx, cy, cz) >= r2) continue;
    const s32 t = static_cast<s32>((s64{u[0]} * v[0] + s64{u[1]} * v[1] + s64{u[2]} * v[2]) >> 12);
    // On equal distances the body earlier in the list stays.
    if (t >= M3dColij_SphereBest) continue;
    bool touches;
    // A negative t, a centre behind the start, also beats any body ahead.
    if (t < 0) {
      touches = squared(v[0], v[1], v[2]) < r2;  // the start lies inside
    } else if (t <= length) {
      touches = true;
    } else {
      const s32 w[3] = {mips_sub(p[0], e[0]) >> 12, mips_sub(p[1], e[1]) >> 12, mips_sub(p[2], e[2]) >> 12};
      touches = squared(w[0], w[1], w[2]) < r2;  // the end lies inside
    }
    if (!touches) continue;
    found = b;
    M3dColij_SphereHit = psx_addr(b);
    M3dColij_SphereBest = t;
  }
  if (found) {
    const s32 t = M3dColij_SphereBest;
    hit->x = mips_add(start->x, ((u[0] * t) >> 12) << 12);
    hit->y = mips_add(start->y, ((u[1] * t) >> 12) << 12);
    hit->z = mips_add(start->z, ((u[2] * t) >> 12) << 12);
  }
  return found;
}
PSX_C(0x80080cf8, "M3dColij_LineToSphere", M3dColij_LineToSphere);
