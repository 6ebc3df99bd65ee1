// The shell's screens run on a scripted pad: the menu runner's accept before back, menu paths
// that open submenus unseen, entries a missing second pad disables, the option lines and the
// sound levels, the films' conditions, and the loading screens by load kind with their wait.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/movie/movie.h"
#include "game/engine/pad/pad.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/engine/utils/utils.h"
#include "game/frontend/shell/shell.h"
#include "game/play/career/career.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/input/control_bindings.h"
#include "runtime/input/input.h"
#include "tests/game/frontend/frontend_test.h"
#include "tools/make_fnt/fnt_writer.h"

namespace {

std::vector<s32>& sounds() {
  static std::vector<s32> s;
  return s;
}
u32 record_sound(s32 sound, s32, s32) {
  sounds().push_back(sound);
  return 0;
}
// The screens in the order they showed a frame.
std::vector<std::string>& screens() {
  static std::vector<std::string> s;
  return s;
}
// The y of each textured quad drawn at x 33 (the loading screen's check marks).
std::vector<s32>& checks() {
  static std::vector<s32> c;
  return c;
}
void noting_flip() {
  if (screens().empty() || screens().back() != shell_screen()) screens().push_back(shell_screen());
  for (u32 at = CurDispBuf->ot[DB_OT_ENTRIES - 1] & 0xFFFFFF; at != 0xFFFFFF; at = psx_ref<u32>(at | 0x80000000u) & 0xFFFFFF) {
    const u32 packet = at | 0x80000000u;
    if ((psx_ref<u32>(packet) >> 24) == 9 && (psx_ref<P_TAG>(packet).code & ~3) == 0x2c &&
        psx_ref<POLY_FT4>(packet).x0 == 33)
      checks().push_back(psx_ref<POLY_FT4>(packet).y0);
  }
  Screen_FlipWithHook();
}
struct Box {
  s32 x, y, w, h, r, g, b;
};
std::vector<Box>& boxes() {
  static std::vector<Box> b;
  return b;
}
void record_box(s32 x, s32 y, s32 w, s32 h, u8 r, u8 g, u8 b) { boxes().push_back({x, y, w, h, r, g, b}); }

class ShellScreens : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    use_data_files({{"ingame1.fnt", fnt_build(fnt_test_font(60))}});
    use_scripted_pad();
    sounds().clear();
    screens().clear();
    checks().clear();
    boxes().clear();
    psx_test_redirect(at::SFX_PlayX.address, &record_sound);
    psx_test_redirect(at::Screen_FlipWithHook.address, &noting_flip);
    Mess_LoadFont(const_cast<char*>("mainf.fnt"), static_cast<char*>(heap_copy(fnt_build(fnt_test_font(60)))), -1,
                  -1, -1);
  }
  static constexpr u32 kUp = 0x10, kDown = 0x40, kCross = 0x4000, kTriangle = 0x1000, kRight = 0x20;
};

const char* kThree[3] = {"GRAFFITI", "TRICK ATTACK", "HORSE"};

TEST_F(ShellScreens, AcceptAndBackInOneFrameAccept) {
  s32 path = 0;
  script({{6, kCross | kTriangle}, {10, 0}});
  EXPECT_EQ(Shell_RunMenu(kThree, nullptr, 3, 32, &path, nullptr, nullptr, nullptr, 0), 33);
  EXPECT_EQ(sounds(), (std::vector<s32>{SOUND_ACCEPT}));
  script({{6, kTriangle}, {10, 0}});
  EXPECT_EQ(Shell_RunMenu(kThree, nullptr, 3, 32, &path, nullptr, nullptr, nullptr, 0), MENU_BACK);
  EXPECT_EQ(sounds().back(), SOUND_BACK);
}

TEST_F(ShellScreens, APathOpensCinematicsUnseenAndBackingOutShowsViewVideos) {
  script({{10, kTriangle}, {14, 0}, {40, kTriangle}, {44, 0}, {70, kTriangle}, {74, 0}});
  EXPECT_EQ(Shell_MainMenu(0x620), MENU_BACK);
  EXPECT_EQ(screens(), (std::vector<std::string>{"cinematics", "view-videos", "main-menu"}));
}

