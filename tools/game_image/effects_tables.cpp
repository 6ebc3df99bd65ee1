// The effects' data: the look the next sparks take until a creator sets its own (one-pixel,
// semi-transparent, grey 128 fading by 4 a step).
#include "game/world/effects/effects.h"
#include "tools/game_image/game_image.h"

namespace {

void seed_effects() {
  Bit_SparkTrajectory = {0, 0, 0};
  Bit_SparkCone = {0, 0, 0};
  Bit_SparkSize = 1;
  Bit_SparkSemiTrans = 1;
  for (int i = 0; i < 3; ++i) Bit_SparkRGB[i] = 128, Bit_SparkFadeRGB[i] = 4;
}

}  // namespace

GAME_IMAGE_SEED("effects", seed_effects);
