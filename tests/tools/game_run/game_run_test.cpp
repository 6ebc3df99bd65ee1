// The end-to-end run: the whole program (tools/game_run) on the synthetic game disc, headless and
// deterministic with the scripted pad of tests/data/game_run/pad.txt. Its state trace is compared
// exactly with the one kept in tests/data/game_run/trace.txt (the same file for both programs);
// screenshots of a few ticks are left in the build's artefacts/game_run for a person to look at.
// Damaged variants of the disc end with their clear message and nothing crashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/frontend/card/card.h"
#include "runtime/host/host.h"
#include "runtime/saves/saves.h"
#include "tests/gpu/window/bmp_reader.h"
#include "tests/support/ps1_disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/trace_difference.h"
#include "tests/tools/game_run/road_support.h"

namespace {

// The main menu, the sound levels, the skater select sliding, free skate, the replay of the
// career run, the save's name entry and the two players' split screen.
constexpr const char* kShotTicks = "100,200,400,1732,3748,4068,5428";

// The screenshot file of a tick: "frame" and the tick in five digits.
std::string shot_file(const std::string& tick) { return "frame" + std::string(5 - tick.size(), '0') + tick + ".bmp"; }

}  // namespace

TEST(EndToEnd, TheRoadRunsAndLeavesTheKeptTrace) {
  const std::string dir = test_temp_dir("game_run");
  std::string log;
  const std::string disc = make_synthetic_game_disc(dir, &log);
  ASSERT_FALSE(disc.empty()) << log;
  // In the build folder whatever folder the test runs in.
  const std::string shots = std::string(ZEPT_TOOLS_DIR) + "/../tests/artefacts/game_run";
  host_remove_tree(shots.c_str());
  const std::string trace = dir + "/trace.txt";
  ProgramRun run = run_road(dir, disc, {"--trace", trace}, {"ZEPT_SHOT=" + std::string(kShotTicks), "ZEPT_SHOTDIR=" + shots});
  // The main menu's QUIT ends the program.
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("game_run: "), std::string::npos) << run.output;
  // Every game function the road calls is written.
  EXPECT_EQ(run.output.find("missing function"), std::string::npos) << run.output;

  EXPECT_EQ(compare_with_kept(trace, "trace.txt"), "");
  const std::string kept = read_file(kept_dir() + "trace.txt");
  for (const char* tick : {"00100", "00200", "00400", "01732", "03748", "04068", "05428"})
    EXPECT_FALSE(read_file(shots + "/frame" + tick + ".bmp").empty()) << "no screenshot of tick " << tick;

  // The two players' split screen draws both views: in each half the park covers much of the sky.
  const BmpPicture split = bmp_read(read_file(shots + "/frame05428.bmp"));
  ASSERT_TRUE(split.ok);
  for (int half = 0; half < 2; ++half) {
    const int x0 = half * split.width / 2, x1 = x0 + split.width / 2;
    const uint32_t sky = split.pixel(x0 + split.width / 4, 2);
    int park = 0;
    for (int y = 0; y < split.height; ++y)
      for (int x = x0; x < x1; ++x) park += split.pixel(x, y) != sky;
    EXPECT_GT(park * 5, (x1 - x0) * split.height) << "view " << half + 1 << " is drawn";
  }

  // Without a window (the benchmark's logic and walk) the game runs the same road.
  const std::string unseen = dir + "/unseen.txt";
  ProgramRun headless = run_road(dir + "/unseen", disc, {"--trace", unseen, "--no-window"});
  ASSERT_EQ(headless.exit_code, 0) << headless.output;
  EXPECT_TRUE(read_file(unseen) == kept) << "without a window the trace differs at "
                                         << trace_difference(kept, read_file(unseen));

  // The Data folder that run filled, and no disc: every file, movie and song comes from the
  // folder, and the game runs the same road.
  const std::string alone = dir + "/alone";
  std::filesystem::create_directories(alone);
  std::filesystem::copy(dir + "/unseen/Data", alone + "/Data", std::filesystem::copy_options::recursive);
  const std::string alone_trace = dir + "/alone.txt";
  ProgramRun no_disc = run_road(alone, alone + "/gone.bin", {"--trace", alone_trace, "--no-window"});
  ASSERT_EQ(no_disc.exit_code, 0) << no_disc.output;
  EXPECT_EQ(no_disc.output.find("disc image"), std::string::npos) << no_disc.output;
  EXPECT_TRUE(read_file(alone_trace) == kept) << "without the disc the trace differs at "
                                              << trace_difference(kept, read_file(alone_trace));
}

