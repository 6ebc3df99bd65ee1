// The roads: short runs of the real program on the synthetic disc, a mode or a group of screens
// each, every one its own process without a window, driven by its own pad script
// (tests/data/game_run/NAME_pad.txt) and compared tick by tick with its own kept trace
// (tests/data/game_run/NAME_trace.txt), on both programs. A road is added with one row of
// kRoads, its pad script and its trace (tools/game_run/README.md says how).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "runtime/host/host.h"
#include "tests/support/ps1_disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/trace_difference.h"
#include "tests/tools/game_run/road_support.h"
#include "tools/make_career_image/career_image_writer.h"

namespace {

// ZEPT_INPUT reads at most this many entries; the rest of a longer script would be lost.
constexpr int kPadEntriesMax = 256;

struct Road {
  const char* name;  // NAME_pad.txt and NAME_trace.txt
  std::vector<std::string> env = {};  // on top of run_road's
  // Prepares the run's folder after the disc is made (null: nothing): the disc's root folder and
  // the saves folder.
  bool (*prepare)(const std::string& disc_root, const std::string& saves) = nullptr;
  // Judges the saves folder and the program's output after the run (null: nothing): "" when they
  // are as the road leaves them, else what is wrong.
  std::string (*check)(const std::string& saves, const std::string& output) = nullptr;
};

// The career the competition road loads at the title (a save in the saves folder): the first
// skater's, with the eighteen tapes that open the second arena (all five of the first three
// levels and three of the fifth).
SCareerData career_with_tapes() {
  SCareerData c = career_image_new();
  SCareerRecord& r = c.records[0];
  r.levels[0] = r.levels[1] = r.levels[2] = 0x1f;
  r.levels[4] = 0x07;
  r.tapes = 18;
  return c;
}
bool put_career_with_tapes(const std::string&, const std::string& saves) {
  return put_career_save(saves, "ROADS", career_with_tapes());
}
// The same career with the gold medals of the first and third arenas too, whose result screens
// it has left: a gold in the second arena is the last medal.
bool put_career_with_two_golds(const std::string&, const std::string& saves) {
  SCareerData c = career_with_tapes();
  SCareerRecord& r = c.records[0];
  for (const s32 arena : {3, 8}) {
    r.levels[arena] |= 1 << MEDAL_GOLD;
    c.results_left[0] |= 1u << arena;
  }
  r.gold = 2;
  return put_career_save(saves, "ROADS", c);
}

// The career the screen road loads at the title: the first skater's, with the two tapes of the
// first level that open the second, the movie level.
bool put_career_with_two_tapes(const std::string&, const std::string& saves) {
  SCareerData c = career_image_new();
  c.records[0].levels[0] = 0x03;
  c.records[0].tapes = 2;
  return put_career_save(saves, "ROADS", c);
}

// The same career with a bronze in the first arena and a silver in the third, whose result
// screens it has left: any medal in the second arena is the third.
bool put_career_with_two_medals(const std::string&, const std::string& saves) {
  SCareerData c = career_with_tapes();
  SCareerRecord& r = c.records[0];
  r.levels[3] |= 1 << MEDAL_BRONZE;
  r.levels[8] |= 1 << MEDAL_SILVER;
  c.results_left[0] |= 1u << 3 | 1u << 8;
  r.bronze = r.silver = 1;
  return put_career_save(saves, "ROADS", c);
}

// A fresh career whose first level's table ends low (4000 down to 1500, then 300 and 100): a run
// of a few hundred points makes it, the entries below it moving down one place.
bool put_career_with_low_scores(const std::string&, const std::string& saves) {
  SCareerData c = career_image_new();
  static constexpr u32 kScores[HIGH_SCORE_ENTRIES] = {4000, 3500, 3000, 2500, 2000, 1500, 300, 100};
  for (s32 i = 0; i < HIGH_SCORE_ENTRIES; ++i) c.high_scores[0][i].score = kScores[i];
  return put_career_save(saves, "ROADS", c);
}

// A career whose first skater holds the five tapes that open the third level, the level select's
// cursor left on it.
bool put_scripted_level_career(const std::string&, const std::string& saves) {
  SCareerData career = career_image_new();
  career.records[0].tapes = 5;
  career.level_cursor = 2;
  return put_career_save(saves, "SCRIPTED", career);
}

// A career whose first skater holds the thirteen tapes that open the car level (the level table's
// sixth row), the level select's cursor left on it.
bool put_car_level_career(const std::string&, const std::string& saves) {
  SCareerData career = career_image_new();
  career.records[0].tapes = 13;
  career.level_cursor = 5;
  return put_career_save(saves, "CARS", career);
}

// A career whose first skater holds the first arena's bronze, the medal that opens the van level
// (the level table's fifth row), the level select's cursor left on it.
bool put_van_level_career(const std::string&, const std::string& saves) {
  SCareerData career = career_image_new();
  SCareerRecord& r = career.records[0];
  r.levels[3] |= 1 << MEDAL_BRONZE;
  r.bronze = 1;
  career.results_left[0] |= 1u << 3;
  career.level_cursor = 4;
  return put_career_save(saves, "VANS", career);
}

// A career whose second and third skaters hold the golds of the three arenas, whose result
// screens they have left: the cinematics menu opens their films.
bool put_career_with_films(const std::string&, const std::string& saves) {
  SCareerData c = career_image_new();
  for (const s32 skater : {1, 2}) {
    SCareerRecord& r = c.records[skater];
    for (const s32 arena : {3, 6, 8}) {
      r.levels[arena] |= 1 << MEDAL_GOLD;
      c.results_left[skater] |= 1u << arena;
    }
    r.gold = 3;
  }
  return put_career_save(saves, "ROADS", c);
}

// A career whose sixth to ninth skaters hold the golds of the three arenas and whose tenth holds
// two: the second cinematics page opens the films of the four (the tenth's stays locked), and
// the golds on the ninth level open the bails' film.
bool put_career_with_more_films(const std::string&, const std::string& saves) {
  SCareerData c = career_image_new();
  for (const s32 skater : {5, 6, 7, 8, 9}) {
    SCareerRecord& r = c.records[skater];
    for (const s32 arena : {3, 6, 8}) {
      if (skater == 9 && arena == 8) continue;
      r.levels[arena] |= 1 << MEDAL_GOLD;
      c.results_left[skater] |= 1u << arena;
      r.gold += 1;
    }
  }
  return put_career_save(saves, "ROADS", c);
}

// Seven careers for the options' LOAD DATA, more than its list shows at once: "CARD A" to
// "CARD E", of which the title takes "CARD A" (saved last: its save counter is the highest),
// "ODD", whose sound levels and HORSE word lie outside their ranges, and "BROKEN", whose checksum
// is broken. They are given one time, so the list orders them by name. Beside them the replay
// "ODD": the disc's first demo, its header saying it was played by three players.
bool put_card_saves(const std::string& disc_root, const std::string& saves) {
  std::string replay = disc_replay(disc_root, "DEMOA.REC");
  if (replay.empty()) return false;
  const s16 three = 3;
  std::memcpy(replay.data() + REPLAY_SETUP_AT, &three, sizeof three);
  if (!put_replay_save(saves, "ODD", replay)) return false;
  SCareerData c = career_image_new();
  for (const char* name : {"CARD B", "CARD C", "CARD D", "CARD E"})
    if (!put_career_save(saves, name, c)) return false;
  if (!put_career_save(saves, "BROKEN", c, true)) return false;
  SCareerData odd = c;
  odd.sfx_level = -3;
  odd.music_level = 40;
  odd.horse_length = 99;
  if (!put_career_save(saves, "ODD", odd)) return false;
  c.save_counter = 2;
  if (!put_career_save(saves, "CARD A", c)) return false;
  for (const auto& entry : std::filesystem::directory_iterator(saves + "/Careers"))
    std::filesystem::last_write_time(entry.path(), std::filesystem::file_time_type(std::chrono::hours(24 * 365 * 30)));
  return true;
}

// A career save "A" whose checksum is broken: the title passes over it, so the session has no
// career of its own, and a career saved as "A" asks to overwrite it.
bool put_broken_career_a(const std::string&, const std::string& saves) {
  return put_career_save(saves, "A", career_image_new(), true);
}

// The card saves road's career "A" with a folder in the place of its temporary file, so that no
// career can be saved as "A", and a file in the place of the replays' folder, so that no replay
// can be saved at all. A copy of "A" is kept beside the saves folder for the check.
bool put_unwritable_saves(const std::string& disc_root, const std::string& saves) {
  if (!put_broken_career_a(disc_root, saves)) return false;
  std::error_code error;
  std::filesystem::create_directories(saves + "/Careers/A.career.tmp", error);
  std::filesystem::copy_file(saves + "/Careers/A.career", saves + "/../A.career.before", error);
  return !error && write_file(saves + "/Replays", "in the way of the replays' folder\n");
}
// Every save failed and said so; "A" and the file in the way are as they were, and no temporary
// file is left.
std::string saves_left_unwritten(const std::string& saves, const std::string& output) {
  std::string wrong;
  if (read_file(saves + "/Careers/A.career") != read_file(saves + "/../A.career.before")) wrong += "A changed; ";
  if (read_file(saves + "/Replays") != "in the way of the replays' folder\n") wrong += "Replays changed; ";
  for (const auto& entry : std::filesystem::directory_iterator(saves + "/Careers"))
    if (entry.path().filename() != "A.career" && entry.path().filename() != "A.career.tmp")
      wrong += entry.path().filename().string() + " was left; ";
  if (output.find("saves: saved") != std::string::npos) wrong += "a save was written; ";
  // The career's two saves and the replay's each refused where its temporary file would go.
  const struct {
    std::string file;
    int times;
  } refusals[] = {{"A.career.tmp", 2}, {"VIDEO A.replay.tmp", 1}};
  for (const auto& [file, times] : refusals) {
    int refused = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      if (line.ends_with('\r')) line.pop_back();
      refused += line.starts_with("saves: cannot write ") && line.ends_with(file);
    }
    if (refused != times) wrong += file + " refused " + std::to_string(refused) + " times; ";
  }
  return wrong;
}