TEST_F(ShellScreens, WithoutASecondPadTheTwoPlayerEntriesAreSkipped) {
  script({{10, kDown}, {14, 0}, {30, kCross}, {34, 0}});
  EXPECT_EQ(Shell_MainMenu(0), 3) << "down from CAREER MODE lands on SINGLE SESSION";
  EXPECT_EQ(sounds(), (std::vector<s32>{SOUND_MOVE, SOUND_ACCEPT}));
  const char* options[8] = {"A", "PLAYER 2 CONTROLS", "C", "D", "E", "F", "G", "H"};
  auto* menu = VerticalMenu_VerticalMenu(static_cast<VerticalMenu*>(CClass_New(sizeof(VerticalMenu))), 100, 398, 15,
                                         options, 8, nullptr, nullptr, 0);
  Shell_OptionsCallback(menu);
  EXPECT_EQ(menu->entries[1].disabled, 1);
  vdelete<VTABLE_AT_FRONT_END>(menu);
}

TEST_F(ShellScreens, LeftAndRightSetTheTrickTipsFlagAndItsLine) {
  const char* options[8] = {"A", "B", "C", "tips", "score", "F", "G", "H"};
  auto* menu = VerticalMenu_VerticalMenu(static_cast<VerticalMenu*>(CClass_New(sizeof(VerticalMenu))), 100, 398, 15,
                                         options, 8, nullptr, nullptr, 3);
  struct Case {
    int button;
    s32 flag;
    const char* line;
  };
  GPrefTrickTips = 0;
  GPrefScoreDisplay = 0;
  for (const Case& c : {Case{PAD_MENU_LEFT, 1, "trick tips on <off>"}, Case{PAD_MENU_LEFT, 1, "trick tips on <off>"},
                        Case{PAD_MENU_RIGHT, 0, "trick tips <on> off"}}) {
    sounds().clear();
    const s32 before = GPrefTrickTips;
    Controls[1].button[c.button].pressed = 1;
    Shell_OptionsCallback(menu);
    EXPECT_EQ(GPrefTrickTips, c.flag);
    EXPECT_STREQ(menu->entries[3].text, c.line);
    EXPECT_EQ(sounds().size(), before != c.flag ? 1u : 0u) << "a sound only for a change";
    EXPECT_EQ(Controls[1].button[c.button].pressed, 0);
  }
  EXPECT_EQ(GPrefScoreDisplay, 0) << "only the selected line changes";
  Controls[0].button[PAD_ACCEPT].pressed = 1;
  Shell_OptionsCallback(menu);
  EXPECT_EQ(Controls[0].button[PAD_ACCEPT].pressed, 0) << "accept on a flag line is not a choice";
  vdelete<VTABLE_AT_FRONT_END>(menu);
}

