// The level textures' calls into the registry of converted Dreamcast textures.
#include "game/engine/texture/texture.h"
#include "media/dreamcast/dreamcast.h"

static u32 find_dc_texture(u32 id) { return static_cast<u32>(dc_texture_find(id)); }
static void count_dc_texture(u32 number, s32 delta) { dc_texture_ref(static_cast<int>(number), delta); }
ZEPT_FILL_HOOK(texture_hook_dc_find, find_dc_texture);
ZEPT_FILL_HOOK(texture_hook_dc_ref, count_dc_texture);
