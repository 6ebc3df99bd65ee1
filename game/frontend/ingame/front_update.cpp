// The in-game menu code, once per logic step: the menu buttons, the START+SELECT hold that
// leaves the level, the handler of the current code, and the switch-ons the level loop calls.
#include <initializer_list>

#include "game/engine/flash/flash.h"
#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/game/rindo.h"
#include "game/engine/movie/movie.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/engine/trigger/trigger.h"
#include "game/frontend/card/card.h"
#include "game/frontend/cheats/cheats.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/widgets/screen_helpers.h"
#include "game/frontend/widgets/widgets.h"
#include "game/play/career/career.h"
#include "game/play/competition/competition.h"
#include "game/play/pickups/pickups.h"
#include "game/play/replay/replay.h"
#include "game/play/trigger/executor.h"
#include "media/cd/cd_library.h"
#include "media/stream/stream_ring.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/clock/game_vblank_count.h"
#include "runtime/vcall/psx_vcall.h"


namespace {

// Drives the in-game menus as a state machine on PausedStatus. On each logic step Front_Update
// gathers the button presses of both pads, checks the START+SELECT hold and gives the presses to
// the handler of the current code, which may set a new code for the next step. Screens are opened
// by the Front_SwitchOn functions, which set the code and pause the game, and Front_CloseMenus is
// the common way back to play. A handler that wants the level restarted or left sets EndCode
// before it closes the menus, because closing reads it.
constexpr s32 kLoud = 4096;  // the pause menu's volume (everything else plays at the menus' own)
constexpr u32 kQuitHoldBlanks = 120;
constexpr s32 kIgnoreSteps = 10;

enum : s32 { SOUND_BACK = 2, SOUND_ACCEPT = 5, SOUND_TAPES = 19, SOUND_HURRY = 52 };

bool connected(int pad) { return Controls[pad].connection != 0; }
// The second pad matters only when the game does not have exactly one player.
bool pads_lost() { return !connected(0) || (NumPlayers != 1 && !connected(1)); }
bool start_select_held(int pad) {
  const SButton* b = Controls[pad].button;
  return b[PAD_PAUSE].held && b[PAD_CAMERA].held;
}

// The menu's current line is that text (no menu: none is).
bool choice(u32 menu, u32 text) {
  CMenu* m = Front_Menu(menu);
  return m && CMenu_ChoiceIs(m, Front_Text(text)) != 0;
}

// The first eleven steps of a screen ignore the buttons.
bool waiting_for_input() {
  // The counter is not reset here: whoever opens a screen sets it to 0, and a screen entered
  // without that takes buttons at once.
  if (GMenuIgnoreFrames > kIgnoreSteps) return false;
  GMenuIgnoreFrames = GMenuIgnoreFrames + 1;
  return true;
}

// Needs a first skater; the second may be absent.
void video_stop_all() {
  Video_Stop(Skater1);
  if (Skater2) Video_Stop(Skater2);
}

void leave_for(s32 code) { PausedStatus = code; }


// The return code tells the card menus where to go afterwards; the card screen's handler takes its
// next menu code from Front_MemCardUpdate.
void ask_save(s32 return_code) {
  Front_SetSaveAction(1);
  Front_InitMemCardMenus(512, 0, return_code);
  leave_for(PAUSED_MEMCARD);
}

void comp_menu_next_heat() {
  leave_for(PAUSED_COMPMENU);
  Front_SelectLine(GCompMenu, TEXT_NEXT_HEAT);
}

// "Full Replay" and "Highlights" of the replay menus: play the level again as a replay.
bool replay_choice(u32 menu) {
  const bool full = choice(menu, TEXT_FULL_REPLAY), highlights = choice(menu, TEXT_HIGHLIGHTS);
  if (!full && !highlights) return false;
  // Full replay is -1 and highlights are 1. replay_menu sets 0 just before this, so a choice that
  // is neither leaves 0 in place.
  HighlightIndex = full ? -1 : 1;
  EndCode = ENDCODE_TWEAKJUMP;
  Video_SortAndMerge();
  Front_CloseMenus();
  return true;
}

void pause_menu(const FrontButtons& b) {
  // Noted at the start because the game may have been unpaused from elsewhere while the menu code
  // still stood; the menus are then closed at the end.
  const bool resumed = GamePaused == 0;
  if (pads_lost()) leave_for(PAUSED_REINSERTCONTROLLER);
  SControl* pads = Controls;
  // While this button is held the presses belong to the cheat entry and the menu does not move.
  // Front_Update leaves them unread in this case, so they are cleared here after the check.
  if (pads[0].button[PAD_SPIN_LEFT].held) {
    if (Shell_DoCheatProcessing()) {
      GCheatWobble = 32;
      GCheatWobblePhase = 0;
    }
    Pad_ClearTriggers(&pads[0]);
    Pad_ClearTriggers(&pads[1]);
  } else {
    // Letting go of the button drops what was entered, so a cheat has to be completed within one
    // hold.
    GCheatHash = 0;
    CMenu* menu = Front_Menu(GPauseMenu);
    if (menu) {
      if (GCheatSkipToRestart)
        CMenu_EntryOn(menu, Front_Text(TEXT_SKIP_TO_RESTART));
      else
        CMenu_EntryOff(menu, Front_Text(TEXT_SKIP_TO_RESTART));
      CMenu_Update(menu);
    }
    if (b.accept && menu) {
      if (choice(GPauseMenu, TEXT_RETRY) || choice(GPauseMenu, TEXT_RESTART_COMP)) {
        at::Horse_Reset();
        EndCode = ENDCODE_TWEAKJUMP;
        Competition_Init();
        Front_CloseMenus();
      } else {
        front_sound(SOUND_ACCEPT, kLoud);
        if (choice(GPauseMenu, TEXT_END_RUN)) {
          at::Game_Over();
          RunOver = 1;
          RunOverCountdown = 1;
          Front_CloseMenus();
        } else if (choice(GPauseMenu, TEXT_CONTINUE)) {
          Front_CloseMenus();
        } else if (choice(GPauseMenu, TEXT_SKIP_TO_RESTART)) {
          leave_for(PAUSED_SKIPTORESTART);
        } else if (choice(GPauseMenu, TEXT_SOUND_LEVELS)) {
          leave_for(PAUSED_SOUNDLEVELS);
          // sound_levels sets the mask the other way when that screen is left, so the two places
          // have to change together.
          at::StSetMask(0, 0, u32(-1));
          at::CdRead2(0x1e0);
        } else if (choice(GPauseMenu, TEXT_END_GAME)) {
          // Gives the end-of-run menu its full wait, so the player cannot accept one of its lines
          // straight away.
          GMenuIgnoreFrames = 0;
          HorseTurnLock = 0;
          leave_for(PAUSED_ENDRUN);
        }
      }
    } else if (b.start || b.back) {
      front_sound(SOUND_ACCEPT, kLoud);
      Front_CloseMenus();
    }
  }
  if (resumed) Front_CloseMenus();
}

void restart_points(const FrontButtons& b) {
  // Built on first use and destroyed on both ways out, so each visit lists the restart points
  // afresh.
  if (!GRestartMenu) Front_BuildRestartMenu();
  CMenu* menu = Front_Menu(GRestartMenu);
  if (!menu) return;
  CMenu_Update(menu);
  if (b.accept) {
    // An empty list (every name left out) has nothing to accept.
    if (menu->count == 0) return;
    // The name is read from the menu's own line, so this has to come before the menu is destroyed.
    // The remainder keeps the index inside the line array.
    Trig_SetRestart(menu->lines[menu->selected % CMENU_LINES].text);
    Front_DestroyMenu(&GRestartMenu);
    EndCode = ENDCODE_TWEAKJUMP;
    front_sound(SOUND_ACCEPT);
    Front_CloseMenus();
  } else if (b.back) {
    Front_DestroyMenu(&GRestartMenu);
    leave_for(PAUSED_MENU);
    front_sound(SOUND_BACK);
  }
}

// The yes/no questions: what "yes" and "no" lead to, and back (-1: back does nothing).
void yes_no(const FrontButtons& b, bool fade, s32 memcard_return_code, s32 on_no, s32 on_back, bool no_is_back_sound) {
  if (CMenu* menu = Front_Menu(GYesNoMenu)) CMenu_Update(menu);
  if (b.accept) {
    const bool yes = choice(GYesNoMenu, TEXT_YES);
    // With no_is_back_sound, "no" plays the back sound instead of the accept sound; otherwise both
    // answers play accept.
    if (yes || !no_is_back_sound) front_sound(SOUND_ACCEPT);
    if (fade) Flash_Fade(32, 1);
    if (yes) {
      ask_save(memcard_return_code);
    } else {
      if (no_is_back_sound) front_sound(SOUND_BACK);
      leave_for(on_no);
    }
  } else if (b.back && on_back >= 0) {
    front_sound(SOUND_BACK);
    leave_for(on_back);
  }
}

void tape_award(const FrontButtons& b) {
  if (waiting_for_input()) return;
  if (!b.accept) return;
  // Accept is ignored until the first tape allows the continue prompt, which the drawing tests in
  // the same way.
  if (!CTape_DisplayContinueButton(psx_ptr<CTape>(GTapeAwardObjects[0]))) return;
  front_sound(SOUND_ACCEPT);
  // Only the objects that were made are there to destroy.
  for (u32& tape : GTapeAwardObjects) {
    if (tape) vdelete<VTABLE_AT_GAME_OBJECT>(psx_ptr<void>(tape));
    // A zeroed slot tells the drawing to make new objects at the next award.
    tape = 0;
  }
  leave_for(PAUSED_SAVECAREERTAPES);
  Front_SelectLine(GYesNoMenu, TEXT_YES);
}

const char* horse_restart_name(s32 index) {
  // Bounded by the counted names and by the size of the table. The callers take null to mean that
  // the restart point stays as it is.
  if (index < 0 || index >= HorseRestartNameCount || index >= s32(RESTART_NAMES)) return nullptr;
  const u32 name = HorseRestartNames[index];
  return name ? image_string(name) : nullptr;
}

void results(const FrontButtons& b) {
  if (waiting_for_input()) return;
  bool accept = b.accept;
  if (GameMode == GAMEMODE_HORSE) {
    HorseTurnLock = 0;
    // Starts at 45 when the screen opens; at 0 the next turn begins as if accept had been pressed.
    GHorseResultTimer = GHorseResultTimer - 1;
    // A next phase of 2 ends the game. No timer applies then: accept sets GHorseGameOver further
    // down, and the screen is left once the letters have stopped falling.
    if (GHorseNextTurn[0] == 2) {
      if (GHorseGameOver && !Front_HorseFallingTextCharsFalling()) {
        GMenuIgnoreFrames = 0;
        leave_for(PAUSED_ENDRUN);
        return;
      }
    } else if (GHorseResultTimer <= 0) {
      accept = true;
    }
  }
  if (!accept) return;
  front_sound(SOUND_ACCEPT);
  GHorseSoundDone = 0;
  if (GameMode == GAMEMODE_HORSE) {
    if (GHorseNextTurn[0] == 2) {
      GHorseGameOver = 1;
      GHorseStartIndex = 0;
      if (const char* name = horse_restart_name(0)) Trig_SetRestart(name);
      return;
    }
    // The six prepared values become the live state of the next turn: phase, turn, target, start
    // index and both players' letters.
    GHorsePhase = GHorseNextTurn[0];
    HorseTurn = GHorseNextTurn[1];
    GHorseTarget = GHorseNextTurn[2];
    // Without HORSE restart points the turn starts where the last one did.
    GHorseStartIndex = HorseRestartNameCount > 0 ? GHorseNextTurn[3] : 0;
    GHorseLetters[0] = GHorseNextTurn[4];
    GHorseLetters[1] = GHorseNextTurn[5];
    if (const char* name = horse_restart_name(GHorseStartIndex)) Trig_SetRestart(name);
    EndCode = ENDCODE_TWEAKJUMP;
    Front_CloseMenus();
    return;
  }
  // An entry of -1 means the score made no place in the table, so the initials screen is passed
  // over.
  if (GHighScoreEntry != -1) {
    leave_for(PAUSED_HIGHSCORES);
    InitStatsSwisch();
  } else {
    leave_for(PAUSED_ENDRUN);
  }
}

void end_run(const FrontButtons& b) {
  if (GCreditsAsked) {
    leave_for(PAUSED_FADEQUIT);
    return;
  }
  if (waiting_for_input()) return;
  CMenu* menu = Front_Menu(GEndRunMenu);
  if (!menu) return;
  CMenu_Update(menu);
  if (!b.accept) return;
  front_sound(SOUND_ACCEPT);
  // Started for every choice, because the code that quits only waits for a fade and does not begin
  // one.
  Flash_Fade(16, 1);
  if (choice(GEndRunMenu, TEXT_QUIT)) {
    // The save is offered only off competition levels, with the menu's save line switched on and
    // the career not yet saved. In all other cases the plain "are you sure" question follows.
    const bool offer_save = !current_level().competition && CMenu_IsEntryOn(menu, Front_Text(TEXT_SAVE_CAREER)) &&
                            GCareerSaved == 0;
    leave_for(offer_save ? PAUSED_SAVECAREERQUIT : PAUSED_AREYOUSURE);
    if (offer_save) Front_SelectLine(GYesNoMenu, TEXT_YES);
  } else if (choice(GEndRunMenu, TEXT_RETRY) || choice(GEndRunMenu, TEXT_RESTART_COMP)) {
    EndCode = ENDCODE_TWEAKJUMP;
    Competition_Init();
    at::Horse_Reset();
    Front_CloseMenus();
  } else if (choice(GEndRunMenu, TEXT_WATCH_REPLAY)) {
    leave_for(PAUSED_VIDEO);
  } else if (choice(GEndRunMenu, TEXT_SAVE_CAREER) || choice(GEndRunMenu, TEXT_UPDATE_SAVE)) {
    leave_for(PAUSED_SAVEGAME);
    Front_SelectLine(GYesNoMenu, TEXT_YES);
  } else if (choice(GEndRunMenu, TEXT_LEVEL_SELECT)) {
    // Picks the screen to return to; the level itself ends only when the fade has finished.
    ReturnScreen = 1;
    leave_for(PAUSED_FADEQUIT);
  } else if (choice(GEndRunMenu, TEXT_EQUIPMENT_SELECT)) {
    ReturnScreen = 2;
    leave_for(PAUSED_FADEQUIT);
  } else if (choice(GEndRunMenu, TEXT_TAPE_CHALLENGES)) {
    ReturnScreen = 6;
    leave_for(PAUSED_FADEQUIT);
  }
}

// The replay menus after a run (15), of a loaded replay (16) and of a competition heat (25).
void replay_menu(const FrontButtons& b, u32 menu_slot, s32 back_code) {
  if (waiting_for_input()) return;
  Front_SetSaveAction(0);
  if (CMenu* menu = Front_Menu(menu_slot)) CMenu_Update(menu);
  if (b.accept) {
    // Has to come before replay_choice, which replaces it with -1 or 1.
    HighlightIndex = 0;
    front_sound(SOUND_ACCEPT);
    Flash_Fade(32, 1);
    if (replay_choice(menu_slot)) return;
    if (choice(menu_slot, TEXT_EXIT)) {
      at::Video_Cleanup();
      leave_for(back_code);
    } else if (choice(menu_slot, TEXT_RETURN_TO_COMP)) {
      at::Video_Cleanup();
      comp_menu_next_heat();
    } else if (choice(menu_slot, TEXT_SAVE_REPLAY)) {
      // The current code is passed as the return code, so this must happen before leave_for
      // overwrites it.
      Front_InitMemCardMenus(512, 0, PausedStatus);
      leave_for(PAUSED_MEMCARD);
    }
  } else if (b.back) {
    front_sound(SOUND_BACK);
    if (back_code == PAUSED_FADEQUIT) at::Video_Cleanup();
    // Going back to the heat menu also has to put its cursor on the next heat, which a bare change
    // of code would not do.
    if (back_code == PAUSED_COMPMENU)
      comp_menu_next_heat();
    else
      leave_for(back_code);
  }
}

void are_you_sure(const FrontButtons& b) {
  if (CMenu* menu = Front_Menu(GYesNoMenu)) CMenu_Update(menu);
  bool back = b.back;
  if (b.accept) {
    if (choice(GYesNoMenu, TEXT_YES)) {
      leave_for(PAUSED_FADEQUIT);
      front_sound(SOUND_ACCEPT);
      return;
    }
    // Choosing "no" is handled like the back button, sound included.
    back = true;
  }
  if (!back) return;
  front_sound(SOUND_BACK);
  // A competition still under way returns to its heat menu; a finished one, or any other level,
  // returns to the end-of-run menu.
  if (InCompetition() && Competition_IsOver() != 1)
    comp_menu_next_heat();
  else
    leave_for(PAUSED_ENDRUN);
}

void judges(const FrontButtons& b) {
  // Runs before the button wait, so the marks keep coming up while presses are still ignored.
  Competition_JudgeLogic();
  if (waiting_for_input() || !b.accept) return;
  // The first accept only brings the marks up to full display; it takes another one, after that,
  // to move on.
  if (!Competition_JudgeFullyDisplayed()) {
    Competition_SetJudgeTimer();
    front_sound(SOUND_HURRY);
    return;
  }
  front_sound(SOUND_ACCEPT);
  leave_for(PAUSED_LADDER);
  HighlightIndex = -1;
  RestartCompFrig();
  Front_DestroyMenu(&GPauseMenu);
  // The same condition as in Front_CloseMenus: sounds stay paused when the level is about to end.
  if (EndCode != 3 && EndCode != 4 && EndCode != ENDCODE_QUIT) at::SFX_Unpause();
  Video_SortAndMerge();
  // A recording of 90 frames or fewer is not played, and the game then stays paused behind the
  // standings.
  if (video_info_of(Skater1)->frame_count > 90) {
    // The heat's replay plays behind the standings.
    GamePaused = 0;
    HighlightIndex = 0;
    for (CRindo* s : {Skater1, Skater2}) {
      if (!s) continue;
      video_info_of(s)->highlight = 0;
      at::Video_Start(s, 2, 1, 0x7fffffff);
    }
    RunOver = 0;
    Flash_Reset();
    // Moves each skater's end time 216030 past the clock, so that the finished run does not count
    // as over again while it plays back.
    for (CRindo* s : {Skater1, Skater2})
      if (s) s->run_end_time = GameClock + 216030;
  }
}

void ladder(const FrontButtons& b) {
  Competition_LadderLogic();
  if (!b.accept) return;
  if (!Competition_LadderFullyDisplayed()) {
    Competition_SetLadderTimer();
    front_sound(SOUND_HURRY);
    return;
  }
  Video_Stop(Skater1);
  // judges may have unpaused the game for the replay, so it is paused again before the next menu.
  GamePaused = 1;
  if (Competition_NewHeat())
    comp_menu_next_heat();
  else
    leave_for(PAUSED_WINLOSE);
}

// The result and closing screens' step, which may change the menu code.
void win_lose_step(void (*step)(s32& status, s32& accept), s32 accept) {
  // The step works on a copy of the menu code, which is written back afterwards, so a step has to
  // report its change through status. Its accept is a copy too.
  s32 status = PausedStatus;
  step(status, accept);
  PausedStatus = status;
}

void comp_menu(const FrontButtons& b) {
  if (waiting_for_input()) return;
  if (CMenu* menu = Front_Menu(GCompMenu)) CMenu_Update(menu);
  if (!b.accept) return;
  front_sound(SOUND_ACCEPT);
  Flash_Fade(32, 1);
  if (choice(GCompMenu, TEXT_QUIT)) {
    leave_for(PAUSED_AREYOUSURE);
  } else if (choice(GCompMenu, TEXT_NEXT_HEAT)) {
    EndCode = ENDCODE_TWEAKJUMP;
    Front_CloseMenus();
  } else if (choice(GCompMenu, TEXT_END_COMPETITION)) {
    // Ending early is allowed at this point: the result screen scores the remaining heats itself
    // before it ranks the skaters.
    leave_for(PAUSED_WINLOSE);
  } else if (choice(GCompMenu, TEXT_WATCH_REPLAY)) {
    leave_for(PAUSED_COMPVIDEO);
  }
}

void sound_levels(const FrontButtons& b) {
  Front_SoundLevelsStep();
  CMenu* menu = Front_Menu(GSoundMenu);
  // Back leaves the screen, and so does accepting the menu's own back line. Skipping a track stays
  // on the screen.
  const bool leave = b.back || (b.accept && menu && choice(GSoundMenu, TEXT_BACK));
  if (b.accept && menu && choice(GSoundMenu, TEXT_SKIP_TRACK)) at::GameFMV_Restart();
  if (!leave) return;
  front_sound(SOUND_BACK);
  leave_for(PAUSED_MENU);
  // The stored level is a menu step and has to be multiplied up to the volume the player uses.
  GMusicVolume = CareerData.music_level * VOLUME_PER_LEVEL;
  at::StSetMask(1, 0, u32(-1));
  at::CdControlB(9, nullptr, nullptr);
}

// During the attract demo the replay's stepping marks button 3 for any button a player pressed
// (START aside): that leaves the demo as accept does.
bool leaves_demo() {
  return IdleCountdown == 0 && (Controls[0].button[PAD_OLLIE].pressed || Controls[1].button[PAD_OLLIE].pressed);
}

void play_step(const FrontButtons& b) {
  // Playback is tested first, so that accept ends a replay and the demo before any pause is
  // considered.
  if (Skater1 && video_info_of(Skater1)->mode == VIDEO_PLAYBACK && (b.accept || leaves_demo())) {
    // The replay's pause lives in the first record only, the one of the skater list's head (player
    // 2's skater in a two-player game), which the replay's stepping reads.
    VideoInfo[0].paused = 0;
    InMenu = 0;
    video_stop_all();
    Front_SwitchOnVideoScreen();
    return;
  }
  // With IdleCountdown at 0 the attract demo is running, and it cannot be paused.
  if (!(b.start || pads_lost()) || IdleCountdown == 0) return;
  GamePaused = 1;
  for (CRindo* s : {Skater1, Skater2})
    if (s) s->pause_time = s->pause_time2 = GameTimeTicks;
  Mess_DeleteAll();
  Pad_ClearTriggers(&Controls[0]);
  Pad_ClearTriggers(&Controls[1]);
  GCheatWobble = 0;
  at::SFX_Pause();
  front_sound(SOUND_BACK, kLoud);
  Pad_ActuatorOff(0, 0);
  Pad_ActuatorOff(0, 1);
  // Built anew for each pause and destroyed by Front_CloseMenus. It comes before the pad check
  // because the reinsert screen goes on to this menu when the pad is back.
  Front_BuildPauseMenu();
  if (pads_lost()) {
    leave_for(PAUSED_REINSERTCONTROLLER);
    return;
  }
  leave_for(PAUSED_MENU);
  // In HORSE both pads stay enabled, so either player can use the menu.
  if (GameMode != GAMEMODE_HORSE) {
    // Only the pausing player steers the menus: the engine clears the other pad.
    PadDisabled2 = GStartPad1;
    PadDisabled1 = GStartPad2;
  }
}

void run_handler(const FrontButtons& b) {
  switch (PausedStatus) {
    case PAUSED_NO: play_step(b); break;
    case PAUSED_MENU: pause_menu(b); break;
    case PAUSED_SKIPTORESTART: restart_points(b); break;
    case PAUSED_REINSERTCONTROLLER:
      if (!pads_lost()) leave_for(PAUSED_MENU);
      break;
    case PAUSED_SAVEGAME: yes_no(b, true, PAUSED_ENDRUN, PAUSED_ENDRUN, PAUSED_ENDRUN, false); break;
    case PAUSED_SAVECAREERQUIT: yes_no(b, false, PAUSED_ENDRUN, PAUSED_FADEQUIT, PAUSED_ENDRUN, true); break;
    // The -1 makes back do nothing here, since there is no earlier screen to return to after a
    // medal.
    case PAUSED_SAVECAREER: yes_no(b, true, PAUSED_ENDRUN, PAUSED_ENDRUN, -1, false); break;
    case PAUSED_SAVECAREERTAPES: yes_no(b, true, PAUSED_RESULTS, PAUSED_RESULTS, PAUSED_TAPES, false); break;
    case PAUSED_FADEQUIT:
      // Only advances and tests a fade that was started before this code was set.
      Flash_Update();
      if (Flash_FadeFinished()) {
        // Set before Front_CloseMenus, which then leaves the sounds paused because the level is
        // ending.
        EndCode = ENDCODE_QUIT;
        at::Horse_Reset();
        Front_CloseMenus();
      }
      break;
    case PAUSED_TAPES: tape_award(b); break;
    case PAUSED_RESULTS: results(b); break;
    case PAUSED_ENDRUN: end_run(b); break;
    case PAUSED_VIDEO: replay_menu(b, GVideoMenu, PAUSED_ENDRUN); break;
    case PAUSED_VIDEOLOADED:
      if (IdleCountdown == 0) {
        at::Video_Cleanup();
        leave_for(PAUSED_FADEQUIT);
      }
      replay_menu(b, GLoadedVideoMenu, PAUSED_FADEQUIT);
      break;
    case PAUSED_AREYOUSURE: are_you_sure(b); break;
    case PAUSED_MEMCARD: leave_for(Front_MemCardUpdate()); break;
    // Holds the judges' screen back by one logic step after the heat ends.
    case PAUSED_STARTJUDGES:
      leave_for(PAUSED_JUDGES);
      GMenuIgnoreFrames = GMenuIgnoreFrames + 1;
      break;
    case PAUSED_JUDGES: judges(b); break;
    case PAUSED_LADDER: ladder(b); break;
    case PAUSED_WINLOSE: win_lose_step(&Competition_WinLoseLogic, b.accept); break;
    case PAUSED_COMPMENU: comp_menu(b); break;
    case PAUSED_COMPVIDEO: replay_menu(b, GCompVideoMenu, PAUSED_COMPMENU); break;
    case PAUSED_COMPENDGAME: win_lose_step(&Competition_EndGameLogic, b.accept); break;
    case PAUSED_HORSETURN:
      HorseTurnLock = 1;
      if (Skater1) Skater1->pause_time = GameTimeTicks;
      if (b.accept) Front_CloseMenus();
      break;
    case PAUSED_HORSEPLAYTO: Front_HorseWordStep(b); break;
    case PAUSED_HIGHSCORES:
      // Only tests the counter and does not advance it: results has already run it up to 11 before
      // it leads here.
      if (GMenuIgnoreFrames > kIgnoreSteps) Front_InitialsStep(b);
      break;
    case PAUSED_SOUNDLEVELS: sound_levels(b); break;
    default: break;
  }
}

}  // namespace