TEST_F(ShellScreens, TheSoundLevelsStopAt0And12AndTheSampleRestartsOnOneScreen) {
  static int selects = 0;
  selects = 0;
  psx_test_redirect(at::GameFMV_SelectStream.address, +[](s32) -> u32 {
    ++selects;
    return 0;
  });
  const char* texts[3] = {"SFX LEVEL", "MUSIC LEVEL", "BACK TO OPTIONS"};
  auto* menu = VerticalMenu_VerticalMenu(static_cast<VerticalMenu*>(CClass_New(sizeof(VerticalMenu))), 100, 398, 15,
                                         texts, 3, nullptr, nullptr, 0);
  struct Case {
    s32 entry, start;
    int button;
    s32 sfx, music;
  };
  for (const Case& c : {Case{0, 12, PAD_MENU_RIGHT, 12, 5}, Case{0, 0, PAD_MENU_LEFT, 0, 5},
                        Case{0, 6, PAD_MENU_LEFT, 5, 5}, Case{1, 12, PAD_MENU_RIGHT, 5, 12},
                        Case{1, 0, PAD_MENU_LEFT, 5, 0}, Case{1, 3, PAD_MENU_RIGHT, 5, 4}}) {
    VerticalMenu_select(menu, c.entry);
    GPrefSfxLevel = c.entry == 0 ? c.start : 5;
    GPrefMusicLevel = c.entry == 1 ? c.start : 5;
    Controls[0].button[c.button].pressed = 1;
    Shell_SoundLevelsCallback(menu);
    EXPECT_EQ(GPrefSfxLevel, c.sfx) << c.entry << " " << c.start;
    EXPECT_EQ(GPrefMusicLevel, c.music) << c.entry << " " << c.start;
    EXPECT_EQ(GSfxVolume, GPrefSfxLevel * 1365);
    EXPECT_EQ(GMusicVolume, c.entry == 1 ? c.start * 1365 : 0) << "the music plays while its level is chosen";
  }
  VerticalMenu_select(menu, 1);
  FmvScreenCount = 1;
  for (int i = 0; i < 3; ++i) {
    Controls[0].button[PAD_ACCEPT].pressed = 1;
    Shell_SoundLevelsCallback(menu);
  }
  EXPECT_EQ(selects, 3) << "each accept starts the sample again";
  EXPECT_EQ(FmvScreenCount, 1u) << "on the one movie screen of the visit";
  vdelete<VTABLE_AT_FRONT_END>(menu);
}

TEST_F(ShellScreens, FilmsNeedThreeGoldsInTheFirstNineLevelsAndBailsAnyMedalOnTheNinth) {
  std::memset(CareerData.records, 0, sizeof CareerData.records);
  // Skater 0: two golds and one on the tenth level; skater 1: three golds.
  for (s32 l : {0, 4, 9}) CareerData.records[0].levels[l] = (1 << MEDAL_GOLD);
  for (s32 l : {1, 2, 8}) CareerData.records[1].levels[l] = (1 << MEDAL_GOLD) | 0x1f;
  script({{10, kDown}, {14, 0}, {30, kCross}, {34, 0}});
  EXPECT_EQ(Shell_CinematicsMenu(0), 1571) << "down from INTRO skips GAVO DASK";
  struct Case {
    u8 ninth;
    s32 result;
  };
  s32 counts[11] = {};
  for (const Case& c : {Case{(1 << MEDAL_BRONZE), 25207}, Case{(1 << MEDAL_SILVER), 25207}, Case{0x1f, MENU_BACK}}) {
    std::memset(CareerData.records, 0, sizeof CareerData.records);
    CareerData.records[7].levels[8] = c.ninth;
    script({{10, kUp}, {14, 0}, {30, kCross}, {34, 0}});
    EXPECT_EQ(Shell_MoreCinematicsMenu(0, counts), c.result) << int(c.ninth);
  }
}

TEST_F(ShellScreens, EachLoadKindShowsItsScreen) {
  struct Case {
    s32 kind, level;
    s32 file_set, kind_after;
    bool press, strip;
  };
  const Case cases[] = {
      {LOAD_CAREER, 3, 6, LOAD_COMPETITION, true, true},  // level 4 is a competition
      {LOAD_CAREER, 0, 4, LOAD_CAREER, true, true},
      {LOAD_PLAIN, 0, 5, LOAD_PLAIN, true, true},
      {LOAD_GRAFFITI, 0, 7, LOAD_GRAFFITI, true, true},
      {LOAD_HORSE, 0, 14, LOAD_HORSE, true, true},
      {LOAD_REPLAY, 0, 8, LOAD_REPLAY, false, true},
      {LOAD_COMPETITION, 0, -1, LOAD_COMPETITION, false, false},
      {6, 0, -1, 6, false, false},
  };
  for (const Case& c : cases) {
    GShellFileSet = -1;
    GLoadScreenPress = GLoadScreenBack = 0;
    LoadScreen_SetParams(c.level, c.kind, 0);
    LoadScreen_Show();
    EXPECT_EQ(GShellFileSet, c.file_set) << c.kind << " " << c.level;
    EXPECT_EQ(GLoadScreenKind, c.kind_after) << c.kind << " " << c.level;
    EXPECT_EQ(GLoadScreenPress != 0, c.press) << c.kind << " " << c.level;
    EXPECT_EQ(GLoadScreenBack != 0, c.strip) << c.kind << " " << c.level;
    for (u32* s : {&GLoadScreenPress, &GLoadScreenBack, &GLoadScreenCheck}) {
      vdelete<VTABLE_AT_FRONT_END>(psx_ptr<void>(*s));
      *s = 0;
    }
    Shell_FreeFileSet();
  }
}

