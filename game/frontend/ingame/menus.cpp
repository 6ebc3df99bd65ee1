// The in-game menus and their lines, the restart-point list, the high-score entry of a run and
// the editors of the sound levels, the initials and the HORSE word.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "game/frontend/cheats/cheats.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/shell/shell.h"
#include "game/frontend/widgets/screen_helpers.h"
#include "game/frontend/widgets/widgets.h"
#include "game/play/career/career.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/startup/exe_tables.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

// Numbers passed to front_sound: one for accepts and sideways moves, one for a changed letter, one
// for confirmed initials.
enum : s32 { kSoundAccept = 5, kSoundLetter = 17, kSoundInitials = 18 };
constexpr s32 kCursorBlink = 16;

// CClass_New supplies the memory and CMenu_CMenu sets the menu up in it, so the pointer the
// constructor returns is the one to use. The spacing of 22 is the default; the restart-point list
// asks for 18.
CMenu* new_menu(s32 spacing = 22) {
  auto* menu = static_cast<CMenu*>(at::CClass_New(sizeof(CMenu)));
  return CMenu_CMenu(menu, 256, 0, 0, 335, 256, spacing);
}

// The text itself is also the key: off and Front_SelectLine find a line again by passing the same
// table text.
void add(CMenu* menu, u32 text) { CMenu_AddEntry(menu, Front_Text(text)); }

// Called once the entries are in. Menus are kept in globals as u32 addresses, with 0 for none, so
// the pointer is converted here and Front_Menu turns it back.
u32 finish(CMenu* menu, bool centre = true) {
  if (centre) CMenu_CentreY(menu);
  return psx_addr(menu);
}

// The line is looked up by its text, so callers add it before they switch it off.
void off(CMenu* menu, u32 text) { CMenu_EntryOff(menu, Front_Text(text)); }

// Shown 0-10 from stored 0-12, and back.
s32 shown_level(s32 stored) { return 10 * (stored + 1) / 12; }
// Rounds down, and the +1 in shown_level makes up for it, so each shown level survives the round
// trip. Shown 9 is stored as 54 / 5 = 10 and comes back as 110 / 12 = 9; shown 10 is stored as 12
// and comes back as 130 / 12 = 10.
s32 stored_level(s32 shown) { return shown * 6 / 5; }

// Both endings occur in the edited words: the letter steps write a space, while an accepted HORSE
// word is closed with a 0.
bool blank(char c) { return c == 0 || c == ' '; }

}  // namespace

const char* Front_Text(u32 index) {
  // One text has its own address outside the table, so its index is tested before the range check.
  // An index past the table, or a slot holding 0, gives an empty string, so callers never get a
  // null pointer.
  const u32 address = index == TEXT_TAPE_CHALLENGES ? GFrontTextTapeChallenges : index < FRONT_TEXTS ? GFrontText[index] : 0;
  return address ? image_string(address) : "";
}

CMenu* Front_Menu(u32 address) { return address ? psx_ptr<CMenu>(address) : nullptr; }

// Takes the slot rather than the menu so that it can be zeroed: a second call then does nothing,
// and the Build functions can call this before the first menu exists.
void Front_DestroyMenu(u32* slot) {
  if (!*slot) return;
  vdelete<VTABLE_AT_FRONT_END>(psx_ptr<CMenu>(*slot));
  *slot = 0;
}

void Front_SelectLine(u32 menu, u32 text) {
  if (CMenu* m = Front_Menu(menu)) CMenu_SetLine(m, u8(CMenu_FindEntry(m, Front_Text(text))));
}

// Refreshes the shown numbers and both line buffers from the career's stored levels. The sound
// menu is built from these buffers and Front_SoundLevelsStep compares its choice with GMusicLine,
// so level and text have to change together.
void Front_FormatSoundLines() {
  GSfxLevelShown = shown_level(CareerData.sfx_level);
  GMusicLevelShown = shown_level(CareerData.music_level);
  std::snprintf(GSfxLine, sizeof GSfxLine, Front_Text(TEXT_SFX_LEVEL), s32(GSfxLevelShown));
  std::snprintf(GMusicLine, sizeof GMusicLine, Front_Text(TEXT_MUSIC_LEVEL), s32(GMusicLevelShown));
}

