// The shell's screens run on a scripted pad: the menu runner's accept before back, menu paths
// that open submenus unseen, entries a missing second pad disables, the option lines and the
// sound levels, the films' conditions, and the loading screens by load kind with their wait.
#include <gtest/gtest.h>

#include <algorithm>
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
// Keeps only which sound was asked for, in order; volumes are the concern of the shell logic
// tests.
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
// Runs in place of the screen flip. It has to look before flipping, while CurDispBuf is still the
// frame just built, and then runs the real flip by calling it directly.
void noting_flip() {
  // A screen is noted once for a run of frames, so the list reads as the order of visits, and
  // coming back to a screen adds it again.
  if (screens().empty() || screens().back() != shell_screen()) screens().push_back(shell_screen());
  // The ordering table is walked as the GPU does it, from its last entry along 24-bit links until
  // 0xFFFFFF. The top bit is put back to make each link an address that can be read.
  for (u32 at = CurDispBuf->ot[DB_OT_ENTRIES - 1] & 0xFFFFFF; at != 0xFFFFFF; at = psx_ref<u32>(at | 0x80000000u) & 0xFFFFFF) {
    const u32 packet = at | 0x80000000u;
    // The tag's top byte is the packet's length, 9 words for a textured quad. The two low bits of
    // the code only choose blending and shading, so they are masked off before comparing with
    // 0x2c.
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
// Takes the place of the box drawing, so a test that installs it sees the call but no box is
// drawn.
void record_box(s32 x, s32 y, s32 w, s32 h, u8 r, u8 g, u8 b) { boxes().push_back({x, y, w, h, r, g, b}); }

class ShellScreens : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    // The font is built by the test's own writer, so the screens have lettering to load without a
    // font from the game.
    use_data_files({{"ingame1.fnt", fnt_build(fnt_test_font(60))}});
    use_scripted_pad();
    sounds().clear();
    screens().clear();
    checks().clear();
    boxes().clear();
    psx_test_redirect(at::SFX_PlayX.address, &record_sound);
    psx_test_redirect(at::Screen_FlipWithHook.address, &noting_flip);
    // The built bytes last only for this statement, so the font is given a copy on the heap.
    Mess_LoadFont(const_cast<char*>("mainf.fnt"), static_cast<char*>(heap_copy(fnt_build(fnt_test_font(60)))), -1,
                  -1, -1);
  }
  // Bits of the scripted pad's button word. They are not the PAD_ constants, which index the
  // button array in Controls.
  static constexpr u32 kUp = 0x10, kDown = 0x40, kCross = 0x4000, kTriangle = 0x1000, kRight = 0x20;
};

const char* kThree[3] = {"GRAFFITI", "TRICK ATTACK", "HORSE"};

TEST_F(ShellScreens, AcceptAndBackInOneFrameAccept) {
  s32 path = 0;
  // Each script entry is a time and the buttons down from then on, so the entry with 0 is the
  // release. Without it the buttons would stay held.
  script({{6, kCross | kTriangle}, {10, 0}});
  // The result is the base, 32, plus the entry counted from 1: the first entry gives 33.
  EXPECT_EQ(Shell_RunMenu(kThree, nullptr, 3, 32, &path, nullptr, nullptr, nullptr, 0), 33);
  EXPECT_EQ(sounds(), (std::vector<s32>{SOUND_ACCEPT}));
  script({{6, kTriangle}, {10, 0}});
  EXPECT_EQ(Shell_RunMenu(kThree, nullptr, 3, 32, &path, nullptr, nullptr, nullptr, 0), MENU_BACK);
  EXPECT_EQ(sounds().back(), SOUND_BACK);
}

TEST_F(ShellScreens, APathOpensCinematicsUnseenAndBackingOutShowsViewVideos) {
  // One back for each of the three menus, each with its release, far enough apart for the next
  // menu to be up and see a new press.
  script({{10, kTriangle}, {14, 0}, {40, kTriangle}, {44, 0}, {70, kTriangle}, {74, 0}});
  // The path's digits are entries taken in turn: 6 opens view-videos from the main menu and 2
  // opens cinematics from there. The outer menus show no frame on the way in, so cinematics heads
  // the list, but backing out still passes through both.
  EXPECT_EQ(Shell_MainMenu(0x620), MENU_BACK);
  EXPECT_EQ(screens(), (std::vector<std::string>{"cinematics", "view-videos", "main-menu"}));
}

