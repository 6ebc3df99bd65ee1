// The shell's vertical text menus: the generic runner and its return paths, the main menu and its
// submenus (career, two players, view videos with its two pages of films).
#include <cstring>
#include <utility>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/pack/pack.h"
#include "game/engine/text/text.h"
#include "game/frontend/cheats/cheats.h"
#include "game/frontend/card/card.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/shell/shell_frame.h"
#include "game/play/career/career.h"
#include "runtime/input/input.h"
#include "runtime/startup/exe_tables.h"

namespace {

constexpr s32 kMenuTop = 100, kMenuBottom = 398, kMenuGap = 15;
constexpr s32 kFilmGolds = 3, kFilmLevels = 9, kBailsLevel = 8;
constexpr u8 kGold = 1 << MEDAL_GOLD;  // and the medal bits above it

// A menu's texts from its table in the executable, with the port's own entries appended.
template <std::size_t N>
struct MenuTexts {
  // One slot more than the table, for an extra entry; without one it stays null and count leaves
  // it out.
  const char* texts[N + 1];
  s32 count;
};
template <std::size_t N>
MenuTexts<N> menu_texts(const u32 (&table)[N], const char* extra = nullptr) {
  MenuTexts<N> m{};
  for (std::size_t i = 0; i < N; ++i) m.texts[i] = image_string(table[i]);
  m.count = s32(N);
  if (extra) m.texts[m.count++] = extra;
  return m;
}

const char* menu_name(s32 base) {
  switch (base) {
    case 0: return "main-menu";
    case 16: return "career";
    case 32: return "two-players";
    case 80: return "options";
    case 96: return "view-videos";
    case 1312: return "sound-levels";
    case 1568: return "cinematics";
    case 25200: return "more-cinematics";
    default: return "menu";
  }
}

// Two passes with a flip each, so that the menu is gone from both display buffers.
void erase_frames(VerticalMenu* menu) {
  for (int i = 0; i < 2; ++i) {
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    VerticalMenu_erase(menu);
    at::Screen_FlipWithHook();
  }
}

// Gold medals of each skater among the first nine levels.
void gold_counts(s32 (&counts)[ROSTER_ROWS]) {
  for (s32 s = 0; s < ROSTER_ROWS; ++s) {
    counts[s] = 0;
    for (s32 l = 0; l < kFilmLevels; ++l)
      if (CareerData.records[s].levels[l] & kGold) ++counts[s];
  }
}

}  // namespace

// Takes the highest non-zero hex digit off the path and returns it, leaving the rest for the
// submenu. 0x620 gives 6 and leaves 0x20, which gives 2 and leaves 0; a path of 0 gives 0, no
// choice. A zero between digits is lost, so entry numbers in a path run from 1 to 15.
s32 Shell_PopMenuPath(s32* path) {
  const u32 p = u32(*path);
  if (p < 16) {
    *path = 0;
    return s32(p);
  }
  s32 shift = 28;
  while (!(p >> shift)) shift -= 4;
  *path = s32(p & ~(0xfu << shift));
  return s32(p >> shift);
}

