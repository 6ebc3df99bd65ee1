// The command processor's primitives as batched triangles: triangles, rectangles and sprites,
// lines and fills, with the texture page and palette they sample made current first.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gpu/gl/gl_internal.h"
#include "runtime/core/env.h"

namespace {

bool gpu_newer_in(s32 x0, s32 y0, s32 x1, s32 y1) {
  if (!gl_any_cell(CELL_GPU_NEWER)) return false;
  x0 = std::clamp(x0, 0, 1023);
  x1 = std::clamp(x1, 0, 1023);
  y0 = std::clamp(y0, 0, 511);
  y1 = std::clamp(y1, 0, 511);
  for (s32 row = y0 >> 4; row <= y1 >> 4; ++row)
    for (s32 col = x0 >> 4; col <= x1 >> 4; ++col)
      if (gl_cells.flags[row][col] & CELL_GPU_NEWER) return true;
  return false;
}

void sync_rect(s32 x0, s32 y0, s32 x1, s32 y1) {
  x1 = std::min(x1, 1023);
  y1 = std::min(y1, 511);
  if (x0 > x1 || y0 > y1) return;
  if (gl_batch_overlaps(x0, y0, x1, y1)) gl_flush();
  if (gpu_newer_in(x0, y0, x1, y1)) {
    gl_flush_if_any();
    gl_read_back(x0, y0, x1, y1);
  }
}

const Surface* target_surface(const PrimState& s) {
  return (s.surface >= 1 && s.surface <= gl.surface_count) ? &gl.surfaces[s.surface - 1] : nullptr;
}

// lo and hi of the affine texel coordinate over the covered pixels of a triangle's box.
void texel_range(const GpuVertex* v, const int* t, s32 bx0, s32 by0, s32 bx1, s32 by1, u8* lo_out, u8* hi_out) {
  const double x0 = v[0].x, y0 = v[0].y, x1 = v[1].x, y1 = v[1].y, x2 = v[2].x, y2 = v[2].y;
  const double det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
  const double dtdx = ((t[1] - t[0]) * (y2 - y0) - (t[2] - t[0]) * (y1 - y0)) / det;
  const double dtdy = ((t[2] - t[0]) * (x1 - x0) - (t[1] - t[0]) * (x2 - x0)) / det;
  auto at = [&](double x, double y) { return t[0] + dtdx * (x - x0) + dtdy * (y - y0); };
  const double corners[4] = {at(bx0, by0), at(bx1 - 1, by0), at(bx0, by1 - 1), at(bx1 - 1, by1 - 1)};
  const double mn = *std::min_element(corners, corners + 4), mx = *std::max_element(corners, corners + 4);
  const int vmin = std::min({t[0], t[1], t[2]}), vmax = std::max({t[0], t[1], t[2]});
  int lo = static_cast<int>(std::floor(mn + 0.5 - 0.001));
  int hi = static_cast<int>(std::floor(mx + 0.5 + 0.001));
  lo = std::clamp(lo, vmin, vmax);
  hi = std::clamp(hi, lo, vmax);
  *lo_out = static_cast<u8>(lo);
  *hi_out = static_cast<u8>(hi);
}

u32 debug_fill_colour() {
  static const u32 colour = [] {
    const char* v = env_value("ZEPT_DBG_FILL");
    return v ? static_cast<u32>(std::strtoul(v, nullptr, 16)) : 0u;
  }();
  return colour;
}

}  // namespace

void gl_sync_texture_rects(const PrimState& s, s32 fu, s32 fv, s32 lu, s32 lv) {
  if (s.win_mask_x != 0xFF || s.win_mask_y != 0xFF || fu < 0 || fv < 0 || lu > 255 || lv > 255) {
    fu = fv = 0;
    lu = lv = 255;
  }
  const int shift = s.depth == TEXEL_4BIT ? 2 : s.depth == TEXEL_8BIT ? 1 : 0;
  sync_rect(s.tpage_x + (fu >> shift), s.tpage_y + fv, s.tpage_x + (lu >> shift), s.tpage_y + lv);
  if (s.depth == TEXEL_4BIT) sync_rect(s.clut_x, s.clut_y, s.clut_x + 15, s.clut_y);
  if (s.depth == TEXEL_8BIT) sync_rect(s.clut_x, s.clut_y, s.clut_x + 255, s.clut_y);
}

