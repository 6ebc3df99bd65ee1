// The level start: what LaunchGame runs between the loading screen's appearance and the run (the
// sound banks, the panel's sprites, the regions every level keeps, the skaters' models, the
// trigger file, the wait on the loading screen, the players on their restart point), the game
// state it records, and the screens the shell clears around a level.
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/sound/sound.h"
#include "game/engine/spool/spool.h"
#include "game/engine/text/text.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "game/frontend/cheats/cheats.h"
#include "game/frontend/shell/shell.h"
#include "game/frontend/widgets/widgets.h"
#include "game/play/panel/panel.h"
#include "game/play/pickups/pickups.h"
#include "game/play/trigger/executor.h"
#include "game/world/bits/bits.h"
#include "game/world/render/render.h"
#include "gpu/libgpu/libgpu.h"
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"

namespace {

constexpr s32 kLevelStartSeed = 0x12a6cc58;
constexpr s32 kFileParamLoading = 2000, kFileParamPlaying = 4;
constexpr s32 kLevelSearchLimit = 41;

// The level table's trigger-file base name of a row; "" for a row without one.
const char* level_file_name(const GLevelRecord& r) {
  return r.file_name >= PSX_KSEG0 && r.file_name < psx_ram_end ? psx_ptr<const char>(r.file_name) : "";
}

void new_panel_sprite(u32& slot, const char* name, s32 slice_w) {
  slot = psx_addr(Sprite_New(name, 1, slice_w, 256));
}

// The heads-up display draws the panel sprites made here through its hook.
void draw_panel_sprite(u32 sprite, s32 x, s32 y, s32 r, s32 g, s32 b) {
  Sprite_draw(psx_ptr<Sprite>(sprite), x, y, 0, r, g, b);
}
ZEPT_FILL_HOOK(panel_hook_draw_sprite, draw_panel_sprite);

// A region every level keeps loaded; its slot, or -1.
s32 request_kept_region(const char* name) {
  const s32 slot = Spool_PSX(name, 0, 0);
  if (slot >= 0 && slot < s32(region_count)) SpoolRegions[slot].permanent = 1;
  return slot;
}

void load_skater_model(s32 row, bool two_view_model) {
  const SRosterRecord& r = roster_row(row);
  if (GCheatBigHead) {
    M3d_BigModelIndex = r.head_part;
    M3d_BigModelVariant = r.byte20;
  }
  Spool_PSX(image_string(two_view_model ? r.model_2p : r.model_1p), 0, 0);
  Spool_Sync();
  M3d_BigModelIndex = -1;
}

}  // namespace

void front_set_launch_restart(const SSaveGame& launch) {
  if (!launch.restart_name[0]) return;
  const u16 own = CurrentRestart;
  Trig_SetRestart(launch.restart_name);
  if (CurrentRestart == NO_NODE) {
    log_line("shell: the level has no restart point \"%.52s\"; it starts at its own", launch.restart_name);
    CurrentRestart = own;
  }
}

void Front_LoadLevelAssets(SSaveGame* launch) {
  CurrentLevelName = psx_addr(launch->level_name);
  Redbook_InitialRand(kLevelStartSeed);
  at::FileIO_SetParam(kFileParamLoading);
  at::SFX_LoadMainBank("skate2.vab");
  at::SFX_LoadLevelBank(image_string(current_level().short_name));
  at::SFX_SetReverbType(0);
  new_panel_sprite(GScorePanelSprite, "scorep.bmp", 256);
  new_panel_sprite(GSpecialSprite, "special.bmp", 256);
  new_panel_sprite(GSpecialBarSprite, "spec_bar.bmp", 256);
  new_panel_sprite(GPausedSprite, "paused.bmp", 64);
  request_kept_region("bits");
  const s32 items = request_kept_region("items");
  GItemsRegion = u8(items);
  Spool_Sync();
  at::FileIO_SetParam(kFileParamPlaying);
  Panel_FindFontAnim();
  Font_Init();
  Bit_Init();
  Spool_ClearAllPSXs();
  if (GameMode == GAMEMODE_CAREER && current_level().competition)
    GMedalsRegion = u8(Spool_PSX("SkMedals", 0, 0));
  else
    GMedalsRegion = u8(items);
  const bool two_view_models = two_views_shown();
  load_skater_model(Player1Skater, two_view_models);
  if (two_player_game()) load_skater_model(Player2Skater, two_view_models);
  if (Front_FindLevel(launch->level_name)) {
    at::SFX_EmptyHookB();
    at::SFX_EmptyHookA();
  }
  at::FileIO_SetParam(kFileParamLoading);
  Trig_InitialParseTRGFile(launch->level_name);
  LoadScreen_WaitForPress();
  at::FileIO_SetParam(kFileParamPlaying);
  if (LoadCancelled) return;
  at::Game_CreatePlayers();
  front_set_launch_restart(*launch);
  Trig_ExecuteRestart();
  at::Front_SaveGameState();
}
PSX_C(0x8001ccf8, "Front_LoadLevelAssets", Front_LoadLevelAssets);

