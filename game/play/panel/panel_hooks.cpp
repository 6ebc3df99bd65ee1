// The hooks of the text module and the trigger scripts that the display fills.
#include "game/engine/text/text.h"
#include "game/engine/trigger/trigger_hooks.h"
#include "game/play/panel/panel.h"

namespace {
void out_of_bounds(void* panel) { CPanelData_OutOfBounds(static_cast<CPanelData*>(panel)); }
}  // namespace

ZEPT_FILL_HOOK(text_hook_panel_add_prim, Panel_addPrim);
ZEPT_FILL_HOOK(trig_hook_out_of_bounds, out_of_bounds);