namespace {

// lo and hi of a plane's texel over the sample points of a box (its corners bound an affine
// function), within the vertices' own range, so that clamping to them never changes a texel
// the console takes.
void plane_range(const GpuPlane& p, s32 x0, s32 y0, s32 x1, s32 y1, int vmin, int vmax, u8* lo_out, u8* hi_out) {
  auto at = [&](s32 x, s32 y) {
    return static_cast<s32>(static_cast<u32>(p.at_origin) + static_cast<u32>(x) * static_cast<u32>(p.dx) +
                            static_cast<u32>(y) * static_cast<u32>(p.dy)) >>
           12;
  };
  const s32 corners[4] = {at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)};
  int lo = *std::min_element(corners, corners + 4), hi = *std::max_element(corners, corners + 4);
  lo = std::clamp(lo, vmin, vmax);
  hi = std::clamp(hi, lo, vmax);
  *lo_out = static_cast<u8>(lo);
  *hi_out = static_cast<u8>(hi);
}

// The planes of one colour everywhere (and of texel coordinates 0).
GpuTrianglePlanes flat_planes(u8 r, u8 g, u8 b) {
  GpuTrianglePlanes p{};
  auto flat = [](u8 c) { return GpuPlane{static_cast<s32>(c) << 12 | 2048, 0, 0}; };
  p.r = flat(r);
  p.g = flat(g);
  p.b = flat(b);
  return p;
}

}  // namespace

void gl_emit_triangle(const PrimState& s, const GpuVertex& a, const GpuVertex& b, const GpuVertex& c) {
  if (!gl.on) return;
  const bool hd = s.textured && s.depth == TEXEL_REPLACEMENT;
  if (s.textured && !hd)
    gl_sync_texture_rects(s, std::min({a.u, b.u, c.u}), std::min({a.v, b.v, c.v}), std::max({a.u, b.u, c.u}),
                          std::max({a.v, b.v, c.v}));
  const bool has_depth = a.pz > 0 && b.pz > 0 && c.pz > 0;
  GpuVertex v[3] = {a, b, c};
  if (const Surface* t = target_surface(s); t && !has_depth && !s.textured) {
    const s32 lo = std::min({a.x, b.x, c.x}), hi = std::max({a.x, b.x, c.x});
    const s32 right = t->screen_x + t->screen_w;
    if (lo <= t->screen_x && hi >= right) {
      for (GpuVertex& p : v) {
        if (p.x <= t->screen_x) p.x = t->x;
        if (p.x >= right) p.x = t->x + t->w;
      }
    }
  }
  s32 bx0 = std::min({v[0].x, v[1].x, v[2].x}), bx1 = std::max({v[0].x, v[1].x, v[2].x});
  s32 by0 = std::min({v[0].y, v[1].y, v[2].y}), by1 = std::max({v[0].y, v[1].y, v[2].y});
  const bool from_precise = has_depth && gl.precise;
  if (from_precise) {
    bx0 = static_cast<s32>(std::floor(std::min({a.px, b.px, c.px})));
    bx1 = static_cast<s32>(std::ceil(std::max({a.px, b.px, c.px})));
    by0 = static_cast<s32>(std::floor(std::min({a.py, b.py, c.py})));
    by1 = static_cast<s32>(std::ceil(std::max({a.py, b.py, c.py})));
  }
  // Colours step as the console steps them, from the integer vertices as the game gave them
  // (also where precise positions draw the triangle or the margins stretched it); so do texel
  // coordinates when the triangle is drawn from its integer positions.
  GpuTrianglePlanes planes;
  u8 plane_flags = GL_FLAG_COLOUR_PLANES;
  if (gpu_triangle_planes(a, b, c, &planes)) {
    if (s.textured && !hd && !from_precise) plane_flags |= GL_FLAG_TEXEL_PLANES;
  } else {
    planes = flat_planes(a.r, a.g, a.b);
  }
  GlPrimWords words = gl_prim_words(s);
  words.flags |= plane_flags;
  GlVertex* out =
      gl_batch_alloc(s, 3, bx0, by0, bx1, by1, s.textured && !hd && !(plane_flags & GL_FLAG_TEXEL_PLANES));
  if (!out) return;
  for (int i = 0; i < 3; ++i) gl_make_vertex(out + i, s, words, v[i], has_depth);
  gl_set_planes(out, 3, planes);
  if (!s.textured || hd || from_precise || bx0 >= bx1 || by0 >= by1) return;
  u8 lo_u, hi_u, lo_v, hi_v;
  if (plane_flags & GL_FLAG_TEXEL_PLANES) {
    // The sample points lie within the box less its right column and bottom row.
    plane_range(planes.u, bx0, by0, bx1 - 1, by1 - 1, std::min({a.u, b.u, c.u}), std::max({a.u, b.u, c.u}), &lo_u,
                &hi_u);
    plane_range(planes.v, bx0, by0, bx1 - 1, by1 - 1, std::min({a.v, b.v, c.v}), std::max({a.v, b.v, c.v}), &lo_v,
                &hi_v);
  } else {
    const long long area = static_cast<long long>(v[1].x - v[0].x) * (v[2].y - v[0].y) -
                           static_cast<long long>(v[2].x - v[0].x) * (v[1].y - v[0].y);
    if (area == 0) return;
    const int us[3] = {v[0].u, v[1].u, v[2].u}, vs[3] = {v[0].v, v[1].v, v[2].v};
    texel_range(v, us, bx0, by0, bx1, by1, &lo_u, &hi_u);
    texel_range(v, vs, bx0, by0, bx1, by1, &lo_v, &hi_v);
  }
  for (int i = 0; i < 3; ++i) {
    out[i].lo_u = lo_u;
    out[i].lo_v = lo_v;
    out[i].hi_u = hi_u;
    out[i].hi_v = hi_v;
  }
}

