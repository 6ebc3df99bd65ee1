// What the geometry tests start from: the geometry library's and the renderer's tables as the
// executable holds them, the bindings installed (so calls through PS1 addresses reach the
// written routines) and a reset GTE. A test binds its recorders with jump_to.
#pragma once

#include <gtest/gtest.h>

#include "game/world/geom/geom.h"
#include "gpu/gte/gte.h"
#include "runtime/bind/psx_bind.h"
#include "tests/runtime/bios/test_jumps.h"
#include "tools/game_image/game_image.h"

inline void install_geometry() {
  game_image_seed("libgeom");
  game_image_seed("geom");
  bindings_install();
  gte_reset();
}
