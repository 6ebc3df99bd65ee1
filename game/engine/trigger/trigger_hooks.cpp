// The trigger scripts' hooks into the gameplay and effect modules.
#include "game/engine/trigger/trigger_hooks.h"

// Gives the hooks declared in trigger_hooks.h their storage, so trigger code calls gameplay and
// effect functions without naming their modules. Each name here must match its declaration there,
// which sets the signature. Callers differ on an empty hook: the builders of objects, pick-ups,
// lights and trick objects test theirs first and make nothing, while other calls go through
// zept_call.
ZEPT_HOOK_DEFINE(trig_hook_script_only_baddy);
ZEPT_HOOK_DEFINE(trig_hook_car);
ZEPT_HOOK_DEFINE(trig_hook_platform);
ZEPT_HOOK_DEFINE(trig_hook_platform_bounce);
ZEPT_HOOK_DEFINE(trig_hook_background);
ZEPT_HOOK_DEFINE(trig_hook_background_on);
ZEPT_HOOK_DEFINE(trig_hook_background_off);
ZEPT_HOOK_DEFINE(trig_hook_powerup_create);
ZEPT_HOOK_DEFINE(trig_hook_powerup_set_trigger_node);
ZEPT_HOOK_DEFINE(trig_hook_trick_object);
ZEPT_HOOK_DEFINE(trig_hook_trick_object_darken);
ZEPT_HOOK_DEFINE(trig_hook_rail);
ZEPT_HOOK_DEFINE(trig_hook_hit_env_item);
ZEPT_HOOK_DEFINE(trig_hook_camera_point);
ZEPT_HOOK_DEFINE(trig_hook_light);
ZEPT_HOOK_DEFINE(trig_hook_bit_die);
ZEPT_HOOK_DEFINE(trig_hook_camera_set_zoom);
ZEPT_HOOK_DEFINE(trig_hook_camera_set_ray_lr);
ZEPT_HOOK_DEFINE(trig_hook_camera_set_ray_back);
ZEPT_HOOK_DEFINE(trig_hook_camera_set_angle_lr);
ZEPT_HOOK_DEFINE(trig_hook_camera_set_angle_back);
ZEPT_HOOK_DEFINE(trig_hook_camera_reset_orientation);
ZEPT_HOOK_DEFINE(trig_hook_trick);
ZEPT_HOOK_DEFINE(trig_hook_bail);
ZEPT_HOOK_DEFINE(trig_hook_reset_trick_buffers);
ZEPT_HOOK_DEFINE(trig_hook_out_of_bounds);
