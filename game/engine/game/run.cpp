// One run of a level: the prelude (players, replay or demo source, goals, recording, camera
// warm-up), the frame loop (pads, one logic step, drawing, pacing at two vertical blanks per
// frame) and the teardown.
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/flash/flash.h"
#include "game/engine/game/game.h"
#include "game/engine/game/game_hooks.h"
#include "game/engine/game/run_state.h"
#include "game/engine/movie/movie.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/utils/utils.h"
#include "game/frontend/card/card.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/shell/shell.h"
#include "game/frontend/widgets/widgets.h"
#include "game/play/camera/camera.h"
#include "game/play/career/career.h"
#include "game/play/competition/competition.h"
#include "game/play/panel/panel.h"
#include "game/play/replay/replay.h"
#include "game/play/skater/skater.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/clock/game_vblank_count.h"
#include "runtime/clock/vsync.h"
#include "runtime/input/input.h"
#include "runtime/log/log.h"

void Game_UpdatePads();  // logic.cpp

namespace {

constexpr s32 kWholeReplay = 0x7fffffff;
constexpr s32 kReplayRunTime = 216030;
constexpr s32 kRunOverFrames = 80;

u8* replay_buffer(int player) {
  const u32 address = VideoInfo[player].buffer;
  if (address >= PSX_KSEG0 && address + REPLAY_BUFFER_SIZE <= psx_ram_end) return psx_ptr<u8>(address);
  return nullptr;
}

// The five s16 of a replay's set-up: player count, skater 1, skater 2, level, game mode.
struct ReplaySetupWords {
  s16 players, skater1, skater2, level, mode;
};

// A replay read from a save or the disc is used only when its set-up describes a game this
// build can run.
bool replay_setup_sound(const ReplaySetupWords& h) {
  const bool ok = h.players >= 1 && h.players <= 2 && h.skater1 >= 0 && h.skater1 < ROSTER_ROWS &&
                  (h.players == 1 || (h.skater2 >= 0 && h.skater2 < ROSTER_ROWS)) && h.level >= 0 &&
                  h.level < LEVEL_COUNT;
  if (!ok)
    log_line("game: the replay's set-up (%d players, skaters %d and %d, level %d) cannot be played; not loaded",
             h.players, h.skater1, h.skater2, h.level);
  return ok;
}

ReplaySetupWords setup_words(const u8* buffer) {
  ReplaySetupWords h;
  std::memcpy(&h, buffer + REPLAY_SETUP_AT, sizeof h);
  return h;
}

// The header words of each player's buffer go into its replay record.
void copy_header_words(int players) {
  for (int p = 0; p < players; ++p) {
    const u8* buffer = replay_buffer(p);
    if (!buffer) continue;
    std::memcpy(&VideoInfo[p].frame_count, buffer + REPLAY_FRAME_COUNT_AT, 4);
    std::memcpy(VideoInfo[p].highlights, buffer + REPLAY_HIGHLIGHTS_AT, sizeof VideoInfo[p].highlights);
  }
}

void load_failed_screen() {
  zept_call(game_hook_mess_set_current_font, const_cast<char*>("ingame1.fnt"));
  at::Screen_ClearOT();
  at::Gfx2D_ResetDepth();
  at::SetClippingBox(0, 0, 512, 240);
  at::DrawColoredBox(0, 0, 512, 240, 0, 0, 0);
  zept_call(game_hook_mess_set_text_justify, u8(0));
  zept_call(game_hook_mess_set_scale, 255);
  zept_call(game_hook_mess_set_rgb, u8(150), u8(100), u8(25), 0);
  zept_call(game_hook_mess_draw_text, 256, 110, "load failed", 0, 0u, 0, false);
  zept_call(game_hook_mess_draw_text, 256, 130, "press x to continue", 0, 0u, 0, false);
  at::Screen_FlipWithHook();
  Pad_ClearTriggers(&Controls[0]);
  Pad_ClearTriggers(&Controls[1]);
  // The clock runs while the screen waits, so scripted input and the window's events come in.
  do {
    at::VSync(0);
    Pad_Update();
  } while (!Controls[0].button[PAD_ACCEPT].pressed && !Controls[1].button[PAD_ACCEPT].pressed);
  EndCode = ENDCODE_LOAD_FAILED;
}

// The attract demo's replay from the disc, or a replay chosen in the menus from a save. False
// when the run must end at once.
bool load_replay() {
  if (IdleCountdown == 0) {
    CardBusy = 1;
    u8* first = replay_buffer(0);
    const s32 failed = first ? at::Card_LoadReplayFromCD(first, replay_buffer(1), DemoFileName) : 1;
    char& letter = DemoFileName[4];
    letter = letter >= 'J' ? 'A' : static_cast<char>(letter + 1);
    CardBusy = 0;
    const u8* buffer = replay_buffer(0);
    if (failed || !buffer || !replay_setup_sound(setup_words(buffer))) {
      EndCode = ENDCODE_LOAD_FAILED;
      return false;
    }
    const ReplaySetupWords h = setup_words(buffer);
    ReplaySetup[0] = h.skater1;
    ReplaySetup[1] = h.skater2;
    ReplaySetup[2] = h.level;
    ReplaySetup[3] = h.mode;
    copy_header_words(h.players);
    ReplayPlayers = -h.players;
    HighlightIndex = -1;
    return true;
  }
  if (ReplayPlayers > 0) {
    const s32 players = ReplayPlayers;
    at::Front_SetLoadAction(0);
    CardBusy = 1;
    u8* first = replay_buffer(0);
    const s32 failed =
        first ? at::Card_Load(FILE_TYPE_REPLAY, first, players == 1 ? nullptr : replay_buffer(1)) : 1;
    CardBusy = 0;
    const u8* buffer = replay_buffer(0);
    if (failed || !buffer || !replay_setup_sound(setup_words(buffer))) {
      load_failed_screen();
      return false;
    }
    copy_header_words(players);
    ReplayPlayers = -players;
    HighlightIndex = -1;
  }
  return true;
}

void mark_goals() {
  u8 goals = 3;
  if (HighlightIndex != 0) {
    if (const u8* buffer = replay_buffer(0)) goals = buffer[REPLAY_GOALS_AT];
  } else if (GameMode == GAMEMODE_CAREER) {
    goals = static_cast<u8>((at::Career_Got(3) ? 1 : 0) | (at::Career_Got(2) ? 2 : 0));
  }
  RunGoals = goals;
  if (GameMode != GAMEMODE_CAREER || current_level().competition) return;
  for (int i = 0; i < 6; ++i) {
    const bool collected = i < 5 ? (goals & 2) : (goals & 1);
    if (collected && GoalPickups[i]) psx_ref<s16>(GoalPickups[i] + 348) = 1;
  }
}

CCamera* first_camera() { return static_cast<CCamera*>(CameraList); }

void start_recording_or_playback(bool replay) {
  if (!replay) {
    at::Video_Cleanup();
    CCamera* camera = first_camera();
    if (VideoInfo[0].mode != 0 || (camera && at::CCamera_InCompetitionIntro(camera))) return;
    for (CRindo* s = first_skater(); s; s = next_skater(s)) at::Video_Start(s, VIDEO_RECORD, 1, kWholeReplay);
    if (u8* buffer = replay_buffer(0)) buffer[REPLAY_GOALS_AT] = RunGoals;
    return;
  }
  if (HighlightIndex > 0 && HighlightIndex <= HIGHLIGHTS) {
    VideoInfo[0].highlight = VideoInfo[1].highlight = HighlightIndex;
    const SHighlight& h = VideoInfo[0].highlights[HighlightIndex - 1];
    for (CRindo* s = first_skater(); s; s = next_skater(s)) at::Video_Start(s, VIDEO_PLAYBACK, h.first, h.last);
    at::Video_SyncObsIfNeeded();
    return;
  }
  HighlightIndex = 0;
  VideoInfo[0].highlight = VideoInfo[1].highlight = 0;
  for (CRindo* s = first_skater(); s; s = next_skater(s)) at::Video_Start(s, VIDEO_PLAYBACK, 1, kWholeReplay);
}

void camera_warm_up() {
  CRindo* s = Skater1;
  if (!s) return;
  CVector& velocity = rindo_velocity(s);
  velocity = {20 * s->forward[0], 20 * s->forward[1], 20 * s->forward[2]};
  for (int i = 0; i < 10; ++i) at::Ob_AI(&CameraList);
  StrobeCountdown = 0;
  velocity = {0, 0, 0};
}

// False when the run ends before its first frame.
bool prelude() {
  at::Game_SetupPlayers();
  Pause(1);
  at::Game_ResetFrameTimes();
  at::Crowd_Nop();
  at::Crowd_Start();
  EndCode = 0;
  at::ResetMainDemoTimer();
  if (!load_replay()) return false;
  const bool replay = HighlightIndex != 0;
  mark_goals();
  start_recording_or_playback(replay);
  RunOver = 0;
  Flash_Reset();
  // A replay plays back for as long as it lasts; a recorded run keeps the time its skater set.
  if (replay)
    for (CRindo* s = first_skater(); s; s = next_skater(s)) s->run_end_time = GameClock + kReplayRunTime;
  if (NumPlayers == 1) at::PadEnableCom(1);
  camera_warm_up();
  return true;
}

// The end of the run's time: the end-of-run screen once every skater is on the ground.
void run_end_wait() {
  if (RunOver != 1 || !all_skaters_grounded()) return;
  if (--RunOverCountdown != 0) return;
  if (GameMode != GAMEMODE_HORSE && Skater1 && Skater1->points_counting != 0) {
    RunOverOrbitStep = 0;
    RunOverCountdown = 1;
    return;
  }
  for (CRindo* s = first_skater(); s; s = next_skater(s))
    for (int h = 1; h <= 2; ++h)
      if (s->sound_handles[h]) {
        at::SFX_Stop(s->sound_handles[h]);
        s->sound_handles[h] = 0;
      }
  RunOver = 0;
  if (GameMode == GAMEMODE_CAREER && current_level().competition)
    at::Front_SwitchOnJudgesScreen();
  else
    at::Front_SwitchOnEndLevelMenu();
}

// After the run's end a grounded skater rolls on without control.
void hold_grounded_skaters() {
  if (!RunOver || GamePaused) return;
  CRindo* skaters[2] = {Skater1, NumPlayers == 2 ? Skater2 : nullptr};
  for (int p = 0; p < 2; ++p) {
    CRindo* s = skaters[p];
    if (!s || s->physics_state != 0) continue;
    SButton& grab = Controls[p].button[PAD_GRAB];
    const u8 grab_held = grab.held;
    Pad_ClearAllOne(p);
    grab.held = grab_held;
    Controls[p].button[PAD_DOWN].held = 1;
  }
}

void one_frame() {
  const u32 t0 = VblankCount;
  at::Game_FrameHook();
  run_end_wait();
  at::Crowd_Update();
  at::Game_SetPolyBufferLimit();
  Game_UpdatePads();
  at::Video_HandleStepping();
  hold_grounded_skaters();
  if (NumPlayers == 1 && !FreeCamera) Pad_ClearAllOne(1);
  if (GameMode == GAMEMODE_HORSE && HorseTurnLock && !FreeCamera) Pad_ClearAllOne(1);
  at::Game_Logic();
  if (EndCode) return;
  at::Game_Logic();
  if (EndCode) return;
  at::Db_BeginFrame();
  at::Game_UpdateFrameRate();
  at::Game_Display();
  if (ShowFPS && !InMenu) at::Panel_DrawFlatShadedPoly(448, 208, 54, 18, 0, 0, 0, 0);
  if (IdleCountdown == 0) at::Front_PrintDemo();
  const bool movie = current_level().movie_screen && (NumPlayers == 1 || GameMode == GAMEMODE_HORSE);
  at::GameFMV_Update(movie ? MovieScreenDrawn : 0);
  MovieScreenDrawn = 0;
  if (VblankCount == t0) Pause(1);
  at::Db_Render();
  if (VblankCount == t0 + 1) Pause(1);
  if (GameMode == GAMEMODE_HORSE) {
    if (!HorseGameStarted) {
      HorseGameStarted = 1;
      HorseStartMenu = 1;
      at::Front_SwitchOnHorseMenu();
    } else if (!HorseStartMenu) {
      HorseStartMenu = 1;
      at::Front_SwitchOnStartLevelMenu();
    }
  }
  if (CBody* first = SkaterList; first && at::CBody_IsDead(first)) EndCode = ENDCODE_DEAD;
}

void teardown() {
  at::PadEnableCom(3);
  zept_call(game_hook_spool_sync);
  M3d_SortOffsetA = 1;
  at::Front_SaveGameState();
  at::Db_BeginFrame();
  at::DrawSync(0);
  at::Db_Init();
  at::Crowd_Stop();
  for (s32 slot : {FontSlotScore, FontSlotTime, FontSlotIngame1}) {
    zept_call(game_hook_mess_set_current_font_slot, static_cast<int>(slot));
    zept_call(game_hook_mess_unload_font);
  }
}

}  // namespace

void PlayAway() {
  if (prelude())
    while (EndCode == 0) one_frame();
  teardown();
}
PSX_C(0x80025e00, "PlayAway(void)", PlayAway);
