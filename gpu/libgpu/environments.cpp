// Drawing and display environments: the words that set the GPU's drawing area, offset, draw
// mode and texture window, and the GP1 words of the displayed area.
#include <algorithm>

#include "gpu/command/gpu.h"
#include "gpu/command/gpu_backend.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"

namespace {

// Packs drawing and display settings into GPU command words. The Set functions for packets only
// fill a packet, to be linked into a list or sent later, while PutDrawEnv builds the packet inside
// its own environment and sends it at once, and PutDispEnv writes its GP1 words directly. The
// SetDef functions fill an environment with defaults and send nothing. The small helpers here keep
// the bit layouts the same for every packet that carries them.
u32 area_top_left(const RECT& r) {
  return 0xE3000000u | static_cast<u32>(std::clamp<int>(r.y, 0, 511)) << 10 |
         static_cast<u32>(std::clamp<int>(r.x, 0, 1023));
}
// The corner is inclusive: x 0 with width 320 gives 319. A zero width at x 0 gives -1, clamped to
// 0, so one column stays drawable.
u32 area_bottom_right(const RECT& r) {
  return 0xE4000000u | static_cast<u32>(std::clamp<int>(r.y + r.h - 1, 0, 511)) << 10 |
         static_cast<u32>(std::clamp<int>(r.x + r.w - 1, 0, 1023));
}
// The mask drops bits 9 and 10 of tpage, so dithering and drawing to the displayed area come from
// the two flags alone.
u32 draw_mode(int dfe, int dtd, int tpage) {
  return 0xE1000000u | (dfe != 0 ? 1u : 0u) << 10 | (dtd != 0 ? 1u : 0u) << 9 | (static_cast<u32>(tpage) & 0x9FF);
}
// Offsets and sizes are held in steps of 8 texels, the size as a negated mask: width 64 gives -8 &
// 0x1F = 24. Size 0 gives mask 0, which leaves texture coordinates unwrapped.
u32 texture_window(const RECT& w) {
  return 0xE2000000u | ((static_cast<u32>(w.y) << 12) & 0xF8000) | ((static_cast<u32>(w.x) << 7) & 0x7C00) |
         ((static_cast<u32>(-w.h) << 2) & 0x3E0) | ((static_cast<u32>(-w.w >> 3)) & 0x1F);
}
u32 rect_word(s16 a, s16 b) { return static_cast<u16>(a) | static_cast<u32>(static_cast<u16>(b)) << 16; }

}  // namespace

void SetDrawEnv(DR_ENV* packet, const DRAWENV* env) {
  u32* w = packet->code;
  const RECT& clip = env->clip;
  w[0] = area_top_left(clip);
  w[1] = area_bottom_right(clip);
  // Two signed 11-bit fields; the masks keep a negative x from spilling into y.
  w[2] = 0xE5000000u | ((static_cast<u32>(env->ofs[1]) << 11) & 0x3FF800) | (static_cast<u32>(env->ofs[0]) & 0x7FF);
  w[3] = draw_mode(env->dfe, env->dtd, env->tpage);
  w[4] = texture_window(env->tw);
  w[5] = 0xE6000000u;
  u32 count = 6;
  if (env->isbg) {
    const u32 colour = env->r0 | static_cast<u32>(env->g0) << 8 | static_cast<u32>(env->b0) << 16;
    const int cw = std::clamp<int>(clip.w, 0, 1023), ch = std::clamp<int>(clip.h, 0, 511);
    const u32 size = static_cast<u32>(ch) << 16 | static_cast<u32>(cw);
    // The fill command ignores drawing area and offset but works in coarse horizontal steps, so it
    // is used only for multiples of 64. A width of 1024 is clamped to 1023 and takes the rectangle
    // path.
    if (clip.x % 64 == 0 && cw % 64 == 0) {
      w[6] = 0x02000000u | colour;
      w[7] = rect_word(clip.x, clip.y);
    } else {
      // A rectangle is drawn through the offset, so the offset is taken off first.
      w[6] = 0x60000000u | colour;
      w[7] = (static_cast<u32>(clip.y - env->ofs[1]) << 16) | (static_cast<u32>(clip.x - env->ofs[0]) & 0xFFFF);
    }
    w[8] = size;
    count = 9;
  }
  set_packet_words(packet, count);
}
PSX_HLE(0x8008CFB4, "SetDrawEnv", SetDrawEnv);

void PutDrawEnv(DRAWENV* env) {
  SetDrawEnv(&env->dr_env, env);
  // Sets the link to the end mark; the word count in the top byte survives for packet_words below.
  env->dr_env.tag |= 0xFFFFFF;
  gpu_backend().prepare_area_surface(env->clip.x, env->clip.y, env->clip.w, env->clip.h);
  gpu_write_gp0_words(env->dr_env.code, packet_words(&env->dr_env));
}
PSX_HLE(0x8008C94C, "PutDrawEnv", PutDrawEnv);