TEST_F(ShellScreens, WithoutASecondPadTheTwoPlayerEntriesAreSkipped) {
  script({{10, kDown}, {14, 0}, {30, kCross}, {34, 0}});
  EXPECT_EQ(Shell_MainMenu(0), 3) << "down from CAREER MODE lands on SINGLE SESSION";
  // A single move sound: skipping the disabled entries makes no sound of its own.
  EXPECT_EQ(sounds(), (std::vector<s32>{SOUND_MOVE, SOUND_ACCEPT}));
  const char* options[8] = {"A", "PLAYER 2 CONTROLS", "C", "D", "E", "F", "G", "H"};
  // The constructor is a plain function over memory from CClass_New, so the test itself has to
  // free the menu with vdelete at the end.
  auto* menu = VerticalMenu_VerticalMenu(static_cast<VerticalMenu*>(CClass_New(sizeof(VerticalMenu))), 100, 398, 15,
                                         options, 8, nullptr, nullptr, 0);
  Shell_OptionsCallback(menu);
  EXPECT_EQ(menu->entries[1].disabled, 1);
  vdelete<VTABLE_AT_FRONT_END>(menu);
}

TEST_F(ShellScreens, LeftAndRightSetTheTrickTipsFlagAndItsLine) {
  const char* options[8] = {"A", "B", "C", "tips", "score", "F", "G", "H"};
  // The last argument is the entry selected at the start, here 3, the trick tips line.
  auto* menu = VerticalMenu_VerticalMenu(static_cast<VerticalMenu*>(CClass_New(sizeof(VerticalMenu))), 100, 398, 15,
                                         options, 8, nullptr, nullptr, 3);
  struct Case {
    int button;
    s32 flag;
    const char* line;
  };
  GPrefTrickTips = 0;
  GPrefScoreDisplay = 0;
  // Left chooses "off", stored as 1, and right chooses "on", stored as 0. The second left finds
  // the flag already at 1 and must change nothing and stay silent.
  for (const Case& c : {Case{PAD_MENU_LEFT, 1, "trick tips on <off>"}, Case{PAD_MENU_LEFT, 1, "trick tips on <off>"},
                        Case{PAD_MENU_RIGHT, 0, "trick tips <on> off"}}) {
    sounds().clear();
    const s32 before = GPrefTrickTips;
    // The second pad is pressed here and the first pad further down, as the options take either.
    // The callback clears the press it has used, so nothing after it sees the same press again.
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
  // The stub is a plain function pointer made from a lambda that captures nothing, so the counter
  // has to be static, and is set to 0 again for each run.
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
  // Each level is tried at both ends, where it must stay at 12 or 0, and once in between. The
  // level not selected is held at 5 to show that it is untouched.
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
    // One step is 1365, so the top level gives 12 * 1365 = 16380, just inside the full volume of
    // 0x3fff.
    EXPECT_EQ(GSfxVolume, GPrefSfxLevel * 1365);
    // The volume is that of the level before this press: from 3, right makes the level 4 while
    // this call still sets 3 * 1365 = 4095. The new level is heard from the next call on.
    EXPECT_EQ(GMusicVolume, c.entry == 1 ? c.start * 1365 : 0) << "the music plays while its level is chosen";
  }
  VerticalMenu_select(menu, 1);
  // Stands for a visit whose movie screen is already made, so each accept must reuse it and not
  // add another.
  FmvScreenCount = 1;
  for (int i = 0; i < 3; ++i) {
    Controls[0].button[PAD_ACCEPT].pressed = 1;
    Shell_SoundLevelsCallback(menu);
  }
  EXPECT_EQ(selects, 3) << "each accept starts the sample again";
  EXPECT_EQ(FmvScreenCount, 1u) << "on the one movie screen of the visit";
  vdelete<VTABLE_AT_FRONT_END>(menu);
}