// The attract demo and the demo replays on the real program, beside the road: the title idles
// until the attract demo plays demoA.rec, its recorded run, to the end, and the main menu comes
// back; it idles too, and square ends the next demo (demoB.rec). Then VIEW VIDEOS, LOAD REPLAY,
// the saved copy of demo B chosen from the list and played to its end, its highlight (the flip)
// played from the replay's menu, Exit, back to the main menu and QUIT. The trace, without a window, is kept in tests/data/game_run/demo_trace.txt; a
// windowed run up to the first demo's ollie leaves its screenshot and the same trace so far.
TEST(EndToEnd, TheAttractDemoAndAReplayFromViewVideosPlayTheirRecordedRuns) {
  const std::string dir = test_temp_dir("game_run_demo");
  std::string log;
  const std::string disc = make_synthetic_game_disc(dir, &log);
  ASSERT_FALSE(disc.empty()) << log;
  ASSERT_TRUE(put_demo_saves(dir + "/game_root", dir + "/Saves"));
  const std::string trace = dir + "/trace.txt";
  const ProgramRun run = run_road(dir, disc, {"--trace", trace, "--no-window"}, {}, "demo_pad.txt");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("game_run: "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("missing function"), std::string::npos) << run.output;
  EXPECT_EQ(compare_with_kept(trace, "demo_trace.txt"), "");
  const std::string kept = read_file(kept_dir() + "demo_trace.txt");

  // In the window: the first demo in the air, and the same ticks.
  constexpr int kShotTick = 1800;
  const std::string shots = std::string(ZEPT_TOOLS_DIR) + "/../tests/artefacts/game_run_demo";
  host_remove_tree(shots.c_str());
  const std::string seen = dir + "/seen.txt";
  const ProgramRun windowed =
      run_road(dir + "/seen", disc, {"--trace", seen},
               {"ZEPT_FRAMES=" + std::to_string(kShotTick), "ZEPT_SHOT=" + std::to_string(kShotTick), "ZEPT_SHOTDIR=" + shots},
               "demo_pad.txt");
  ASSERT_EQ(windowed.exit_code, 0) << windowed.output;
  EXPECT_FALSE(read_file(shots + "/" + shot_file(std::to_string(kShotTick))).empty());
  std::istringstream lines(kept);
  std::string prefix, line;
  while (std::getline(lines, line) && std::atoi(line.c_str()) <= kShotTick) prefix += line + "\n";
  EXPECT_TRUE(read_file(seen) == prefix) << "in the window the trace differs at " << trace_difference(prefix, read_file(seen));
}

// The options' screens and the game credits on the real program: OLLIE rebound to a scripted key
// on PLAYER 1 CONTROLS, DRAW DISTANCE 2X applied on GRAPHICS, GAME CREDITS until cross; the
// Settings.ini left behind holds both changes.
TEST(EndToEnd, TheOptionsKeepTheirChangesAndTheCreditsRun) {
#if defined(_WIN32)
  GTEST_SKIP() << "the settings folder is the user's known folder, which every run shares";
#endif
  const std::string dir = test_temp_dir("game_run_options");
  std::string log;
  const std::string disc = make_synthetic_game_disc(dir, &log);
  ASSERT_FALSE(disc.empty()) << log;
  const std::string shots = std::string(ZEPT_TOOLS_DIR) + "/../tests/artefacts/game_run_options";
  host_remove_tree(shots.c_str());
  const std::string trace = dir + "/trace.txt";
  ProgramRun run = run_road(dir, disc, {"--trace", trace},
                            {"ZEPT_KEYS=256:Q,262:", "ZEPT_FRAMES=1000", "ZEPT_SHOT=200,460,800", "ZEPT_SHOTDIR=" + shots},
                            "options_pad.txt");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string made = read_file(trace);
  for (const char* screen : {"screen=controls", "screen=graphics", "screen=credits"})
    EXPECT_NE(made.find(screen), std::string::npos) << screen;
  const std::string settings = read_file(dir + "/home/Brelmoint/Zeptiva/Settings.ini");
  EXPECT_NE(settings.find("\nDrawDistance = 200\n"), std::string::npos) << settings;
  // Q moved from SPIN LEFT to OLLIE, which gave SPIN LEFT its Space.
  EXPECT_NE(settings.find("\nOllie = Q, Keypad 2\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\nSpinLeft = Space, Keypad 7\n"), std::string::npos) << settings;
}