void Front_CreateMenus() {
  // Both game states start as the template: the level launch names its level and restart point
  // after this, and keeps its own request across the launch's set-up.
  GSaveGameNow = GSaveGameTemplate;
  LaunchGameState = GSaveGameTemplate;
  CMenu* yes_no = new_menu();
  add(yes_no, TEXT_YES);
  add(yes_no, TEXT_NO);
  GYesNoMenu = finish(yes_no, false);

  const bool competition = Front_InCareerCompetition();
  CMenu* end_run = new_menu();
  // The order here is the order on screen, and CMenu_SetLine below counts on it. Inside a career
  // competition the second line restarts the competition instead of the run.
  for (u32 t : {u32(TEXT_UPDATE_SAVE), u32(competition ? TEXT_RESTART_COMP : TEXT_RETRY), TEXT_TAPE_CHALLENGES,
                u32(TEXT_LEVEL_SELECT), u32(TEXT_EQUIPMENT_SELECT), u32(TEXT_WATCH_REPLAY), u32(TEXT_SAVE_CAREER),
                u32(TEXT_QUIT)})
    add(end_run, t);
  // Lines that don't apply are added first and then switched off, so the line numbers are the same
  // in every game mode.
  if (GameMode != GAMEMODE_CAREER) off(end_run, TEXT_SAVE_CAREER);
  if (GameMode != GAMEMODE_CAREER || current_level().competition) off(end_run, TEXT_TAPE_CHALLENGES);
  if (GameMode != 3) off(end_run, TEXT_UPDATE_SAVE);
  if (GameMode == 2 || GameMode == GAMEMODE_HORSE) off(end_run, TEXT_WATCH_REPLAY);
  // Lines count from 0, so the retry or restart line starts selected; the line above it is on only
  // in game mode 3.
  CMenu_SetLine(end_run, 1);
  GEndRunMenu = finish(end_run);

  // The three replay menus differ in two lines: a loaded replay has no save line, and a
  // competition replay returns to the competition where the others exit.
  CMenu* video = new_menu();
  for (u32 t : {TEXT_FULL_REPLAY, TEXT_HIGHLIGHTS, TEXT_SAVE_REPLAY, TEXT_EXIT}) add(video, t);
  GVideoMenu = finish(video);
  CMenu* loaded = new_menu();
  for (u32 t : {TEXT_FULL_REPLAY, TEXT_HIGHLIGHTS, TEXT_EXIT}) add(loaded, t);
  GLoadedVideoMenu = finish(loaded);
  CMenu* comp_video = new_menu();
  for (u32 t : {TEXT_FULL_REPLAY, TEXT_HIGHLIGHTS, TEXT_SAVE_REPLAY, TEXT_RETURN_TO_COMP}) add(comp_video, t);
  GCompVideoMenu = finish(comp_video);
  CMenu* comp = new_menu();
  for (u32 t : {TEXT_NEXT_HEAT, TEXT_WATCH_REPLAY, TEXT_END_COMPETITION, TEXT_QUIT}) add(comp, t);
  GCompMenu = finish(comp);

  // Fills GSfxLine and GMusicLine, so it has to run before they are added as entries.
  Front_FormatSoundLines();
  CMenu* levels = new_menu();
  CMenu_AddEntry(levels, GSfxLine);
  CMenu_AddEntry(levels, GMusicLine);
  add(levels, TEXT_SKIP_TRACK);
  add(levels, TEXT_BACK);
  GSoundMenu = finish(levels);
}
PSX_C(0x800171f0, "Front_CreateMenus", Front_CreateMenus);

// Built afresh on each call, because the wording depends on the competition and the game mode, and
// the restart line on its cheat.
void Front_BuildPauseMenu() {
  Front_DestroyMenu(&GPauseMenu);
  CMenu* menu = new_menu();
  add(menu, TEXT_CONTINUE);
  add(menu, Front_InCareerCompetition() ? TEXT_RESTART_COMP : TEXT_RETRY);
  add(menu, TEXT_SKIP_TO_RESTART);
  if (!GCheatSkipToRestart) off(menu, TEXT_SKIP_TO_RESTART);
  add(menu, TEXT_SOUND_LEVELS);
  add(menu, GameMode == GAMEMODE_HORSE ? TEXT_END_GAME : TEXT_END_RUN);
  CMenu_CentreY(menu);
  // Added after centring, so it is an offset from the centred position.
  menu->y += 13;
  GPauseMenu = psx_addr(menu);
}

void Front_BuildRestartMenu() {
  Front_DestroyMenu(&GRestartMenu);
  CMenu* menu = new_menu(18);
  // Limits the count to 0..RESTART_NAMES, so the loop stays inside the name table whatever the
  // count holds.
  const s32 count = RestartNameCount < 0 ? 0 : RestartNameCount > s32(RESTART_NAMES) ? RESTART_NAMES : RestartNameCount;
  for (s32 i = 0; i < count; ++i) {
    if (!RestartNames[i]) continue;
    const char* name = image_string(RestartNames[i]);
    // Skipped names leave no gap in the menu, so a line number there can be lower than the name's
    // index in RestartNames.
    if (Utils_CompareStrings(name, "de_", 3)) continue;  // any case
    CMenu_AddEntry(menu, name);
  }
  GRestartMenu = finish(menu);
}