// What the sound levels screen does over one visit, frame by frame: the music volume (the sample
// sounds only while its level is chosen), the menu music track, and the two rows of level dots.
struct SoundLevelsFrame {
  s32 music_volume, track;
  std::vector<std::pair<s32, s32>> dots[2];  // each row's dots: x and grey
};
std::vector<SoundLevelsFrame>& sound_levels_frames() {
  static std::vector<SoundLevelsFrame> f;
  return f;
}
// The movie player's calls in order, as text, so that one comparison checks both their order and
// their arguments.
std::vector<std::string>& movie_calls() {
  static std::vector<std::string> c;
  return c;
}
// Takes the place of the fixture's own flip stub and walks the frame's ordering table in the same
// way. The rows are told apart by height, 204 for the effects and 284 for the music, and a dot's
// red stands for its grey.
void noting_sound_levels_flip() {
  SoundLevelsFrame f{GMusicVolume, GShellMusicTrack, {}};
  for (u32 at = CurDispBuf->ot[4098] & 0xFFFFFF; at != 0xFFFFFF; at = psx_ref<u32>(at | 0x80000000u) & 0xFFFFFF) {
    const u32 packet = at | 0x80000000u;
    if ((psx_ref<u32>(packet) >> 24) != 9 || (psx_ref<P_TAG>(packet).code & ~3) != 0x2c) continue;
    const POLY_FT4& q = psx_ref<POLY_FT4>(packet);
    if (q.y0 == 204 || q.y0 == 284) f.dots[q.y0 == 204 ? 0 : 1].push_back({q.x0, q.r0});
  }
  // Drawing order need not run from left to right, so the dots are sorted by x before they are
  // compared.
  for (auto& row : f.dots) std::sort(row.begin(), row.end());
  // Frames without dots are kept too, because the volume is followed over every frame.
  sound_levels_frames().push_back(f);
  Screen_FlipWithHook();
}

TEST_F(ShellScreens, TheSoundLevelsScreenSetsBothLevelsPlaysTheSampleAndGoesBackToTheOptions) {
  sound_levels_frames().clear();
  movie_calls().clear();
  psx_test_redirect(at::Screen_FlipWithHook.address, &noting_sound_levels_flip);
  psx_test_redirect(at::GameFMV_SelectStream.address, +[](s32 n) -> u32 {
    movie_calls().push_back("stream " + std::to_string(n));
    return 0;
  });
  psx_test_redirect(at::GameFMV_StartFMV.address, +[](s32) {
    // The count is read at the moment of the start, which shows that the movie screen was made
    // beforehand.
    movie_calls().push_back("start on " + std::to_string(FmvScreenCount) + " screen");
  });
  psx_test_redirect(at::GameFMV_StopFMV.address, +[] {
    movie_calls().push_back("stop");
    // Selecting and starting are only noted, but the stop is also carried out, by a direct call
    // that does not come back to this stub.
    GameFMV_StopFMV();
  });
  PREMgr_Create();  // the dots' pictures come from the shell's sprite pack
  GPrefSfxLevel = 5;
  GPrefMusicLevel = 5;
  GShellMusicTrack = SOUND_MENU_MUSIC;
  FmvScreenCount = 0;
  // Right on SFX LEVEL, down to MUSIC LEVEL and left twice, accept there (the sample starts
  // again), down to BACK TO OPTIONS and accept.
  constexpr u32 kLeft = 0x80;
  script({{10, kRight}, {14, 0}, {30, kDown}, {34, 0}, {50, kLeft}, {54, 0}, {70, kLeft}, {74, 0},
          {90, kCross}, {94, 0}, {110, kDown}, {114, 0}, {130, kCross}, {134, 0}});
  EXPECT_EQ(Shell_SoundLevelsScreen(0), MENU_BACK);
  EXPECT_EQ(GPrefSfxLevel, 6);
  EXPECT_EQ(GPrefMusicLevel, 3);
  EXPECT_EQ(GSfxVolume, 6 * 1365);
  EXPECT_EQ(GMusicVolume, 3 * 1365) << "the menus' music plays at the new level";
  EXPECT_EQ(GShellMusicTrack, SOUND_MENU_MUSIC);
  EXPECT_EQ(std::count(sounds().begin(), sounds().end(), SOUND_ACCEPT), 2) << "the SFX step and the accept at BACK";
  // The sample starts on one movie screen, again after the accept, and stops at the exit (a
  // file load stops a movie too: repeated stops count once).
  std::vector<std::string> movie;
  // Stops before the first stream are dropped and repeated ones become one. The order of the tests
  // matters: back() is reached only for a stop, and a stop gets that far only when the list is not
  // empty.
  for (const std::string& call : movie_calls())
    if ((!movie.empty() || call != "stop") && !(call == "stop" && movie.back() == "stop")) movie.push_back(call);
  EXPECT_EQ(movie, (std::vector<std::string>{"stream 2", "start on 1 screen", "stop", "stream 2", "start on 1 screen",
                                             "stop"}));
  EXPECT_EQ(GShellFileSet, 11) << "the options' files and picture are back";

  // The music volume frame by frame, each value once per run of frames: silent on SFX LEVEL, the
  // level's volume on MUSIC LEVEL (the sample's restart silent for its frame), silent again on
  // BACK TO OPTIONS.
  ASSERT_FALSE(sound_levels_frames().empty());
  std::vector<s32> volumes;
  for (const SoundLevelsFrame& f : sound_levels_frames()) {
    EXPECT_EQ(f.track, -1) << "no menu music while the screen is up";
    if (volumes.empty() || volumes.back() != f.music_volume) volumes.push_back(f.music_volume);
  }
  EXPECT_EQ(volumes, (std::vector<s32>{0, 5 * 1365, 4 * 1365, 3 * 1365, 0, 3 * 1365, 0}));
  // The screen's last frame: twelve dots a row, 24 apart from x 206, bright below the level.
  const auto last = std::find_if(sound_levels_frames().rbegin(), sound_levels_frames().rend(),
                                 [](const SoundLevelsFrame& f) { return !f.dots[0].empty(); });
  ASSERT_NE(last, sound_levels_frames().rend());
  for (s32 row = 0; row < 2; ++row) {
    const s32 level = row == 0 ? 6 : 3;
    std::vector<std::pair<s32, s32>> expected;
    // The rows run from x 206 to 206 + 24 * 11 = 470. At level 6 the dots up to x 326 have grey
    // 128 and those from 350 on have 32.
    for (s32 i = 0; i < 12; ++i) expected.push_back({206 + 24 * i, i < level ? 128 : 32});
    EXPECT_EQ(last->dots[row], expected) << "row " << row;
  }
}