// Returns base plus the entry's position from 1. base is sixteen times the parent entry's code, so
// a code's hex digits spell the way to it: entry 2 of cinematics is 1568 + 2 = 1570, or 0x622.
// With a path digit waiting, that entry is returned at once and no menu is built. disabled and
// callback may be null.
s32 Shell_RunMenu(const char** texts, const s32* disabled, s32 count, s32 base, s32* path,
                  ShellMenuCallback callback, const s32* xs, const s32* ys, s32 initial) {
  shell_clear_presses();
  if (const s32 sel = Shell_PopMenuPath(path)) return base + sel;
  auto* menu = VerticalMenu_VerticalMenu(static_cast<VerticalMenu*>(at::CClass_New(sizeof(VerticalMenu))), kMenuTop,
                                         kMenuBottom, kMenuGap, texts, count, xs, ys, initial);
  VerticalMenu_setSprites(menu, sprite_at(GMenuArrowLeft), sprite_at(GMenuArrowRight));
  for (s32 i = 0; disabled && i < count; ++i)
    if (disabled[i]) VerticalMenu_setDisabled(menu, i, 1);
  auto* pad = PadBuffer_PadBuffer(static_cast<PadBuffer*>(at::CClass_New(sizeof(PadBuffer))), -1);
  IdleCountdown = ATTRACT_IDLE_FRAMES;
  shell_set_screen(menu_name(base));
  // Only the menu whose first text is exactly CAREER MODE counts down to the attract demo, so
  // changing that text would stop the countdown.
  const bool main_menu = count > 0 && std::strcmp(texts[0], "CAREER MODE") == 0;
  s32 result = 0;
  while (result == 0) {
    Shell_SetMusic();
    if (main_menu) {
      // The rest of the frame still runs after MENU_IDLE is set, so a button handled below can
      // replace the result.
      if (IdleCountdown == 0)
        result = MENU_IDLE;
      else
        --IdleCountdown;
    }
    Shell_ContinueLoading();
    Pad_Update();
    Shell_IdleTimeout();
    if (GAttractFlag) result = MENU_RESET;
    at::Game_FrameHook();
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    const u32 press = PadBuffer_getPress(pad);
    if (press == PRESS_UP) {
      front_sound(SOUND_MOVE);
      VerticalMenu_up(menu);
    } else if (press == PRESS_DOWN) {
      front_sound(SOUND_MOVE);
      VerticalMenu_down(menu);
    }
    if (press) IdleCountdown = ATTRACT_IDLE_FRAMES;
    PadBuffer_update(pad);
    // Called after the cursor moves and before the draw, so a callback's change shows in the same
    // frame.
    if (callback) callback(menu);
    shell_selected_entry = VerticalMenu_getSelected(menu);
    vcall<VTABLE_AT_FRONT_END, VSLOT_DRAW>(menu);
    at::Screen_FlipWithHook();
    if (front_pressed(PAD_ACCEPT)) {
      shell_clear_presses();
      front_sound(SOUND_ACCEPT);
      // The + 1 keeps the first entry of base 0 apart from 0, which keeps the loop running.
      result = base + VerticalMenu_getSelected(menu) + 1;
    }
    if (front_pressed(PAD_BACK)) {
      shell_clear_presses();
      front_sound(SOUND_BACK);
      result = MENU_BACK;
    }
  }
  erase_frames(menu);
  vdelete<VTABLE_AT_FRONT_END>(menu);
  vdelete<VTABLE_AT_FRONT_END>(pad);
  return result;
}

s32 Shell_MainMenuScreen(s32 path) {
  Pack_DefragmentFully();
  Shell_SetupScreen(0);
  Shell_CompactFiles();
  // Writes into the career itself. 0xff sets every medal bit, so the films that need gold open as
  // well.
  if (GCheatAllTapes)
    for (SCareerRecord& p : CareerData.records) {
      std::memset(p.levels, 0xff, sizeof p.levels);
      p.tapes = 50;
      p.bronze = p.silver = p.gold = 10;
    }
  LoadBMPToScreen(Shell_TakeFile("main_h.bmp"));
  Mess_LoadFont(const_cast<char*>("mainf.fnt"), static_cast<char*>(Shell_TakeFile("mainf.fnt")), -1, -1, -1);
  Mess_SetFontScale(200);
  GMenuArrowLeft = psx_addr(Sprite_New("levbut2.bmp", 1, 32, 128));
  GMenuArrowRight = psx_addr(Sprite_New("levbut1.bmp", 1, 32, 128));
  Shell_StartFileSet(1);
  const s32 r = Shell_MainMenu(path);
  delete_sprite(GMenuArrowLeft);
  delete_sprite(GMenuArrowRight);
  return r;
}

// Runs each frame, so the two-player entry follows the second pad being plugged in or out.
void Shell_MainMenuCallback(VerticalMenu* menu) { VerticalMenu_setDisabled(menu, 1, pad2_present() ? 0 : 1); }

s32 Shell_MainMenu(s32 path) {
  // QUIT follows the table's six texts and so is entry 7 in the switch.
  auto m = menu_texts(GMainMenuTexts, "QUIT");
  for (;;) {
    const s32 r = Shell_RunMenu(m.texts, nullptr, m.count, 0, &path, Shell_MainMenuCallback, nullptr, nullptr, 0);
    s32 sub = 0;
    switch (r) {
      case 1: sub = Shell_CareerMenu(path); break;
      case 2: sub = Shell_TwoPlayerMenu(path); break;
      case 5: sub = Shell_OptionsMenu(path); break;
      case 6: sub = Shell_ViewVideosMenu(path); break;
      case 7:
        input_request_quit();
        path = 0;
        continue;
      default: return r;
    }
    if (sub != MENU_BACK) return sub;
    // The submenu took its own copy of the path. After 0x620 the one here still holds 0x20, which
    // would open entry 2 on the next round; 0 shows this menu.
    path = 0;
  }
}

