// The three programs. The main one does the PS1 GPU's per-pixel work: texels and palettes are
// read straight out of the video-memory texture, and the blend modes come out of dual-source
// blending (colour in output 0, the share of the destination kept in output 1's alpha).
#include "gpu/gl/gl_internal.h"

// Holds the GLSL for the three programs that fill, draw on and show a surface. The view pair
// repaints a surface from the 16-bit words of video memory, the main pair draws primitives over
// it, and the blit pair turns the result into a displayable picture. They share one pixel
// encoding, 8c + 4 for a 5-bit component and the mask bit in alpha, so a change to it has to be
// made in all of them and in gl_capture_rect. The main pair has no version line and tests ZEPT_2D
// and ZEPT_STEPPED_TEXELS, so whatever builds it must put the version, then the chosen defines, in
// front.
const char* const gl_main_vertex_source = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_colour;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in uvec2 a_clut_info;
layout(location = 4) in uvec4 a_window;
layout(location = 5) in uvec4 a_range;
layout(location = 6) in ivec3 a_plane_u;
layout(location = 7) in ivec3 a_plane_v;
layout(location = 8) in ivec3 a_plane_r;
layout(location = 9) in ivec3 a_plane_g;
layout(location = 10) in ivec3 a_plane_b;
uniform float u_shift;
uniform vec4 u_proj;
// The video-memory area the viewport spans: the surface and a guard band around it.
uniform vec4 u_view;
uniform vec4 u_target;
uniform vec2 u_inverse_scale;
uniform vec2 u_uvfix;
uniform int u_pass;
uniform int u_dpass;
out vec3 v_colour;
out vec2 v_uv;
out float v_depth;
flat out uvec2 v_clut_info;
flat out uvec4 v_window;
flat out uvec4 v_range;
flat out uint v_flags;
flat out ivec3 v_plane_u, v_plane_v, v_plane_r, v_plane_g, v_plane_b;
// Decoded once a vertex rather than once a fragment: the page's corner and the texel depth's
// shift of u into the page's words; the palette's row (below video memory for a kept one).
flat out ivec4 v_page;
flat out ivec2 v_palette;
// What the fragments need of the uniforms, handed on flat (the pass numbers in v_flags): a
// software renderer loads a uniform for each fragment apart, a flat input once a primitive.
flat out vec4 v_map;  // the surface's corner in video memory; a fragment's size in video-memory pixels
flat out vec2 v_uvfix;
void main() {
  vec2 k = 2.0 / u_view.zw;
  uint info = a_clut_info.y;
  if ((info & 0x4000u) != 0u) {
    vec2 o = (u_proj.xy + u_shift - u_view.xy) * k - 1.0;
    gl_Position = vec4(o * a_pos.z + u_proj.z * k * a_pos.xy, 0.0, a_pos.z);
    gl_ClipDistance[0] = a_pos.z - u_proj.w;
    v_depth = a_pos.z;
    v_flags = 0u;
  } else {
    vec2 p = (a_pos.xy + u_shift - u_view.xy) * k - 1.0;
#ifdef ZEPT_2D
    // Window depth 0, the fragment depth of a 2D primitive, without writing it per fragment.
    gl_Position = vec4(p, -1.0, 1.0) * a_pos.z;
#else
    gl_Position = vec4(p, 0.0, 1.0) * a_pos.z;
#endif
    gl_ClipDistance[0] = 1.0;
    v_depth = (info & 0x2000u) != 0u ? a_pos.z : 0.0;
    v_flags = uint(a_colour.a * 255.0 + 0.5);
  }
  v_flags |= uint(u_pass) << 4 | uint(u_dpass) << 6;
  v_map = vec4(u_target.xy, u_inverse_scale);
  v_uvfix = u_uvfix;
  v_colour = a_colour.rgb;
  v_uv = a_uv;
  v_clut_info = a_clut_info;
  v_window = a_window;
  v_range = a_range;
  uint clut = a_clut_info.x;
  uint depth = (info >> 7) & 3u;
  v_page = ivec4(int(info & 15u) * 64, int((info >> 4) & 1u) * 256, depth == 0u ? 2 : depth == 1u ? 1 : 0, int(depth));
  v_palette = (clut & 0x8000u) != 0u ? ivec2(0, 512 + int(clut & 63u)) : ivec2(int(clut & 63u) * 16, int((clut >> 6) & 511u));
  v_plane_u = a_plane_u;
  v_plane_v = a_plane_v;
  v_plane_r = a_plane_r;
  v_plane_g = a_plane_g;
  v_plane_b = a_plane_b;
}
)";