TEST_F(ShellScreens, FilmsNeedThreeGoldsInTheFirstNineLevelsAndBailsAnyMedalOnTheNinth) {
  std::memset(CareerData.records, 0, sizeof CareerData.records);
  // Skater 0: two golds and one on the tenth level; skater 1: three golds.
  for (s32 l : {0, 4, 9}) CareerData.records[0].levels[l] = (1 << MEDAL_GOLD);
  // The low five bits are tapes, not medals. They are set here to show that a gold is still
  // counted with them beside it.
  for (s32 l : {1, 2, 8}) CareerData.records[1].levels[l] = (1 << MEDAL_GOLD) | 0x1f;
  script({{10, kDown}, {14, 0}, {30, kCross}, {34, 0}});
  // 1571 is 0x623, entry 3. Entry 2 is passed over because skater 0's third gold lies at index 9,
  // outside the nine levels that count.
  EXPECT_EQ(Shell_CinematicsMenu(0), 1571) << "down from INTRO skips GAVO DASK";
  struct Case {
    u8 ninth;
    s32 result;
  };
  s32 counts[11] = {};
  // 25207 is 0x6277, entry 7. A bronze or a silver is enough for it, but all five tapes without a
  // medal are not, and the same presses then end in MENU_BACK.
  for (const Case& c : {Case{(1 << MEDAL_BRONZE), 25207}, Case{(1 << MEDAL_SILVER), 25207}, Case{0x1f, MENU_BACK}}) {
    std::memset(CareerData.records, 0, sizeof CareerData.records);
    // The medal belongs to skater 7, so it need not be the first skater's.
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
  // A file set of -1 means that none was loaded. A career load turns into a competition by its
  // level and shows set 6, while a load asked for as LOAD_COMPETITION shows nothing at all. A
  // replay has the strip but no prompt, as it does not wait for a button.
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
    // Each pass starts with no file set and no sprites, so what is found afterwards was made by
    // this load.
    GShellFileSet = -1;
    GLoadScreenPress = GLoadScreenBack = 0;
    LoadScreen_SetParams(c.level, c.kind, 0);
    LoadScreen_Show();
    EXPECT_EQ(GShellFileSet, c.file_set) << c.kind << " " << c.level;
    EXPECT_EQ(GLoadScreenKind, c.kind_after) << c.kind << " " << c.level;
    EXPECT_EQ(GLoadScreenPress != 0, c.press) << c.kind << " " << c.level;
    EXPECT_EQ(GLoadScreenBack != 0, c.strip) << c.kind << " " << c.level;
    // LoadScreen_WaitForPress, which removes the prompt, is not run here, so the sprites are freed
    // by hand and their handles set to 0 for the next pass.
    for (u32* s : {&GLoadScreenPress, &GLoadScreenBack, &GLoadScreenCheck}) {
      vdelete<VTABLE_AT_FRONT_END>(psx_ptr<void>(*s));
      *s = 0;
    }
    Shell_FreeFileSet();
  }
}

