// The STR decoder's data: the run/level pairs of the coefficient codes of 6 to 17 bits that
// DecDCTvlcBuild3 expands into the scratchpad (the four shorter codes are decoded without
// them, and a pair 0, 0 ends the table), and the output limit of one call.
#include "game/engine/str/str_vlc.h"
#include "game/engine/str/str_vlc_tables.h"
#include "tools/game_image/game_image.h"

static void seed_str() {
  int n = 0;
  for (const StrVlcCode& c : str_ac_codes)
    if (c.length + 1 >= 6 && n < STR_VLC_PAIRS - 1) StrVlcPairs[n++] = {c.run, c.level};
  while (n < STR_VLC_PAIRS_EXPANDED) StrVlcPairs[n++] = {0, 0};
  StrVlcOutputLimit = 0x00FFFFFF;
}
GAME_IMAGE_SEED("str", seed_str);
