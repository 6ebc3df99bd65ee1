// A reader of the synthetic game's texts on a displayed picture: the glyphs of its fonts are the
// letter shapes of tools/make_fnt/letter_shapes.h, drawn by the game in one colour each (the
// text colour times the glyph's texels, on the darkening copies that blacken what lies under
// them), so a glyph is found exactly: every pixel of its letter has one colour and no other
// pixel of the letter's box, or of the ring of pixels round it, has it, whatever the background.
// Colours are one within the GPU's dithering (same_colour).
#pragma once

#include <string>
#include <vector>

#include "runtime/core/types.h"
#include "tools/make_fnt/fnt_writer.h"

// A picture at the game's resolution: 0x00RRGGBB words, row by row.
struct ScreenPicture {
  int width = 0, height = 0;
  std::vector<u32> pixels;
  u32 at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A glyph's letter: its pixels (1 where set) in the box of the letter's set columns and rows,
// placed at (left, top) from the glyph's own top left corner; the glyph's own size.
struct LetterMask {
  char c = '?';
  int glyph_width = 0, glyph_height = 0;
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<u8> on;
  bool set(int x, int y) const { return on[static_cast<std::size_t>(y) * width + x] != 0; }
};

// A font the reader knows: glyph i's letter and advance, and the advance of a space (as the
// synthetic disc's fonts are loaded: no gap added).
struct ReaderFont {
  std::string name;
  std::vector<LetterMask> glyphs;
  std::vector<int> advances;
  int space = 0;
};
// A .fnt font of the synthetic disc (tools/make_fnt), under `name`.
ReaderFont reader_fnt_font(const std::string& name, const FntSpec& spec);
// The small sprite font ("Fontsmll"), its glyphs by frame.
ReaderFont reader_small_font();
// Every font of the synthetic disc: "time" (14 glyphs), "score" (10), the menus' and in-game
// fonts ("text", 49 glyphs: the larger fonts, the credits' too, draw the same letters) and the
// small sprite font.
std::vector<ReaderFont> reader_disc_fonts();

// Whether two colours are the same but for the dithering of a shaded primitive: each channel
// within 10 of the other's.
bool same_colour(u32 a, u32 b);

// A box of the picture's pixels, right and bottom excluded (the whole plane by default).
struct PixelBox {
  int left = -(1 << 20), top = -(1 << 20), right = 1 << 20, bottom = 1 << 20;
  bool has(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Whether glyph `mask` is on the picture with its glyph's top left corner at (x, y); its colour
// in *colour. With `spill`, up to that many in a hundred of the pixels round the letter may have
// its colour too (a glyph looked for where it was drawn, over a background that has it here and
// there); the reader's search allows none. Only the pixels inside `shown` are judged.
bool glyph_at(const ScreenPicture& picture, const LetterMask& mask, int x, int y, u32* colour = nullptr, int spill = 0,
              const PixelBox& shown = {});

// How the font code draws a glyph: with its darkening copy `shadow` pixels down and right of it
// (0: none), and its letter opaque or added to what the darkening copies left under it.
struct GlyphDrawing {
  int shadow = 0;
  bool additive = false;
  int width = 0, height = 0;  // the box it is drawn into, when scaled (0: the glyph's own size)
  PixelBox shown{};  // the draw area it was drawn in: what lies outside is not its
};
// Whether glyph `mask` is on the picture with its glyph's top left corner at (x, y) as the font
// code draws it, whatever lies under it. The darkening copies subtract the glyph's texels from
// the background, under the letter and where its shadow falls, so the letter's pixels have one
// colour (within dithering), not black, and the shadow's pixels round the letter have another
// (but for `spill` in a hundred of them, where other drawing covers them). An added letter has
// its colour only where both copies darkened the background (its pixels that the shadow covers
// too); the others may be lighter, where the background was brighter than one darkening. A glyph
// drawn without a shadow is judged as glyph_at judges it. A scaled glyph is judged by the pixels
// that show its letter, or show none of it, whichever texels round the pixel's centre a
// renderer samples (the GPU's own rasteriser and OpenGL's nearest texel differ by up to one).
// Only the pixels inside the draw area it was drawn in are judged.
bool glyph_drawn_at(const ScreenPicture& picture, const LetterMask& mask, int x, int y, const GlyphDrawing& drawing,
                    int spill);

// Whether a glyph so drawn with its top left corner at (x, y) has enough pixels that show its
// letter's colour whatever renderer draws it, inside its draw area: at least a quarter of those
// its letter covers. A glyph scaled down to a few pixels may have too few, and one its draw area
// cuts may; neither can be looked for.
bool glyph_shows_its_letter(const LetterMask& mask, const GlyphDrawing& drawing, int x = 0, int y = 0);

// A glyph found: the font and glyph, the glyph's top left corner and its colour.
struct GlyphHit {
  int font, glyph;
  int x, y;
  u32 colour;
};
// Every glyph of the fonts on the picture, top to bottom and left to right. Where letters found
// at one place overlap (a narrow letter can be part of a wide one), the one with the most pixels
// is kept; a letter of fewer than five pixels only beside a larger letter of its font and colour.
std::vector<GlyphHit> find_glyphs(const ScreenPicture& picture, const std::vector<ReaderFont>& fonts);

// A run of glyphs of one font and colour on one row, each glyph starting at most `gap` pixels
// after the advance of the one before; a space for each space's advance between them.
struct TextRun {
  std::string text;
  int font;
  int x, y;  // the first glyph's top left corner
  int right;  // past the last letter's last column
  u32 colour;
};
std::vector<TextRun> read_runs(const std::vector<GlyphHit>& hits, const std::vector<ReaderFont>& fonts, int gap = 12);