TEST_F(ShellScreens, ACareerLevelChecksItsCollectedTapes) {
  std::memset(CareerData.records, 0, sizeof CareerData.records);
  // 0x0a has bits 1 and 3 set, counted from 0. The marks lie two places apart, at 65 and 117,
  // which makes 26 lines a place.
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
  // Back plays sound 2, draws one box and leaves the strobe alone. Accept plays sound 6, sets the
  // strobe to 64 and draws no box; only an accepted career load also marks the career as present.
  for (const Case& c : {Case{kTriangle, LOAD_PLAIN, 1, 2, 0, 0}, Case{kCross, LOAD_PLAIN, 0, 6, 64, 0},
                        Case{kTriangle, LOAD_CAREER, 1, 2, 0, 0}, Case{kCross, LOAD_CAREER, 0, 6, 64, 1}}) {
    sounds().clear();
    boxes().clear();
    StrobeCountdown = 0;
    GCareerPresent = 0;
    LoadScreen_SetParams(0, c.kind, 0);
    LoadScreen_Show();
    // The button goes down some time after the start, so the wait has to run for a while and then
    // notice a new press.
    script({{20, c.button}, {24, 0}});
    LoadScreen_WaitForPress();
    EXPECT_EQ(LoadCancelled, c.cancelled) << c.button << " " << c.kind;
    EXPECT_EQ(sounds(), (std::vector<s32>{c.sound})) << c.button << " " << c.kind;
    EXPECT_EQ(StrobeCountdown, c.strobe) << c.button << " " << c.kind;
    EXPECT_EQ(GCareerPresent, c.career) << c.button << " " << c.kind;
    ASSERT_EQ(boxes().size(), c.cancelled ? 1u : 0u);
    if (c.cancelled) {
      // Width and height are packed into one number, 512240, so a single check covers the whole
      // screen.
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
  // An IdleCountdown of 0 makes the replay a demo: it gets the strobe, and a held button cancels
  // it. With the countdown running the same load ignores the button and leaves the strobe at 0.
  for (const Case& c : {Case{1600, 0, 0, 0}, Case{1600, kCross, 0, 0}, Case{0, 0, 0, 64}, Case{0, kRight, 1, 64}}) {
    IdleCountdown = c.idle;
    StrobeCountdown = 0;
    LoadScreen_SetParams(0, LOAD_REPLAY, 0);
    LoadScreen_Show();
    script({{0, c.button}});
    const u32 before = vblank_count();
    LoadScreen_WaitForPress();
    // The bound leaves room for the work around the one frame, yet is far too short for a wait
    // that needs a press.
    EXPECT_LE(vblank_count() - before, 30u) << "one frame, no wait";
    EXPECT_EQ(LoadCancelled, c.cancelled) << c.idle << " " << c.button;
    EXPECT_EQ(StrobeCountdown, c.strobe) << c.idle << " " << c.button;
    // The strip is removed even though there was no wait.
    EXPECT_EQ(GLoadScreenBack, 0u);
  }
}

}  // namespace
