// The memory-card screens' state machine, one step per call: saving a career or a replay from
// the in-game menus (name entry, the overwrite question, the write) and loading a replay or a
// career from the shell's load screens (the list of saves, the load).
#include <cstring>

#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/frontend/card/card.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/shell/shell.h"
#include "game/frontend/widgets/screen_helpers.h"
#include "game/frontend/widgets/widgets.h"
#include "game/play/career/career.h"
#include "game/play/competition/competition.h"
#include "runtime/log/log.h"
#include "runtime/saves/saves.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

// EMemCardState.
enum : s32 {
  // The drawing code tests these states as plain numbers, and Front_InitMemCardMenus receives its
  // first state from the caller. A value cannot be changed here alone.
  MC_START_SAVE = 0, MC_LIST_SAVES = 1, MC_NAME = 2, MC_OVERWRITE = 3, MC_SAVING = 4, MC_SAVE_FAILED = 6,
  MC_SAVED = 7, MC_START_LOAD = 15, MC_LIST_LOADS = 16, MC_NO_FILES = 19, MC_CHOOSE = 20, MC_LOADING = 21,
  MC_LOAD_FAILED = 22, MC_LOADED = 23,
};
// Front_MemCardUpdate returns RESULT_ACTIVE as long as the screens should stay up; other results
// tell the caller where to go next.
constexpr s32 RESULT_ACTIVE = PAUSED_MEMCARD, RESULT_LOADED = 35, RESULT_LOAD_FAILED = 36;
constexpr s32 kSaveDelay = 4, kBlinkSteps = 16, kLetters = 26;
constexpr s32 kSoundBack = 2, kSoundAccept = 5, kSoundLetter = 17;
constexpr s32 kShellAccept = 145, kShellBack = 147;

bool saving_career() { return GSaveAction == SAVE_ACTION_CAREER; }
s32 save_type() { return saving_career() ? FILE_TYPE_CAREER : FILE_TYPE_REPLAY; }
char* default_name() { return saving_career() ? GCareerDefaultName : GReplayDefaultName; }

// Copies all ten characters whatever they are, so the source must have ten readable bytes and the
// target eleven.
void copy_name(char* to, const char* from) {
  std::memcpy(to, from, CARD_NAME_CHARS);
  to[CARD_NAME_CHARS] = 0;
}

void saving_in(s32 steps) {
  GMemCardState = MC_SAVING;
  GMemCardTimer = steps;
}

// The reset fills the entry from the default name. As name_entry keeps that default equal to what
// was typed, the player's name comes back.
void back_to_name_entry() {
  GMemCardState = MC_NAME;
  Front_ResetNameEntry();
}

bool letter(char c) { return c >= 'A' && c <= 'Z'; }

// The name entry's up and down: through the letters, a space between "Z" and "A".
char next_letter(char c, s32 direction) {
  // A negative direction walks forward: Y, Z, space, A. The other direction walks back: B, A,
  // space, Z. Any other character counts as the space.
  if (!letter(c)) return direction < 0 ? 'A' : 'Z';
  if (direction < 0) return c == 'Z' ? ' ' : static_cast<char>(c + 1);
  return c == 'A' ? ' ' : static_cast<char>(c - 1);
}

// A career that was loaded or saved before skips the name entry and goes straight to saving under
// its known name. All other saves begin with the name entry.
void list_saves() {
  card_list_saves(saving_career() ? SAVE_CAREER : SAVE_REPLAY);
  if (saving_career()) {
    GSaveBlocks = 1;
    if (GCareerLoaded) {
      copy_name(GNameEntry, GLoadedCareerName);
      saving_in(kSaveDelay);
      return;
    }
  } else {
    GSaveBlocks = NumPlayers == 2 ? 6 : 3;
  }
  back_to_name_entry();
}

// Saving over the career this session loaded or saved: no question.
bool over_loaded_career() {
  return saving_career() && GCareerLoaded && std::strncmp(GNameEntry, GLoadedCareerName, CARD_NAME_CHARS) == 0;
}

