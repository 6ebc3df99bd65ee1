// The options menu with its two flag lines, and the sound levels screen with its dots and the
// music sample that plays while the music level is chosen.
#include <cstdio>
#include <cstring>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/movie/movie.h"
#include "game/frontend/options/options.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/shell/shell_frame.h"
#include "game/play/career/career.h"

namespace {

// Runs two menu screens through Shell_RunMenu, with a callback handling the left, right and accept
// presses. Shell_OptionsMenu loops over its menu, opens the chosen screen, then rebuilds its
// texts, until a result makes it return. Its callback edits two preference flags in place, and
// Shell_SoundLevelsCallback does the same for two levels and also draws their dots. Callbacks and
// screens share file-scope state: the two text buffers and the two dot sprites, which must exist
// before the sound menu runs. Both levels take effect through the global volumes, rewritten on
// every callback.
constexpr s32 TEXT_ON_OFF = 59, TEXT_OFF_ON = 60, TEXT_TRICK_TIPS = 61, TEXT_SCORE_DISPLAY = 62;
// Levels run from 0 to 12, and the top one gives 12 * 1365 = 16380, just inside a volume limit of
// 0x3fff (16383).
constexpr s32 kLevelMax = 12, kLevelStep = 1365;
constexpr s32 kOptionsLineSize = 64;

char options_lines[2][kOptionsLineSize];

void draw_background(s32 set, const char* picture) {
  Shell_SetupScreen(set);
  Shell_CompactFiles();
  LoadBMPToScreen(Shell_TakeFile(picture));
}

// Left gives 1, right 0; -1 without either.
s32 left_right_value() {
  // Left is tested first, so it wins when both directions are pressed in the same frame.
  if (front_pressed(PAD_MENU_LEFT)) return 1;
  if (front_pressed(PAD_MENU_RIGHT)) return 0;
  return -1;
}

// Acts just for the selected entry, so the callback can call it for both flags and at most one
// changes. The sound plays when the value really changes; pressing left on a flag that is already
// 1 stays silent.
void flag_entry(VerticalMenu* menu, s32 entry, s32& flag, s32 value, s32 label) {
  if (VerticalMenu_getSelected(menu) != entry) return;
  if (flag != value) front_sound(SOUND_MOVE);
  flag = value;
  char* line = options_lines[entry - 3];
  shell_flag_line(line, kOptionsLineSize, label, flag);
  VerticalMenu_setString(menu, entry, line);
}

// The music sample of the sound levels screen, from its start, on a movie screen of its own (the
// stop before a restart takes the screen away).
void start_music_sample() {
  // Starts silent: Shell_SoundLevelsCallback raises the volume once the music row is selected.
  GMusicVolume = 0;
  at::GameFMV_SelectStream(2);
  const CVector nowhere{0, 0, 0};
  at::GameFMV_AddScreen(&nowhere);
  FmvPictureX = -1;
  at::GameFMV_StartFMV(0);
}

Sprite* dots[2];

// Clamps instead of wrapping: a step down from 0 stays at 0 and a step up from 12 stays at 12.
void step_level(s32& level, s32 by) {
  level += by;
  if (level < 0) level = 0;
  if (level > kLevelMax) level = kLevelMax;
}

}  // namespace

void shell_flag_line(char* out, u32 size, s32 label, s32 flag) {
  // Any nonzero flag reads the same. A text too long for the buffer is cut at size - 1 characters
  // and still ends in a null.
  std::snprintf(out, size, "%s %s", front_text(label), front_text(flag == 0 ? TEXT_OFF_ON : TEXT_ON_OFF));
}

void Shell_OptionsCallback(VerticalMenu* menu) {
  // Entry 1 leads to the controls of the second player, so it is open just while a second pad is
  // present. Testing on every callback follows a pad plugged in or pulled out with the menu open.
  VerticalMenu_setDisabled(menu, 1, pad2_present() ? 0 : 1);
  const s32 value = left_right_value();
  if (value >= 0) {
    // The direction is already held in value, so the presses can be cleared before the flags are
    // handled.
    shell_clear_presses();
    flag_entry(menu, 3, GPrefTrickTips, value, TEXT_TRICK_TIPS);
    flag_entry(menu, 4, GPrefScoreDisplay, value, TEXT_SCORE_DISPLAY);
  }
  const s32 selected = VerticalMenu_getSelected(menu);
  // Swallows accept on the two flag lines, whose results would be 84 and 85. The switch in
  // Shell_OptionsMenu has no case for those and would return them to its caller.
  if (front_pressed(PAD_ACCEPT) && (selected == 3 || selected == 4)) shell_clear_presses();
}