TEST_F(ShellScreens, ACareerLevelChecksItsCollectedTapes) {
  std::memset(CareerData.records, 0, sizeof CareerData.records);
  CareerData.records[2].levels[1] = 0x0a;  // tapes 1 and 3
  LoadScreen_SetParams(1, LOAD_CAREER, 2);
  LoadScreen_Show();
  EXPECT_EQ(GLoadScreenGoals, 0x0a);
  EXPECT_EQ(checks(), (std::vector<s32>{65, 117}));
}

TEST_F(ShellScreens, BackBlanksTheLoadingScreenAndAcceptFlashesIt) {
  psx_test_redirect(at::DrawColoredBox.address, &record_box);
  struct Case {
    u32 button;
    s32 kind, cancelled, sound, strobe, career;
  };
  for (const Case& c : {Case{kTriangle, LOAD_PLAIN, 1, 2, 0, 0}, Case{kCross, LOAD_PLAIN, 0, 6, 64, 0},
                        Case{kTriangle, LOAD_CAREER, 1, 2, 0, 0}, Case{kCross, LOAD_CAREER, 0, 6, 64, 1}}) {
    sounds().clear();
    boxes().clear();
    StrobeCountdown = 0;
    GCareerPresent = 0;
    LoadScreen_SetParams(0, c.kind, 0);
    LoadScreen_Show();
    script({{20, c.button}, {24, 0}});
    LoadScreen_WaitForPress();
    EXPECT_EQ(LoadCancelled, c.cancelled) << c.button << " " << c.kind;
    EXPECT_EQ(sounds(), (std::vector<s32>{c.sound})) << c.button << " " << c.kind;
    EXPECT_EQ(StrobeCountdown, c.strobe) << c.button << " " << c.kind;
    EXPECT_EQ(GCareerPresent, c.career) << c.button << " " << c.kind;
    ASSERT_EQ(boxes().size(), c.cancelled ? 1u : 0u);
    if (c.cancelled) {
      EXPECT_EQ(boxes()[0].w * 1000 + boxes()[0].h, 512 * 1000 + 240);
    }
    EXPECT_EQ(GLoadScreenPress, 0u) << "the prompt is gone";
    EXPECT_NE(CurDispBuf, OtherDispBuf) << "the level builds the buffer that is not queued";
  }
}

TEST_F(ShellScreens, AReplayDoesNotWaitAndAButtonEndsALoadedDemo) {
  struct Case {
    s32 idle;
    u32 button;
    s32 cancelled, strobe;
  };
  for (const Case& c : {Case{1600, 0, 0, 0}, Case{1600, kCross, 0, 0}, Case{0, 0, 0, 64}, Case{0, kRight, 1, 64}}) {
    IdleCountdown = c.idle;
    StrobeCountdown = 0;
    LoadScreen_SetParams(0, LOAD_REPLAY, 0);
    LoadScreen_Show();
    script({{0, c.button}});
    const u32 before = vblank_count();
    LoadScreen_WaitForPress();
    EXPECT_LE(vblank_count() - before, 30u) << "one frame, no wait";
    EXPECT_EQ(LoadCancelled, c.cancelled) << c.idle << " " << c.button;
    EXPECT_EQ(StrobeCountdown, c.strobe) << c.idle << " " << c.button;
    EXPECT_EQ(GLoadScreenBack, 0u);
  }
}

}  // namespace
