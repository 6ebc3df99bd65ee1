// The text module's hook that the display fills.
#include "game/engine/text/text.h"
#include "game/play/panel/panel.h"

ZEPT_FILL_HOOK(text_hook_panel_add_prim, Panel_addPrim);
