// A textured quadrilateral as the screen check's notes of what is drawn take it.
#pragma once

#include "gpu/libgpu/libgpu_types.h"
#include "runtime/debug/drawn_text.h"

// The quadrilateral's corners 0 and 3, texture page, palette, its texels from (u0, v0) to
// (u3, v3) and the colour they are multiplied by, and its packet.
inline DrawnSprite drawn_sprite_of(const POLY_FT4& q) {
  return {0,    {},   q.x0,  q.y0,  q.x3,  q.y3,  q.tpage, q.clut, q.u0, q.v0, u16(q.u3 - q.u0), u16(q.v3 - q.v0),
          q.r0, q.g0, q.b0, false, false, drawn_packet(&q)};
}
