// The look of the next sparks: their creators set direction, spread, size and colours just
// before making them; the spark constructors read them.
#include "game/engine/utils/utils.h"
#include "game/world/effects/effects.h"

void Bit_SetSparkTrajectory(const CSVector* angles) { Bit_SparkTrajectory = *angles; }

void Bit_SetSparkTrajectoryCone(const CSVector* spread) { Bit_SparkCone = *spread; }

void Bit_SetSparkSize(u32 n) { Bit_SparkSize = (n & 0xffff) | n << 16; }

void Bit_SetSparkRGB(u8 r, u8 g, u8 b) {
  Bit_SparkRGB[0] = r, Bit_SparkRGB[1] = g, Bit_SparkRGB[2] = b;
}

void Bit_SetSparkFadeRGB(u8 r, u8 g, u8 b) {
  Bit_SparkFadeRGB[0] = r, Bit_SparkFadeRGB[1] = g, Bit_SparkFadeRGB[2] = b;
}

void Bit_CalculateSparkVelocity(CVector* out, s32 magnitude) {
  CSVector angles = Bit_SparkTrajectory;
  const CSVector cone = Bit_SparkCone;
  auto spread = [](s16& angle, s16 s) {
    if (s) angle = static_cast<s16>(angle + Redbook_Rnd(s) - (s >> 1));
  };
  spread(angles.x, cone.x);
  spread(angles.y, cone.y);
  spread(angles.z, cone.z);
  Utils_GetVecFromMagDir(*out, magnitude, angles);
}