// The road saves its career run as CAREER A (on the second skater). The next process finds it at
// the title and loads it; with the save's checksum broken it says so, passes over the save and
// starts a new career, and the run goes on to the main menu and QUIT.
TEST(EndToEnd, TheNextProcessLoadsTheSavedCareerAndPassesOverADamagedOne) {
  const std::string dir = test_temp_dir("game_run_saves");
  std::string log;
  const std::string disc = make_synthetic_game_disc(dir, &log);
  ASSERT_FALSE(disc.empty()) << log;
  // The road up to the saved career.
  ProgramRun road = run_road(dir, disc, {"--no-window"}, {"ZEPT_FRAMES=4158"});
  ASSERT_EQ(road.exit_code, 0) << road.output;
  EXPECT_NE(road.output.find("game_run: 4158 ticks ("), std::string::npos) << "a run ZEPT_FRAMES ends writes its figures\n"
                                                                          << road.output;
  const std::string save = dir + "/Saves/Careers/CAREER A.career";
  std::string bytes = read_file(save);
  ASSERT_EQ(bytes.size(), sizeof(SaveHeader) + VIDEO_HEAD_BYTES + CAREER_DATA_BYTES) << road.output;

  // The main menu's line of the next process's trace.
  auto next_process = [&](const char* name) {
    const std::string trace = dir + "/" + name + ".txt";
    ProgramRun run = run_road(dir, disc, {"--no-window", "--trace", trace}, {}, "next_pad.txt");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::istringstream lines(read_file(trace));
    std::string line;
    while (std::getline(lines, line))
      if (line.find(" screen=main-menu ") != std::string::npos) break;
    return std::make_pair(run.output, line);
  };
  const auto [loaded_output, loaded] = next_process("loaded");
  EXPECT_NE(loaded.find(" career_loaded=1 "), std::string::npos) << loaded;
  EXPECT_NE(loaded.find(" chosen=1 "), std::string::npos) << "the saved career's skater\n" << loaded;

  bytes[sizeof(SaveHeader) + CHECKSUM_AT - CARD_HEAD_BYTES] ^= 0x5a;
  ASSERT_TRUE(write_file(save, bytes));
  const auto [damaged_output, fresh] = next_process("damaged");
  EXPECT_NE(damaged_output.find("card: the save CAREER A fails its checksum\n"), std::string::npos) << damaged_output;
  EXPECT_NE(fresh.find(" career_loaded=0 "), std::string::npos) << fresh;
  EXPECT_NE(fresh.find(" chosen=0 "), std::string::npos) << "a new career\n" << fresh;
}

// Each damage of tools/game_image, with what the program must say and how it must end.
struct DamagedRun {
  const char* damage;
  int exit_code;
  const char* message;
  // The message is the game's own printf, which the program prints only with ZEPT_TRACE on.
  bool game_printf = false;
};

