// The renderer's square-root table: entry i = floor(sqrt((2i + 1) x 2^19)) for the entries the
// square root reads, 1024..4095 (the space below holds other renderer data).
#include "game/world/geom/geom.h"
#include "tools/game_image/game_image.h"

namespace {

u32 floor_root(u64 a) {
  u64 r = 0;
  for (u64 bit = u64{1} << 31; bit; bit >>= 1)
    if ((r + bit) * (r + bit) <= a) r += bit;
  return static_cast<u32>(r);
}

void seed_geom() {
  for (u32 i = 0; i < 3072; ++i)
    SquareRootTable[i] = static_cast<u16>(floor_root((u64{2} * (i + SQUARE_ROOT_TABLE_FIRST) + 1) << 19));
}

}  // namespace
GAME_IMAGE_SEED("geom", seed_geom);
