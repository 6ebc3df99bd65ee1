// frame_probe [STEPS]: the whole program with the front end replaced, to watch the frame loop
// run a level. Start-up seeds the synthetic executable's tables; the front end's main loop
// launches level 0 with skater 0; the level's loading creates the players, whose skater and
// camera are plain bodies on their lists; the in-game menus end the run with code 8 (quit) at
// logic step STEPS (default 30), after which the program goes back to the front end's display
// and its main entry returns. Every logic step prints "probe: step S vblank V scale F".
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/object/object.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/shell/shell.h"
#include "game/play/camera/camera.h"
#include "game/play/skater/skater.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/clock/game_vblank_count.h"
#include "runtime/startup/startup.h"
#include "tools/game_image/game_image.h"

namespace {

s32 quit_step = 30;

void probe_init_at_start(s32) {
  game_image_seed_all();
  at::Init_AtStart();
}
PSX_OVERRIDE(0x80071f84, "Init_AtStartWrapper(int)", probe_init_at_start);

void probe_shell_main() {
  std::strcpy(DemoFileName, "demoA.rec");
  IdleCountdown = 1600;  // not the attract demo
  GameMode = 2;          // free skate
  NumPlayers = 1;
  at::Shell_LaunchLevel(0, 0);
}
PSX_OVERRIDE(0x8005bb70, "Shell_Main", probe_shell_main);

void probe_load_level_assets(SSaveGame*) { at::Game_CreatePlayers(); }
void probe_no_loading_screen() {}
PSX_OVERRIDE(0x8005cba0, "LoadScreen_Show", probe_no_loading_screen);
PSX_OVERRIDE(0x8001ccf8, "Front_LoadLevelAssets", probe_load_level_assets);

void plain_body(CBody* self, CBody** list) {
  at::CBody_CBody(self);
  self->state_flags &= static_cast<u16>(~BODY_SUSPENDABLE);
  at::CBody_AttachTo(self, list);
}
void probe_rindo(CRindo* self) { plain_body(self, &SkaterList); }
PSX_OVERRIDE(0x80041e5c, "CRindo::CRindo", probe_rindo);
void probe_camera(CCamera* self, CBody* followed, u16) {
  plain_body(self, &CameraList);
  self->followed = followed;
}
PSX_OVERRIDE(0x800785f0, "CCamera::CCamera", probe_camera);

void probe_front_update() {
  std::printf("probe: step %d vblank %u scale %d\n", LogicSteps, static_cast<unsigned>(VblankCount), FrameScale);
  std::fflush(stdout);
  if (LogicSteps == quit_step) EndCode = ENDCODE_QUIT;
}
PSX_OVERRIDE(0x8001a6f8, "Front_Update", probe_front_update);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) quit_step = std::atoi(argv[1]);
  return zept_main(argc, argv);
}