TEST(EndToEnd, DamagedDiscsEndWithTheirMessage) {
  const DamagedRun runs[] = {
      {"damaged-skater-model", 1,
       "FATAL: SKATER1.psx is damaged (a model lies past the file). Delete Data\\Manifest.txt to extract the game "
       "files from the disc again."},
      {"four-bit-menu-arrow", 0, "\nNot 8 bits per pixel, is 4 bits per pixel", true},
      {"four-bit-options-picture", 0, "\nNot 8 bits per pixel", true},
      {"options-picture-of-300-colours", 0,
       "frontend: a BMP picture is refused: 300 palette colours, more than the 256 of a palette row"},
      {"options-picture-wider-than-video-memory", 0,
       "frontend: a BMP picture is refused: 1028 words by 2 lines does not fit video memory"},
      {"options-picture-without-width", 0, "frontend: a BMP picture is refused: it is 0x240"},
      {"overlapping-models", 1,
       "FATAL: ZLEVEL.psx is damaged (model 1 overlaps model 0). Delete Data\\Manifest.txt to extract the game "
       "files from the disc again."},
      {"oversized-region", 1,
       "FATAL: Bang(128, 0, 0): the game heap is full: no free block of 1310720 bytes is left for what bits.psx asks "
       "for"},
      {"sprite-past-pack", 1,
       "FATAL: The game asked for bar9.bmp, which is not in the Data folder. Delete Data\\Manifest.txt to extract the "
       "game files from the disc again."},
      {"trigger-offset-past-end", 1,
       "FATAL: LEVEL1_T.trg is damaged (node 42 lies at 4294967280, outside the file's 1538 bytes). Delete "
       "Data\\Manifest.txt to extract the game files from the disc again."},
      {"truncated-level", 1,
       "FATAL: ZLEVEL.psx is damaged (the chunk list has no end tag). Delete Data\\Manifest.txt to extract the game "
       "files from the disc again."},
      {"truncated-options-picture", 0,
       "frontend: a BMP picture is refused: its rows run past its 2048 bytes (height 240)"},
  };
  ProgramRun listed = run_program({tool_program("make_game_disc"), "--damages"});
  ASSERT_EQ(listed.exit_code, 0) << listed.output;
  std::string names;
  for (const DamagedRun& r : runs) names += std::string(r.damage) + "\n";
  EXPECT_EQ(listed.output, names) << "every damage of the synthetic disc has its run here";

  for (const DamagedRun& r : runs) {
    SCOPED_TRACE(r.damage);
    const std::string dir = test_temp_dir(std::string("damaged_") + r.damage);
    std::string log;
    const std::string disc = make_synthetic_game_disc(dir, &log, r.damage);
    ASSERT_FALSE(disc.empty()) << log;
    std::vector<std::string> env = {"ZEPT_FRAMES=2000"};
    if (r.game_printf) env.push_back("ZEPT_TRACE=1");
    ProgramRun run = run_road(dir, disc, {"--no-window"}, env);
    EXPECT_EQ(run.exit_code, r.exit_code) << run.output;
    // The advice names the manifest of the run's own Data folder.
    std::string message = r.message;
    const std::string manifest = "Data\\Manifest.txt";
    if (const std::size_t at = message.find(manifest); at != std::string::npos) {
      std::string path = dir + "/Data/Manifest.txt";
      for (char& c : path)
        if (c == '/' || c == '\\') c = HOST_SEP;
      message.replace(at, manifest.size(), path);
    }
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
  }
}