// gtest names the road by its name in its messages.
void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

const Road kRoads[] = {
    // The pause menu's screens in a single session: the sound levels, the cheats typed with L1
    // held (skip to restart and back off), the restart list and a restart taken from it.
    {"pause"},
    // The films of VIEW VIDEOS (passed over: the disc has none), the music list over its music
    // video, the options' rows and LOAD DATA with no career on the card.
    {"videos"},
    // The skater in free skate, runs started again with Retry: the grinds of every direction over
    // the rail gap, flips, grabs held and let go, the trick set's flips, a special earned and
    // done, a fast plant, and the bails of an unfinished flip and of a grab held into the landing.
    {"tricks"},
    // The pause menu's cheat codes, each typed with L1 held: slow motion on and off, max stats,
    // big heads, levels unlocked, all tapes, the two skater cheats and the hidden skater's
    // unlock; the run goes on with the skater cheat's attributes drawn beside the panel.
    {"cheats"},
    // A HORSE game to its last letter: the word editor shortens the word to HOR, the turn screens,
    // each player on its own pad, a score set, a switch, a push, a set of no score, and the
    // letters to the lost game.
    {"horse"},
    // A graffiti round: a lost controller asked back, a tag on the floor, the other player's steal
    // of it, and the round's winner with both players' tallies.
    {"graffiti"},
    // A career competition of three heats: the camera's intro with the marquee, each heat's
    // judges and standings with the heat's replay behind them, the competition menu and its
    // replay menu, and the medal of the result screen, recorded in the career.
    {"competition", {}, put_career_with_tapes},
    // The fifth skater: a special in the air, a special grind, the ollie off a rail, a special
    // flip landed unfinished, a grind balanced against its lean and a flip held into the landing.
    {"grinds"},
    // The rail along the quarter pipes' lips: a special hand plant, a boardslide along the lip, a
    // stop with down held, and a hand plant held too long into the head-first bail.
    {"lips"},
    // The fourth skater's trick set and specials: its three specials, its 360 FLIP and FINGER
    // FLIP in the quarter pipe's air, each run opened by its VARIAL off the rail.
    {"sets"},
    // Free skate on the movie level: a movie playing on its screen's texture, held while the game
    // is paused, the water over the floor with the skater's splash and ripples, and the renderer's
    // kinds of level item (cut at the water line, reflection-mapped, lit, turned and scaled,
    // see-through without fog).
    {"screen", {}, put_career_with_two_tapes},
    // A competition left after its first heat and lost, the end-of-run menu's restart of it, and
    // its gold, the career's last medal: the closing screen of all golds (the closing films are
    // passed over), the career saved over its save, and the credits.
    {"competition_end", {}, put_career_with_two_golds},
    // A competition of one flip a heat: a lesser medal, the career's third, and the closing
    // screen of three medals that are not all golds.
    {"competition_medals", {}, put_career_with_two_medals},
    // A single session's run that makes the first level's table: the initials typed letter by
    // letter into the new entry, and a second run's entry offered the same initials.
    {"high_score", {}, put_career_with_low_scores},
    // The scripted level in free skate: bouncy boxes knocked flying, platforms moved by their
    // scripts, script runners using the script commands and variables, a command point's list
    // pulsed, signalled, hidden and killed, effects, pick-ups and the skater sent back to the start;
    // the level's song started as a movie, and scripts that end in a fault.
    {"scripted", {}, put_scripted_level_career},
    // The kicker's short air after an ollie from its launch face with a button spin in the air
    // after it, and a jump off the ridable wall.
    {"kicker"},
    // Landings across the board at speed, on the slope behind the wall: the sideways bail's fast
    // fall and slide, and the side-impact bail.
    {"slope"},
    // The two-player selects: both carousels turned both ways (a skater refused where the other
    // player stands, a choice taken back), both players' board columns scrolled and changed, a
    // locked deck refused and a scroll turned back by the accept, a locked level refused, and each
    // screen left backwards to the main menu.
    {"select_2p"},
    // The memory-card screens' loads: the options' LOAD DATA list scrolled both ways, a career
    // whose checksum fails ("load failed" in the message box), a career whose values are out of
    // range loaded and mended ("load completed"), the list left with triangle, and LOAD REPLAY of
    // a replay that cannot be played.
    {"card_load", {}, put_card_saves},
    // The options' GRAPHICS screen (every row changed and the display change undone from its
    // countdown) and both players' controls screens (the device row, the switches, a refused
    // binding, the bindings reset, a key cleared with Delete and bound again). It leaves the
    // settings file as it found it: under Wine every run shares it.
    {"graphics_controls", {"ZEPT_KEYS=1340:Delete,1344:,1386:W,1390:"}},
    // The memory-card screens' saves in a session with no career of its own: the name entry's
    // letters and cursor, left with triangle; a career saved over a save of the same name after
    // the overwrite question's no and yes; and a replay saved under the first free default name.
    {"card_save", {}, put_broken_career_a},
    // The one-player board and level selects' locks in a single session and in a new career (a
    // locked deck refused, the level select's locked rows and what unlocks them) and each select
    // left backwards.
    {"select_1p"},
    // Free skate with the frame-rate read-out switched on (the debug switch poked at every tick):
    // the read-out drawn in the small sprite font on its dark box, 30 frames a second, and 45 for
    // the frame after each close of the pause menu.
    {"fps", {"ZEPT_POKE=" + std::to_string(ShowFPS_addr) + ":1"}},
    // The memory-card screens' saves when nothing can be written (a folder in the way of the
    // career's temporary file, a file in the way of the replays' folder): "save failed" after the
    // tape award's save, the end-of-run menu's and the replay menu's, each back to the screen that
    // asked, the career still unsaved when the run is left, and the old save as it was.
    {"save_fails", {}, put_unwritable_saves, saves_left_unwritten},
    // The controls screen's capture of a key left to run out (the pad's buttons bind nothing, and
    // with no key pressed the row shows its binding again), and the reset from that screen.
    {"controls_wait"},
    // A career run's end-of-run menu's "Tape Challenges", which starts the same level again at
    // once; its second tape opens the second level, and Quit offers to save the career.
    {"relaunch"},
    // The ways back of the shell's and the level's menus in a single session: the main menu back
    // to the title, the sound levels and the replay menu left with triangle, Quit's "Are you
    // sure?" answered no, the end-of-run menu's Equipment Select, and a level left by holding
    // START+SELECT.
    {"menu_backs"},
    // The pause menu's restart list left with triangle, and the skip-to-restart cheat switched
    // off while its line is the selected one: the selection moves on to the next line.
    {"restart_list"},
    // The one-player skater select of a career with tapes: five presses in a row turn the
    // carousel five times, round past the first skater, and a skater with no tape of the career
    // yet blinks "start" and its name; a new skater taken, and the way back to the main menu.
    {"skater_turns", {}, put_career_with_two_tapes},
    // A HORSE game ended from its pause menu's "End Game" in the first player's first turn.
    {"horse_end"},
    // A career run on the car level: a trick landed on the floor darkens it, a taxi driving its
    // path across the start's line knocks the skater off the board (the car bail), the skater gets
    // up and rides on, and the level's goal boxes it knocks are each counted once they have come
    // to rest.
    {"car", {}, put_car_level_career},
    // The ridable wall met in the air without the grind button: the skater bounces off its face.
    {"wall_bounce"},
    // A competition heat ended by the bail of a long combo, which the crowd cheers a little and
    // groans at, and the competition left from its menu.
    {"crowd", {}, put_career_with_tapes},
    // The ridable wall met with the grind button held in the middle of a KICKFLIP: the wall ride
    // is a bail.
    {"wall_ride_bail"},
    // A van parked under the skater's flight from the start: the skater coming down onto its roof
    // scores the car plant and is thrown up again.
    {"van", {}, put_van_level_career},
    // A competition heat ended by the bail of a combo of one flip, at which the crowd groans softly.
    {"crowd_groan", {}, put_career_with_tapes},
    // Two skaters' films of the cinematics menu, full screen: one of version-2 frames in 24-bit
    // pixels, one with a frame whose bit stream breaks off and a frame too large for its buffer.
    {"films", {}, put_career_with_films},
    // The second cinematics page's films: one left with triangle as it plays, one that ends when
    // its stream runs dry before the frame its table names, one of the whole screen in 24-bit
    // pixels, one whose buffers the heap cannot hold and the bails' film the disc lacks, both
    // passed over.
    {"more_films", {}, put_career_with_more_films},
    // The levels-unlocked cheat typed in a single session's pause menu: the level select then
    // takes a locked level (its cross still refused by the sound) and plays it.
    {"levels_unlocked"},
    // A graffiti round on the scripted level, whose stage hand pulses the level's trick objects:
    // a pulse repeats the last tag on them without a tally, and a steal takes only counted tags.
    {"graffiti_pulse", {}, put_scripted_level_career},
    // Three rounds of trick attack, each started again with the end-of-run menu's Retry: one that
    // player one wins, one that player two wins and a draw.
    {"trick_attack_wins"},
    // Three graffiti rounds whose tallies carry on: one that player one wins, a tie that counts
    // nothing, and one that player two wins, whose streak turns from -1 to 1.
    {"graffiti_wins"},
    // A career run left to its end by time: the clock's last ten seconds blinking and beeping, 0:00,
    // and the end of the run by itself (the tape award, the results, the end-of-run menu).
    {"time_up"},
    // A competition of three heats each skated its own way, the first ended by time: the heats'
    // scores differ, and each total is the best two of the three.
    {"competition_heats", {}, put_career_with_tapes},
    // A HORSE game played to the whole word: player 2 collects H, O, R, S and E (player 1 one
    // letter) and loses.
    {"horse_word"},
    // A graffiti round left to its end by time and ended again from the pause menu during the
    // run-end countdown: the round is counted once.
    {"graffiti_time_up"},
};

