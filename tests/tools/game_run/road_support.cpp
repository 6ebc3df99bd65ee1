/*
 * Runs the game program as a child process in a fixed environment and prepares what it reads.
 * run_road turns a pad script into one ZEPT_INPUT string and keeps data, saves and settings under
 * the caller's folder, and compare_with_kept then checks the trace the run left. Replay and career
 * saves go through write_save, which writes them inside the test process through emulated memory,
 * so they must be put in place before the run that is to find them. The screen check helpers build
 * the environment of a run and read its verdict back from the output.
 */
#include "tests/tools/game_run/road_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "game/frontend/card/card.h"
#include "media/data/cd_hed.h"
#include "runtime/saves/saves.h"
#include "tests/support/trace_difference.h"
#include "tools/make_career_image/career_image_writer.h"

#ifdef _WIN32
#include "runtime/host/win32/setenv_shim.h"
#endif

namespace {

// A guest address: write_save copies the image to it through psx_ptr and hands saves_write the
// address, not a host pointer.
constexpr u32 kScratch = 0x80100000;  // nothing of the game runs in this process

// A card image as the save `name` of `kind` in `saves`: the host's save files keep it from the
// replay header on.
bool write_save(const std::string& saves, s32 kind, const std::string& name, const std::string& image) {
  // The folder is chosen through this process's own environment, and saves_forget follows both the
  // set and the unset. Afterwards the variable is left unset, not put back to an earlier value.
  setenv("ZEPT_SAVE_DIR", saves.c_str(), 1);
  saves_forget();
  std::memcpy(psx_ptr<u8>(kScratch), image.data(), image.size());
  // The image must be at least CARD_HEAD_BYTES long, as the length is unsigned and would wrap
  // below that.
  const SaveSpan span{kScratch + CARD_HEAD_BYTES, u32(image.size()) - CARD_HEAD_BYTES};
  const bool ok = saves_write(kind, name.c_str(), 1, &span) == 1;
  unsetenv("ZEPT_SAVE_DIR");
  saves_forget();
  if (!ok) ADD_FAILURE() << "cannot write the save " << name;
  return ok;
}

// Only a '#' in the first column marks a comment; with a space before it the line counts as an
// entry.
std::vector<std::string> script_entries(const std::string& file) {
  std::istringstream lines(read_text_file(kept_dir() + file));
  std::vector<std::string> entries;
  std::string line;
  while (std::getline(lines, line))
    if (!line.empty() && line[0] != '#') entries.push_back(line);
  return entries;
}

}  // namespace

std::string kept_dir() { return std::string(ZEPT_TEST_DATA_DIR) + "/game_run/"; }

std::string pad_script(const std::string& file) {
  std::string script;
  for (const std::string& entry : script_entries(file)) script += (script.empty() ? "" : ",") + entry;
  return script;
}

// Counts the entries themselves, so a script with nothing but comments gives 0.
int pad_script_entries(const std::string& file) { return static_cast<int>(script_entries(file).size()); }

// Runs given the same `dir` share Data and Saves, which is how a later process finds the career an
// earlier one saved; a run that must start fresh needs its own.
ProgramRun run_road(const std::string& dir, const std::string& disc, std::vector<std::string> args,
                    std::vector<std::string> env, const std::string& pad) {
  env.insert(env.end(), {"ZEPT_DISC=" + disc, "ZEPT_HEADLESS=1", "ZEPT_DETERMINISTIC=1", "ZEPT_FAST=1",
                         "ZEPT_INPUT=" + pad_script(pad), "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + dir + "/home",
                         "ZEPT_DATA_DIR=" + dir + "/Data", "ZEPT_SAVE_DIR=" + dir + "/Saves"});
  args.insert(args.begin(), tool_program("game_run"));
  // Seven minutes before a run counts as hung: the two runs of a test fit in its fifteen.
  return run_program(args, env, "", 420000);
}

std::string compare_with_kept(const std::string& made_path, const std::string& kept_name) {
  const std::string made = read_file(made_path), kept = read_file(kept_dir() + kept_name);
  if (made == kept) return "";
  const char* keep = std::getenv("ZEPT_KEEP_TRACES");
  // Only the exact value "1" replaces the kept trace, and an empty trace never does, so a run that
  // wrote nothing cannot wipe it. If the write fails, the difference is reported as usual.
  if (keep && std::strcmp(keep, "1") == 0 && !made.empty() && write_file(kept_dir() + kept_name, made)) return "";
  return "the trace differs from the kept one at " + trace_difference(kept, made) + "\nIf the change is meant, copy " +
         made_path + " to tests/data/game_run/" + kept_name +
         " (or run the test with ZEPT_KEEP_TRACES=1) and say why in the commit.";
}

