// CItem: allocation, construction and destruction, the region of its model, colour flashes.
#include "game/engine/object/object.h"

ZEPT_HOOK_DEFINE(object_find_region);