s32 Shell_CareerMenu(s32 path) {
  auto m = menu_texts(GCareerMenuTexts);
  for (;;) {
    const s32 disabled[3] = {GCareerPresent == 1 ? 0 : 1, 0, 0};
    const s32 r = Shell_RunMenu(m.texts, disabled, m.count, 16, &path, nullptr, nullptr, nullptr, 0);
    if (r == 17) GCareerLoaded = 1;
    if (r != 19) return r;
    const s32 loaded = Shell_LoadCareerScreen();
    if (loaded == 0) {
      const char* lines[1] = {front_text(52)};
      Shell_MessageBox(lines, 1, -1);
    }
    // Only a loaded career leaves the menu; a failed load, after its message, and a cancelled one
    // show it again.
    if (loaded != 0 && loaded != MENU_BACK) return 19;
    path = 0;
  }
}

s32 Shell_TwoPlayerMenu(s32 path) {
  auto m = menu_texts(GTwoPlayerMenuTexts);
  return Shell_RunMenu(m.texts, nullptr, m.count, 32, &path, nullptr, nullptr, nullptr, 0);
}

s32 Shell_ViewVideosMenu(s32 path) {
  auto m = menu_texts(GViewVideosMenuTexts);
  for (;;) {
    const s32 r = Shell_RunMenu(m.texts, nullptr, m.count, 96, &path, nullptr, nullptr, nullptr, 0);
    s32 sub = 0;
    if (r == 97)
      sub = Shell_LoadReplayScreen();
    else if (r == 98)
      sub = Shell_CinematicsMenu(path);
    else
      return r;
    if (sub != MENU_BACK) return sub;
    path = 0;
  }
}

s32 Shell_CinematicsMenu(s32 path) {
  s32 counts[ROSTER_ROWS];
  gold_counts(counts);
  auto m = menu_texts(GCinematicsMenuTexts);
  s32 disabled[7] = {};
  // Entries 2 to 6 belong to skaters 0 to 4 and need three gold levels each; the first and the
  // seventh stay open.
  for (s32 s = 0; s < 5; ++s) disabled[1 + s] = counts[s] < kFilmGolds;
  for (;;) {
    const s32 r = Shell_RunMenu(m.texts, disabled, m.count, 1568, &path, nullptr, nullptr, nullptr, 0);
    if (r != 1575) return r;
    const s32 sub = Shell_MoreCinematicsMenu(path, counts);
    if (sub != MENU_BACK) return sub;
    path = 0;
  }
}

// Skaters 5 to 9 use the counts worked out by the first page, so the array needs at least ten
// rows. Entry 1 goes back to the first page, just as MENU_BACK does.
s32 Shell_MoreCinematicsMenu(s32 path, const s32* counts) {
  auto m = menu_texts(GMoreCinematicsMenuTexts);
  s32 disabled[7] = {};
  for (s32 s = 0; s < 5; ++s) disabled[1 + s] = counts[5 + s] < kFilmGolds;
  bool bails = false;
  // One skater with gold at level index 8 is enough for the last entry. The comparison also passes
  // a record that has only a bit above gold.
  for (const SCareerRecord& p : CareerData.records) bails = bails || p.levels[kBailsLevel] >= kGold;
  disabled[6] = !bails;
  const s32 r = Shell_RunMenu(m.texts, disabled, m.count, 25200, &path, nullptr, nullptr, nullptr, 0);
  return r == 25201 ? MENU_BACK : r;
}

namespace {
// Gives the check the address of each text word, four bytes apart. The counts are written out
// here, so they must change with the tables.
void walk_menu_texts(ExeTableWalk& walk) {
  const std::pair<u32, u32> tables[] = {
      {GMainMenuTexts_addr, 6},      {GCareerMenuTexts_addr, 3},    {GTwoPlayerMenuTexts_addr, 3},
      {GOptionsMenuTexts_addr, 7},   {GViewVideosMenuTexts_addr, 5}, {GSoundLevelsMenuTexts_addr, 3},
      {GCinematicsMenuTexts_addr, 7}, {GMoreCinematicsMenuTexts_addr, 7}};
  for (auto [at, count] : tables)
    for (u32 i = 0; i < count; ++i) walk.text(at + 4 * i);
}
}  // namespace
EXE_TABLE_CHECK("table of the shell menus' texts", walk_menu_texts);