bool Front_InCareerCompetition() { return GameMode == GAMEMODE_CAREER && current_level().competition != 0; }

FrontButtons Front_GetButtons() {
  FrontButtons b{};
  auto edge = [](int button) {
    bool any = false;
    for (SControl& c : Controls) {
      // A press on either pad counts.
      any = any || c.button[button].pressed;
    }
    return any;
  };
  b.accept = edge(PAD_ACCEPT);
  b.back = edge(PAD_BACK);
  b.any = b.accept || b.back;
  for (int button : {PAD_FLIP, PAD_GRAB, PAD_SPIN_LEFT, PAD_TAP_SPIN_LEFT, PAD_SPIN_RIGHT, PAD_TAP_SPIN_RIGHT,
                     PAD_CAMERA})
    if (edge(button)) b.any = 1;
  // With both pressed in one step accept wins; b.any was worked out before this and keeps its
  // value.
  if (b.accept) b.back = 0;
  b.start = edge(PAD_PAUSE);
  GStartPad1 = Controls[0].button[PAD_PAUSE].pressed;
  // At most one of the two is set. If both players press START in the same step the first pad
  // counts, so a pause cannot disable both pads.
  GStartPad2 = GStartPad1 ? 0 : Controls[1].button[PAD_PAUSE].pressed;
  // Uses the presses up, so a second call in the same step finds none. START has to be read before
  // this loop.
  for (SControl& c : Controls)
    for (int button : {PAD_FLIP, PAD_GRAB, PAD_SPIN_LEFT, PAD_TAP_SPIN_LEFT, PAD_SPIN_RIGHT, PAD_TAP_SPIN_RIGHT,
                       PAD_PAUSE, PAD_CAMERA, PAD_ACCEPT, PAD_BACK})
      c.button[button].pressed = 0;
  return b;
}