// Colours follow the console's integer arithmetic: 8-bit components (stepped across the
// primitive as the console steps them when the flags say so), texels modulated as
// (texel * colour) >> 4, the dither offset added, and the top five bits kept.
const char* const gl_main_fragment_source = R"(
in vec3 v_colour;
in vec2 v_uv;
in float v_depth;
flat in uvec2 v_clut_info;
flat in uvec4 v_window;
flat in uvec4 v_range;
flat in uint v_flags;
flat in ivec3 v_plane_u, v_plane_v, v_plane_r, v_plane_g, v_plane_b;
flat in ivec4 v_page;
flat in ivec2 v_palette;
flat in vec4 v_map;
flat in vec2 v_uvfix;
uniform usamplerBuffer u_vram;
uniform sampler2D u_hd;
layout(location = 0, index = 0) out vec4 o_colour;
layout(location = 0, index = 1) out vec4 o_blend;

// Video memory is a buffer of 1024-pixel rows (a software renderer fetches from a buffer without
// the work of finding a texture level per pixel).
uint fetch(int x, int y) { return texelFetch(u_vram, (y & 511) * 1024 + (x & 1023)).r; }

// The dither offset of a pixel, [y & 3][x & 3] of the console's matrix, its rows kept as
// nibbles (offset + 4) in two words.
int dither_at(ivec2 p) {
  uint rows = (p.y & 2) != 0 ? 0x26374051u : 0x37265140u;
  return int((rows >> uint((p.y & 1) * 16 + (p.x & 3) * 4)) & 15u) - 4;
}

// A plane's value in 1/4096 steps at a sample point si and a fraction sf of a pixel from it.
float plane(ivec3 p, ivec2 si, vec2 sf) {
  return float(p.x + si.x * p.y + si.y * p.z) + sf.x * float(p.y) + sf.y * float(p.z);
}

