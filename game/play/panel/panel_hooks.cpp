// The hooks of the text module, the skater's trick code and the trigger scripts that the display
// fills.
#include "game/engine/text/text.h"
#include "game/engine/trigger/trigger_hooks.h"
#include "game/play/panel/panel.h"
#include "game/play/skater/skater.h"

namespace {
void out_of_bounds(void* panel) { CPanelData_OutOfBounds(static_cast<CPanelData*>(panel)); }
s32 sum_scores(CPanelData* panel) { return Panel_SumTrickScores(panel); }
}  // namespace

ZEPT_FILL_HOOK(text_hook_panel_add_prim, Panel_addPrim);
ZEPT_FILL_HOOK(skater_hook_panel_sum_scores, sum_scores);
ZEPT_FILL_HOOK(skater_hook_panel_trick_start, Panel_TrickStart);
ZEPT_FILL_HOOK(skater_hook_panel_trick, Panel_Trick);
ZEPT_FILL_HOOK(skater_hook_panel_add_to_last_trick, Panel_AddToLastTrick);
ZEPT_FILL_HOOK(skater_hook_panel_land, Panel_Land);
ZEPT_FILL_HOOK(skater_hook_panel_bail, Panel_Bail);
ZEPT_FILL_HOOK(trig_hook_out_of_bounds, out_of_bounds);