// The builds on which a windowed run costs several times what it costs in the Linux program's:
// the Windows program under Wine, and the program with the sanitizers.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROADS_SANITIZED 1
#endif
#endif
#if defined(_WIN32) || defined(ROADS_SANITIZED) || defined(__SANITIZE_ADDRESS__)
constexpr bool kSlowWindowedRuns = true;
#else
constexpr bool kSlowWindowedRuns = false;
#endif

// The renderers a road's screen check runs with: both in the Linux program, and on the slower
// builds one a road, the native 3D renderer for the roads at even places of kRoads and the
// console's own path for the others, so that each renderer checks every other road there.
// ZEPT_SCREEN_CHECK_ROADS=0 runs none, =2 both on every build.
std::vector<const char*> screen_check_renderers(const Road& road) {
  const char* choice = std::getenv("ZEPT_SCREEN_CHECK_ROADS");
  if (choice && std::strcmp(choice, "0") == 0) return {};
  if (!kSlowWindowedRuns || (choice && std::strcmp(choice, "2") == 0)) return {"native", "psx"};
  std::size_t place = 0;
  while (place < std::size(kRoads) && std::strcmp(kRoads[place].name, road.name) != 0) ++place;
  return {place % 2 == 0 ? "native" : "psx"};
}

class Roads : public ::testing::TestWithParam<Road> {};

