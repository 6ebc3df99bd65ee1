// One run of a level: the prelude (players, replay or demo source, goals, recording, camera
// warm-up), the frame loop (pads, one logic step, drawing, pacing at two vertical blanks per
// frame) and the teardown.
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/flash/flash.h"
#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/game/run_state.h"
#include "game/engine/movie/movie.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/spool/spool.h"
#include "game/engine/text/text.h"
#include "game/engine/utils/utils.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_call.h"
#include "runtime/clock/game_vblank_count.h"
#include "runtime/clock/vsync.h"
#include "runtime/input/input.h"
#include "runtime/log/log.h"

// Higher floors, reached at their PS1 addresses.
PSX_FN_ABOVE(0x800106e0, Career_Got, s32(s32));
PSX_FN_ABOVE(0x800109b0, Crowd_Nop, void());
PSX_FN_ABOVE(0x800109b8, Crowd_Start, void());
PSX_FN_ABOVE(0x80010ac0, Crowd_Stop, void());
PSX_FN_ABOVE(0x80010bb8, Crowd_Update, void());
PSX_FN_ABOVE(0x80011628, Front_SetLoadAction, void(s32));
PSX_FN_ABOVE(0x800149f4, Card_Load, s32(s32, u8*, u8*));
PSX_FN_ABOVE(0x80014c74, Card_LoadReplayFromCD, s32(u8*, u8*, const char*));
PSX_FN_ABOVE(0x800160bc, Front_PrintDemo, void());
PSX_FN_ABOVE(0x8001a1c8, Front_SwitchOnJudgesScreen, void());
PSX_FN_ABOVE(0x8001a5b8, Front_SwitchOnStartLevelMenu, void());
PSX_FN_ABOVE(0x8001a5e0, Front_SwitchOnHorseMenu, void());
PSX_FN_ABOVE(0x80061d44, DrawColoredBox, void(s32, s32, s32, s32, u8, u8, u8));
PSX_FN_ABOVE(0x80061e00, SetClippingBox, void(s32, s32, s32, s32));
PSX_FN_ABOVE(0x80061ea0, Gfx2D_ResetDepth, void());
PSX_FN_ABOVE(0x800695f4, Video_SyncObsIfNeeded, void());
PSX_FN_ABOVE(0x80069670, Video_Cleanup, void());
PSX_FN_ABOVE(0x80069684, Video_Start, void(CRindo*, s32, s32, s32));
PSX_FN_ABOVE(0x8006ac84, Video_HandleStepping, void());
PSX_FN_ABOVE(0x8006c610, Panel_DrawFlatShadedPoly, void(s32, s32, s32, s32, u8, u8, u8, s32));
PSX_FN_ABOVE(0x8007cd64, CCamera_InCompetitionIntro, s32(CCamera*));

