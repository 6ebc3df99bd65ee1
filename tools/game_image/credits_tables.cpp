// The credits' data in the executable (the scroll step counts, the skaters' place, the music
// videos' stream requests and the skaters' lights) and the synthetic game's two text files and
// their font.
#include <cstring>

#include "game/frontend/credits/credits.h"
#include "tools/make_credits/credits_writer.h"
#include "tools/game_image/game_files.h"
#include "tools/game_image/game_image.h"
#include "tools/make_fnt/fnt_writer.h"

namespace {

void seed_credits() {
  SCROLL_COUNT[0] = SCROLL_COUNT[1] = 1;
  GCreditsSkaterX = 0;
  GCreditsSkaterYBase = 945;
  // The synthetic disc's two songs (movies -3 and -4, tools/game_image/movie_tables.h) come
  // first, so the music list's background plays one within the list's scroll.
  const s32 movies[CREDITS_MOVIES] = {-3, -4, -6, -24, -23, -7, -5, -10, -8, -9};
  std::memcpy(GCreditsMovieList, movies, sizeof movies);
  SLighting& l = GCreditsLighting;
  const s16 light[10] = {0, 4096, 0, 0, -4096, 0, 4096, 0, 0, 0};
  const s16 colour[10] = {1020, 704, 3520, 644, 704, 3520, 416, 704, 3520, 0};
  std::memcpy(l.light, light, sizeof light);
  std::memcpy(l.colour, colour, sizeof colour);
  l.back[0] = l.back[1] = l.back[2] = 1024;
  Credits_StaticInit();
}

}  // namespace

GAME_IMAGE_SEED("credits", seed_credits);
GAME_DISC_FILE("CREDITS.TXT", [] { return credits_text(synthetic_credits_lines()); });
GAME_DISC_FILE("MUSIC.TXT", [] { return credits_text(synthetic_music_lines()); });
GAME_DISC_FILE("CREDITS.FNT", [] { return fnt_game_font("CREDITS.FNT"); });