s32 Shell_OptionsMenu(s32 path) {
  draw_background(11, "options.bmp");
  for (;;) {
    shell_flag_line(options_lines[0], kOptionsLineSize, TEXT_TRICK_TIPS, GPrefTrickTips);
    shell_flag_line(options_lines[1], kOptionsLineSize, TEXT_SCORE_DISPLAY, GPrefScoreDisplay);
    const char* texts[8] = {image_string(GOptionsMenuTexts[0]), image_string(GOptionsMenuTexts[1]),
                            image_string(GOptionsMenuTexts[2]), options_lines[0], options_lines[1], "GRAPHICS",
                            image_string(GOptionsMenuTexts[5]), image_string(GOptionsMenuTexts[6])};
    // Results are the base 80 plus 1 plus the entry's index: GRAPHICS, at index 5, gives 86.
    // Adding or moving an entry shifts the case numbers and the fixed indices 3 and 4 in the
    // callback.
    const s32 r = Shell_RunMenu(texts, nullptr, 8, 80, &path, Shell_OptionsCallback, nullptr, nullptr, 0);
    switch (r) {
      case 81:
      case 82:
        GControlsPlayer = r - 81;
        Shell_ControlsScreen();
        break;
      case 83: Shell_SoundLevelsScreen(path); break;
      case 86: Shell_GraphicsScreen(); break;
      case 87: Shell_LoadDataMenu(); break;
      case 88:
      case MENU_BACK:
        draw_background(0, "main_h.bmp");
        return MENU_BACK;
      default: return r;
    }
    // A reset raised inside the screen just left must end this menu too, instead of showing it
    // again.
    if (GAttractFlag) return MENU_RESET;
    // The path is used up by the first pass; later passes open the menu with 0.
    path = 0;
  }
}

void Shell_SoundLevelsCallback(VerticalMenu* menu) {
  const s32 selected = VerticalMenu_getSelected(menu);
  // The sample is heard on the music row alone. At level 6 that is 6 * 1365 = 8190.
  GMusicVolume = selected == 1 ? GPrefMusicLevel * kLevelStep : 0;
  GSfxVolume = GPrefSfxLevel * kLevelStep;
  at::GameFMV_Update(0);
  const bool left = front_pressed(PAD_MENU_LEFT);
  if (left || front_pressed(PAD_MENU_RIGHT)) {
    shell_clear_presses();
    if (selected == 0) {
      step_level(GPrefSfxLevel, left ? -1 : 1);
      // Set again before the sound, so that the sound is already played at the new level.
      GSfxVolume = GPrefSfxLevel * kLevelStep;
      front_sound(SOUND_ACCEPT);
    } else if (selected == 1) {
      step_level(GPrefMusicLevel, left ? -1 : 1);
    }
  }
  if (front_pressed(PAD_ACCEPT) && (selected == 0 || selected == 1)) {
    shell_clear_presses();
    if (selected == 0) {
      front_sound(SOUND_ACCEPT);
    } else {
      // The sample starts again from its beginning, on the screen it already has.
      at::GameFMV_StopFMV();
      start_music_sample();
    }
  }
  // Stops at the first missing sprite, which is why the screen sets the pointers back to null when
  // it deletes them.
  for (s32 row = 0; row < 2 && dots[row]; ++row) {
    const s32 level = row == 0 ? GPrefSfxLevel : GPrefMusicLevel;
    for (s32 i = 0; i < kLevelMax; ++i) {
      // A level of 5 draws dots 0 to 4 bright and 5 to 11 dim.
      const s32 c = i < level ? 128 : 32;
      Sprite_draw(dots[row], 206 + 24 * i, row == 0 ? 204 : 284, 0, c, c, c);
    }
  }
}

s32 Shell_SoundLevelsScreen(s32 path) {
  // Asks for the menu music to fade out, since the sample takes its place here; the menu track is
  // asked for again at the end.
  Shell_SetMusicTrack(-1);
  draw_background(12, "opt_snd.bmp");
  dots[0] = Sprite_New("opt_dotr.bmp", 1, 256, 256);
  dots[1] = Sprite_New("opt_dotg.bmp", 1, 256, 256);
  start_music_sample();
  const char* texts[3] = {image_string(GSoundLevelsMenuTexts[0]), image_string(GSoundLevelsMenuTexts[1]),
                          image_string(GSoundLevelsMenuTexts[2])};
  static const s32 xs[3] = {350, 350, 350}, ys[3] = {250, 330, 370};
  s32 r = Shell_RunMenu(texts, nullptr, 3, 1312, &path, Shell_SoundLevelsCallback, xs, ys, 0);
  // 1315 is the third entry (1312 + 1 + 2), which leaves in the same way as back.
  if (r == 1315 || r == MENU_BACK) {
    at::GameFMV_StopFMV();
    draw_background(11, "options.bmp");
    // The callback leaves the music volume at 0 unless the music row was selected, so the chosen
    // level is put back.
    GMusicVolume = GPrefMusicLevel * kLevelStep;
    r = MENU_BACK;
  }
  for (Sprite*& d : dots) {
    vdelete<VTABLE_AT_FRONT_END>(d);
    d = nullptr;
  }
  Shell_SetMusicTrack(SOUND_MENU_MUSIC);
  return r;
}