s32 name_entry(const FrontButtons& b) {
  // A cursor outside the ten places falls back to the first, so the reference stays inside the
  // name.
  char& c = GNameEntry[GNameCursor >= 0 && GNameCursor < CARD_NAME_CHARS ? GNameCursor : 0];
  if (const s32 direction = GetUpDown()) {
    c = next_letter(c, direction);
    GTextCursorBlink = kBlinkSteps;
    front_sound(kSoundLetter);
  }
  const bool left = front_take_press(PAD_MENU_LEFT), right = front_take_press(PAD_MENU_RIGHT);
  if (left || right) {
    const s32 cursor = GNameCursor >= 0 && GNameCursor < CARD_NAME_CHARS ? GNameCursor : 0;
    // Adding nine and taking the remainder is a step to the left: 0 goes to 9. To the right, 9
    // goes to 10 and so back to 0.
    GNameCursor = (cursor + (left ? CARD_NAME_CHARS - 1 : 1)) % CARD_NAME_CHARS;
    GTextCursorBlink = kBlinkSteps;
    front_sound(kSoundAccept);
  }
  // Done on every step before the buttons are looked at, so the typed name survives both leaving
  // the screen and a refused overwrite.
  copy_name(default_name(), GNameEntry);
  if (b.back) {
    front_sound(kSoundBack);
    return SaveReturnState();
  }
  if (!b.accept) return RESULT_ACTIVE;
  front_sound(kSoundAccept);
  if (Front_NameIsBlank()) {
    // Default names until one is free; with every letter taken the last is offered for overwriting.
    for (s32 tries = 0; tries < kLetters; ++tries) {
      Front_DefaultSaveName();
      if (!Card_FileExists(save_type())) break;
    }
  }
  // The question is asked only for a name in use that is not this session's own career. The test
  // comes after a blank name has been filled in, so a default name is checked as well.
  if (Card_FileExists(save_type()) && !over_loaded_career()) {
    GMemCardState = MC_OVERWRITE;
    // The cursor starts on "no", so another press of accept does not overwrite the save.
    Front_SelectLine(GYesNoMenu, TEXT_NO);
    if (CMenu* menu = Front_Menu(GYesNoMenu)) CMenu_CentreY(menu);
  } else {
    saving_in(kSaveDelay);
  }
  return RESULT_ACTIVE;
}

s32 overwrite_question(const FrontButtons& b) {
  CMenu* menu = Front_Menu(GYesNoMenu);
  if (menu) CMenu_Update(menu);
  if (b.accept) {
    // Only a clear "yes" saves; without a menu, accept is taken as a refusal.
    if (menu && CMenu_ChoiceIs(menu, Front_Text(TEXT_YES))) {
      front_sound(kSoundAccept);
      saving_in(kSaveDelay);
    } else {
      front_sound(kSoundBack);
      back_to_name_entry();
    }
  } else if (b.back) {
    front_sound(kSoundBack);
    back_to_name_entry();
  }
  return RESULT_ACTIVE;
}

void write_save() {
  GFrontUpdateArmed = 0;
  if (GCardStatus == 0) return;
  // Starting from 4, four calls bring the timer to 0 and return, and the fifth makes it -1 and
  // writes. The "now saving" text thus has frames in which to appear before the write.
  GMemCardTimer = GMemCardTimer - 1;
  if (GMemCardTimer >= 0) return;
  // The block counts repeat those of list_saves: one for a career, three for each player of a
  // replay.
  const s32 failed = saving_career() ? Card_Write(FILE_TYPE_CAREER, 1)
                                     : Card_Write(FILE_TYPE_REPLAY, NumPlayers == 2 ? 6 : 3);
  if (failed) {
    GMemCardState = MC_SAVE_FAILED;
    return;
  }
  GMemCardState = MC_SAVED;
  // Remembering the name lets later saves of this career go through without the name entry or the
  // overwrite question.
  if (saving_career()) {
    GCareerLoaded = 1;
    GCareerSaved = 1;
    copy_name(GLoadedCareerName, GNameEntry);
  }
}

bool loading_career() { return GLoadAction == LOAD_ACTION_CAREER; }

// The save's name from its card header's title: 0x82 c is c - 31, any other pair a space.
void title_name(const SCardHead& head, char* out) {
  // The offset follows GLoadAction, so the header must be of the kind being loaded. The output
  // needs room for ten characters and the terminator.
  const u8* t = reinterpret_cast<const u8*>(&head) + (loading_career() ? CAREER_NAME_AT : REPLAY_NAME_AT);
  s32 n = 0;
  // The pair 0x82 0x60 gives 96 - 31 = 65, the letter A. A zero first byte ends the name early.
  for (; n < CARD_NAME_CHARS && t[2 * n]; ++n)
    out[n] = t[2 * n] == 0x82 ? static_cast<char>(t[2 * n + 1] - 31) : ' ';
  out[n] = 0;
}

// Every save of a listing has its place in the load list.
static_assert(SAVES_LISTED <= LOAD_LIST_MAX);

