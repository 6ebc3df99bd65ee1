#include "tools/game_run/screen_reader.h"

#include <algorithm>
#include <tuple>

#include "tools/make_fnt/fnt_writer.h"
#include "tools/make_fnt/letter_shapes.h"

namespace {

// The letter of a glyph drawn `width` x `height` with its palette indices in `pixels`: the box of
// its set pixels.
LetterMask letter_mask(char c, int width, int height, const std::vector<u8>& pixels) {
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (pixels[static_cast<std::size_t>(y) * width + x]) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  LetterMask m;
  m.c = c;
  m.glyph_width = width, m.glyph_height = height;
  if (right < 0) return m;
  m.left = left, m.top = top, m.width = right - left + 1, m.height = bottom - top + 1;
  m.on.resize(static_cast<std::size_t>(m.width) * m.height);
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x)
      m.on[static_cast<std::size_t>(y) * m.width + x] = pixels[static_cast<std::size_t>(top + y) * width + left + x] != 0;
  return m;
}

constexpr int kSpeckPixels = 5, kSpeckReach = 12;
// The GPU's dithering moves each channel of a shaded primitive's pixels by up to one step of
// its 5 bits, 8 in 8 bits, either way: pixels that close are of one colour.
constexpr int kDitherSpread = 10;

int set_pixels(const LetterMask& m) { return static_cast<int>(std::count(m.on.begin(), m.on.end(), 1)); }

}  // namespace

ReaderFont reader_fnt_font(const std::string& name, const FntSpec& spec) {
  const u32 glyphs = static_cast<u32>(spec.glyphs.size());
  ReaderFont f{name, {}, {}, static_cast<int>(spec.glyphs.empty() ? 0 : spec.glyphs[0].width * 28 / 10)};
  for (u32 i = 0; i < glyphs; ++i) {
    const FntGlyphSpec& g = spec.glyphs[i];
    f.glyphs.push_back(letter_mask(fnt_glyph_char(i, glyphs), static_cast<int>(4 * g.width), static_cast<int>(g.height), g.pixels));
    f.advances.push_back(static_cast<int>(g.advance));
  }
  return f;
}

ReaderFont reader_small_font() {
  ReaderFont f{"Fontsmll", {}, {}, 5};
  for (const char* c = SMALL_FONT_CHARS; *c; ++c) {
    f.glyphs.push_back(letter_mask(*c, SMALL_FONT_WIDTH, SMALL_FONT_HEIGHT,
                                   letter_pixels(*c, SMALL_FONT_WIDTH, SMALL_FONT_HEIGHT, SMALL_FONT_TOP)));
    f.advances.push_back(SMALL_FONT_WIDTH + 3);
  }
  return f;
}

std::vector<ReaderFont> reader_disc_fonts() {
  return {reader_fnt_font("time", fnt_letter_font(14)), reader_fnt_font("score", fnt_letter_font(10)),
          reader_fnt_font("text", fnt_letter_font(49)), reader_fnt_font("credits", fnt_credits_font(60)),
          reader_small_font()};
}

bool same_colour(u32 a, u32 b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > kDitherSpread || d < -kDitherSpread) return false;
  }
  return true;
}