s32 GetUpDown() {
  auto held = [](int button) { return Controls[0].button[button].held || Controls[1].button[button].held; };
  // Up wins when both directions are held.
  const s32 direction = held(PAD_MENU_UP) ? -1 : held(PAD_MENU_DOWN) ? 1 : 0;
  if (direction == 0) {
    GUpDownRepeat = 0;
    return 0;
  }
  const s32 n = GUpDownRepeat;
  GUpDownRepeat = n + 1;
  // Moves on the first call, then on calls 16, 20, 24 and so on while the button is held. It
  // counts calls, so it is meant to be called once per step.
  return n == 0 || (n >= 16 && n % 4 == 0) ? direction : 0;
}

void Front_CloseMenus() {
  GamePaused = 0;
  // Undoes the pad lock that play_step sets for the player who did not pause.
  PadDisabled1 = PadDisabled2 = 0;
  PausedStatus = PAUSED_NO;
  Front_DestroyMenu(&GPauseMenu);
  // When the level is being left or restarted under one of these codes the sounds stay paused;
  // otherwise they resume here.
  if (EndCode != 3 && EndCode != 4 && EndCode != ENDCODE_QUIT) at::SFX_Unpause();
}

namespace {
void switch_on_common(bool reset_ignore) {
  Pad_ClearTriggers(&Controls[0]);
  Pad_ClearTriggers(&Controls[1]);
  GamePaused = 1;
  // Each menu opened this way starts the yes/no question on "no"; a handler that wants "yes"
  // selects it later.
  Front_SelectLine(GYesNoMenu, TEXT_NO);
  Mess_DeleteAll();
  Pad_ActuatorOff(0, 0);
  Pad_ActuatorOff(0, 1);
  at::SFX_Pause();
  front_sound(SOUND_BACK, kLoud);
  if (reset_ignore) GMenuIgnoreFrames = 0;
}
}  // namespace

