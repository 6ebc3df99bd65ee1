// What the trigger scripts call in the gameplay and effect modules above them whose functions
// have no PS1 address: the constructors of the objects a node makes and the operations its
// commands ask of objects, pick-ups, rails, camera points, lights, the camera, the skater and
// the panel. Each of those modules fills its hooks with its own functions
// (ZEPT_FILL_HOOK(trig_hook_platform, CPlatform_CPlatform)); start-up checks that all are filled.
#pragma once

#include "game/engine/math/vector.h"
#include "runtime/core/hook.h"

struct CBaddy;
struct CBit;
struct CBody;
struct CCamera;
struct CRindo;
struct Item;

// Level objects (game/play/objects): constructors on zero-filled memory of their size.
ZEPT_HOOK(void, trig_hook_script_only_baddy, void* object, const u8* data, s32 node);
ZEPT_HOOK(void, trig_hook_car, void* object, const u8* data, s32 node, s32 cls);
ZEPT_HOOK(void, trig_hook_platform, void* object, const u8* data, s32 node);
ZEPT_HOOK(void, trig_hook_platform_bounce, CBaddy* platform, CRindo* skater, const CVector* velocity);
ZEPT_HOOK(void, trig_hook_background, void* object, u32 checksum, const CSVector& angular_velocity);
ZEPT_HOOK(void, trig_hook_background_on, u16 id);
ZEPT_HOOK(void, trig_hook_background_off, u16 id);

// Pick-ups (game/play/pickups): PowerUp_Create gives the pick-up or null.
ZEPT_HOOK(CBody*, trig_hook_powerup_create, u16 type, const CVector& position, u32 flags, s32 value,
          CVector& velocity);
ZEPT_HOOK(void, trig_hook_powerup_set_trigger_node, CBody* pickup, u16 node);

// Trick objects, rails and explosions (game/play/rails).
ZEPT_HOOK(void, trig_hook_trick_object, void* object, u16 node, s32 arg);
ZEPT_HOOK(void, trig_hook_trick_object_darken, s32 node);
ZEPT_HOOK(void, trig_hook_rail, void* object, s32 node);
ZEPT_HOOK(void, trig_hook_hit_env_item, Item* item, s32 face, s32 n);

// Replay camera points (game/play/replay).
ZEPT_HOOK(void, trig_hook_camera_point, s32 node);

// Lights (game/world/effects) and effect bits (game/world/bits).
ZEPT_HOOK(void, trig_hook_light, CBit* bit, const CVector& position, s32 node, s32 a, s32 b, s32 c, s32 d, u8 e,
          u8 f, u8 g, u8 h, u8 i, u8 j);
ZEPT_HOOK(void, trig_hook_bit_die, CBit* bit);

// The follow camera (game/play/camera).
ZEPT_HOOK(void, trig_hook_camera_set_zoom, CCamera* camera, u16 a, u16 b);
ZEPT_HOOK(void, trig_hook_camera_set_ray_lr, CCamera* camera, s16 a);
ZEPT_HOOK(void, trig_hook_camera_set_ray_back, CCamera* camera, s16 a);
ZEPT_HOOK(void, trig_hook_camera_set_angle_lr, CCamera* camera, s16 a);
ZEPT_HOOK(void, trig_hook_camera_set_angle_back, CCamera* camera, s16 a);
ZEPT_HOOK(void, trig_hook_camera_reset_orientation, CCamera* camera);

// The skater (game/play/skater) and its panel (game/play/panel).
ZEPT_HOOK(void, trig_hook_trick, CRindo* skater, s32 trick, const char* name, s32 score, s32 flags);
ZEPT_HOOK(void, trig_hook_bail, CRindo* skater);
ZEPT_HOOK(void, trig_hook_reset_trick_buffers, CRindo* skater);
ZEPT_HOOK(void, trig_hook_out_of_bounds, void* panel);