// The native 3D renderer on the road: the same ticks drawn natively and with ZEPT_RENDER3D=psx
// (the game's emitters through the command processor) leave the same game state and the same
// picture, and a shot with ZEPT_R3D_DUMP writes the faces file of its tick.
TEST(EndToEnd, TheNativeRendererDrawsTheRoadAsTheGamesOwnPathDoes) {
  const std::string dir = test_temp_dir("game_run_r3d");
  std::string log;
  const std::string disc = make_synthetic_game_disc(dir + "/disc", &log);
  ASSERT_FALSE(disc.empty()) << log;
  const std::string tick = "1732";  // in free skate
  // Two ticks of the free-skate skater select, the preview turning and nothing else changing, and
  // two of the two-player skater select, both players' models turning (player 1 took back the
  // skater it starts accepted on).
  const std::string select_a = "1190", select_b = "1250", select2p_a = "4938", select2p_b = "4988";
  auto run = [&](const std::string& name, std::vector<std::string> env) {
    env.insert(env.end(), {"ZEPT_SHOT=" + select_a + "," + select_b + "," + tick + "," + select2p_a + "," + select2p_b,
                           "ZEPT_SHOTDIR=" + dir + "/" + name, "ZEPT_FRAMES=4993", "ZEPT_R3DSTATS=1"});
    return run_road(dir + "/" + name + "_run", disc, {"--trace", dir + "/" + name + ".txt"}, env);
  };
  // Faces that reach behind the camera are dropped by the game's emitters; the native renderer
  // drops them too for the comparison (by default it clips them and draws the rest).
  const ProgramRun native = run("native", {"ZEPT_R3D_DUMP=1", "ZEPT_R3D_NEARDROP=1"});
  ASSERT_EQ(native.exit_code, 0) << native.output;
  EXPECT_NE(native.output.find("[r3d] 3D: native\n"), std::string::npos) << native.output;
  EXPECT_NE(native.output.find(" faces ("), std::string::npos) << native.output;
  auto count = [&](const std::string& what) {
    int n = 0;
    for (std::size_t p = 0; (p = native.output.find(what, p)) != std::string::npos; ++p) ++n;
    return n;
  };
  EXPECT_EQ(count(" no layer\n"), count(", 0 no layer\n")) << "every view has its layer\n" << native.output;
  const ProgramRun game = run("psx", {"ZEPT_RENDER3D=psx"});
  ASSERT_EQ(game.exit_code, 0) << game.output;
  EXPECT_NE(game.output.find("[r3d] 3D: PS1 (ZEPT_RENDER3D=psx)\n"), std::string::npos) << game.output;

  // The renderer never feeds back into the game: the traces are the same.
  EXPECT_TRUE(read_file(dir + "/native.txt") == read_file(dir + "/psx.txt"));

  const BmpPicture a = bmp_read(read_file(dir + "/native/" + shot_file(tick)));
  const BmpPicture b = bmp_read(read_file(dir + "/psx/" + shot_file(tick)));
  ASSERT_TRUE(a.ok && b.ok);
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  const uint32_t background = b.pixel(0, b.height - 1);
  int covered = 0, agree = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const bool p = a.pixel(x, y) != background, q = b.pixel(x, y) != background;
      covered += p || q;
      agree += (p || q) && p == q;
    }
  ASSERT_GT(covered, a.width * a.height / 10) << "the park fills the picture";
  EXPECT_GE(agree * 100, covered * 98) << agree << " of " << covered << " covered pixels agree";
  // Where both cover a pixel, its colour agrees within what the game's path dithers (the
  // native path draws without dithering): each channel within 8 of 255.
  int both = 0, close = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
      if (p == background || q == background) continue;
      ++both;
      int most = 0;
      for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)));
      close += most <= 8;
    }
  EXPECT_GE(close * 100, both * 98) << close << " of " << both << " pixels both paths cover agree in colour";

  // The skater selects' previews turn inside their clipped windows (one player: x 400..583,
  // y 92..314 of the 640x480 screen; two players: player 1's x 79..208 and player 2's x 432..561,
  // y 92..234) and nothing outside them changes, drawn either way.
  struct Window {
    int left, top, right, bottom;
  };
  const auto turns_inside = [&](const std::string& a, const std::string& b, const std::vector<Window>& windows) {
    for (const char* path : {"native", "psx"}) {
      const BmpPicture p = bmp_read(read_file(dir + "/" + path + "/" + shot_file(a)));
      const BmpPicture q = bmp_read(read_file(dir + "/" + path + "/" + shot_file(b)));
      ASSERT_TRUE(p.ok && q.ok) << path << " " << a;
      ASSERT_EQ(p.width, q.width);
      std::vector<int> inside(windows.size());
      int outside = 0, out_left = 640, out_right = -1, out_top = 480, out_bottom = -1;
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
          if (p.pixel(x, y) == q.pixel(x, y)) continue;
          const int sx = x * 640 / p.width, sy = y * 480 / p.height;
          bool in_window = false;
          for (std::size_t i = 0; i < windows.size() && !in_window; ++i) {
            const Window& w = windows[i];
            in_window = sx >= w.left - 2 && sx <= w.right + 2 && sy >= w.top - 2 && sy <= w.bottom + 2;
            inside[i] += in_window;
          }
          if (in_window) continue;
          ++outside;
          out_left = std::min(out_left, sx), out_right = std::max(out_right, sx);
          out_top = std::min(out_top, sy), out_bottom = std::max(out_bottom, sy);
        }
      for (std::size_t i = 0; i < windows.size(); ++i)
        EXPECT_GT(inside[i], 0) << path << " " << a << ": the model turns in window " << i;
      EXPECT_EQ(outside, 0) << path << " " << a << ": pixels changed outside the preview windows, x " << out_left
                            << ".." << out_right << ", y " << out_top << ".." << out_bottom;
    }
  };
  turns_inside(select_a, select_b, {{400, 92, 583, 314}});
  turns_inside(select2p_a, select2p_b, {{79, 92, 208, 234}, {432, 92, 561, 234}});

  // The faces file of the shot tick: the view's projection, then its sorted batches.
  const std::string faces = read_file(dir + "/native/faces0" + tick + ".txt");
  float h = 0, ofx, ofy, near_z;
  int ox, oy;
  ASSERT_EQ(std::sscanf(faces.c_str(), "%g %g %g %g %d %d", &h, &ofx, &ofy, &near_z, &ox, &oy), 6) << faces.substr(0, 200);
  EXPECT_GT(h, 0);
  EXPECT_NE(faces.find("\nF "), std::string::npos) << faces.substr(0, 200);
  EXPECT_TRUE(read_file(dir + "/psx/faces0" + tick + ".txt").empty()) << "only with ZEPT_R3D_DUMP";
}
