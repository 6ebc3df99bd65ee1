// The frame that the GPU and OpenGL benchmarks draw: primitives of six kinds (flat and textured
// triangles and quads, 16 x 16 sprites, lines) linked at random depths of an ordering table,
// from the same seed every time.
#pragma once

#include "gpu/libgpu/libgpu.h"
#include "runtime/memory/psx_memory.h"

struct PrimitiveFrame {
  bool small = false;                   // within 24 pixels of an anchor, like the game's polygons
  bool semi_transparent_quads = false;  // the flat quads blend with what is below them
  u32 rng = 12345;
  u32 anchor_x = 0, anchor_y = 0;

  u32 next_random() {
    rng = rng * 1103515245u + 12345u;
    return rng >> 8;
  }

  u32 xy() {
    if (small) return (anchor_x + next_random() % 24) | (anchor_y + next_random() % 24) << 16;
    return (next_random() % 320) | (next_random() % 240) << 16;
  }

  // Writes one primitive at `at` and returns its size in bytes.
  u32 primitive(u32 at, int kind) {
    if (small) {
      anchor_x = next_random() % 296;
      anchor_y = next_random() % 216;
    }
    u32* p = psx_ptr<u32>(at);
    u32 n = 0;
    auto put = [&](u32 w) { p[1 + n++] = w; };
    switch (kind) {
      case 0:  // flat triangle
        put(0x20804020);
        for (int i = 0; i < 3; ++i) put(xy());
        break;
      case 1:  // textured triangle
        put(0x24808080);
        put(xy()), put(0x7FC00000);
        put(xy()), put(0x00090020);
        put(xy()), put(0x2000);
        break;
      case 2:  // flat quad
        put(semi_transparent_quads ? 0x2A204080 : 0x28204080);
        for (int i = 0; i < 4; ++i) put(xy());
        break;
      case 3:  // textured quad
        put(0x2C808080);
        put(xy()), put(0x7FC00000);
        put(xy()), put(0x00090020);
        put(xy()), put(0x2000);
        put(xy()), put(0x2020);
        break;
      case 4:  // 16 x 16 sprite
        put(0x7C808080);
        put(xy());
        put(0x7FC01010);
        break;
      default:  // line
        put(0x40FFFFFF);
        put(xy());
        put(xy());
        break;
    }
    p[0] = n << 24;
    return 4 * (n + 1);
  }

  // Clears the table and links `count` primitives into it, written from `packets` on.
  void build(u32* ot, int entries, u32 packets, int count) {
    rng = 12345;
    ClearOTagR(ot, entries);
    u32 at = packets;
    for (int i = 0; i < count; ++i) {
      const u32 size = primitive(at, i % 6);
      AddPrim(&ot[next_random() % static_cast<u32>(entries)], psx_ptr<void>(at));
      at += size;
    }
  }
};