namespace {

constexpr s32 kFileTypeReplay = 1;  // EFileType of a replay save
// Passed to Video_Start where a highlight passes its last frame, so a range starting at 1 has no
// practical end.
constexpr s32 kWholeReplay = 0x7fffffff;
constexpr s32 kReplayRunTime = 216030;
constexpr s32 kRunOverFrames = 80;

// Returns null unless the player's whole buffer, REPLAY_BUFFER_SIZE bytes from its address, lies
// inside emulated RAM. Callers have to test for null before reading or writing.
u8* replay_buffer(int player) {
  const u32 address = VideoInfo[player].buffer;
  if (address >= PSX_KSEG0 && address + REPLAY_BUFFER_SIZE <= psx_ram_end) return psx_ptr<u8>(address);
  return nullptr;
}

// Draws one static screen, then blocks until either pad presses accept. EndCode is set last, for
// the code that runs after the failed prelude.
void load_failed_screen() {
  Mess_SetCurrentFont(const_cast<char*>("ingame1.fnt"));
  at::Screen_ClearOT();
  above::Gfx2D_ResetDepth();
  above::SetClippingBox(0, 0, 512, 240);
  above::DrawColoredBox(0, 0, 512, 240, 0, 0, 0);
  Mess_SetTextJustify(u8(0));
  Mess_SetScale(255);
  Mess_SetRGB(u8(150), u8(100), u8(25), 0);
  Mess_DrawText(256, 110, "load failed", 0, 0u, 0, false);
  Mess_DrawText(256, 130, "press x to continue", 0, 0u, 0, false);
  at::Screen_FlipWithHook();
  // Old triggers are dropped first, so a press made before the screen appeared does not dismiss it
  // at once.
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
  // An idle countdown of 0 selects the attract demo, which takes precedence over a replay chosen
  // in the menus.
  if (IdleCountdown == 0) {
    CardBusy = 1;
    u8* first = replay_buffer(0);
    // A missing first buffer counts as a failed load. The test below then stops at failed, so
    // replay_setup_words never reads through null.
    const s32 failed = first ? above::Card_LoadReplayFromCD(first, replay_buffer(1), DemoFileName) : 1;
    char& letter = DemoFileName[4];
    // The fifth character of the file name cycles from A to J: 'C' becomes 'D' and 'J' goes back
    // to 'A'. It advances even when the load failed, so the next demo tries another file.
    letter = letter >= 'J' ? 'A' : static_cast<char>(letter + 1);
    CardBusy = 0;
    if (failed || !replay_setup_sound(replay_setup_words(first))) {
      EndCode = ENDCODE_LOAD_FAILED;
      return false;
    }
    const ReplaySetupWords h = replay_setup_words(first);
    ReplaySetup[0] = h.skater1;
    ReplaySetup[1] = h.skater2;
    ReplaySetup[2] = h.level;
    ReplaySetup[3] = h.mode;
    replay_copy_header_words(h.players);
    // A negative player count marks the replay as loaded, so the ReplayPlayers > 0 test below does
    // not load it again. HighlightIndex -1 is non-zero, which makes prelude treat the run as a
    // replay, and start_recording_or_playback takes it as the whole recording.
    ReplayPlayers = -h.players;
    HighlightIndex = -1;
    return true;
  }
  // A positive count means a save is still to be read. With one player the second buffer is passed
  // as null.
  if (ReplayPlayers > 0) {
    const s32 players = ReplayPlayers;
    above::Front_SetLoadAction(0);
    CardBusy = 1;
    u8* first = replay_buffer(0);
    const s32 failed =
        first ? above::Card_Load(kFileTypeReplay, first, players == 1 ? nullptr : replay_buffer(1)) : 1;
    CardBusy = 0;
    if (failed || !replay_setup_sound(replay_setup_words(first))) {
      load_failed_screen();
      return false;
    }
    replay_copy_header_words(players);
    ReplayPlayers = -players;
    HighlightIndex = -1;
  }
  // Also reached with nothing to load: a normal run, or a replay that is already in memory.
  return true;
}

// Works out the goal bits: bit 0 from Career_Got(3), bit 1 from Career_Got(2), and both set
// outside career mode. A replay takes them from its own buffer instead, so it shows the goals as
// they stood when it was recorded, not as they are now.
void mark_goals() {
  u8 goals = 3;
  if (HighlightIndex != 0) {
    if (const u8* buffer = replay_buffer(0)) goals = buffer[REPLAY_GOALS_AT];
  } else if (GameMode == GAMEMODE_CAREER) {
    goals = static_cast<u8>((above::Career_Got(3) ? 1 : 0) | (above::Career_Got(2) ? 2 : 0));
  }
  RunGoals = goals;
  if (GameMode != GAMEMODE_CAREER || current_level().competition) return;
  for (int i = 0; i < 6; ++i) {
    // The first five pickups follow bit 1 and the sixth follows bit 0. With goals = 2, pickups 0
    // to 4 are marked and pickup 5 is left alone.
    const bool collected = i < 5 ? (goals & 2) : (goals & 1);
    if (collected && GoalPickups[i]) psx_ref<s16>(GoalPickups[i] + 348) = 1;
  }
}

CCamera* first_camera() { return static_cast<CCamera*>(CameraList); }

void start_recording_or_playback(bool replay) {
  if (!replay) {
    above::Video_Cleanup();
    CCamera* camera = first_camera();
    // Recording does not start here while the video mode is non-zero or the competition intro is
    // running; the goals byte is not written then either.
    if (VideoInfo[0].mode != 0 || (camera && above::CCamera_InCompetitionIntro(camera))) return;
    for (CRindo* s = skater_list_head(); s; s = next_skater(s)) above::Video_Start(s, VIDEO_RECORD, 1, kWholeReplay);
    // Stored with the recording because mark_goals reads this byte back when the run is replayed.
    if (u8* buffer = replay_buffer(0)) buffer[REPLAY_GOALS_AT] = RunGoals;
    return;
  }
  if (HighlightIndex > 0 && HighlightIndex <= HIGHLIGHTS) {
    VideoInfo[0].highlight = VideoInfo[1].highlight = HighlightIndex;
    // Highlight numbers start at 1 and the array at 0, so highlight 1 plays the range in
    // highlights[0].
    const SHighlight& h = VideoInfo[0].highlights[HighlightIndex - 1];
    for (CRindo* s = skater_list_head(); s; s = next_skater(s)) above::Video_Start(s, VIDEO_PLAYBACK, h.first, h.last);
    above::Video_SyncObsIfNeeded();
    return;
  }
  // Any other index, such as the -1 left by load_replay, plays the recording from frame 1. The
  // reset to 0 erases the sign of a replay, so prelude has to keep its own copy from before this
  // call.
  HighlightIndex = 0;
  VideoInfo[0].highlight = VideoInfo[1].highlight = 0;
  for (CRindo* s = skater_list_head(); s; s = next_skater(s)) above::Video_Start(s, VIDEO_PLAYBACK, 1, kWholeReplay);
}

// Gives the first skater a temporary velocity along its forward axis and steps the camera list ten
// times, so the cameras settle behind a moving skater before the first frame. The velocity is then
// zeroed, so the run starts from rest.
void camera_warm_up() {
  CRindo* s = Skater1;
  if (!s) return;
  CVector& velocity = s->velocity;
  velocity = {20 * s->forward.x, 20 * s->forward.y, 20 * s->forward.z};
  for (int i = 0; i < 10; ++i) at::Ob_AI(&CameraList);
  StrobeCountdown = 0;
  velocity = {0, 0, 0};
}

// False when the run ends before its first frame.
bool prelude() {
  at::Game_SetupPlayers();
  Pause(1);
  at::Game_ResetFrameTimes();
  above::Crowd_Nop();
  above::Crowd_Start();
  // Cleared before load_replay, which may set it to report a failed load.
  EndCode = 0;
  at::ResetMainDemoTimer();
  if (!load_replay()) return false;
  // Read after load_replay, which can set the index to -1, and before start_recording_or_playback,
  // which can reset it to 0.
  const bool replay = HighlightIndex != 0;
  mark_goals();
  start_recording_or_playback(replay);
  RunOver = 0;
  Flash_Reset();
  // A replay plays back for as long as it lasts; a recorded run keeps the time its skater set.
  if (replay)
    for (CRindo* s = skater_list_head(); s; s = next_skater(s)) s->run_end_time = GameClock + kReplayRunTime;
  if (NumPlayers == 1) at::PadEnableCom(1);
  camera_warm_up();
  return true;
}

// The end of the run's time: the end-of-run screen once every skater is on the ground.
void run_end_wait() {
  if (RunOver != 1 || !all_skaters_grounded()) return;
  // The countdown moves only in frames where all skaters are grounded; time spent in the air holds
  // it.
  if (--RunOverCountdown != 0) return;
  if (GameMode != GAMEMODE_HORSE && Skater1 && Skater1->panel.points_to_count != 0) {
    RunOverOrbitStep = 0;
    // The panel is still counting points. Setting the countdown to 1 makes it reach 0 again on the
    // next grounded frame, so this check repeats until the count is done.
    RunOverCountdown = 1;
    return;
  }
  for (CRindo* s = skater_list_head(); s; s = next_skater(s))
    for (int h : {LOOP_GRIND, LOOP_ROLLING})
      if (s->loop_voices[h]) {
        at::SFX_Stop(s->loop_voices[h]);
        s->loop_voices[h] = 0;
      }
  // Cleared before the screen opens, so the next frame does not open it a second time.
  RunOver = 0;
  if (GameMode == GAMEMODE_CAREER && current_level().competition)
    above::Front_SwitchOnJudgesScreen();
  else
    above::Front_SwitchOnEndLevelMenu();
}

// After the run's end a grounded skater rolls on without control.
void hold_grounded_skaters() {
  if (!RunOver || GamePaused) return;
  CRindo* skaters[2] = {Skater1, NumPlayers == 2 ? Skater2 : nullptr};
  for (int p = 0; p < 2; ++p) {
    CRindo* s = skaters[p];
    // Only state 0, the ground, is overridden; a skater in the air or on a rail keeps its input.
    if (!s || s->physics_state != 0) continue;
    SButton& grab = Controls[p].button[PAD_GRAB];
    // The held grab button is saved across the clear. Down is set afterwards, since the clear
    // would wipe it.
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
  above::Crowd_Update();
  at::Game_SetPolyBufferLimit();
  // Pads are read first, then replay stepping and the overrides below change them, all before the
  // logic uses them.
  Game_UpdatePads();
  above::Video_HandleStepping();
  hold_grounded_skaters();
  if (NumPlayers == 1 && !FreeCamera) Pad_ClearAllOne(1);
  if (GameMode == GAMEMODE_HORSE && HorseTurnLock && !FreeCamera) Pad_ClearAllOne(1);
  at::Game_Logic();
  // Once EndCode is set the frame stops here without drawing, and the loop in PlayAway ends.
  if (EndCode) return;
  at::Game_Logic();
  if (EndCode) return;
  at::Db_BeginFrame();
  at::Game_UpdateFrameRate();
  at::Game_Display();
  if (ShowFPS && !InMenu) above::Panel_DrawFlatShadedPoly(448, 208, 54, 18, 0, 0, 0, 0);
  if (IdleCountdown == 0) above::Front_PrintDemo();
  const bool movie = current_level().movie_screen && !two_views_shown();
  at::GameFMV_Update(movie ? MovieScreenDrawn : 0);
  // Cleared after use, so the screen has to be drawn again before the next update sees it.
  MovieScreenDrawn = 0;
  // Pacing to two blanks. With t0 = 100, a quick frame waits here for 101 and after rendering for
  // 102; a frame that has already used two blanks does not wait.
  if (VblankCount == t0) Pause(1);
  at::Db_Render();
  if (VblankCount == t0 + 1) Pause(1);
  if (GameMode == GAMEMODE_HORSE) {
    // The first frame opens the HORSE menu. Later frames open the start-level menu once each time
    // HorseStartMenu has been cleared elsewhere.
    if (!HorseGameStarted) {
      HorseGameStarted = 1;
      HorseStartMenu = 1;
      above::Front_SwitchOnHorseMenu();
    } else if (!HorseStartMenu) {
      HorseStartMenu = 1;
      above::Front_SwitchOnStartLevelMenu();
    }
  }
  if (CBody* first = SkaterList; first && at::CBody_IsDead(first)) EndCode = ENDCODE_DEAD;
}

// Runs after a failed prelude too, so it cannot rely on a frame having been played.
void teardown() {
  at::PadEnableCom(3);
  Spool_Sync();
  M3d_SortOffsetA = 1;
  above::Front_SaveGameState();
  at::Db_BeginFrame();
  // Waits for the GPU to finish its queued drawing before the display is set up again.
  at::DrawSync(0);
  at::Db_Init();
  above::Crowd_Stop();
  for (s32 slot : {FontSlotScore, FontSlotTime, FontSlotIngame1}) {
    // Mess_UnloadFont takes no argument and acts on the current slot, so each slot is selected
    // first.
    Mess_SetCurrentFontSlot(static_cast<int>(slot));
    Mess_UnloadFont();
  }
}

}  // namespace

bool replay_setup_sound(const ReplaySetupWords& h) {
  // The roster and level numbers are checked against their table sizes before use. The second
  // skater counts only with two players, so a one-player replay may hold any value there.
  const bool ok = h.players >= 1 && h.players <= 2 && h.skater1 >= 0 && h.skater1 < ROSTER_ROWS &&
                  (h.players == 1 || (h.skater2 >= 0 && h.skater2 < ROSTER_ROWS)) && h.level >= 0 &&
                  h.level < LEVEL_COUNT;
  if (!ok)
    log_line("game: the replay's set-up (%d players, skaters %d and %d, level %d) cannot be played; not loaded",
             h.players, h.skater1, h.skater2, h.level);
  return ok;
}

ReplaySetupWords replay_setup_words(const u8* buffer) {
  ReplaySetupWords h;
  // Copied bytewise, so the words need no alignment in the buffer. The buffer must not be null.
  std::memcpy(&h, buffer + REPLAY_SETUP_AT, sizeof h);
  return h;
}

// Moves the frame count and highlight ranges from each loaded buffer into VideoInfo, where
// playback looks them up. A player without a buffer keeps the old values.
void replay_copy_header_words(int players) {
  for (int p = 0; p < players && p < 2; ++p) {
    const u8* buffer = replay_buffer(p);
    if (!buffer) continue;
    std::memcpy(&VideoInfo[p].frame_count, buffer + REPLAY_FRAME_COUNT_AT, 4);
    std::memcpy(VideoInfo[p].highlights, buffer + REPLAY_HIGHLIGHTS_AT, sizeof VideoInfo[p].highlights);
  }
}

// EndCode drives the whole run: prelude clears it, one_frame repeats while it stays 0, and
// teardown follows in every case.
void PlayAway() {
  if (prelude())
    while (EndCode == 0) one_frame();
  teardown();
}
PSX_C(0x80025e00, "PlayAway(void)", PlayAway);
