// The players of a run: their board and wheel textures, counters, random seed and fonts; the
// skaters and their cameras; and the end of the run's time.
#include <cstring>

#include "game/engine/bmp/bmp.h"
#include "game/engine/game/career_data.h"
#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/text/text.h"
#include "game/engine/utils/utils.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_call.h"
#include "runtime/clock/game_vblank_count.h"
#include "runtime/log/log.h"

// Higher floors, reached at their PS1 addresses.
PSX_FN_ABOVE(0x80041ce0, CRindo_GetStats, void(CRindo*, s32));
PSX_FN_ABOVE(0x80041e5c, CRindo_CRindo, void(CRindo*));
PSX_FN_ABOVE(0x80042988, CRindo_InitItem, void(CRindo*, const char*));
PSX_FN_ABOVE(0x8007236c, TrickTips_Init, void());
PSX_FN_ABOVE(0x800785f0, CCamera_CCamera, void(CCamera*, CBody*, u16));
PSX_FN_ABOVE(0x8007c814, CCamera_StartCompetitionIntro, void(CCamera*));
PSX_FN_ABOVE(0x8007ef30, M3dColij_ResetCache, void());

namespace {

constexpr s32 kFovWide = 3413, kFovNarrow = 2275;

// A choice saved with a career indexes a table of the executable: one outside it takes entry 0.
s32 checked_choice(u8 choice, s32 count, const char* what) {
  if (choice < count) return choice;
  // Each table is said once.
  if (what[0] == 'w') LOG_ONCE("game: %s choice %d is outside its %d entries; using entry 0", what, choice, count);
  else LOG_ONCE("game: %s choice %d is outside its %d entries; using entry 0", what, choice, count);
  return 0;
}

// A texture name with its second character replaced, in a buffer of the caller's.
struct TextureName {
  char text[64];
  explicit TextureName(const char* name) {
    std::memset(text, 0, sizeof text);
    std::strncpy(text, name, sizeof text - 1);
  }
  char* with_second(char c) {
    text[1] = c;
    return text;
  }
};

s32 roster_of(int player) { return player == 0 ? Player1Skater : Player2Skater; }

void replace_board(int player) {
  const SRosterRecord& r = roster_row(roster_of(player));
  const s32 board = checked_choice(CareerData.deck[player], ROSTER_BOARDS, "board");
  TextureName name(image_string(r.boards[board].picture));
  ReplaceTexture(r.board_checksum, name.with_second('_'));
}

void replace_wheels(int player) {
  const SRosterRecord& r = roster_row(roster_of(player));
  TextureName name(WheelTextureNames[checked_choice(CareerData.wheels[player], WHEEL_NAMES, "wheel")]);
  ReplaceTexture(r.wheel_checksums[0], name.with_second('_'));
  ReplaceTexture(r.wheel_checksums[1], name.with_second('T'));
}

// A skater with its camera, for a player: roster row, model, stance and attributes.
CRindo* create_skater(s32 player, s32 row, u8* attributes) {
  CRindo* s = static_cast<CRindo*>(at::CItem_New(RINDO_SIZE));
  above::CRindo_CRindo(s);
  if (player == 0) {
    Skater1 = s;
    Skater2 = nullptr;
  }
  s->player = player;
  CCamera* camera = static_cast<CCamera*>(at::CItem_New(CAMERA_SIZE));
  above::CCamera_CCamera(camera, s, 0);
  camera->mode = CAMERA_NORMAL;
  if (player == 0) {
    above::TrickTips_Init();
    if (GameMode == GAMEMODE_CAREER && current_level().competition && ReplayPlayers == 0 && HighlightIndex == 0)
      above::CCamera_StartCompetitionIntro(camera);
  }
  s->roster_row = row;
  s->camera = camera;
  const SRosterRecord& r = roster_row(row);
  above::CRindo_InitItem(s, image_string(two_views_shown() ? r.model_2p : r.model_1p));
  const char stance = image_string(r.stance)[0];
  if (stance == 'R' || stance == 'r') s->display_flags |= RINDO_REGULAR_STANCE;
  s->attributes = attributes;
  above::CRindo_GetStats(s, player);
  return s;
}

}  // namespace

