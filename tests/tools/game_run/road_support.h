// What the end-to-end runs share: the kept files of tests/data/game_run, a pad script as
// ZEPT_INPUT takes it, one run of game_run on the synthetic disc, and the comparison of a made
// trace with its kept one.
#pragma once

#include <string>
#include <vector>

#include "game/play/career/career.h"
#include "tests/support/run_program.h"

// The folder of the kept pad scripts and traces.
std::string kept_dir();

// A pad script's entries, comments and empty lines left out, joined by ",".
std::string pad_script(const std::string& file);
// How many entries the script holds.
int pad_script_entries(const std::string& file);

// game_run with `args` on `disc`, deterministic, fast and headless for messages, its data and
// saves folders under `dir`, the pad script `pad` (a file of kept_dir()) as ZEPT_INPUT, and
// `env` on top.
ProgramRun run_road(const std::string& dir, const std::string& disc, std::vector<std::string> args,
                    std::vector<std::string> env = {}, const std::string& pad = "pad.txt");

// "" when the trace at `made_path` equals the kept trace `kept_name`; else where they part and
// what to do. With ZEPT_KEEP_TRACES=1 in the test's environment a differing trace is copied
// over the kept one instead (and "" returned): the developer then reads the difference in git
// and says why in the commit.
std::string compare_with_kept(const std::string& made_path, const std::string& kept_name);

// The whole replay image `file` (as "DEMOA.REC") of the disc folder's CD.WAD; empty (with a test
// failure) when the disc does not hold it.
std::string disc_replay(const std::string& disc_root, const std::string& file);
// The replay image as the replay save `name` in `saves`, written by the host's save files; false
// (with a test failure) when it cannot be written.
bool put_replay_save(const std::string& saves, const std::string& name, const std::string& image);

// The disc folder's demo replays (DEMOA.REC, DEMOB.REC of CD.WAD) as the replay saves "DEMO A"
// and "DEMO B" in `saves`, written by the host's save files; false (with a test failure) when
// the disc does not hold them.
bool put_demo_saves(const std::string& disc_root, const std::string& saves);

// The career as the career save `name` in `saves` (tools/make_career_image), written by the
// host's save files, its checksum broken when asked; false (with a test failure) when it cannot
// be written.
bool put_career_save(const std::string& saves, const std::string& name, const SCareerData& career,
                     bool wrong_checksum = false);

// The folder of a road's screen check pictures in the build's artefacts: "screen_NAME_RENDERER".
std::string screen_check_dir(const std::string& road, const std::string& renderer);
// The environment of a road's run in a window with the screen check (pictures into `shots`) and
// `renderer` ("native" or "psx" for ZEPT_RENDER3D), made cheap without changing what the game
// sees: the hidden window and the render surfaces at the game's own resolution (the picture the
// check reads), Mesa's software rasteriser drawing in the program's own thread (its worker
// threads only wait on a machine that runs many tests at once), and on Linux the C library
// keeping the memory the rasteriser takes and gives back every frame.
std::vector<std::string> screen_check_env(const std::string& shots, const std::string& renderer);
// "" when a run's output reports a screen check with every string seen; else its reports.
std::string screen_check_failures(const std::string& output);