void gl_emit_rect(const PrimState& s, s32 x, s32 y, s32 w, s32 h, u8 r, u8 g, u8 b, s32 u, s32 v, bool x_flip,
                  bool y_flip) {
  if (!gl.on || w < 1 || h < 1) return;
  const bool hd = s.textured && s.depth == TEXEL_REPLACEMENT;
  if (s.textured && !hd) {
    // A flipped rectangle takes its texels backwards from one past u (and from v itself).
    const s32 fu = (x_flip ? u - w + 2 : u) & 0xFF, fv = (y_flip ? v - h + 1 : v) & 0xFF;
    gl_sync_texture_rects(s, fu, fv, fu + w - 1, fv + h - 1);
  }
  s32 left = x, right = x + w;
  if (const Surface* t = target_surface(s); t && !s.textured && x <= t->screen_x && x + w >= t->screen_x + t->screen_w) {
    left = t->x;
    right = t->x + t->w;
  }
  GlPrimWords words = gl_prim_words(s);
  GpuTrianglePlanes planes = flat_planes(r, g, b);
  words.flags |= GL_FLAG_COLOUR_PLANES;
  if (s.textured && !hd) {
    gpu_rect_planes(x, y, u, v, x_flip, y_flip, &planes.u, &planes.v);
    words.flags |= GL_FLAG_TEXEL_PLANES;
  }
  GlVertex* out = gl_batch_alloc(s, 6, left, y, right - 1, y + h - 1);
  if (!out) return;
  const s32 u1 = x_flip ? u - w : u + w, v1 = y_flip ? v - h : v + h;
  GpuVertex corner{};
  corner.r = r;
  corner.g = g;
  corner.b = b;
  auto put = [&](GlVertex* o, s32 px, s32 py, s32 pu, s32 pv) {
    corner.x = px;
    corner.y = py;
    corner.u = pu;
    corner.v = pv;
    gl_make_vertex(o, s, words, corner, false);
  };
  put(out + 0, left, y, u, v);
  put(out + 1, right, y, u1, v);
  put(out + 2, left, y + h, u, v1);
  put(out + 3, right, y, u1, v);
  put(out + 4, left, y + h, u, v1);
  put(out + 5, right, y + h, u1, v1);
  gl_set_planes(out, 6, planes);
}