void Front_EnterHighScore() {
  // Cleared before the early returns: -1 means no entry is being edited, and Front_InitialsStep
  // then waits only for accept.
  GHighScoreEntry = -1;
  GHighScoreCursor = 0;
  if (!Skater1 || LevelIndex < 0 || LevelIndex >= HIGH_SCORE_TABLES) return;
  SHighScoreEntry* table = CareerData.high_scores[LevelIndex];
  const u32 score = Skater1->panel.score;
  // The table is kept from the highest score down. The search stops at the first score that isn't
  // higher, so an equal score goes above the older one: 300 entered into 500, 300, 200 takes index
  // 1. A score below all entries leaves the table as it was.
  u32 i = 0;
  while (i < u32(HIGH_SCORE_ENTRIES) && table[i].score > score) ++i;
  if (i == u32(HIGH_SCORE_ENTRIES)) return;
  // From the bottom up, so no entry is copied over one still to move.
  for (u32 k = HIGH_SCORE_ENTRIES - 1; k > i; --k) {
    table[k].score = table[k - 1].score;
    table[k].skater = table[k - 1].skater;
    std::memcpy(table[k].initials, table[k - 1].initials, 4);
  }
  table[i].score = score;
  table[i].skater = u8(Player1Skater);
  // The last confirmed initials are the starting point; Front_InitialsStep edits them in place in
  // the table.
  std::memcpy(table[i].initials, CareerData.default_initials, 4);
  GHighScoreEntry = s32(i);
}

void Front_SoundLevelsStep() {
  CMenu* menu = Front_Menu(GSoundMenu);
  if (!menu) return;
  CMenu_Update(menu);
  // On the music line or the skip line the music volume is set from the preferred level at each
  // call, which is also how a level changed further down takes effect on the next one.
  const bool on_music = CMenu_ChoiceIs(menu, GMusicLine) || CMenu_ChoiceIs(menu, Front_Text(TEXT_SKIP_TRACK));
  if (on_music) GMusicVolume = GPrefMusicLevel * VOLUME_PER_LEVEL;
  // Left is asked first, so right is not even taken when both are pressed.
  const s32 step = front_take_press(PAD_MENU_LEFT) ? -1 : front_take_press(PAD_MENU_RIGHT) ? 1 : 0;
  if (step == 0) return;
  const bool sfx = menu->selected == 0, music = menu->selected == 1;
  if (!sfx && !music) return;
  s32& shown = sfx ? GSfxLevelShown : GMusicLevelShown;
  // Keeps the shown level within 0..10: at 10 the test against 9 refuses a further step up.
  if ((step < 0 && shown <= 0) || (step > 0 && shown > 9)) return;
  shown = shown + step;
  // The step is made in shown levels and then converted, so the stored value can jump by two:
  // shown 4 to 5 goes from stored 4 to 6.
  const s32 stored = stored_level(shown);
  if (sfx) {
    CareerData.sfx_level = GPrefSfxLevel = stored;
    std::snprintf(GSfxLine, sizeof GSfxLine, Front_Text(TEXT_SFX_LEVEL), s32(shown));
    // Set before the sound is requested, so the volume is already the new one at that point.
    GSfxVolume = CareerData.sfx_level * VOLUME_PER_LEVEL;
    front_sound(kSoundAccept);
  } else {
    CareerData.music_level = GPrefMusicLevel = stored;
    std::snprintf(GMusicLine, sizeof GMusicLine, Front_Text(TEXT_MUSIC_LEVEL), s32(shown));
  }
}

