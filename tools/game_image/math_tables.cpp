// The maths module's data: CQuat's table, whose destructor row the program binds.
#include "game/engine/math/quat.h"
#include "tools/game_image/game_image.h"

static void seed_math() {
  CQuat_vtable[0] = {0, 0, 0};
  CQuat_vtable[1] = {0, 0, synthetic_code_address("CQuat::~CQuat")};
}
GAME_IMAGE_SEED("math", seed_math);