namespace {

// A line as one strip a little wider than it, the shader keeping the pixels that the console's
// walk takes (its cover planes) in the walk's colours: two triangles whatever its length.
bool emit_line_strip(const PrimState& s, GlPrimWords words, const GpuVertex& a, const GpuVertex& b, bool shaded) {
  GpuLineShape shape;
  GpuTrianglePlanes planes;
  GpuPlane cover[2], colour[3];
  if (!gpu_line_planes(a, b, shaded, &shape, cover, colour)) return false;
  planes.u = cover[0];
  planes.v = cover[1];
  planes.r = colour[0];
  planes.g = colour[1];
  planes.b = colour[2];
  const GpuVertex &p = shape.start, &q = shape.end;
  const s32 x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x), y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
  GlVertex* out = gl_batch_alloc(s, 6, x0, y0, x1, y1);
  if (!out) return true;
  words.flags |= GL_FLAG_LINE | GL_FLAG_COLOUR_PLANES;
  // Along the major axis from the first pixel's edge to past the last; across it the line's
  // centre (through the pixels' middles) with room for a pixel on either side wherever a pixel
  // is crossed.
  const float along = shape.across ? static_cast<float>(q.y - p.y) / static_cast<float>(q.x - p.x)
                                   : static_cast<float>(q.x - p.x) / static_cast<float>(q.y - p.y);
  const float half = 1.0f + std::fabs(along);
  float corner[4][2];
  if (shape.across) {
    const float xa = static_cast<float>(p.x), xb = static_cast<float>(q.x + 1);
    const float ya = static_cast<float>(p.y) + 0.5f, yb = ya + along * (xb - xa);
    const float c[4][2] = {{xa, ya - half}, {xb, yb - half}, {xa, ya + half}, {xb, yb + half}};
    std::memcpy(corner, c, sizeof c);
  } else {
    const float ya = static_cast<float>(y0), yb = static_cast<float>(y1 + 1);
    const float xa = static_cast<float>(p.x) + 0.5f + along * (ya - static_cast<float>(p.y)),
                xb = xa + along * (yb - ya);
    const float c[4][2] = {{xa - half, ya}, {xa + half, ya}, {xb - half, yb}, {xb + half, yb}};
    std::memcpy(corner, c, sizeof c);
  }
  static const int order[6] = {0, 1, 2, 1, 2, 3};
  GpuVertex v{};
  for (int i = 0; i < 6; ++i) {
    gl_make_vertex(out + i, s, words, v, false);
    out[i].x = corner[order[i]][0];
    out[i].y = corner[order[i]][1];
  }
  gl_set_planes(out, 6, planes);
  return true;
}

}  // namespace

