// The competition's tables of the synthetic executable: the result screen's unlock messages,
// three lines per case (every competition medalled, the sixth level's, the third level's).
#include "game/play/competition/competition.h"
#include "tools/game_image/game_image.h"

namespace {

void seed_competition() {
  static constexpr const char* kLines[9] = {
      "Congratulations! You've earned", "a medal in every competition.", "Now sit back and enjoy the show...",
      "Congratulations!", "Next stop, SAN FRANCISCO.", nullptr,
      "Congratulations!", "Next stop, the DOWNTOWN level.", nullptr,
  };
  for (s32 k = 0; k < 9; ++k) CompUnlockMessages[k] = kLines[k] ? synthetic_string(kLines[k]) : 0;
}

}  // namespace

GAME_IMAGE_SEED("competition", seed_competition);
