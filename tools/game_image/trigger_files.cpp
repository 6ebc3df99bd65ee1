// The synthetic game's trigger files, written by tools/make_trg: every level of the level table
// (LEVEL1_T.TRG ... LEVEL9_T.TRG) plays the synthetic level, the second (LEVEL2_T.TRG) with the
// movie level's screen and water, the third (LEVEL3_T.TRG) with the scripted objects beside it,
// the fifth (LEVEL5_T.TRG) with the van level's van, the sixth (LEVEL6_T.TRG) with the car level's
// taxis and goal boxes.
#include <string>

#include "game/engine/game/game.h"
#include "tools/game_image/game_files.h"
#include "tools/game_image/game_tables.h"
#include "tools/make_trg/trg_writer.h"

namespace {

constexpr s32 kScriptedLevelRow = 2;
constexpr s32 kVanLevelRow = 4;
constexpr s32 kCarLevelRow = 5;

std::string demo() { return trg::demo_file(); }
std::string movie() { return trg::movie_level_file(); }
std::string scripted() { return trg::script_level_file(); }
std::string van() { return trg::van_level_file(); }
std::string car() { return trg::car_level_file(); }

[[maybe_unused]] const bool registered = [] {
  for (s32 row = 0; row < LEVEL_COUNT; ++row)
    GameFileRegistrar((std::string(synthetic_level_file(row)) + ".TRG").c_str(),
                      row == kSyntheticMovieLevelRow ? movie
                      : row == kScriptedLevelRow     ? scripted
                      : row == kVanLevelRow          ? van
                      : row == kCarLevelRow          ? car
                                                     : demo);
  return true;
}();

}  // namespace

// The first level's trigger file with its last node's offset far past the file's end.
GAME_DISC_DAMAGE("trigger-offset-past-end", "LEVEL1_T.TRG",
                 [](const std::string&) { return trg::demo_file(trg::Fault::offset_past_end); });