void main() {
  uint clut = v_clut_info.x;
  uint info = v_clut_info.y;
#ifdef ZEPT_2D
  const bool native3d = false;
#else
  bool native3d = (info & 0x4000u) != 0u;
#endif
  bool raw = (info & 0x400u) != 0u;
  // The info word and the flags are flat, so every branch on them is taken alike by a whole
  // primitive (and the derivatives inside stay defined); untextured fragments skip the texel
  // work.
  bool semi = (info & 0x800u) != 0u;
  uint abr = (info >> 5) & 3u;
  float mask = (info & 0x1000u) != 0u ? 1.0 : 0.0;
  bool blended = semi;
  float a = 1.0;

  // This fragment's place in video memory and the pixel it belongs to (for the dither matrix
  // and the planes), in video-memory pixels.
  vec2 here = v_map.xy + gl_FragCoord.xy * v_map.zw;
  ivec2 pixel = ivec2(floor(here));

#ifdef ZEPT_2D
  // A line's strip keeps the pixels of the console's walk: both cover planes 0 or more.
  if ((v_flags & 8u) != 0u &&
      min(v_plane_u.x + pixel.x * v_plane_u.y + pixel.y * v_plane_u.z,
          v_plane_v.x + pixel.x * v_plane_v.y + pixel.y * v_plane_v.z) < 0)
    discard;
#endif
  ivec3 c8;
#ifndef ZEPT_2D
  if ((v_flags & 2u) == 0u)
    c8 = ivec3(v_colour * 255.0 + 0.5);
  else
#endif
    // Every 2D primitive has its colour planes. A colour is the console's at the pixel the
    // fragment belongs to, at every scale, as the dither offsets are.
    c8 = (ivec3(v_plane_r.x, v_plane_g.x, v_plane_b.x) + pixel.x * ivec3(v_plane_r.y, v_plane_g.y, v_plane_b.y) +
          pixel.y * ivec3(v_plane_r.z, v_plane_g.z, v_plane_b.z)) >> 12 & 255;
  int dither = (v_flags & 1u) != 0u ? dither_at(pixel) : 0;
  vec3 c;
  // The console's sample point of the pixel, and where this fragment lies from it (0 at scale
  // 1, where every fragment is one sample point).
  ivec2 si = pixel;
  vec2 sf = here - vec2(pixel) - 0.5;

#ifdef ZEPT_2D
  const bool hd = false;
  if (false) {
#else
  bool hd = (info & 0x380u) == 0x380u;
  if (hd) {
    vec2 dx = dFdx(v_uv), dy = dFdy(v_uv);
    vec4 s = textureGrad(u_hd, v_uv / 256.0, dx / 256.0, dy / 256.0);
    if (s.a < 0.03) discard;
    c = raw ? s.rgb : min(s.rgb * v_colour * (255.0 / 128.0), vec3(1.0));
    a = s.a;
#endif
  } else if ((info & 0x200u) != 0u) {
    vec2 uv;
#ifdef ZEPT_STEPPED_TEXELS
    uv = vec2(plane(v_plane_u, si, sf), plane(v_plane_v, si, sf)) / 4096.0;
#else
    if ((v_flags & 4u) != 0u) {
      uv = vec2(plane(v_plane_u, si, sf), plane(v_plane_v, si, sf)) / 4096.0;
    } else {
      vec2 fix = v_uvfix.x * dFdx(v_uv) + v_uvfix.y * dFdy(v_uv);
      if (!native3d) fix = clamp(fix, vec2(-0.5), vec2(0.5));
      uv = v_uv - fix + 0.5;
    }
#endif
    if (native3d || v_range != uvec4(0u, 0u, 255u, 255u))
      uv = clamp(uv, vec2(v_range.xy), vec2(v_range.zw) + 0.999);
    int u = (int(floor(uv.x)) & 255 & int(v_window.x)) | int(v_window.z);
    int v = (int(floor(uv.y)) & 255 & int(v_window.y)) | int(v_window.w);
    // Two fetches whatever the depth (the shader runs every branch of a primitive's fragments
    // alike, so the depths share their fetches): the page's word, then the palette's entry (a
    // palette the GPU's palette cache kept lies in a row below video memory, from column 0).
    uint word = fetch(v_page.x + (u >> v_page.z), v_page.y + v);
    int index = v_page.w == 0 ? int((word >> uint((u & 3) * 4)) & 15u) : int((word >> uint((u & 1) * 8)) & 255u);
    uint colour = texelFetch(u_vram, v_palette.y * 1024 + ((v_palette.x + index) & 1023)).r;
    uint texel = v_page.w == 2 ? word : colour;
    if (texel == 0u) discard;
    ivec3 t5 = ivec3(int(texel & 31u), int((texel >> 5) & 31u), int((texel >> 10) & 31u));
    c = vec3(raw ? t5 : clamp(((t5 * c8) >> 4) + dither, 0, 255) >> 3);
    if ((texel & 0x8000u) != 0u) {
      blended = semi;
      mask = 1.0;
    } else {
      blended = false;
    }
  } else {
    c = vec3(clamp(c8 + dither, 0, 255) >> 3);
  }
  // From here on c is on the 5-bit scale (a replacement texture's colour a fraction of it).
  if (hd) c *= 31.0;

  uint pass = (v_flags >> 4) & 3u;
  if (pass == 1u && blended) discard;
  if (pass == 2u && !blended) discard;

  // The surfaces hold a 5-bit component c as 8c + 4 of 255, the middle of its eight steps, so
  // that the blend unit's sums, differences and halves of such values give the console's 5-bit
  // results: a blended colour adds 8c (or its share), the destination bringing the 4.
  float keep = 0.0;
  if (!blended) {
    c = c * 8.0 + 4.0;
  } else if (abr == 0u) {
    c *= 4.0;
    keep = 0.5;
  } else if (abr == 3u) {
    c = (hd ? c * 0.25 : floor(c / 4.0)) * 8.0;  // a quarter, rounded down as the console does
    keep = 1.0;
  } else {
    c *= 8.0;
    keep = 1.0;
  }
  c *= 1.0 / 255.0;  // the surfaces' rounding to 8 bits gives the bytes of a division, for less
  if (hd) {
    c *= a;
    keep = a * keep + 1.0 - a;
  }
  o_colour = vec4(c, mask);
  o_blend = vec4(0.0, 0.0, 0.0, 1.0 - keep);

#ifndef ZEPT_2D
  if ((info & 0x8000u) != 0u)
    gl_FragDepth = 1.0;
  else if (native3d && (v_flags & 0x40u) != 0u)
    gl_FragDepth = clamp(v_depth / 1048576.0, 0.0, 1.0);
  else if ((info & 0x6000u) != 0u)
    gl_FragDepth = clamp((v_depth * (1.0 - 1.0 / 256.0) - 2.0) / 1048576.0, 0.0, 1.0);
  else
    gl_FragDepth = 0.0;
#endif
}
)";