TEST_P(Roads, RunToTheirEndAndLeaveTheirKeptTraces) {
  const Road& road = GetParam();
  const std::string pad = std::string(road.name) + "_pad.txt";
  ASSERT_LE(pad_script_entries(pad), kPadEntriesMax) << pad << ": split the road in two";
  const std::string dir = test_temp_dir(std::string("road_") + road.name);
  std::string log;
  const std::string disc = make_synthetic_game_disc(dir, &log);
  ASSERT_FALSE(disc.empty()) << log;
  if (road.prepare) {
    ASSERT_TRUE(road.prepare(dir + "/game_root", dir + "/Saves"));
  }
  const std::string trace = dir + "/trace.txt";
  const ProgramRun run = run_road(dir, disc, {"--trace", trace, "--no-window"}, road.env, pad);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("game_run: "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("missing function"), std::string::npos) << run.output;
  EXPECT_EQ(compare_with_kept(trace, std::string(road.name) + "_trace.txt"), "");
  if (road.check) {
    EXPECT_EQ(road.check(dir + "/Saves", run.output), "") << run.output;
  }
  // In a window, every string drawn is on the screen where it was drawn.
  for (const char* renderer : screen_check_renderers(road)) {
    SCOPED_TRACE(renderer);
    const std::string seen = dir + "/" + renderer;
    const std::string shots = screen_check_dir(road.name, renderer);
    host_remove_tree(shots.c_str());
    std::filesystem::create_directories(seen);
    if (road.prepare) {
      ASSERT_TRUE(road.prepare(dir + "/game_root", seen + "/Saves"));
    }
    std::vector<std::string> env = road.env;
    for (const std::string& e : screen_check_env(shots, renderer)) env.push_back(e);
    const ProgramRun windowed = run_road(seen, disc, {"--trace", seen + "/trace.txt"}, env, pad);
    ASSERT_EQ(windowed.exit_code, 0) << windowed.output;
    EXPECT_EQ(screen_check_failures(windowed.output), "") << "the pictures are in " << shots;
  }
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, Roads, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// A road and the strings its font code notes as drawn but leaves off the screen, or draws inside
// a draw area of one pixel in the buffer's corner.
struct HiddenText {
  const char* road;
  const char* hidden;
  const char* hidden_font;
  const char* clipped;  // null: none
  bool (*prepare)(const std::string& game_root, const std::string& saves);
};

// The screen check of a road fails when a string it draws is not on the screen: the pause road
// with its pause menu's "Sound Levels" line left off the screen and its "Retry" line drawn inside
// that draw area; the videos road with a line of the music credits left off, and the
// competition_end road with a line of the game credits, whose loop shows each frame only once the
// next is drawn. The check reports those lines, and only those, each with its tick and a
// picture: a line left off as not seen, a line in that draw area as clipped by it.
class HiddenTexts : public ::testing::TestWithParam<HiddenText> {};

TEST_P(HiddenTexts, AStringNotOnTheScreenFailsTheScreenCheck) {
  const HiddenText& c = GetParam();
  const std::string dir = test_temp_dir(std::string("road_hidden_text_") + c.road);
  std::string log;
  const std::string disc = make_synthetic_game_disc(dir, &log);
  ASSERT_FALSE(disc.empty()) << log;
  const std::string shots = dir + "/shots";
  if (c.prepare) {
    ASSERT_TRUE(c.prepare(dir + "/game_root", dir + "/run/Saves"));
  }
  std::vector<std::string> env = screen_check_env(shots, "psx");
  env.push_back(std::string("ZEPT_HIDE_TEXT=") + c.hidden);
  if (c.clipped) env.push_back(std::string("ZEPT_CLIP_TEXT=") + c.clipped);
  const ProgramRun run = run_road(dir + "/run", disc, {"--trace", dir + "/trace.txt"}, env, std::string(c.road) + "_pad.txt");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const std::string failures = screen_check_failures(run.output);
  int reports = 0, hidden = 0, clipped = 0;
  std::istringstream lines(failures);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("screen check: tick ", 0) != 0) continue;
    ++reports;
    if (line.find(": \"" + std::string(c.hidden) + "\" (" + c.hidden_font + ") drawn at ") != std::string::npos) {
      ++hidden;
      EXPECT_NE(line.find(" glyphs not seen ("), std::string::npos) << line;
    } else {
      ++clipped;
      EXPECT_TRUE(c.clipped) << line;
      if (!c.clipped) continue;
      EXPECT_NE(line.find(": \"" + std::string(c.clipped) + "\" (ingame1.fnt) drawn at "), std::string::npos) << line;
      EXPECT_NE(line.find(": clipped by the draw area (0,0)-(1,1)"), std::string::npos) << line;
    }
    const std::string tick = line.substr(19, line.find(':', 19) - 19);
    EXPECT_FALSE(read_file(shots + "/screen" + std::string(5 - std::min<std::size_t>(5, tick.size()), '0') + tick + ".bmp").empty())
        << "no picture of tick " << tick;
  }
  EXPECT_GT(hidden, 0) << failures;
  if (c.clipped) {
    EXPECT_GT(clipped, 0) << failures;
  }
  EXPECT_NE(failures.find(" " + std::to_string(reports) + " not seen"), std::string::npos) << failures;
}

