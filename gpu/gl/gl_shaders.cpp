// The three programs. The main one does the PS1 GPU's per-pixel work: texels and palettes are
// read straight out of the video-memory texture, and the blend modes come out of dual-source
// blending (colour in output 0, the share of the destination kept in output 1's alpha).
#include "gpu/gl/gl_internal.h"

const char* const gl_main_vertex_source = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_colour;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in uvec2 a_clut_info;
layout(location = 4) in uvec4 a_window;
layout(location = 5) in uvec4 a_range;
uniform float u_shift;
uniform vec4 u_proj;
uniform vec4 u_target;
out vec3 v_colour;
out vec2 v_uv;
out float v_depth;
flat out uvec2 v_clut_info;
flat out uvec4 v_window;
flat out uvec4 v_range;
void main() {
  vec2 k = 2.0 / u_target.zw;
  uint info = a_clut_info.y;
  if ((info & 0x4000u) != 0u) {
    vec2 o = (u_proj.xy + u_shift - u_target.xy) * k - 1.0;
    gl_Position = vec4(o * a_pos.z + u_proj.z * k * a_pos.xy, 0.0, a_pos.z);
    gl_ClipDistance[0] = a_pos.z - u_proj.w;
    v_depth = a_pos.z;
  } else {
    vec2 p = (a_pos.xy + u_shift - u_target.xy) * k - 1.0;
    gl_Position = vec4(p, 0.0, 1.0) * a_pos.z;
    gl_ClipDistance[0] = 1.0;
    v_depth = (info & 0x2000u) != 0u ? a_pos.z : 0.0;
  }
  v_colour = a_colour.rgb;
  v_uv = a_uv;
  v_clut_info = a_clut_info;
  v_window = a_window;
  v_range = a_range;
}
)";

const char* const gl_main_fragment_source = R"(#version 330 core
in vec3 v_colour;
in vec2 v_uv;
in float v_depth;
flat in uvec2 v_clut_info;
flat in uvec4 v_window;
flat in uvec4 v_range;
uniform usampler2D u_vram;
uniform sampler2D u_hd;
uniform vec2 u_uvfix;
uniform int u_pass;
uniform int u_dpass;
layout(location = 0, index = 0) out vec4 o_colour;
layout(location = 0, index = 1) out vec4 o_blend;

uint fetch(int x, int y) { return texelFetch(u_vram, ivec2(x & 1023, y & 511), 0).r; }

void main() {
  uint clut = v_clut_info.x;
  uint info = v_clut_info.y;
  bool native3d = (info & 0x4000u) != 0u;
  bool raw = (info & 0x400u) != 0u;
  // The info word is flat, so every branch on it is taken alike by a whole primitive (and the
  // derivatives inside stay defined); untextured fragments skip the texel work.
  bool semi = (info & 0x800u) != 0u;
  uint abr = (info >> 5) & 3u;
  float mask = (info & 0x1000u) != 0u ? 1.0 : 0.0;
  vec3 c = v_colour;
  bool blended = semi;
  float a = 1.0;

  if ((info & 0x200u) != 0u) {
    vec2 dx = dFdx(v_uv), dy = dFdy(v_uv);
    if ((info & 0x380u) == 0x380u) {
      vec4 s = textureGrad(u_hd, v_uv / 256.0, dx / 256.0, dy / 256.0);
      if (s.a < 0.03) discard;
      c = raw ? s.rgb : min(s.rgb * v_colour * (255.0 / 128.0), vec3(1.0));
      a = s.a;
    } else {
      vec2 fix = u_uvfix.x * dx + u_uvfix.y * dy;
      if (!native3d) fix = clamp(fix, vec2(-0.5), vec2(0.5));
      vec2 uv = v_uv - fix + 0.5;
      if (native3d || v_range != uvec4(0u, 0u, 255u, 255u))
        uv = clamp(uv, vec2(v_range.xy), vec2(v_range.zw) + 0.999);
      int u = (int(floor(uv.x)) & 255 & int(v_window.x)) | int(v_window.z);
      int v = (int(floor(uv.y)) & 255 & int(v_window.y)) | int(v_window.w);
      int px = int(info & 15u) * 64, py = int((info >> 4) & 1u) * 256;
      int cx = int(clut & 63u) * 16, cy = int((clut >> 6) & 511u);
      uint depth = (info >> 7) & 3u;
      uint texel;
      if (depth == 0u) {
        uint w = fetch(px + u / 4, py + v);
        texel = fetch(cx + int((w >> uint((u & 3) * 4)) & 15u), cy);
      } else if (depth == 1u) {
        uint w = fetch(px + u / 2, py + v);
        texel = fetch(cx + int((w >> uint((u & 1) * 8)) & 255u), cy);
      } else {
        texel = fetch(px + u, py + v);
      }
      if (texel == 0u) discard;
      vec3 t = vec3(float(texel & 31u), float((texel >> 5) & 31u), float((texel >> 10) & 31u)) / 31.0;
      c = raw ? t : min(t * v_colour * (255.0 / 128.0), vec3(1.0));
      if ((texel & 0x8000u) != 0u) {
        blended = semi;
        mask = 1.0;
      } else {
        blended = false;
      }
    }
  }

  if (u_pass == 1 && blended) discard;
  if (u_pass == 2 && !blended) discard;

  float keep = 0.0;
  if (blended) {
    if (abr == 0u) {
      c *= 0.5;
      keep = 0.5;
    } else if (abr == 3u) {
      c *= 0.25;
      keep = 1.0;
    } else {
      keep = 1.0;
    }
  }
  if ((info & 0x380u) == 0x380u) {
    c *= a;
    keep = a * keep + 1.0 - a;
  }
  o_colour = vec4(c, mask);
  o_blend = vec4(0.0, 0.0, 0.0, 1.0 - keep);

  if ((info & 0x8000u) != 0u)
    gl_FragDepth = 1.0;
  else if (native3d && u_dpass == 1)
    gl_FragDepth = clamp(v_depth / 1048576.0, 0.0, 1.0);
  else if ((info & 0x6000u) != 0u)
    gl_FragDepth = clamp((v_depth * (1.0 - 1.0 / 256.0) - 2.0) / 1048576.0, 0.0, 1.0);
  else
    gl_FragDepth = 0.0;
}
)";

const char* const gl_view_vertex_source = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
uniform vec4 u_target;
void main() {
  vec2 p = (a_pos - u_target.xy) * (2.0 / u_target.zw) - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const gl_view_fragment_source = R"(#version 330 core
uniform usampler2D u_vram;
uniform vec4 u_map;
out vec4 o_colour;
void main() {
  ivec2 p = ivec2(floor(gl_FragCoord.xy / u_map.zw)) + ivec2(u_map.xy);
  uint t = texelFetch(u_vram, ivec2(p.x & 1023, p.y & 511), 0).r;
  o_colour = vec4(float(t & 31u), float((t >> 5) & 31u), float((t >> 10) & 31u), 0.0) / 31.0;
  o_colour.a = (t & 0x8000u) != 0u ? 1.0 : 0.0;
}
)";

const char* const gl_blit_vertex_source = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
out vec2 v_uv;
void main() {
  gl_Position = vec4(a_pos, 0.0, 1.0);
  v_uv = a_uv;
}
)";

const char* const gl_blit_fragment_source = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_tex;
out vec4 o_colour;
void main() { o_colour = vec4(texture(u_tex, v_uv).rgb, 1.0); }
)";
