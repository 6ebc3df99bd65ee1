// Stand-ins for the parts of the game that are not written yet, so that the end-to-end run goes
// as far as the written code reaches. Each goes when its module lands:
// - the front end's main loop (`Shell_Main`) shows the main menu's screen with the written widget
//   kit (the resource packs, file set 0, its background and font, the menu driven by the pad for
//   a fixed number of frames and erased), then launches the road's levels directly: free skate
//   with one player, then two players in split screen;
// - the level start (`Front_LoadLevelAssets`) does the steps the written modules serve;
// - the script-switched backgrounds' constructor makes a plain body on the background list that
//   shows the object region's model of its checksum.
#include <cstring>
#include <initializer_list>

#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/spool/spool.h"
#include "game/engine/text/text.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/trigger/trigger_hooks.h"
#include "game/engine/utils/utils.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/shell/shell.h"
#include "game/frontend/widgets/widgets.h"
#include "game/engine/pack/pack.h"
#include "game/engine/text/text.h"
#include "runtime/vcall/psx_vcall.h"
#include "game/play/skater/skater.h"
#include "game/world/bits/bits.h"
#include "game/world/render/render.h"
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"

namespace {

constexpr s32 kGameModeFreeSkate = 2;
constexpr s32 kGameModeTrickAttack = 5;
constexpr s32 kLevelStartSeed = 0x12a6cc58;

struct Launch {
  s32 mode, players, level, skater1, skater2;
};
constexpr Launch kRoad[] = {
    {kGameModeFreeSkate, 1, 0, 0, 0},
    {kGameModeTrickAttack, 2, 0, 0, 1},
};

constexpr int kMainMenuFrames = 40;

// The main menu's screen as the shell sets it up, shown for a fixed number of frames.
void main_menu() {
  Shell_ResetFileSetState();
  GShellDisplayOn = 1;
  Shell_SetPlayers(2);
  PREMgr_Create();
  Shell_StartFileSet(0);  // as the title screen does
  Pack_DefragmentFully();
  Shell_SetupScreen(0);
  Shell_CompactFiles();
  LoadBMPToScreen(Shell_TakeFile("main_h.bmp"));
  Mess_LoadFont(const_cast<char*>("mainf.fnt"), static_cast<char*>(Shell_TakeFile("mainf.fnt")), -1, -1, -1);
  Mess_SetFontScale(200);
  Sprite* left = Sprite_New("levbut2.bmp", 1, 32, 128);
  Sprite* right = Sprite_New("levbut1.bmp", 1, 32, 128);
  const char* texts[6] = {"CAREER", "SINGLE SESSION", "FREE SKATE", "2 PLAYER", "OPTIONS", "QUIT"};
  VerticalMenu* menu = VerticalMenu_VerticalMenu(static_cast<VerticalMenu*>(at::CClass_New(sizeof(VerticalMenu))), 100,
                                                 398, 15, texts, 6, nullptr, nullptr, 0);
  VerticalMenu_setSprites(menu, left, right);
  PadBuffer* pad = PadBuffer_PadBuffer(static_cast<PadBuffer*>(at::CClass_New(sizeof(PadBuffer))), -1);
  auto frame = [] {
    Shell_ContinueLoading();
    Pad_Update();
    Screen_ClearOT();
    at::Gfx2D_ResetDepth();
  };
  for (int f = 0; f < kMainMenuFrames; ++f) {
    frame();
    const u32 press = PadBuffer_getPress(pad);
    if (press == PRESS_UP) VerticalMenu_up(menu);
    if (press == PRESS_DOWN) VerticalMenu_down(menu);
    PadBuffer_update(pad);
    vcall<VTABLE_AT_FRONT_END, VSLOT_DRAW>(menu);
    at::Screen_FlipWithHook();
  }
  for (int f = 0; f < 2; ++f) {
    frame();
    VerticalMenu_erase(menu);
    at::Screen_FlipWithHook();
  }
  vdelete<VTABLE_AT_FRONT_END>(menu);
  vdelete<VTABLE_AT_FRONT_END>(pad);
  vdelete<VTABLE_AT_FRONT_END>(left);
  vdelete<VTABLE_AT_FRONT_END>(right);
  Mess_SetCurrentFont(const_cast<char*>("mainf.fnt"));
  Mess_UnloadFont();
  Shell_FreeFileSet();
  PREMgr_Delete();
}

void shell_main() {
  std::strcpy(DemoFileName, "demoA.rec");
  main_menu();
  for (const Launch& l : kRoad) {
    IdleCountdown = 1600;  // not the attract demo
    GameMode = l.mode;
    NumPlayers = l.players;
    Player2Skater = l.skater2;
    at::Shell_LaunchLevel(l.level, l.skater1);
  }
}
PSX_OVERRIDE(0x8005bb70, "Shell_Main", shell_main);

// The level start, as far as the written modules serve it: the sound banks, the regions every
// level loads, the sprite fonts, the skaters' models, the level's trigger file, the players on
// their restart point.
void load_level_assets(SSaveGame* launch) {
  Redbook_InitialRand(kLevelStartSeed);
  at::FileIO_SetParam(2000);
  at::SFX_LoadMainBank("skate2.vab");
  at::SFX_LoadLevelBank(image_string(current_level().short_name));
  at::SFX_SetReverbType(0);
  for (const char* name : {"bits", "items"}) {
    const s32 slot = Spool_PSX(name, 0, 0);
    if (slot >= 0) SpoolRegions[slot].permanent = 1;
  }
  Spool_Sync();
  at::FileIO_SetParam(4);
  Font_Init();
  Bit_Init();
  Spool_ClearAllPSXs();
  const bool two_views = NumPlayers == 2 && GameMode != GAMEMODE_HORSE;
  for (s32 player = 0; player < NumPlayers; ++player) {
    const SRosterRecord& r = roster_row(player == 0 ? Player1Skater : Player2Skater);
    Spool_PSX(image_string(two_views ? r.model_2p : r.model_1p), 0, 0);
    Spool_Sync();
    M3d_BigModelIndex = -1;
  }
  at::FileIO_SetParam(2000);
  Trig_InitialParseTRGFile(launch->level_name);
  at::FileIO_SetParam(4);
  at::Game_CreatePlayers();
  if (launch->restart_name[0]) Trig_SetRestart(launch->restart_name);
  Trig_ExecuteRestart();
  GamePaused = InMenu = 0;
}
PSX_OVERRIDE(0x8001ccf8, "Front_LoadLevelAssets", load_level_assets);


// A background: the object region's model of its checksum, drawn around the camera.
void background_destructor(CBody* self, s32 flags) {
  at::CBody_DeleteFrom(self, &BackgroundList);
  at::CBody_Destructor(self, flags);
}
PSX_OWN_VSLOT("GameRunBackground", 1, "GameRunBackground::~GameRunBackground", background_destructor);
PSX_OWN_VROW("GameRunBackground", 2, at::CBody_Die.address);
PSX_OWN_VROW("GameRunBackground", 3, at::CBody_AI.address);
PSX_OWN_VROW("GameRunBackground", 4, at::CBody_EveryFrame.address);
PSX_OWN_VROW("GameRunBackground", 5, at::CBody_LightingChanged.address);
PSX_OWN_VROW("GameRunBackground", 6, at::CBody_Hit.address);
PSX_OWN_VROW("GameRunBackground", 7, at::CBody_DeleteStuff.address);

void background(void* object, u32 checksum, const CSVector&) {
  CBody* self = static_cast<CBody*>(object);
  at::CBody_CBody(self);
  self->vtable = psx_owned_table("GameRunBackground");
  self->state_flags &= static_cast<u16>(~BODY_SUSPENDABLE);
  at::CBody_AttachTo(self, &BackgroundList);
  at::CItem_InitItem(self, psx_ptr<const char>(ObjectModelRegion));
  self->model = static_cast<u16>(Spool_GetModel(checksum, self->region));
  self->flags &= static_cast<u16>(~ITEM_ANIMATED);
  self->state_flags &= static_cast<u16>(~BODY_TRIGGER_MADE);
}
ZEPT_FILL_HOOK(trig_hook_background, background);

}  // namespace