void CommonSwitchOnMenuCode() { switch_on_common(true); }

void Front_SwitchOnEndLevelMenu() {
  RunOver = 0;
  // A second call while the tapes or the results are already up would restart those screens, so it
  // ends here.
  if (PausedStatus == PAUSED_TAPES || PausedStatus == PAUSED_RESULTS) return;
  if (Skater1 && video_info_of(Skater1)->mode != 0) Video_Stop(Skater1);
  if (Skater2 && video_info_of(Skater2)->mode != 0) Video_Stop(Skater2);
  // The tape award comes first and leads on to the results by way of the save question. With two
  // players it is left out.
  if (Skater1 && Skater1->tapes_given != 0 && NumPlayers == 1) {
    PausedStatus = PAUSED_TAPES;
    front_sound(SOUND_TAPES);
  } else {
    PausedStatus = GameMode == 2 ? PAUSED_ENDRUN : PAUSED_RESULTS;
  }
  // Runs after the code is chosen, because a run that goes straight to the end-of-run menu makes
  // no high-score entry.
  if ((GameMode == 3 || (GameMode == GAMEMODE_CAREER && !current_level().competition)) &&
      PausedStatus != PAUSED_ENDRUN)
    Front_EnterHighScore();
  if (GameMode == GAMEMODE_HORSE) {
    Front_HorseFallingTextInit();
    GHorseShowStep = 0;
    // Counted down by results, once per step after its opening wait.
    GHorseResultTimer = 45;
    GHorseGameOver = 0;
  }
  CommonSwitchOnMenuCode();
  InitStatsSwisch();
}
PSX_C(0x8001a2bc, "Front_SwitchOnEndLevelMenu", Front_SwitchOnEndLevelMenu);