DRAWENV* SetDefDrawEnv(DRAWENV* env, int x, int y, int w, int h) {
  env->clip = RECT{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h)};
  env->ofs[0] = static_cast<s16>(x);
  env->ofs[1] = static_cast<s16>(y);
  env->tw = RECT{0, 0, 0, 0};
  env->tpage = 10;
  env->dtd = 1;
  // 240 lines leave this off, 480 turn it on.
  env->dfe = h > 256 ? 1 : 0;
  env->isbg = 0;
  env->r0 = env->g0 = env->b0 = 0;
  return env;
}
PSX_HLE(0x80092E70, "SetDefDrawEnv", SetDefDrawEnv);

DISPENV* PutDispEnv(DISPENV* env) {
  const RECT& d = env->disp;
  const RECT& s = env->screen;
  gpu_write_gp1(0x05000000u | ((static_cast<u32>(d.y) << 10) & 0xFFC00) | (static_cast<u32>(d.x) & 0x3FF));

  // Ten video clocks per screen unit; an all-zero screen gives 608 to 3168.
  const int raw_x1 = 608 + 10 * s.x;
  const int raw_x2 = raw_x1 + (s.w ? 10 * s.w : 2560);
  const int x1 = std::clamp<int>(raw_x1, 500, 3290);
  // The end is capped at 3290 but kept at least 80 clocks after the start, and that minimum wins
  // over the cap.
  const int x2 = x1 + 80 > raw_x2 ? x1 + 80 : (raw_x2 < 3290 ? raw_x2 : 3290);
  gpu_write_gp1(0x06000000u | static_cast<u32>(x2) << 12 | static_cast<u32>(x1));

  const int raw_y1 = 16 + s.y;
  // In scanlines, an all-zero screen gives 16 to 256.
  const int raw_y2 = raw_y1 + (s.h ? s.h : 240);
  const int y1 = std::clamp<int>(raw_y1, 16, 262);
  const int y2 = y1 + 2 > raw_y2 ? y1 + 2 : (raw_y2 < 264 ? raw_y2 : 264);
  gpu_write_gp1(0x07000000u | static_cast<u32>(y2) << 10 | static_cast<u32>(y1));

  u32 mode = (env->isinter ? 0x20u : 0u) | (env->isrgb24 ? 0x10u : 0u);
  // The thresholds lie between the hardware widths: 256 sets no bits, 320 sets 1, 368 sets 0x40,
  // 512 sets 2 and 640 sets 3.
  if (d.w > 560)
    mode |= 3;
  else if (d.w > 400)
    mode |= 2;
  else if (d.w > 352)
    mode |= 0x40;
  else if (d.w > 280)
    mode |= 1;
  // Tall areas need both the 480-line bit and the interlace bit, so interlace goes on even when
  // isinter is 0.
  if (d.h > 256) mode |= 0x24;
  gpu_write_gp1(0x08000000u | mode);

  if (!env->isrgb24) gpu_backend().prepare_area_surface(d.x, d.y, d.w, d.h);
  return env;
}
PSX_HLE(0x8008CA0C, "PutDispEnv", PutDispEnv);

DISPENV* SetDefDispEnv(DISPENV* env, int x, int y, int w, int h) {
  env->disp = RECT{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h)};
  // Zero sizes make PutDispEnv choose its default range.
  env->screen = RECT{0, 0, 0, 0};
  env->isinter = env->isrgb24 = env->pad0 = env->pad1 = 0;
  return env;
}
PSX_HLE(0x800914FC, "SetDefDispEnv", SetDefDispEnv);

void SetDrawArea(DR_AREA* packet, const RECT* rect) {
  set_packet_words(packet, 2);
  packet->code[0] = area_top_left(*rect);
  packet->code[1] = area_bottom_right(*rect);
}
PSX_HLE(0x8008CF34, "SetDrawArea", SetDrawArea);

void SetDrawMode(DR_MODE* packet, int dfe, int dtd, int tpage, const RECT* window) {
  set_packet_words(packet, 2);
  packet->code[0] = draw_mode(dfe, dtd, tpage);
  // Without a window the second word is 0, a GP0 no-operation, so the current texture window stays
  // and the packet keeps its length.
  packet->code[1] = window ? texture_window(*window) : 0;
}
PSX_HLE(0x80099368, "SetDrawMode", SetDrawMode);

void SetDrawTPage(DR_TPAGE* packet, int dfe, int dtd, int tpage) {
  set_packet_words(packet, 1);
  packet->code[0] = draw_mode(dfe, dtd, tpage);
}
PSX_HLE(0x80092F30, "SetDrawTPage", SetDrawTPage);
