// A small stage for the native 3D renderer in PS1 memory: a 320 x 240 view with its viewport
// record, ordering tables, a primitive buffer, the vertex block and the GTE's projection, and
// stand-ins for the game's routines (a transform that projects each vertex through the GTE into
// the output records, an emitter that links flat packets as the game's would).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gpu/gte/gte.h"
#include "gpu/gte/precise_vertex.h"
#include "gpu/window/window_backend.h"
#include "gpu/r3d/r3d.h"
#include "runtime/memory/psx_memory.h"

namespace r3d_test {

inline constexpr u32 block = 0x800C5B00, extras = 0x800C6780;
inline constexpr u32 viewport = 0x80100000, camera = 0x80100100;
inline constexpr u32 ot = 0x80110000, ot2 = 0x80114000;
inline constexpr u32 prim = 0x80120000, prim_end = 0x80140000;
inline constexpr u32 faces = 0x80150000, colours = 0x80160000;
inline constexpr s32 screen_w = 320, screen_h = 240, focal = 160;

inline u32& word(u32 address) { return psx_ref<u32>(address); }

// Entry i of a table links to entry i - 1; entry 0 ends the list.
inline void clear_table(u32 table) {
  word(table) = 0x00FFFFFF;
  for (u32 i = 1; i < 4096; ++i) word(table + 4 * i) = (table + 4 * (i - 1)) & 0x00FFFFFF;
}

inline void set_view(s16 right, s16 bottom, s16 left, s16 top, u16 near_z) {
  R3dViewport& v = psx_ref<R3dViewport>(viewport);
  v = {right, bottom, left, top, near_z};
}

inline void set_identity_projection() {
  gte_ctc2(0, 0x1000);
  gte_ctc2(1, 0);
  gte_ctc2(2, 0x1000);
  gte_ctc2(3, 0);
  gte_ctc2(4, 0x1000);
  for (u32 r = 5; r <= 7; ++r) gte_ctc2(r, 0);
  gte_ctc2(24, static_cast<u32>(screen_w / 2) << 16);
  gte_ctc2(25, static_cast<u32>(screen_h / 2) << 16);
  gte_ctc2(26, focal);
  gte_ctc2(21, 0);  // far colour black
  gte_ctc2(22, 0);
  gte_ctc2(23, 0);
}

// The GTE's perspective transform of one vertex: screen word, depth, view x and y.
struct Rtps {
  u32 screen;
  s32 z, vx, vy;
};
inline Rtps rtps(s32 x, s32 y, s32 z) {
  gte_mtc2(0, static_cast<u16>(x) | static_cast<u32>(static_cast<u16>(y)) << 16);
  gte_mtc2(1, static_cast<u32>(z));
  gte_command(gte_op::rtps | gte_op::sf);
  return {gte_mfc2(14), static_cast<s32>(gte_mfc2(11)), static_cast<s32>(gte_mfc2(9)), static_cast<s32>(gte_mfc2(10))};
}

inline u32 outcode_of(s32 sx, s32 sy, s32 z) {
  const R3dViewport& v = psx_ref<R3dViewport>(viewport);
  u32 c = (sx > v.right ? 1u : 0u) | (sx < v.left ? 2u : 0u) | (sy > v.bottom ? 4u : 0u) | (sy < v.top ? 8u : 0u) |
          (z < v.near_z ? 0x10u : 0u) | (z > 30000 ? 0x20u : 0u);
  if (z < 0) c ^= 0xF;
  return c;
}

struct ModelVertex {
  s16 x, y, z;
  u16 flags;  // 0x1 pushed, 0x2 reused (x = byte offset below the stack's top), 0x10 line vertex
};

// The stand-in of the game's general transforms: each vertex through RTPS into the vertex
// block with its outcode pair and view position; shared vertices honoured for `stacked`.
inline u32 transform_into_block(const void* vertices, s32 count, bool stacked, s32 depth_shift) {
  const ModelVertex* v = static_cast<const ModelVertex*>(vertices);
  u32 top = word(0x800D2198), result = 0xFFFF;
  if (count <= 0) return 0xFF;
  for (s32 i = 0; i < count; ++i) {
    R3dOutRecord& o = psx_ref<R3dOutRecord>(block + 8 * static_cast<u32>(i));
    if (stacked && (v[i].flags & 2)) {
      const u32 from = block + 0xC78 - static_cast<u16>(v[i].x);
      std::memcpy(&o, psx_ptr<u8>(from), 8);
      word(extras + 8 * static_cast<u32>(i)) = word(from + (extras - block));
      result &= o.outcode;
      continue;
    }
    const Rtps r = rtps(v[i].x, v[i].y, v[i].z);
    const s32 z = r.z >> depth_shift;
    const u32 code = outcode_of(static_cast<s16>(r.screen), static_cast<s16>(r.screen >> 16), z);
    o = {r.screen, static_cast<s16>(z), static_cast<u16>(code | (code ^ 0xFF) << 8)};
    word(extras + 8 * static_cast<u32>(i)) = static_cast<u16>(r.vx >> depth_shift) | static_cast<u32>(static_cast<u16>(r.vy >> depth_shift)) << 16;
    result &= o.outcode;
    if (stacked && (v[i].flags & 1)) {
      std::memcpy(psx_ptr<u8>(top), &o, 8);
      word(top + (extras - block)) = word(extras + 8 * static_cast<u32>(i));
      top -= 8;
    }
  }
  if (stacked) word(0x800D2198) = top;
  word(0x1F8003D4) = block + 8 * static_cast<u32>(count);
  return result;
}
inline u32 fake_item(const void* v, s32 n, const void*, u32) { return transform_into_block(v, n, false, 0); }
inline u32 fake_super(const void* v, s32 n, const void*, u32) { return transform_into_block(v, n, true, 0); }
inline u32 fake_super_dw(const void* v, s32 n, const void*, u32) { return transform_into_block(v, n, true, 4); }

// The fast kinds: packed words (11-bit x and y, bit 31 nearer than far) in the scratchpad.
inline u32 fake_fast(const void* vertices, s32 count, const void*, u32) {
  const ModelVertex* v = static_cast<const ModelVertex*>(vertices);
  u32 result = 0xFFFFFFFF;
  for (s32 i = 0; i < count; ++i) {
    const Rtps r = rtps(v[i].x, v[i].y, v[i].z);
    R3dFastRecord& f = psx_ref<R3dFastRecord>(0x1F800000 + 8 * static_cast<u32>(i));
    f.screen = (r.screen & 0x07FF07FF) | 0x80000000u;
    f.depth = static_cast<s16>(r.z);
    result &= f.screen;
  }
  return result;
}

// A face record: flags, four vertex indices, the colour word, size 32.
inline u32 put_face(u32 at, u32 flags, u8 a, u8 b, u8 c, u8 d, u32 colour) {
  R3dFace& f = psx_ref<R3dFace>(at);
  std::memset(&f, 0, sizeof f);
  f.word0 = flags | 32u << 16;
  f.index[0] = a, f.index[1] = b, f.index[2] = c, f.index[3] = d;
  f.colour = colour;
  return at + 32;
}

// The stand-in of the game's emitter: flat packets for the untextured faces that pass the
// outcode and winding tests, linked at entry (largest depth) / 4 of the current table.
inline int fake_emitter_calls = 0;
inline void fake_emitter(const u8* list, u32, s32 count) {
  ++fake_emitter_calls;
  u32 a = psx_addr(list);
  for (s32 i = 0; i < count; ++i, a += psx_ref<R3dFace>(a).word0 >> 16) {
    const R3dFace& f = psx_ref<R3dFace>(a);
    const u32 flags = f.word0 & 0xFFFF;
    if (!(flags & 0xC0)) continue;
    const R3dOutRecord* r[4];
    u32 all = 0xFF, any = 0;
    s32 zmax = -32768;
    for (int k = 0; k < 4; ++k) {
      r[k] = psx_ptr<R3dOutRecord>(block + 8u * f.index[k]);
      all &= r[k]->outcode & 0xFF;
      any |= r[k]->outcode & 0xFF;
      if (r[k]->depth > zmax) zmax = r[k]->depth;
    }
    if (all || (any & 0x30)) continue;
    auto wind = [&](int p, int q, int s) {
      const s64 ax = static_cast<s16>(r[p]->screen), ay = static_cast<s16>(r[p]->screen >> 16);
      const s64 bx = static_cast<s16>(r[q]->screen), by = static_cast<s16>(r[q]->screen >> 16);
      const s64 cx = static_cast<s16>(r[s]->screen), cy = static_cast<s16>(r[s]->screen >> 16);
      return ax * by + bx * cy + cx * ay - ax * cy - bx * ay - cx * by;
    };
    const bool tri = flags & 0x10;
    if (!(wind(0, 1, 2) > 0 || (!tri && -wind(1, 2, 3) > 0))) continue;
    const u32 n = tri ? 3 : 4;
    const u32 packet = word(0x800D1A54);
    word(0x800D1A54) = packet + 4 * (n + 2);
    const u32 table = word(0x800D21A0);
    const u32 entry = table + 4 * static_cast<u32>(zmax < 0 ? 0 : zmax >= 0x4000 ? 4095 : zmax >> 2);
    word(packet + 4) = (tri ? 0x20u : 0x28u) << 24 | (f.colour & 0xFFFFFF) | ((flags & 0x40) ? 0x02000000u : 0);
    for (u32 k = 0; k < n; ++k) word(packet + 8 + 4 * k) = r[k]->screen;
    word(packet) = (n + 1) << 24 | (word(entry) & 0x00FFFFFF);
    word(entry) = (word(entry) & 0xFF000000) | (packet & 0x00FFFFFF);
  }
}

inline void fake_setup(void*, void*, u32* table) {
  word(0x800D21A0) = psx_addr(table);
  word(0x800D2178) = viewport;
}

// Every word, table and register of the stage as at the start; the renderer decided anew
// (mode: the value of ZEPT_RENDER3D, or none).
inline void stage(const char* mode = nullptr) {
  r3d_reset();
  if (mode)
    setenv("ZEPT_RENDER3D", mode, 1);
  else
    unsetenv("ZEPT_RENDER3D");
  r3d_init(1);
  unsetenv("ZEPT_RENDER3D");
  std::memset(psx_ptr<u8>(0x1F800000), 0, 0x400);
  std::memset(psx_ptr<u8>(block), 0, 0x2000);
  word(0x800D2160) = block;
  word(0x800D2164) = extras;
  word(0x800D2188) = screen_w;
  word(0x800D2198) = block + 0xC78;
  word(0x800D219C) = colours;
  word(0x800D21B8) = 0;
  word(0x800D2140) = 0xFFFF;
  word(0x800D217C) = camera;
  word(0x800D1A54) = prim;
  word(0x800D177C) = prim_end;
  word(0x1F8003F4) = 0xFFFF0000;      // face mask: keep every flag
  word(0x1F800354) = 0x80000000;      // no fade
  psx_ref<s16>(0x1F800284) = 0x7FFF;  // fog start
  set_view(screen_w - 1, screen_h - 1, 0, 0, 10);
  set_identity_projection();
  clear_table(ot);
  clear_table(ot2);
  fake_emitter_calls = 0;
}
inline void setup_view(u32 table = ot) {
  r3d_render_setup(&fake_setup, psx_ptr(camera), psx_ptr(viewport), psx_ptr<u32>(table));
}
inline u32 transform(R3dTransformFn* fn, int kind, const std::vector<ModelVertex>& v) {
  return r3d_transform(fn, kind, v.data(), static_cast<s32>(v.size()), nullptr, 0);
}
inline u32 emit(u32 first_face, s32 count, int index = 0) {
  return r3d_process_polys(&fake_emitter, index, psx_ptr<u8>(first_face), 0, count);
}
inline R3dSlotView slot() { return r3d_slot_view(r3d_current_slot()); }

class R3dStage : public testing::Test {
 protected:
  void SetUp() override { stage(); }
  void TearDown() override {
    r3d_reset();
    gte_set_precise(false);
  }
};

}  // namespace r3d_test