void Front_SwitchOnJudgesScreen() {
  video_stop_all();
  PausedStatus = PAUSED_STARTJUDGES;
  // Unlike the other switch-ons this one leaves the button wait as it stands.
  switch_on_common(false);
}
PSX_C(0x8001a1c8, "Front_SwitchOnJudgesScreen", Front_SwitchOnJudgesScreen);

void Front_SwitchOnStartLevelMenu() {
  PausedStatus = PAUSED_HORSETURN;
  CommonSwitchOnMenuCode();
}
PSX_C(0x8001a5b8, "Front_SwitchOnStartLevelMenu", Front_SwitchOnStartLevelMenu);

void Front_SwitchOnHorseMenu() {
  PausedStatus = PAUSED_HORSEPLAYTO;
  CommonSwitchOnMenuCode();
}
PSX_C(0x8001a5e0, "Front_SwitchOnHorseMenu", Front_SwitchOnHorseMenu);

void Front_SwitchOnVideoScreen() {
  // A replay loaded from elsewhere takes precedence, then a heat of an unfinished competition;
  // anything else gets the ordinary replay menu.
  if (ReplayPlayers != 0)
    PausedStatus = PAUSED_VIDEOLOADED;
  else if (Front_InCareerCompetition() && !Competition_IsOver())
    PausedStatus = PAUSED_COMPVIDEO;
  else
    PausedStatus = PAUSED_VIDEO;
  CommonSwitchOnMenuCode();
}