void list_loads() {
  if (GCardStatus != 1) return;
  const s32 kind = loading_career() ? SAVE_CAREER : SAVE_REPLAY;
  card_list_saves(kind);
  s32 count = 0;
  for (s32 slot = 0; slot < SAVES_LISTED; ++slot) {
    // Skipped slots make list places and slots differ: matches in slots 0 and 2 become places 0
    // and 1, and GLoadSlots keeps 0 and 2 for the later selection.
    if (GSaveListKinds[slot] != kind) continue;
    SCardHead head;
    Card_ReadFileHeader(GSaveList + slot * SAVE_LIST_ENTRY, &head);
    char* name = GLoadNames + count * LOAD_NAME_BYTES;
    title_name(head, name);
    GLoadNamePtrs[count] = psx_addr(name);
    GLoadSlots[count] = slot;
    ++count;
  }
  if (count == 0) {
    GMemCardState = MC_NO_FILES;
    return;
  }
  GLoadCount = count;
  GLoadScroll = 0;
  GMemCardState = MC_CHOOSE;
}

VerticalMenu* load_menu() { return GLoadMenu ? psx_ptr<VerticalMenu>(GLoadMenu) : nullptr; }

// Down scrolls first and moves the selection only when the end of the list is in view; up moves
// the selection first and scrolls only from the top line. With eight saves and five lines, three
// presses of down scroll to 3, and four more move the selection to the last line.
s32 choose_load(const FrontButtons& b) {
  // Cleared on each step, so the drawing rewrites the selected line only after a step that
  // scrolled.
  GLoadScrolled = 0;
  VerticalMenu* menu = load_menu();
  const s32 selected = menu ? VerticalMenu_getSelected(menu) : 0;
  if (front_take_press(PAD_MENU_UP)) {
    if (selected > 0) {
      VerticalMenu_up(menu);
    } else if (GLoadScroll > 0) {
      GLoadScroll = GLoadScroll - 1;
      GLoadScrolled = 1;
    }
  }
  if (front_take_press(PAD_MENU_DOWN)) {
    if (GLoadScroll < GLoadCount - LOAD_LINES) {
      GLoadScroll = GLoadScroll + 1;
      GLoadScrolled = 1;
    } else if (menu && selected <= LOAD_LINES - 2) {
      VerticalMenu_down(menu);
    }
  }
  if (b.back) {
    front_sound(kShellBack);
    return GMemCardReturn;
  }
  if (b.accept) {
    const s32 index = (menu ? VerticalMenu_getSelected(menu) : 0) + GLoadScroll;
    if (index < 0 || index >= GLoadCount) return RESULT_ACTIVE;
    // Card_Load works on the selected save, so the name is handed over here, one step before the
    // load.
    Card_SetSelectedFile(GSaveList + GLoadSlots[index] * SAVE_LIST_ENTRY);
    front_sound(kShellAccept);
    GMemCardState = MC_LOADING;
  }
  return RESULT_ACTIVE;
}

void copy_replay_state(const u8* image) {
  std::memcpy(&VideoInfo[0].frame_count, image + REPLAY_FRAME_COUNT_AT, sizeof(s32));
  std::memcpy(VideoInfo[0].highlights, image + REPLAY_HIGHLIGHTS_AT, sizeof VideoInfo[0].highlights);
}

// Word 0 is the number of players, and words 1 to 4 are the setup words.
s16 header_word(const u8* image, s32 i) {
  s16 v;
  std::memcpy(&v, image + REPLAY_SETUP_AT + 2 * i, sizeof v);
  return v;
}

// Loads only the header part into player one's buffer. The player count and setup are stored
// before the test because shell_video_restart_playable() takes no arguments; a refused replay has
// them cleared again and leaves VideoInfo untouched.
bool load_replay_header(u8* image) {
  if (at::Card_Load(FILE_TYPE_REPLAY_HEADER, image, nullptr) != 0) return false;
  ReplayPlayers = header_word(image, 0);
  for (s32 i = 0; i < 4; ++i) ReplaySetup[i] = header_word(image, i + 1);
  if (!shell_video_restart_playable()) {
    log_line("card: the replay %s describes a game that cannot be played (%d players, level %d, mode %d)",
             saves_selected_name(), ReplayPlayers, ReplaySetup[2], ReplaySetup[3]);
    Front_ClearGVideoRestartData();
    return false;
  }
  copy_replay_state(image);
  return true;
}

// Goes through a block of its own, so a save that cannot be read or fails its checksum leaves the
// career in memory as it was.
bool load_career() {
  auto* block = static_cast<u8*>(at::Mem_NewX(CAREER_IMAGE_BYTES, 1, 1));
  if (!block) return false;
  const bool ok = at::Card_Load(FILE_TYPE_CAREER, block, nullptr) == 0;
  if (ok) {
    std::memcpy(&CareerData, block + IMAGE_DATA_AT, CAREER_CLEARED_BYTES);
    card_check_loaded_career();
    GCareerLoaded = 1;
    GCareerSaved = 0;
    std::memset(GLoadedCareerName, 0, sizeof GLoadedCareerName);
    Front_ExtractASCIINameFromSJIS(reinterpret_cast<const char*>(block + CAREER_NAME_AT), GLoadedCareerName);
  }
  at::Mem_Delete(block);
  return ok;
}