INSTANTIATE_TEST_SUITE_P(EndToEndRoads, HiddenTexts,
                         ::testing::Values(HiddenText{"pause", "Sound Levels", "ingame1.fnt", "Retry", nullptr},
                                           HiddenText{"videos", "SONG TWO", "credits.fnt", nullptr, nullptr},
                                           HiddenText{"competition_end", "PROGRAMMING", "credits.fnt", nullptr,
                                                      put_career_with_two_golds}),
                         [](const ::testing::TestParamInfo<HiddenText>& info) { return std::string(info.param.road); });

// The screen road in a window, drawn by the native 3D renderer and by the game's own path,
// gives its kept trace (taken without a window): the movie's picture in video memory is what
// the game's clears and loads put there, whoever draws.
TEST(EndToEndRoads, TheScreenRoadGivesItsKeptTraceInAWindowWithEitherRenderer) {
  const std::string dir = test_temp_dir("road_screen_windowed");
  std::string log;
  const std::string disc = make_synthetic_game_disc(dir, &log);
  ASSERT_FALSE(disc.empty()) << log;
  const std::string kept = read_file(kept_dir() + "screen_trace.txt");
  for (const std::string renderer : {"native", "psx"}) {
    SCOPED_TRACE(renderer);
    const std::string run_dir = dir + "/" + renderer, trace = run_dir + "/trace.txt";
    ASSERT_TRUE(put_career_with_two_tapes(dir + "/game_root", run_dir + "/Saves"));
    const ProgramRun run = run_road(run_dir, disc, {"--trace", trace}, {"ZEPT_RENDER3D=" + renderer}, "screen_pad.txt");
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("[r3d] 3D: " + std::string(renderer == "psx" ? "PS1" : "native")), std::string::npos)
        << run.output;
    EXPECT_TRUE(read_file(trace) == kept) << "in the window the trace differs at " << trace_difference(kept, read_file(trace));
  }
}

// Every pad script of the kept folder belongs to a road (or to the runs of game_run_test.cpp),
// so none is left unrun.
TEST(EndToEndRoads, EveryKeptPadScriptHasItsRoad) {
  std::vector<std::string> known = {"pad.txt", "demo_pad.txt", "next_pad.txt", "options_pad.txt"};
  for (const Road& r : kRoads) known.push_back(std::string(r.name) + "_pad.txt");
  for (const auto& entry : std::filesystem::directory_iterator(kept_dir())) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 8 || name.compare(name.size() - 8, 8, "_pad.txt") != 0) continue;
    EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << name << " has no road in kRoads";
  }
  for (const std::string& pad : known) EXPECT_LE(pad_script_entries(pad), kPadEntriesMax) << pad;
}

}  // namespace