// Takes positions in video-memory pixels and maps the rectangle u_target (corner, then size) onto
// the whole viewport. With a target of 0, 0, 1024, 512 the point (512, 128) lands at (0, -0.5).
// There is no vertical flip: the lowest video-memory row goes to the bottom of the framebuffer,
// which is what the fragment stage's use of gl_FragCoord, the scissor in gl_scissor_surface and
// the read in gl_capture_rect all rely on. Flipping it here alone would put the refreshed pixels
// in the wrong rows.
const char* const gl_view_vertex_source = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
uniform vec4 u_target;
void main() {
  vec2 p = (a_pos - u_target.xy) * (2.0 / u_target.zw) - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
  // Surfaces are refreshed inside a native-3D pass too, where the near-plane clip is on.
  gl_ClipDistance[0] = 1.0;
}
)";

// Finds the video-memory pixel under each fragment: u_map.zw is the number of fragments per pixel
// and u_map.xy the surface's corner. At scale 4 the fragment centres 4.5 to 7.5 all give pixel 1,
// so a pixel becomes a block of equal fragments. The corner must be a whole number, since its
// conversion drops any fraction; it may be negative for a surface with margins, and the masks then
// wrap it round the 1024 columns. The word 0x801F becomes red 252, green and blue 4, and alpha 1,
// the mask bit being set after the division by 255.
const char* const gl_view_fragment_source = R"(#version 330 core
uniform usamplerBuffer u_vram;
uniform vec4 u_map;
out vec4 o_colour;
void main() {
  ivec2 p = ivec2(floor(gl_FragCoord.xy / u_map.zw)) + ivec2(u_map.xy);
  uint t = texelFetch(u_vram, (p.y & 511) * 1024 + (p.x & 1023)).r;
  o_colour = vec4(vec3(float(t & 31u), float((t >> 5) & 31u), float((t >> 10) & 31u)) * 8.0 + 4.0, 0.0) / 255.0;
  o_colour.a = (t & 0x8000u) != 0u ? 1.0 : 0.0;
}
)";

// Positions arrive in clip space already, so the caller's quad alone decides where the picture
// goes and its texture coordinates decide which way up it is. Unlike the other two vertex shaders
// this one writes no gl_ClipDistance, so clip distance 0 has to be disabled before it is used, or
// the clipping is undefined. The fragment stage undoes the surface encoding only when
// u_from_surface is set: byte 84 becomes 80 / 248, which is 10 / 31, and byte 252 becomes 1. Other
// textures must leave it false, or their dark values are cut to black.
const char* const gl_blit_vertex_source = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
out vec2 v_uv;
void main() {
  gl_Position = vec4(a_pos, 0.0, 1.0);
  v_uv = a_uv;
}
)";

// A surface's 8c + 4 becomes c x 255 / 31 again, as the console's picture shows it (an affine
// map, so filtering before it changes nothing).
const char* const gl_blit_fragment_source = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_tex;
uniform bool u_from_surface;
out vec4 o_colour;
void main() {
  vec3 c = texture(u_tex, v_uv).rgb;
  if (u_from_surface) c = clamp((c - 4.0 / 255.0) * (255.0 / 248.0), 0.0, 1.0);
  o_colour = vec4(c, 1.0);
}
)";
