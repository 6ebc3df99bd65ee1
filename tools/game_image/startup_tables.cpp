// The words start-up checks in the executable it places.
#include "runtime/memory/psx_memory.h"
#include "runtime/startup/game_image.h"
#include "tools/game_image/game_image.h"

static void seed_startup() {
  psx_ref<u32>(PSX_STACK_SIZE_WORD) = 0x8000;
  psx_ref<u32>(PSX_RAM_SIZE_WORD) = 0x800000;
}
GAME_IMAGE_SEED("startup", seed_startup);