void Front_Update() {
  const s32 state = PausedStatus;
  FrontButtons b{};
  // During a cheat hold and on the card screen the presses are left unread for that code to use,
  // and b stays all zero.
  if (!((state == PAUSED_MENU && Controls[0].button[PAD_SPIN_LEFT].held) || state == PAUSED_MEMCARD))
    b = Front_GetButtons();
  if (state != PAUSED_NO) Card_CheckStatus(0, 0);

  // The first pad's hold is ignored until one update has passed, so buttons still held from before
  // do not begin the count.
  const bool hold = (GFrontUpdateArmed && start_select_held(0)) || start_select_held(1);
  if (!hold) {
    GQuitHoldActive = 0;
  } else if (!GQuitHoldActive) {
    GQuitHoldActive = 1;
    GQuitHoldStart = VblankCount;
  }
  // The unsigned difference stays right when the blank counter wraps. More than 120 blanks is
  // about two seconds at 60 per second.
  if (hold && u32(VblankCount - GQuitHoldStart) > kQuitHoldBlanks) {
    GQuitHoldActive = 0;
    EndCode = ENDCODE_QUIT;
    at::Horse_Reset();
    GFrontUpdateArmed = 1;
    // The handler still gets its step, and closing the menus afterwards overrides whatever menu
    // code it set.
    run_handler(b);
    Front_CloseMenus();
    return;
  }
  GFrontUpdateArmed = 1;
  run_handler(b);
}
PSX_C(0x8001a6f8, "Front_Update", Front_Update);

// Playback reaching its end opens the replay menus.
ZEPT_FILL_HOOK(video_hook_switch_on_video_screen, Front_SwitchOnVideoScreen);