void gl_emit_line(const PrimState& s, const GpuVertex& a, const GpuVertex& b) {
  if (!gl.on) return;
  GlPrimWords words = gl_prim_words(s);
  const bool shaded = a.r != b.r || a.g != b.g || a.b != b.b;
  if (emit_line_strip(s, words, a, b, shaded)) return;
  // Otherwise the console's pixels drawn as runs: pixels in one row (or column, for a line
  // that runs down more than across) with one colour become one rectangle.
  words.flags |= GL_FLAG_COLOUR_PLANES;
  const bool across = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
  GpuLinePixel run{};
  s32 length = 0;
  auto emit_run = [&] {
    const s32 w = across ? length : 1, h = across ? 1 : length;
    GlVertex* out = gl_batch_alloc(s, 6, run.x, run.y, run.x + w - 1, run.y + h - 1);
    if (!out) return;
    GpuVertex corner{};
    corner.r = run.r;
    corner.g = run.g;
    corner.b = run.b;
    auto put = [&](GlVertex* o, s32 px, s32 py) {
      corner.x = px;
      corner.y = py;
      gl_make_vertex(o, s, words, corner, false);
    };
    put(out + 0, run.x, run.y);
    put(out + 1, run.x + w, run.y);
    put(out + 2, run.x, run.y + h);
    put(out + 3, run.x + w, run.y);
    put(out + 4, run.x, run.y + h);
    put(out + 5, run.x + w, run.y + h);
    gl_set_planes(out, 6, flat_planes(run.r, run.g, run.b));
  };
  gpu_walk_line(a, b, shaded, [&](const GpuLinePixel& p) {
    // The walk goes right along a line that runs across, and up or down along one that runs
    // down, so a run grows at either end.
    if (length > 0 && p.r == run.r && p.g == run.g && p.b == run.b) {
      if (across ? p.y == run.y && p.x == run.x + length : p.x == run.x && p.y == run.y + length) {
        ++length;
        return;
      }
      if (!across && p.x == run.x && p.y == run.y - 1) {
        run.y = p.y;
        ++length;
        return;
      }
    }
    if (length > 0) emit_run();
    run = p;
    length = 1;
  });
  if (length > 0) emit_run();
}

void gl_fill_rect(s32 x, s32 y, s32 w, s32 h, u32 colour) {
  if (!gl.on) return;
  if (const u32 debug = debug_fill_colour(); debug && w > 255 && h > 199) colour = debug;
  gl_flush_if_any();
  gl_bring_up_to_date();
  glClearColor(gl_surface_component((colour >> 3) & 31), gl_surface_component((colour >> 11) & 31),
               gl_surface_component((colour >> 19) & 31), 0.0f);
  if (w > 0 && h > 0) gl_split_vram_rect(x, y, w, h, gl_fill_surfaces);
  glDisable(GL_SCISSOR_TEST);
}

void gl_draw_picture(s32 x, s32 y, s32 w, s32 h, const u16* pixels, s32 pw, s32 ph) {
  if (!gl.on || !pixels || pw < 1 || ph < 1 || w < 1 || h < 1 || pw > gl.max_texture || ph > gl.max_texture) return;
  u8* rgba = static_cast<u8*>(std::malloc(static_cast<size_t>(pw) * ph * 4));
  if (!rgba) return;
  for (s32 i = 0; i < pw * ph; ++i) {
    const u16 p = pixels[i];
    rgba[i * 4 + 0] = static_cast<u8>((p & 31) * 255 / 31);
    rgba[i * 4 + 1] = static_cast<u8>(((p >> 5) & 31) * 255 / 31);
    rgba[i * 4 + 2] = static_cast<u8>(((p >> 10) & 31) * 255 / 31);
    rgba[i * 4 + 3] = 255;
  }
  gl_flush_if_any();
  gl_set_picture_texture(rgba, pw, ph);
  std::free(rgba);

  PrimState s{};
  s.textured = true;
  s.raw = true;
  s.depth = TEXEL_REPLACEMENT;
  s.clut_x = (GL_PICTURE_TEXTURE & 63) * 16;
  s.clut_y = GL_PICTURE_TEXTURE >> 6;
  s.win_mask_x = s.win_mask_y = 0xFF;
  s.clip = GpuClip{x, y, x + w - 1, y + h - 1};
  const GlPrimWords words = gl_prim_words(s);
  GlVertex* out = gl_batch_alloc(s, 6, x, y, x + w - 1, y + h - 1);
  if (out) {
    GpuVertex c{};
    c.r = c.g = c.b = 128;
    auto put = [&](GlVertex* o, s32 px, s32 py, s32 pu, s32 pv) {
      c.x = px;
      c.y = py;
      c.u = pu;
      c.v = pv;
      gl_make_vertex(o, s, words, c, false);
    };
    put(out + 0, x, y, 0, 0);
    put(out + 1, x + w, y, 256, 0);
    put(out + 2, x, y + h, 0, 256);
    put(out + 3, x + w, y, 256, 0);
    put(out + 4, x, y + h, 0, 256);
    put(out + 5, x + w, y + h, 256, 256);
  }
  gl_flush();
}
