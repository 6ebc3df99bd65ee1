// What the geometry tests start from: the geometry library's and the renderer's tables as the
// executable holds them, the bindings installed (so calls through PS1 addresses reach the
// written routines) and a reset GTE.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "game/world/geom/geom.h"
#include "gpu/gte/gte.h"
#include "runtime/bind/psx_bind.h"
#include "tools/game_image/game_image.h"

// Binds a test's recorder at a PS1 address in place of what start-up bound there.
template <class F>
inline void write_jump(u32 address, F* target) {
  u8* p = psx_ptr<u8>(address);
  u32 displacement = static_cast<u32>(reinterpret_cast<std::uintptr_t>(target)) - address - 5;
  p[0] = 0xE9;
  std::memcpy(p + 1, &displacement, 4);
}

inline void install_geometry() {
  game_image_seed("libgeom");
  game_image_seed("geom");
  bindings_install();
  gte_reset();
}
