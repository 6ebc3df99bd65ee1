#include "gpu/command/raster_rules.h"

namespace {

// The vertex the console steps from: the leftmost, ties going to vertex 1 over 0, 2 over 1
// and 0 over 2.
int leftmost(const GpuVertex* v) {
  if (v[1].x <= v[0].x) return v[2].x <= v[1].x ? 2 : 1;
  return v[2].x < v[0].x ? 2 : 0;
}

// d(attribute)/dx or /dy in 12-bit fixed point, truncated toward zero. The quotient's double is
// within 2^-22 of it (|q| < 2^31) while a fraction is at least 1/|denominator| >= 2^-21 from the
// next whole number, so truncating the double gives the exact integer quotient, at a fraction of
// the cost of a 64-bit division in a 32-bit program.
s32 gradient(s64 numerator, s64 denominator) {
  if (numerator == 0) return 0;
  return static_cast<s32>(static_cast<double>(numerator * 4096) / static_cast<double>(denominator));
}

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

bool gpu_line_planes(const GpuVertex& a, const GpuVertex& b, bool shaded, GpuLineShape* shape, GpuPlane* cover,
                     GpuPlane* colour) {
  const s32 adx = a.x > b.x ? a.x - b.x : b.x - a.x, ady = a.y > b.y ? a.y - b.y : b.y - a.y;
  const s32 k = adx > ady ? adx : ady;
  if (adx >= 1024 || ady >= 512 || k == 0) return false;
  // The walk wraps positions to 11 bits: below these a pixel could wrap back into sight.
  if ((a.x < b.x ? a.x : b.x) < -1024 || (a.y < b.y ? a.y : b.y) < -1536) return false;
  const GpuVertex& p = a.x >= b.x ? b : a;  // k > 0: the walk starts at the end with the smaller x
  const GpuVertex& q = a.x >= b.x ? a : b;
  const s32 sy = q.y >= p.y ? 1 : -1;
  shape->start = p;
  shape->end = q;
  shape->across = adx >= ady;
  // Step i along the major axis: across, i = x - p.x and the walk's y - p.y is sy floor((2 i ady
  // + k) / 2k) (a tie steps); down, i = sy (y - p.y) and x - p.x is floor((2 i adx + k - 1) / 2k)
  // (x moves only past the tie). m = the minor offset: 2k m <= N < 2k (m + 1) for the numerator
  // N, that is N - 2k m >= 0 and 2k m + 2k - 1 - N >= 0, both affine in x and y.
  auto plane = [](s64 c, s64 cx, s64 cy) {
    // c + cx x + cy y with (x, y) the pixel: as at_origin, dx, dy.
    return GpuPlane{static_cast<s32>(c), static_cast<s32>(cx), static_cast<s32>(cy)};
  };
  const s64 x0 = p.x, y0 = p.y;
  if (shape->across) {
    // N = 2 ady (x - x0) + k, m = sy (y - y0).
    const s64 n_c = -2 * ady * x0 + k, n_x = 2 * ady;
    const s64 m_c = -sy * y0, m_y = sy;
    cover[0] = plane(n_c - 2 * k * m_c, n_x, -2 * k * m_y);
    cover[1] = plane(2 * k * m_c + 2 * k - 1 - n_c, -n_x, 2 * k * m_y);
  } else {
    // N = 2 adx sy (y - y0) + k - 1, m = x - x0.
    const s64 n_c = -2 * adx * sy * y0 + k - 1, n_y = 2 * adx * sy;
    cover[0] = plane(n_c + 2 * k * x0, -2 * k, n_y);
    cover[1] = plane(-2 * k * x0 + 2 * k - 1 - n_c, 2 * k, -n_y);
  }
  // Colours from the walk's start in 12-bit steps of (end - start) / k.
  const u8 c0[3] = {p.r, p.g, p.b}, c1[3] = {q.r, q.g, q.b};
  for (int i = 0; i < 3; ++i) {
    const s32 step = shaded ? static_cast<s32>(static_cast<u32>(c1[i] - c0[i]) << 12) / k : 0;
    const s64 start = (static_cast<s64>(c0[i]) << 12) + 2048;
    colour[i] = shape->across ? plane(start - step * x0, step, 0) : plane(start - step * sy * y0, 0, step * sy);
  }
  return true;
}