std::string disc_replay(const std::string& disc_root, const std::string& file) {
  const std::string hed = read_file(disc_root + "/CD.HED"), wad = read_file(disc_root + "/CD.WAD");
  std::vector<WadEntry> entries;
  if (!cd_hed_parse(reinterpret_cast<const u8*>(hed.data()), u32(hed.size()), &entries)) {
    ADD_FAILURE() << "CD.HED does not parse";
    return {};
  }
  // The name must match exactly, case included. The end is summed in 64 bits so that a large
  // offset cannot wrap round and pass the bounds check. An entry of another size is passed over
  // and ends in the failure below.
  for (const WadEntry& e : entries)
    if (file == e.name && u64(e.offset) + e.size <= wad.size() && e.size == REPLAY_IMAGE_BYTES)
      return wad.substr(e.offset, e.size);
  ADD_FAILURE() << file << " is not on the disc as a whole replay image";
  return {};
}

bool put_replay_save(const std::string& saves, const std::string& name, const std::string& image) {
  return write_save(saves, SAVE_REPLAY, name, image);
}

bool put_demo_saves(const std::string& disc_root, const std::string& saves) {
  for (const char letter : {'A', 'B'}) {
    const std::string image = disc_replay(disc_root, std::string("DEMO") + letter + ".REC");
    const std::string name = std::string("DEMO ") + letter;
    // No message is needed here, since disc_replay and write_save have already recorded the
    // failure. The file time is set after the save is written, because writing would renew it.
    if (image.empty() || !put_replay_save(saves, name, image)) return false;
    // Both get the same time, so the listing orders them by name.
    std::filesystem::last_write_time(saves + "/Replays/" + name + ".replay",
                                     std::filesystem::file_time_type(std::chrono::hours(24 * 365 * 30)));
  }
  return true;
}

bool put_career_save(const std::string& saves, const std::string& name, const SCareerData& career,
                     bool wrong_checksum) {
  return write_save(saves, SAVE_CAREER, name, career_image_build(career, name, wrong_checksum));
}

std::string screen_check_dir(const std::string& road, const std::string& renderer) {
  return std::string(ZEPT_TOOLS_DIR) + "/../tests/artefacts/screen_" + road + "_" + renderer;
}

std::vector<std::string> screen_check_env(const std::string& shots, const std::string& renderer) {
  std::vector<std::string> env = {"ZEPT_SCREEN_CHECK=" + shots, "ZEPT_RENDER3D=" + renderer, "ZEPT_SCALE=1",
                                  "ZEPT_GL_SCALE=1", "LP_NUM_THREADS=0"};
  // Screenshots asked of a road (ZEPT_SHOT, ZEPT_SHOTDIR) go to a folder of each renderer's own,
  // so that the second run's do not overwrite the first's.
  if (const char* asked = std::getenv("ZEPT_SHOTDIR")) env.push_back("ZEPT_SHOTDIR=" + std::string(asked) + "/" + renderer);
#ifndef _WIN32
  // Under Wine the C library's larger reserve leaves the program no room for its own mappings.
  env.insert(env.end(),
             {"MALLOC_TOP_PAD_=67108864", "MALLOC_TRIM_THRESHOLD_=268435456", "MALLOC_MMAP_THRESHOLD_=268435456"});
#endif
  return env;
}

std::string screen_check_failures(const std::string& output) {
  const std::size_t summary = output.find("game_run: screen check: ");
  if (summary == std::string::npos) return "no screen check in the output:\n" + output;
  std::string reports;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("screen check: ", 0) == 0) reports += line + "\n";
  // With no newline after the summary the count is huge, and substr stops at the end of the
  // output.
  std::string last = output.substr(summary, output.find('\n', summary) - summary);
  if (!last.empty() && last.back() == '\r') last.pop_back();  // a Windows program's line end
  // Both conditions must hold. The comma and space in the ending matter: "…, 10 not seen" also
  // ends in "0 not seen" but is rightly refused.
  if (reports.empty() && last.ends_with(", 0 not seen")) return "";
  return reports + last;
}