void Front_InitialsStep(const FrontButtons& b) {
  // Without a valid entry there is nothing to edit, and accept just goes on to the end-of-run
  // menu.
  if (GHighScoreEntry < 0 || GHighScoreEntry >= HIGH_SCORE_ENTRIES || LevelIndex < 0 || LevelIndex >= HIGH_SCORE_TABLES) {
    if (b.accept) PausedStatus = PAUSED_ENDRUN;
    return;
  }
  SHighScoreEntry& entry = CareerData.high_scores[LevelIndex][GHighScoreEntry];
  const s32 cursor = GHighScoreCursor < 0 || GHighScoreCursor > 2 ? 0 : GHighScoreCursor;
  char& c = entry.initials[cursor];
  // A negative step goes forward through the letters. The ring has 27 places, A to Z and a space,
  // so Z is followed by the space and the space by A.
  if (const s32 d = GetUpDown()) {
    if (d < 0)
      c = blank(c) ? 'A' : c == 'Z' ? ' ' : char(c + 1);
    else
      c = blank(c) ? 'Z' : c == 'A' ? ' ' : char(c - 1);
    GTextCursorBlink = kCursorBlink;
    front_sound(kSoundLetter);
  }
  if (front_take_press(PAD_MENU_LEFT)) {
    GHighScoreCursor = cursor == 0 ? 2 : cursor - 1;
    GTextCursorBlink = kCursorBlink;
    front_sound(kSoundAccept);
  } else if (front_take_press(PAD_MENU_RIGHT)) {
    GHighScoreCursor = cursor == 2 ? 0 : cursor + 1;
    GTextCursorBlink = kCursorBlink;
    front_sound(kSoundAccept);
  }
  if (b.accept) {
    front_sound(kSoundInitials);
    // Remembered as the initials the next high score starts with. Clearing GHighScoreEntry then
    // ends the editing.
    std::memcpy(CareerData.default_initials, entry.initials, 4);
    GHighScoreEntry = -1;
    PausedStatus = PAUSED_ENDRUN;
  }
}

void Front_HorseWordStep(const FrontButtons& b) {
  HorseTurnLock = 0;
  char* word = CareerData.horse_word;
  s32 length = CareerData.horse_length;
  s32 cursor = GHorseEditCursor < 0 || GHorseEditCursor > 9 ? 0 : GHorseEditCursor;
  if (const s32 d = GetUpDown()) {
    char& c = word[cursor];
    // Only the last letter may become a blank, and only in a word longer than three letters. A
    // blank further in would cut the word there, so Z wraps straight to A instead: in a
    // five-letter word index 4 can be blanked, index 3 cannot.
    const bool may_shorten = cursor >= length - 1 && length > 3;
    if (d < 0)
      c = blank(c) ? 'A' : c == 'Z' ? (may_shorten ? ' ' : 'A') : char(c + 1);
    else
      c = blank(c) ? 'Z' : c == 'A' ? (may_shorten ? ' ' : 'Z') : char(c - 1);
    GTextCursorBlink = kCursorBlink;
    front_sound(kSoundLetter);
  }
  // Counted again on every call, since the edit above may have added or removed a letter. The word
  // ends at its first blank, or after ten letters.
  length = 10;
  for (s32 i = 0; i < 10; ++i)
    if (blank(word[i])) {
      length = i;
      break;
    }
  CareerData.horse_length = length;
  if (front_take_press(PAD_MENU_LEFT)) {
    GTextCursorBlink = kCursorBlink;
    front_sound(kSoundAccept);
    // The cursor may stand on the blank just after the word, which is how a letter is appended.
    // With five letters, left from 0 goes to 5; with ten there is no such place and it goes to 9.
    cursor = cursor == 0 ? length : cursor - 1;
    if (cursor > 9) cursor = 9;
  } else if (front_take_press(PAD_MENU_RIGHT)) {
    GTextCursorBlink = kCursorBlink;
    front_sound(kSoundAccept);
    // Five letters give 4, 5, then 0; ten letters give 9, then 0.
    cursor = cursor + 1 > length || cursor + 1 > 9 ? 0 : cursor + 1;
  }
  GHorseEditCursor = cursor;
  if (b.accept) {
    // Turns the first space into a 0. A ten-letter word has no end mark within its ten bytes,
    // which is why the length is stored beside it.
    for (s32 i = 0; i < 10; ++i)
      if (word[i] == ' ') {
        word[i] = 0;
        break;
      }
    std::memset(GPrefHorseWord, 0, sizeof GPrefHorseWord);
    std::memcpy(GPrefHorseWord, word, 10);
    GPrefHorseLength = length;
    HorseGameStarted = 1;  // the word is chosen
    HorseStartMenu = 0;    // the level loop opens the turn screen
    front_sound(kSoundAccept);
  }
}

namespace {
// Visits the same addresses Front_Text can read: the four-byte slots of the table and the one text
// kept outside it.
void walk_front_texts(ExeTableWalk& walk) {
  for (u32 i = 0; i < FRONT_TEXTS; ++i) walk.text(GFrontText_addr + 4 * i);
  walk.text(GFrontTextTapeChallenges_addr);
}
}  // namespace
EXE_TABLE_CHECK("table of the in-game menus' texts", walk_front_texts);
