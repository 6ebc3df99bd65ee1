// What the geometry tests start from: the geometry library's and the renderer's tables as the
// executable holds them, a reset GTE and the bindings installed, so calls through PS1
// addresses reach the written routines.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "game/world/geom/geom.h"
#include "gpu/gte/gte.h"
#include "runtime/bind/psx_bind.h"
#include "tests/gpu/geom/geom_test_tables.h"
#include "tools/game_image/game_image.h"

// The square root by its formula, until its module binds it: a leading-zero count and one
// table read.
inline u32 formula_square_root(u32 a) {
  if (a == 0) return 0;
  if (a >= 0x80000000u) return SquareRootTable[(a >> 20) - SQUARE_ROOT_TABLE_FIRST];
  const u32 z = static_cast<u32>(__builtin_clz(a)), s = z & ~1u;
  return static_cast<u32>(SquareRootTable[((a << s) >> 20) - SQUARE_ROOT_TABLE_FIRST] >> (z >> 1));
}

template <class F>
inline void write_jump(u32 address, F* target) {
  u8* p = psx_ptr<u8>(address);
  u32 displacement = static_cast<u32>(reinterpret_cast<std::uintptr_t>(target)) - address - 5;
  p[0] = 0xE9;
  std::memcpy(p + 1, &displacement, 4);
}

inline void install_geometry() {
  write_geom_tables();
  game_image_seed("geom");
  bindings_install();
  if (bindings_find(at::M3dAsm_SquareRoot.address) == psx_native(&psx_stub<at::M3dAsm_SquareRoot.address>))
    write_jump(at::M3dAsm_SquareRoot.address, &formula_square_root);
  gte_reset();
}