void Front_SaveGameState() {
  SSaveGame& now = GSaveGameNow;
  if (CurrentLevelName >= PSX_KSEG0 && CurrentLevelName + sizeof now.level_name <= psx_ram_end)
    std::memcpy(now.level_name, psx_ptr<const char>(CurrentLevelName), sizeof now.level_name);
  // At most the field's 52 characters of the restart point's name; none without a restart point.
  const char* restart = CurrentRestart != NO_NODE && CurrentRestart < TrigNodeCount ? trig_restart_name(CurrentRestart)
                                                                                    : nullptr;
  std::memset(now.restart_name, 0, sizeof now.restart_name);
  if (restart) std::strncpy(now.restart_name, restart, sizeof now.restart_name - 1);
  if (const CBody* first = SkaterList) {
    now.skater_value = first->hit_points;
    now.flag = 0;
  }
  Front_SavePreferences(now.preferences);
  now.checksum = Front_CalculateGameChecksum(&now);
}
PSX_C(0x8001cbf0, "Front_SaveGameState", Front_SaveGameState);

u32 Front_CalculateGameChecksum(const SSaveGame* state) {
  u32 words[(sizeof(SSaveGame) - 4) / 4];
  std::memcpy(words, reinterpret_cast<const u8*>(state) + 4, sizeof words);
  u32 sum = 0;
  for (u32 w : words) sum ^= w;
  return sum | 1;
}

void Front_SavePreferences(u8*) {}
void Front_LoadPreferences(u8*) {}
PSX_C(0x800171e8, "Front_LoadPreferences", Front_LoadPreferences);

GLevelRecord* Front_FindLevel(const char* name) {
  // The table ends at its first row without a file name; the rows after the declared ones are
  // read only while they lie in RAM.
  for (s32 i = 0; i < kLevelSearchLimit; ++i) {
    GLevelRecord* r = &GLevelTable[0] + i;
    if (psx_addr(r) + sizeof *r > psx_ram_end) break;
    const char* file = level_file_name(*r);
    if (!file[0]) break;
    if (Utils_CompareStrings(file, name, u32(-1))) {
      GFoundLevel = i;
      return r;
    }
  }
  return nullptr;
}

void LoadingScreen_Main() {
  at::Screen_ClearScreen();
  Mess_LoadFont(const_cast<char*>("ingame1.fnt"), -1, -1, -1);
  at::SetDispMask(1);
  for (int buffer = 0; buffer < 2; ++buffer) {
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    StrobeCountdown = 0;
    at::SetClippingBox(0, 0, 640, 480);
    Mess_SetTextJustify(0);
    Mess_SetFontScale(384);
    Mess_SetRGB(150, 100, 25, 0);
    Mess_DrawText(320, 240, "loading...", 1, 0, 256, false);
    at::Screen_FlipWithHook();
  }
  Mess_UnloadFont();
}

void Front_ClearScreen() {
  StrobeCountdown = 0;
  const RECT whole = GClearScreenRect;
  at::ClearImage(&whole, 0, 0, 0);
  at::DrawSync(0);
  const RECT last_row = {whole.x, 511, whole.w, 1};
  at::ClearImage(&last_row, 0, 0, 0);
  at::DrawSync(0);
}
PSX_C(0x80017148, "Front_ClearScreen", Front_ClearScreen);
