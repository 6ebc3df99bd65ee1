// Every field of the end-to-end run's state trace, floor by floor. A module that lands adds the
// fields it owns to its floor's function here (a skater's score beside its position, the
// screen of the front end beside the run's words); fields of modules not written yet are absent.
// A change to the fields changes the kept trace: regenerate it and say why in the commit.
#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/game/rindo.h"
#include "game/engine/movie/movie.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/spool/spool.h"
#include "game/engine/text/text.h"
#include "game/engine/trigger/trigger.h"
#include "game/frontend/card/card.h"
#include "game/frontend/cheats/cheats.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/select/select.h"
#include "game/frontend/shell/shell.h"
#include "game/frontend/widgets/widgets.h"
#include "game/play/career/career.h"
#include "game/play/competition/competition.h"
#include "game/play/objects/objects.h"
#include "game/play/panel/panel.h"
#include "game/world/bits/bits.h"
#include "gpu/command/gpu.h"
#include "media/fileio/file_module.h"
#include "runtime/debug/drawn_text.h"
#include "tools/game_run/state_trace.h"

namespace {

// Lists in PS1 memory are walked at most this far.
constexpr int kListCap = 256;

int list_length(const CBody* head) {
  int n = 0;
  for (const CBody* b = head; b && n < kListCap; b = next_body(b)) ++n;
  return n;
}

// FNV-1a over the texture movie's picture rectangle in video memory.
s32 movie_picture_checksum() {
  const u16* vram = gpu_vram();
  u32 h = 2166136261u;
  for (s32 y = FmvPictureY; y < FmvPictureY + StreamHeight && y < VRAM_HEIGHT; ++y)
    for (s32 x = FmvPictureX; x < FmvPictureEndX && x < VRAM_WIDTH; ++x) h = (h ^ vram[y * VRAM_WIDTH + x]) * 16777619u;
  return static_cast<s32>(h);
}

// The engine: the run's words, the screen layout and its pause darkening, the level and its
// streamed regions, player 1's pad, the movie stream (its movie-table entry and last frame) and
// the fonts resident. (Which voices play is left out: outside ZEPT_DETERMINISTIC it follows the
// mixer's thread. What is drawn is left out too: the primitive bytes depend on whether the
// native 3D renderer takes the models, and the trace is the same with and without a window.)
void engine_fields(TraceLine& line) {
  line.field("end", EndCode);
  line.field("mode", GameMode);
  line.field("players", NumPlayers);
  line.field("level", LevelIndex);
  line.field("menu", InMenu);
  line.field("paused", GamePaused);
  line.field("steps", LogicSteps);
  line.field("clock", GameClock);
  line.field("layout", SplitLayout);
  line.field("darken", DarkenLevel);
  s32 regions = 0;
  for (const SpoolRegion& r : SpoolRegions) regions += r.name[0] != 0;
  line.field("regions", regions);
  u32 held = 0;
  for (int b = 0; b < PAD_BUTTONS; ++b) held |= static_cast<u32>(Controls[0].button[b].held != 0) << b;
  line.field("pad1", static_cast<s32>(held));
  line.field("stream", StreamPlaying ? static_cast<s32>(StreamEntry) : -1);
  line.field("frame", static_cast<s32>(FmvFrameNumber));
  // A movie on a level's screen: a checksum of its picture in video memory, which changes with
  // each frame uploaded (what the screen shows). Only while one plays in a level with a screen,
  // so other traces keep still.
  if (StreamPlaying && !StreamFullScreen && current_level().movie_screen && FmvPictureX >= 0 && FmvPictureY >= 0)
    line.field("picture", movie_picture_checksum());
  line.field("fonts", FontSlotsUsed);
}

// The objects: how many are live on each list, and how many backgrounds are shown.
void object_fields(TraceLine& line) {
  line.field("skaters", list_length(SkaterList));
  line.field("baddies", list_length(BaddyList));
  line.field("platforms", list_length(PlatformList));
  line.field("suspended", list_length(SuspendedList));
  line.field("powerups", list_length(PowerUpList));
  line.field("backgrounds", list_length(BackgroundList));
  int shown = 0, n = 0;
  for (const CBody* b = BackgroundList; b && n < kListCap; b = next_body(b), ++n)
    shown += !(b->flags & ITEM_HIDDEN_VIEW1);
  line.field("shown", shown);
  line.field("cameras", list_length(CameraList));
}

// The world: effect bits, and the level start's effect animations and shadow texture found.
void world_fields(TraceLine& line) {
  line.field("bits", Bit_LiveCount);
  s32 anims = 0;
  for (u32 a : Bit_Anims) anims += a != 0;
  line.field("bit_anims", anims);
  line.field("shadow_tex", Bit_ShadowTexture != 0);
}

// Gameplay: player 1's replay (its mode and the frames recorded; for a replay loaded from the disc
// or a save also what plays and how far), each skater with its panel's
// score, points still to count and combo length, each platform, each car with the node it last
// reached, each script object shown in the first view with an animation of its own (the one it
// plays and its frame), and each camera.
void play_fields(TraceLine& line) {
  // Player 1's replay: off, recording or playing back, and the frames recorded.
  line.field("replay", VideoInfo[0].mode);
  line.field("replay_frames", VideoInfo[0].frame_count);
  // While the attract demo runs (the idle countdown ran out and the level returns to the main menu
  // after it) or a replay loaded in the menus is in play: whether it is the demo, the loaded
  // replay's players (negative once loaded), what plays (-1 the whole replay asked for, 0 the
  // whole replay, 1..5 a highlight), the frames it has left (-1 when none plays) and the letter of
  // the next demo file. Absent otherwise, so the runs that play neither keep their traces.
  const bool attract = IdleCountdown == 0 && ReturnScreen == RETURN_AFTER_DEMO;
  if (attract || ReplayPlayers != 0) {
    line.field("attract", attract);
    line.field("loaded_players", ReplayPlayers);
    const SVideoInfo& v = VideoInfo[0];
    line.field("playing", HighlightIndex);
    line.field("replay_left", v.mode == VIDEO_PLAYBACK ? v.frames_left : -1);
    const char next_demo[2] = {DemoFileName[4], 0};
    line.field("next_demo", next_demo);
  }
  int i = 0;
  for (CBody* b = SkaterList; b && i < kListCap; b = next_body(b), ++i) {
    CRindo* skater = static_cast<CRindo*>(b);
    line.object("skater", i);
    line.field("pos", item_position(b));
    line.field("vel", skater->velocity);
    line.field("state", skater->physics_state);
    line.field("anim", skater->anim);
    line.field("frame", skater->frame);
    line.field("charge", skater->jump_charge);
    line.field("score", skater->panel.score);
    line.field("to_count", skater->panel.points_to_count);
    line.field("combo", skater->panel.trick_count);
    s32 letters = 0;
    for (s32 l = 0; l < PANEL_LETTERS; ++l) letters |= skater->panel.letters[l] ? 1 << l : 0;
    line.field("letters", letters);
    line.field("tapes", skater->tapes_given);
    s32 tricks = 0;  // scored in this run
    for (s32 count : skater->run_trick_counts) tricks += count;
    line.field("tricks", tricks);
    // The graffiti game's tallies of tags held and tags stolen.
    if (GameMode == GAMEMODE_GRAFFITI) {
      line.field("tags", skater->graffiti_count);
      line.field("steals", skater->steals);
    }
  }
  i = 0;
  for (CBody* b = PlatformList; b && i < kListCap; b = next_body(b), ++i) {
    line.object("platform", i);
    line.field("pos", item_position(b));
  }
  i = 0;
  for (CBody* b = BaddyList; b && i < kListCap; b = next_body(b)) {
    if (b->object_type < CAR_TAXI || b->object_type > CAR_CABLE) continue;
    line.object("car", i++);
    line.field("pos", item_position(b));
    line.field("node", static_cast<CCar*>(b)->last_node);
  }
  i = 0;
  for (CBody* b = BaddyList; b && i < kListCap; b = next_body(b)) {
    if (b->object_type != CLASS_SCRIPT_ONLY || (b->flags & ITEM_HIDDEN_VIEW1)) continue;
    const auto* s = static_cast<const CSuper*>(b);
    if (!CSuper_AnimTable(s)) continue;
    line.object("animated", i++);
    line.field("anim", s->anim);
    line.field("frame", s->frame);
  }
  i = 0;
  for (CBody* b = CameraList; b && i < kListCap; b = next_body(b), ++i) {
    line.object("camera", i);
    line.field("pos", item_position(b));
  }
}

// The game modes' own state, each absent outside its mode: HORSE's turn (whose turn, setting or
// matching, the target, the start point among the HORSE restarts and both players' letters);
// a career competition's heat (in its level) and the player's heat scores and total; the new high score's
// entry and letter cursor while its initials are edited; the run timer's beep threshold while its
// last ten seconds beep (each fall of it is a beep; absent at rest: 600, or 0 before the first
// timed run has shown its time).
void mode_fields(TraceLine& line) {
  if (PanelBeepThreshold != 600 && PanelBeepThreshold != 0) line.field("beep", PanelBeepThreshold);
  if (GameMode == GAMEMODE_HORSE) {
    line.field("horse_player", HorseTurn);
    line.field("horse_phase", GHorsePhase);
    line.field("horse_target", GHorseTarget);
    line.field("horse_start", GHorseStartIndex);
    line.field("horse_letters", GHorseLetters[0] * 10 + GHorseLetters[1]);
  }
  if (SkaterList && InCompetition()) {
    const SCompetition& c = CompetitionState;
    line.field("heat", c.heat);
    const s32 p = c.player >= 0 && c.player < COMPETITORS ? c.player : 0;
    for (s32 h = 0; h < HEATS; ++h) {
      char name[8] = "heat_1";
      name[5] = static_cast<char>('1' + h);
      line.field(name, c.heat_score[p][h]);
    }
    line.field("total", c.total[p]);
  }
  if (PausedStatus == PAUSED_HIGHSCORES) {
    line.field("hs_entry", GHighScoreEntry);
    line.field("hs_cursor", GHighScoreCursor);
  }
}

// The front end: the shell's file set and its state, the resource packs loaded (-1 with no pack
// manager), the in-game menu code, its menu's line, the memory-card screens' state, whether the
// career was saved or loaded and level 0's best score, the screen a level returns to, the shell's
// screen with its menu's selected entry, the skater select's cursor and preview, and player 1's
// stored skater and trucks.
void frontend_fields(TraceLine& line) {
  line.field("paused_status", PausedStatus);
  u32 shown = 0;
  switch (PausedStatus) {
    case PAUSED_MENU: shown = GPauseMenu; break;
    case PAUSED_ENDRUN: shown = GEndRunMenu; break;
    case PAUSED_VIDEO: shown = GVideoMenu; break;
    case PAUSED_VIDEOLOADED: shown = GLoadedVideoMenu; break;
    case PAUSED_AREYOUSURE:
    case PAUSED_SAVEGAME: shown = GYesNoMenu; break;
    case PAUSED_SKIPTORESTART: shown = GRestartMenu; break;
    case PAUSED_SOUNDLEVELS: shown = GSoundMenu; break;
    // The competition's menus and the "Save Career?" after its result (the other "Save
    // Career?" screens show -1).
    case PAUSED_SAVECAREER: shown = GYesNoMenu; break;
    case PAUSED_COMPMENU: shown = GCompMenu; break;
    case PAUSED_COMPVIDEO: shown = GCompVideoMenu; break;
    default: break;
  }
  line.field("menu_line", shown ? s32(psx_ptr<const CMenu>(shown)->selected) : -1);
  line.field("memcard", PausedStatus == PAUSED_MEMCARD ? GMemCardState : -1);
  line.field("career_saved", GCareerSaved);
  line.field("career_loaded", GCareerLoaded);
  line.field("high_score", s32(CareerData.high_scores[0][0].score));
  line.field("return_screen", ReturnScreen);
  line.field("screen", shell_screen());
  line.field("entry", shell_menu_selected());
  line.field("fileset", GShellFileSet);
  line.field("files", GShellFileSetState);
  s32 packs = -1;
  if (const PREManager* m = psx_ptr<const PREManager>(GPREManager)) {
    packs = 0;
    for (const u8* p : m->packs) packs += p != nullptr;
  }
  line.field("packs", packs);
  line.field("select_cursor", GSkaterCursor);
  line.field("preview", GPreviewShown);
  line.field("select_2p", GSkaterCursor2P[0] * 10 + GSkaterCursor2P[1]);
  line.field("preview_2p", GPreviewShown2P[0] * 10 + GPreviewShown2P[1]);
  line.field("chosen", s32(CareerData.skater[0]));
  line.field("trucks", s32(CareerData.trucks[0]));
  // The cheats' switches, absent while none is on (slow motion 1, max stats 2, big heads 4,
  // levels unlocked 8, skip to restart 16, all tapes 32; the skater override apart).
  const s32 cheats = (SlowMotion != 0) | (GCheatMaxStats != 0) << 1 | (GCheatBigHead != 0) << 2 |
                     (GLevelsUnlocked != 0) << 3 | (GCheatSkipToRestart != 0) << 4 | (GCheatAllTapes != 0) << 5;
  if (cheats) line.field("cheats", cheats);
  if (GCheatSkaterOverride) line.field("cheat_skater", GCheatSkaterOverride);
}

}  // namespace

// What the player reads: every string the font code drew into the last finished frame (the
// panel's score, run time and trick text, the menus' lines, messages, the sprite font's queue),
// in the order drawn, each in double quotes; a quote, a backslash or a byte outside printable
// ASCII is written as \xNN.
std::string trace_drawn_texts() {
  std::string out;
  for (const DrawnText& drawn : drawn_text_last_frame(psx_addr(CurDispBuf))) {
    if (!out.empty()) out += ' ';
    out += '"';
    for (const char c : drawn.text) {
      const u8 b = static_cast<u8>(c);
      if (b >= 0x20 && b < 0x7f && c != '"' && c != '\\') {
        out += c;
      } else {
        static const char kHex[] = "0123456789abcdef";
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
      }
    }
    out += '"';
  }
  return out;
}

void trace_game_state(TraceLine& line) {
  engine_fields(line);
  object_fields(line);
  world_fields(line);
  play_fields(line);
  mode_fields(line);
  frontend_fields(line);
}
