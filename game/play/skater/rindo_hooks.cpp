// The skater's hooks into the other gameplay and effect modules (declared in skater.h).
#include "game/play/skater/skater.h"

// Pairs, one ZEPT_HOOK_DEFINE line apiece, a skater-side hook name with a second name, for trick,
// bail, grunt and score panel events. It holds no logic beyond the macro, so behaviour has to be
// sought in the macro and the bound code.
ZEPT_HOOK_DEFINE(skater_hook_trick_start_sequence, start_sequence);
ZEPT_HOOK_DEFINE(skater_hook_trick_trick, trick);
ZEPT_HOOK_DEFINE(skater_hook_trick_land, land);
ZEPT_HOOK_DEFINE(skater_hook_bail, bail);
ZEPT_HOOK_DEFINE(skater_hook_bail_on_landing, on_landing);
ZEPT_HOOK_DEFINE(skater_hook_bail_perpendicular, perpendicular);
ZEPT_HOOK_DEFINE(skater_hook_air_contact_bail, air_contact);
ZEPT_HOOK_DEFINE(skater_hook_grunt, grunt);
ZEPT_HOOK_DEFINE(skater_hook_panel_sum_scores, sum_scores);
ZEPT_HOOK_DEFINE(skater_hook_panel_trick_start, Panel_TrickStart);
ZEPT_HOOK_DEFINE(skater_hook_panel_trick, Panel_Trick);
ZEPT_HOOK_DEFINE(skater_hook_panel_add_to_last_trick, Panel_AddToLastTrick);
ZEPT_HOOK_DEFINE(skater_hook_panel_land, Panel_Land);
ZEPT_HOOK_DEFINE(skater_hook_panel_bail, Panel_Bail);
