// The geometry library's tables in the executable's data: sine and cosine, the square-root
// tables and the arctangent steps and table, by their formulas.
#include <cmath>

#include "gpu/geom/geom_tables.h"
#include "tools/game_image/game_image.h"

static void seed_libgeom() {
  const double pi = std::acos(-1.0);
  for (u32 i = 0; i < sin_cos_entries; ++i) {
    SinCosTable[i].sin = static_cast<s16>(std::lround(4096 * std::sin(2 * pi * i / 4096)));
    SinCosTable[i].cos = static_cast<s16>(std::lround(4096 * std::cos(2 * pi * i / 4096)));
  }
  for (u32 i = 0; i < sqrt_table_entries; ++i) {
    double v = (i + sqrt_table_first) / 64.0;
    ReciprocalSqrtTable[i] = static_cast<s16>(std::lround(4096 / std::sqrt(v)));
    SqrtTable[i] = static_cast<s16>(std::lround(4096 * std::sqrt(v)));
  }
  const s32 steps[atan_steps] = {511, 302, 159, 81, 41, 20, 10, 5, 3, 1, 0, 0};
  for (u32 i = 0; i < atan_steps; ++i) AtanStepTable[i] = steps[i];
  for (u32 i = 0; i < atan_table_entries; ++i)
    AtanTable[i] = static_cast<s16>(std::lround(std::atan(i / 1024.0) * 4096 / (2 * pi)));
}
GAME_IMAGE_SEED("libgeom", seed_libgeom);
