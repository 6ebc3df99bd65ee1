// The in-game menus: pause, results, replays and competitions, and the menu state per step.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

PSX_FN(0x800171f0, Front_CreateMenus, void());
PSX_FN(0x80017d70, Front_Display, void());
PSX_FN(0x8001a6f8, Front_Update, void());
PSX_FN(0x8001a2bc, Front_SwitchOnEndLevelMenu, void());
PSX_FN(0x8001a5e0, Front_SwitchOnHorseMenu, void());
PSX_FN(0x8001a5b8, Front_SwitchOnStartLevelMenu, void());
PSX_FN(0x8001a1c8, Front_SwitchOnJudgesScreen, void());
