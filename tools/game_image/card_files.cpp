// The synthetic game's demo replays, "DEMOA.REC" to "DEMOJ.REC" (the attract demo takes them in
// turn), written by tools/make_replay_image.
#include <string>

#include "tools/game_image/game_files.h"
#include "tools/make_replay_image/replay_image_writer.h"

namespace {

[[maybe_unused]] const bool registered = [] {
  for (char letter = 'A'; letter <= 'J'; ++letter)
    GameFileRegistrar((std::string("DEMO") + letter + ".REC").c_str(), [letter] { return replay_demo_file(letter); });
  return true;
}();

}  // namespace