bool glyph_at(const ScreenPicture& p, const LetterMask& m, int x, int y, u32* colour, int spill) {
  if (m.on.empty()) return false;
  const int left = x + m.left, top = y + m.top;
  if (left < 0 || top < 0 || left + m.width > p.width || top + m.height > p.height) return false;
  u32 c = 0;
  bool first = true;
  for (int j = 0; j < m.height; ++j)
    for (int i = 0; i < m.width; ++i)
      if (m.set(i, j)) {
        const u32 here = p.at(left + i, top + j);
        if (first) c = here, first = false;
        if (!same_colour(here, c)) return false;
      }
  // Black is what the darkening copies leave: no letter is black.
  if (same_colour(c, 0)) return false;
  // Nor has any other pixel of the letter's box, or of the ring round it, the letter's colour
  // (but for `spill` in a hundred of them).
  int others = 0, in_colour = 0;
  for (int j = -1; j <= m.height; ++j)
    for (int i = -1; i <= m.width; ++i) {
      const bool inside = i >= 0 && j >= 0 && i < m.width && j < m.height;
      const int px = left + i, py = top + j;
      if ((inside && m.set(i, j)) || px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
      ++others;
      in_colour += same_colour(p.at(px, py), c);
    }
  if (in_colour * 100 > others * spill) return false;
  if (colour) *colour = c;
  return true;
}

std::vector<GlyphHit> find_glyphs(const ScreenPicture& p, const std::vector<ReaderFont>& fonts) {
  struct Found {
    GlyphHit hit;
    int left, top, right, bottom, pixels;
  };
  std::vector<Found> found;
  const auto look = [&](int f, int g, int gx, int gy) {
    const LetterMask& m = fonts[static_cast<std::size_t>(f)].glyphs[static_cast<std::size_t>(g)];
    u32 colour;
    if (!glyph_at(p, m, gx, gy, &colour, 0)) return;
    found.push_back({{f, g, gx, gy, colour}, gx + m.left, gy + m.top, gx + m.left + m.width, gy + m.top + m.height,
                     set_pixels(m)});
  };
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (p.at(x, y) == 0) continue;
      // (x, y) as the first set pixel of a letter's top row.
      for (int f = 0; f < static_cast<int>(fonts.size()); ++f)
        for (int g = 0; g < static_cast<int>(fonts[static_cast<std::size_t>(f)].glyphs.size()); ++g) {
          const LetterMask& m = fonts[static_cast<std::size_t>(f)].glyphs[static_cast<std::size_t>(g)];
          if (m.on.empty() || set_pixels(m) < kSpeckPixels) continue;
          int first = 0;
          while (!m.set(first, 0)) ++first;
          look(f, g, x - first - m.left, y - m.top);
        }
    }
  // A letter of a few pixels (a full stop, a comma) is any speck of a colour of its own on a busy
  // background: it is looked for only beside a larger letter, in its font, row and colour.
  const std::size_t letters = found.size();
  for (std::size_t i = 0; i < letters; ++i) {
    const Found o = found[i];
    const ReaderFont& font = fonts[static_cast<std::size_t>(o.hit.font)];
    for (int g = 0; g < static_cast<int>(font.glyphs.size()); ++g) {
      const LetterMask& m = font.glyphs[static_cast<std::size_t>(g)];
      if (m.on.empty() || set_pixels(m) >= kSpeckPixels) continue;
      for (int gx = o.left - kSpeckReach - m.left - m.width; gx <= o.right + kSpeckReach - m.left; ++gx) {
        const std::size_t before = found.size();
        look(o.hit.font, g, gx, o.hit.y);
        if (found.size() > before && !same_colour(found.back().hit.colour, o.hit.colour)) found.pop_back();
      }
    }
  }
  // Letters of one font, row and colour within reach of a found letter.
  const auto neighbours = [&](const Found& t) {
    int n = 0;
    for (const Found& o : found)
      n += &o != &t && o.hit.font == t.hit.font && o.hit.y == t.hit.y && same_colour(o.hit.colour, t.hit.colour) &&
           o.left < t.right + kSpeckReach && t.left < o.right + kSpeckReach;
    return n;
  };
  // Of the letters that overlap, the largest stays; of two of one shape in two fonts, the one
  // with more letters of its font beside it, else the first font's.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.left < b.left; });
  std::vector<int> beside(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) beside[i] = neighbours(found[i]);
  std::vector<bool> dropped(found.size(), false);
  for (std::size_t a = 0; a < found.size(); ++a)
    for (std::size_t b = a + 1; b < found.size() && found[b].left < found[a].right; ++b) {
      const Found &p1 = found[a], &p2 = found[b];
      if (!(p1.top < p2.bottom && p2.top < p1.bottom)) continue;
      const auto rank = [&](std::size_t i) {
        return std::make_tuple(found[i].pixels, beside[i], -found[i].hit.font, -found[i].hit.glyph);
      };
      dropped[rank(a) < rank(b) ? a : b] = true;
    }
  std::vector<GlyphHit> hits;
  for (std::size_t i = 0; i < found.size(); ++i)
    if (!dropped[i]) hits.push_back(found[i].hit);
  std::sort(hits.begin(), hits.end(), [](const GlyphHit& a, const GlyphHit& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return hits;
}

std::vector<TextRun> read_runs(const std::vector<GlyphHit>& hits, const std::vector<ReaderFont>& fonts, int gap) {
  std::vector<TextRun> runs;
  std::vector<bool> used(hits.size(), false);
  for (std::size_t i = 0; i < hits.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    const ReaderFont& font = fonts[static_cast<std::size_t>(hits[i].font)];
    const LetterMask* m = &font.glyphs[static_cast<std::size_t>(hits[i].glyph)];
    TextRun run{std::string(1, m->c), hits[i].font, hits[i].x, hits[i].y, hits[i].x + m->left + m->width, hits[i].colour};
    int next = hits[i].x + font.advances[static_cast<std::size_t>(hits[i].glyph)];
    for (bool more = true; more;) {
      more = false;
      // The nearest glyph of the run's font, row and colour that starts within reach.
      std::size_t best = hits.size();
      for (std::size_t j = i + 1; j < hits.size(); ++j) {
        const GlyphHit& h = hits[j];
        if (used[j] || h.font != run.font || h.y != run.y || !same_colour(h.colour, run.colour) || h.x < next ||
            h.x > next + gap)
          continue;
        if (best == hits.size() || h.x < hits[best].x) best = j;
      }
      if (best == hits.size()) break;
      const GlyphHit& h = hits[best];
      used[best] = more = true;
      if (font.space > 0) run.text.append(static_cast<std::size_t>((h.x - next) / font.space), ' ');
      m = &font.glyphs[static_cast<std::size_t>(h.glyph)];
      run.text += m->c;
      run.right = h.x + m->left + m->width;
      next = h.x + font.advances[static_cast<std::size_t>(h.glyph)];
    }
    runs.push_back(run);
  }
  return runs;
}
