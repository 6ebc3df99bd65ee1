// The podium's medals: gold, silver and bronze pick-ups that hover and spin before the camera.
#include "game/engine/object/object.h"
#include "game/play/pickups/pickups.h"
#include "runtime/log/log.h"

// Turns a podium medal type into its pick-up type and has PowerUp_Create build it without creation
// flags, so it hovers at a world point fixed at creation instead of falling, and its lifetime
// doesn't run out.
CPowerUp* Medal_Create(s32 type, s32 x, s32 y, s32 z, s32 scale, s32 hover_amplitude) {
  u16 pickup = 0;
  switch (type) {
    case MEDAL_TYPE_GOLD: pickup = PICKUP_MEDAL_GOLD; break;
    case MEDAL_TYPE_SILVER: pickup = PICKUP_MEDAL_SILVER; break;
    case MEDAL_TYPE_BRONZE: pickup = PICKUP_MEDAL_BRONZE; break;
    default: {
      LOG_ONCE("medals: medal type %d is not gold, silver or bronze; none made", type);
      return nullptr;
    }
  }
  CPowerUp* medal = PowerUp_Create(pickup, camera_relative_point(x, y, z), 0, POWERUP_PERMANENT, CVector{});
  // These replace the constructor's random step and its amplitude of 50, so they must come after
  // the create call.
  medal->hover_step = 80;
  medal->flags |= ITEM_SCALED;
  medal->scale[0] = medal->scale[1] = medal->scale[2] = static_cast<s16>(scale);
  medal->hover_amplitude = medal->hover_now = static_cast<u16>(hover_amplitude);
  return medal;
}
