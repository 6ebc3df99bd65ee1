// The skater's hooks into modules written later (declared in skater.h).
#include "game/play/skater/skater.h"

ZEPT_HOOK_DEFINE(skater_hook_handle_tricks);
ZEPT_HOOK_DEFINE(skater_hook_trick_player_init);
ZEPT_HOOK_DEFINE(skater_hook_trick_start_sequence);
ZEPT_HOOK_DEFINE(skater_hook_trick_trick);
ZEPT_HOOK_DEFINE(skater_hook_trick_land);
ZEPT_HOOK_DEFINE(skater_hook_trick_special_hook);
ZEPT_HOOK_DEFINE(skater_hook_handle_stick_to_rail);
ZEPT_HOOK_DEFINE(skater_hook_on_rail_physics);
ZEPT_HOOK_DEFINE(skater_hook_align_heading_on_rail);
ZEPT_HOOK_DEFINE(skater_hook_wall_ride_physics);
ZEPT_HOOK_DEFINE(skater_hook_hand_plant_physics);
ZEPT_HOOK_DEFINE(skater_hook_bail);
ZEPT_HOOK_DEFINE(skater_hook_bail_step);
ZEPT_HOOK_DEFINE(skater_hook_bail_on_landing);
ZEPT_HOOK_DEFINE(skater_hook_bail_perpendicular);
ZEPT_HOOK_DEFINE(skater_hook_air_contact_bail);
ZEPT_HOOK_DEFINE(skater_hook_blood_splat);
ZEPT_HOOK_DEFINE(skater_hook_grunt);
ZEPT_HOOK_DEFINE(skater_hook_video_record);
ZEPT_HOOK_DEFINE(skater_hook_video_playback);
ZEPT_HOOK_DEFINE(skater_hook_powerup_take_effect);
ZEPT_HOOK_DEFINE(skater_hook_platform_bounce);
ZEPT_HOOK_DEFINE(skater_hook_trickob_hit);
ZEPT_HOOK_DEFINE(skater_hook_panel_sum_scores);
ZEPT_HOOK_DEFINE(skater_hook_new_spark);
ZEPT_HOOK_DEFINE(skater_hook_new_ripple);
