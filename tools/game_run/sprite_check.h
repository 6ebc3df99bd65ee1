// The road's check of its sprites on the screen, at the ticks the screen check looks at (its
// picture of the displayed frame, where the texts or the sprites drawn change): every slice of a
// picture the front end linked into that frame (the heads-up display's score panel and special
// bar frame in each view, the prompts' button icons, the selects' bars, arrows and medals, the
// menus' pictures, the credits' music videos) is looked for where it was drawn, its texels as
// the GPU read them when it drew it (texture page, palette, the colour they are multiplied by).
// What the frame being built has already drawn at once lies over it. A sprite not seen is
// reported ("screen check: tick T: sprite ..."), its picture left in the screen check's folder;
// the run's last lines say how many were checked.
#pragma once

#include <string>
#include <vector>

#include "runtime/debug/drawn_text.h"
#include "tools/game_run/screen_reader.h"

// Reads ZEPT_HIDE_SPRITE: a picture's file whose slices the front end then notes as drawn but
// leaves off the screen (the check's own test).
void sprite_check_open(const char* folder);
// The sprites of a frame on `picture` (that frame displayed, from (x, y) of video memory) at
// `tick`.
void sprite_check_picture(u32 tick, const ScreenPicture& picture, const std::vector<DrawnSprite>& frame, int x, int y);
// Whether the sprites of the last finished frame differ from those of the frame this was last
// asked about (a picture appears or goes, moves, turns to another of its frames or colours):
// the screen check then looks at the frame.
bool sprite_check_changed(const std::vector<DrawnSprite>& frame);
// "game_run: sprite check: N sprites at T ticks, F not seen", or "" when no tick was checked.
std::string sprite_check_summary();

// Why a drawn sprite is not looked for, by rule, or null when it is: a piece of the screen
// captured to put back what lay under a picture (the picture is drawn over it next), a sprite
// blended with what lies under it, one not wholly on the picture.
const char* sprite_check_exempt(const DrawnSprite& sprite, const ScreenPicture& picture);

// The pixels of `sprite` looked for (those of texels not transparent, inside its clipping box and
// the picture, and not `covered` by a sprite drawn after it) and those of them on `picture` in
// their texel's colour (within the GPU's dithering), the texels read as the GPU read them or from
// `vram` (1024 x 512 halfwords). A scaled sprite's pixel is judged by the texels round the one
// nearest to it (each renderer picks its texels in its own way), and looked for where none of
// them is transparent.
struct SpriteTexels {
  u32 looked_for = 0, seen = 0;
};
SpriteTexels sprite_texels_seen(const ScreenPicture& picture, const DrawnSprite& sprite, const u16* vram,
                                const std::vector<u8>* covered = nullptr);
// Marks in `covered` (a byte a pixel of the picture) the pixels `sprite` draws over: its texels
// that are not transparent, or its whole quadrilateral when it is scaled, inside its clipping box.
void sprite_covers(const ScreenPicture& picture, const DrawnSprite& sprite, const u16* vram, std::vector<u8>& covered);
// A sprite is seen when at least half of its texels looked for are: the rest may lie under a
// text, a cursor or the skater.
bool sprite_seen(const SpriteTexels& t);