// A career needs no replay buffer, but both kinds of replay load fail without one. A load action
// other than career or replay header reads the whole replay, for player one only.
void load_chosen() {
  GFrontUpdateArmed = 0;
  u8* image = VideoInfo[0].buffer ? psx_ptr<u8>(VideoInfo[0].buffer) : nullptr;
  bool ok = false;
  if (GLoadAction == LOAD_ACTION_CAREER) {
    ok = load_career();
  } else if (image && GLoadAction == LOAD_ACTION_REPLAY) {
    ok = load_replay_header(image);
  } else if (image) {
    ok = at::Card_Load(FILE_TYPE_REPLAY, image, nullptr) == 0;
    if (ok) copy_replay_state(image);
  }
  GMemCardState = ok ? MC_LOADED : MC_LOAD_FAILED;
}

// Any button ends a message of the shell's load screens.
bool any_button_sound(const FrontButtons& b) {
  if (!b.any) return false;
  front_sound(b.back ? kShellBack : kShellAccept);
  return true;
}

}  // namespace

// The width chooses the in-game or the shell behaviour, and the return code is what backing out
// gives. Setting the count to 0 forgets the dirty texts without freeing their sprites, so earlier
// captures must be deleted beforehand.
void Front_InitMemCardMenus(s32 width, s32 state, s32 return_code) {
  GMemCardReturn = return_code;
  GDirtyTextCount = 0;
  GMemCardWidth = width;
  GMemCardState = state;
  GMemCardWord1124 = 0;
}

// A career goes back to the caller's return code. A replay goes to the video menu, or to the
// competition's own while that is still running.
s32 SaveReturnState() {
  if (saving_career()) return GMemCardReturn;
  const bool heats_left = InCompetition() && !Competition_IsOver();
  return heats_left ? PAUSED_COMPVIDEO : PAUSED_VIDEO;
}

void Front_ResetNameEntry() {
  GNameCursor = 0;
  GTextCursorBlink = 0;
  // Drops waiting up and down presses on every controller, so that the press which led here does
  // not change the first letter.
  for (SControl& c : Controls) c.button[PAD_MENU_UP].pressed = c.button[PAD_MENU_DOWN].pressed = 0;
  copy_name(GNameEntry, default_name());
}

// An empty name counts as blank too, since the loop ends at the terminator without finding a
// letter.
bool Front_NameIsBlank() {
  for (s32 i = 0; i < CARD_NAME_CHARS && GNameEntry[i]; ++i)
    if (GNameEntry[i] != ' ') return false;
  return true;
}

// Gives "CAREER A", then "CAREER B", and after Z starts again at A; replays count separately. Only
// the word and one letter are written, so the rest of the entry must already be blank, as it is
// when name_entry calls this.
void Front_DefaultSaveName() {
  s32& number = saving_career() ? GCareerNameNumber : GReplayNameNumber;
  const char* word = saving_career() ? "CAREER " : "VIDEO ";
  const std::size_t n = std::strlen(word);
  std::memcpy(GNameEntry, word, n);
  const s32 letter_number = number >= 0 && number < kLetters ? number : 0;
  GNameEntry[n] = static_cast<char>('A' + letter_number);
  number = (letter_number + 1) % kLetters;
}

// Takes at most one change of state per call, so each state lasts at least one step. Its result
// must be looked at every time: anything but RESULT_ACTIVE ends the screens.
s32 Front_MemCardUpdate() {
  LogicSteps = LogicSteps + 1;
  if (LogicSteps & 1) Card_CheckStatus(0, 0);
  const FrontButtons b = Front_GetButtons();
  switch (GMemCardState) {
    case MC_START_SAVE: GMemCardState = MC_LIST_SAVES; break;
    case MC_LIST_SAVES:
      if (GCardStatus == 1) list_saves();
      break;
    case MC_NAME: return name_entry(b);
    case MC_OVERWRITE: return overwrite_question(b);
    case MC_SAVING: write_save(); break;
    case MC_SAVE_FAILED:
    case MC_SAVED:
      if (b.accept) {
        front_sound(kSoundAccept);
        return SaveReturnState();
      }
      break;
    case MC_START_LOAD: GMemCardState = MC_LIST_LOADS; break;
    case MC_LIST_LOADS: list_loads(); break;
    case MC_NO_FILES:
      if (any_button_sound(b)) return GMemCardReturn;
      break;
    case MC_CHOOSE: return choose_load(b);
    case MC_LOADING: load_chosen(); break;
    case MC_LOAD_FAILED:
      if (any_button_sound(b)) return RESULT_LOAD_FAILED;
      break;
    // Needs no button: the step after a successful load reports it.
    case MC_LOADED: return RESULT_LOADED;
    default: break;
  }
  return RESULT_ACTIVE;
}