void Game_SetupPlayers() {
  PadDisabled1 = 0;
  PadDisabled2 = 0;
  const int players = NumPlayers == 2 ? 2 : 1;
  for (int p = 0; p < players; ++p) replace_board(p);
  for (int p = 0; p < players; ++p) replace_wheels(p);
  ViewSingle.fov_factor = kFovWide;
  ViewsAboveBelow[0].fov_factor = ViewsAboveBelow[1].fov_factor = kFovWide;
  ViewsSideBySide[0].fov_factor = ViewsSideBySide[1].fov_factor = kFovNarrow;
  ViewsQuarters[0].fov_factor = ViewsQuarters[1].fov_factor = kFovNarrow;
  RunOver = 0;
  VblankCount = 0;
  GameClock = 0;
  GameTime = 0;
  GameTimeTicks = 0;
  LogicSteps = 0;
  LogicTick = 0;
  RunClearedByte = 0;
  LastFrameClock = 0;
  RunClearedWordA = 0;
  RunClearedWordB = 0;
  RunClearedWordC = 0;
  Pad_ClearAll();
  EndCode = 0;
  Redbook_InitialRand(RANDOM_LEVEL_SEED);
  above::M3dColij_ResetCache();
  FontSlotTime = Mess_LoadFont(const_cast<char*>("time.fnt"), -1, -1, 0);
  FontSlotScore = Mess_LoadFont(const_cast<char*>("score.fnt"), -1, -1, 0);
  FontSlotIngame1 = Mess_LoadFont(const_cast<char*>("ingame1.fnt"), 2, 2, -1);
}
PSX_C(0x8002566c, "Game_SetupPlayers(void)", Game_SetupPlayers);

void Game_CreatePlayers() {
  const s32 row1 = GameMode == GAMEMODE_HORSE && HorseTurn ? Player2Skater : Player1Skater;
  CRindo* first = create_skater(0, row1, Player1Attributes);
  if (roster_row(row1).special_trick_base == 0x4000) first->hidden_parts |= RINDO_EXTRA_PART;
  if (!two_views_shown()) return;
  CRindo* second = create_skater(1, Player2Skater, Player2Attributes);
  first->partner = second;
  second->partner = first;
  Skater2 = second;
}
PSX_C(0x80025a88, "Game_CreatePlayers(void)", Game_CreatePlayers);

void Game_Over() {
  // A run ends once: its round is tallied at the first end only. The pause menu's End Run ends
  // the run again when it is taken during the run-end countdown after the time ran out, and a
  // level's script may end it more than once; each would count the same round again.
  if (RunOver) return;
  if (GameMode == GAMEMODE_GRAFFITI && Skater1 && Skater2) {
    const s32 counts[2] = {Skater1->graffiti_count, Skater2->graffiti_count};
    if (counts[0] != counts[1]) {
      const int winner = counts[0] > counts[1] ? 0 : 1;
      SGraffitiTally& w = GraffitiTallies[winner];
      SGraffitiTally& l = GraffitiTallies[1 - winner];
      ++w.wins;
      ++l.losses;
      w.streak = (w.streak > 0 ? w.streak : 0) + 1;
      l.streak = -w.streak;
      for (int p = 0; p < 2; ++p)
        if (counts[p] > GraffitiTallies[p].best) GraffitiTallies[p].best = counts[p];
    }
  }
  RunOver = 1;
  RunOverCountdown = 80;
  RunOverOrbitStep = 64;
  // One-view games have no second skater.
  if (Skater2) Skater2->steer_rate = 0;
}
PSX_C(0x800242d4, "Game_Over(void)", Game_Over);
