#include "gpu/command/raster_rules.h"

namespace {

// The vertex the console steps from: the leftmost, ties going to vertex 1 over 0, 2 over 1
// and 0 over 2.
int leftmost(const GpuVertex* v) {
  if (v[1].x <= v[0].x) return v[2].x <= v[1].x ? 2 : 1;
  return v[2].x < v[0].x ? 2 : 0;
}

// d(attribute)/dx or /dy in 12-bit fixed point, truncated toward zero.
s32 gradient(s64 numerator, s64 denominator) { return static_cast<s32>(numerator * 4096 / denominator); }

}  // namespace

bool gpu_triangle_planes(const GpuVertex& a, const GpuVertex& b, const GpuVertex& c, GpuTrianglePlanes* out) {
  const GpuVertex v[3] = {a, b, c};
  const s64 x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y, x2 = c.x, y2 = c.y;
  const s64 denominator = (x1 - x0) * (y2 - y1) - (x2 - x1) * (y1 - y0);
  if (denominator == 0) return false;
  const int core = leftmost(v);
  auto plane = [&](s32 t0, s32 t1, s32 t2) {
    GpuPlane p;
    p.dx = gradient((static_cast<s64>(t1) - t0) * (y2 - y1) - (static_cast<s64>(t2) - t1) * (y1 - y0), denominator);
    p.dy = gradient((x1 - x0) * (static_cast<s64>(t2) - t1) - (x2 - x1) * (static_cast<s64>(t1) - t0), denominator);
    const s32 at_core = core == 0 ? t0 : core == 1 ? t1 : t2;
    p.at_origin = static_cast<s32>((static_cast<u32>(at_core) << 12) + 2048u -
                                   static_cast<u32>(v[core].x) * static_cast<u32>(p.dx) -
                                   static_cast<u32>(v[core].y) * static_cast<u32>(p.dy));
    return p;
  };
  out->u = plane(a.u, b.u, c.u);
  out->v = plane(a.v, b.v, c.v);
  out->r = plane(a.r, b.r, c.r);
  out->g = plane(a.g, b.g, c.g);
  out->b = plane(a.b, b.b, c.b);
  return true;
}

void gpu_rect_planes(s32 x, s32 y, s32 u, s32 v, bool x_flip, bool y_flip, GpuPlane* pu, GpuPlane* pv) {
  auto axis = [](s32 origin, s32 texel, s32 step) {
    GpuPlane p;
    p.dx = step;
    p.dy = 0;
    p.at_origin = static_cast<s32>((static_cast<u32>(texel) << 12) + 2048u - static_cast<u32>(origin) * step);
    return p;
  };
  *pu = axis(x, x_flip ? u + 1 : u, x_flip ? -4096 : 4096);
  GpuPlane vertical = axis(y, v, y_flip ? -4096 : 4096);
  *pv = GpuPlane{vertical.at_origin, 0, vertical.dx};
}
