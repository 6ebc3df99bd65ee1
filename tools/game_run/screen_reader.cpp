#include "tools/game_run/screen_reader.h"

#include <algorithm>
#include <cmath>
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
          reader_fnt_font("text", fnt_letter_font(49)), reader_small_font()};
}

bool same_colour(u32 a, u32 b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > kDitherSpread || d < -kDitherSpread) return false;
  }
  return true;
}

bool glyph_at(const ScreenPicture& p, const LetterMask& m, int x, int y, u32* colour, int spill, const PixelBox& shown) {
  if (m.on.empty()) return false;
  const int left = x + m.left, top = y + m.top;
  if (left < 0 || top < 0 || left + m.width > p.width || top + m.height > p.height) return false;
  u32 c = 0;
  bool first = true;
  for (int j = 0; j < m.height; ++j)
    for (int i = 0; i < m.width; ++i)
      if (m.set(i, j) && shown.has(left + i, top + j)) {
        const u32 here = p.at(left + i, top + j);
        if (first) c = here, first = false;
        if (!same_colour(here, c)) return false;
      }
  // Black is what the darkening copies leave: no letter is black.
  if (first || same_colour(c, 0)) return false;
  // Nor has any other pixel of the letter's box, or of the ring round it, the letter's colour
  // (but for `spill` in a hundred of them).
  int others = 0, in_colour = 0;
  for (int j = -1; j <= m.height; ++j)
    for (int i = -1; i <= m.width; ++i) {
      const bool inside = i >= 0 && j >= 0 && i < m.width && j < m.height;
      const int px = left + i, py = top + j;
      if ((inside && m.set(i, j)) || px < 0 || py < 0 || px >= p.width || py >= p.height || !shown.has(px, py)) continue;
      ++others;
      in_colour += same_colour(p.at(px, py), c);
    }
  if (in_colour * 100 > others * spill) return false;
  if (colour) *colour = c;
  return true;
}

namespace {

// Which pixels of the box a glyph is drawn into show its letter whatever renderer draws it: 1 for
// a pixel whose texels are all the letter's, 0 for one whose texels are all clear, -1 for one in
// between. Unscaled, each pixel is its texel. Scaled, a pixel may take any texel that the span of
// half a pixel round it reaches: the renderers differ in where in the pixel they sample, and a
// scaled-up glyph's texture is one texel short of it (the font code's cut against the texel past
// its edge).
struct Footprint {
  int width = 0, height = 0;
  std::vector<s8> state;
  int at(int i, int j) const {
    return i < 0 || j < 0 || i >= width || j >= height ? 0 : state[static_cast<std::size_t>(j) * width + i];
  }
};

Footprint footprint(const LetterMask& m, int width, int height) {
  Footprint f{width, height, {}};
  f.state.assign(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0), 0);
  const auto texel = [&](int u, int v) {
    const int i = u - m.left, j = v - m.top;
    return i >= 0 && j >= 0 && i < m.width && j < m.height && m.set(i, j);
  };
  const int gw = m.glyph_width, gh = m.glyph_height;
  if (width == gw && height == gh) {
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i) f.state[static_cast<std::size_t>(j) * width + i] = texel(i, j) ? 1 : 0;
    return f;
  }
  const double su = static_cast<double>(width > gw ? gw - 1 : gw) / width;
  const double sv = static_cast<double>(height > gh ? gh - 1 : gh) / height;
  // The texels pixel x of `pixels` may take of `texels`, `s` texels a pixel. A glyph drawn one
  // pixel under its size (the credits' font at a scale of 255) spans its whole texture, so a
  // pixel takes the texel at its corner (the GPU's rasteriser) or at its centre (OpenGL's nearest
  // texel), at most two, and each renderer leaves one texel of the glyph out. Otherwise, any
  // texel within half a pixel of the pixel.
  const auto span = [](int x, int pixels, int texels, double s, int& lo, int& hi) {
    if (pixels == texels - 1) {
      lo = x * texels / pixels;
      hi = (2 * x + 1) * texels / (2 * pixels);
      return;
    }
    lo = std::max(0, static_cast<int>(std::floor((x - 0.5) * s)));
    hi = std::min(texels - 1, static_cast<int>(std::ceil((x + 1.5) * s)) - 1);
  };
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      int u0, u1, v0, v1;
      span(i, width, gw, su, u0, u1);
      span(j, height, gh, sv, v0, v1);
      int on = 0, all = 0;
      for (int v = v0; v <= v1; ++v)
        for (int u = u0; u <= u1; ++u) on += texel(u, v), ++all;
      f.state[static_cast<std::size_t>(j) * width + i] = static_cast<s8>(on == 0 ? 0 : on == all ? 1 : -1);
    }
  return f;
}

int box_width(const LetterMask& m, const GlyphDrawing& d) { return d.width > 0 ? d.width : m.glyph_width; }
int box_height(const LetterMask& m, const GlyphDrawing& d) { return d.height > 0 ? d.height : m.glyph_height; }

bool doubly_darkened(const Footprint& f, int i, int j, int d) { return f.at(i, j) == 1 && f.at(i - d, j - d) == 1; }

// Which of its letter's pixels show the glyph's own colour whatever lies under them: all of them,
// or of an added letter those that both darkening copies darkened. An added letter that its
// shadow does not overlap at all (a bar as thick as the shadow's shift) is judged by all of its
// pixels: it shows one colour over a background no brighter than one darkening.
struct ColourPixels {
  const Footprint& f;
  bool only_doubly;
  int d;
  ColourPixels(const Footprint& footprint, const GlyphDrawing& drawing)
      : f(footprint), only_doubly(false), d(drawing.shadow) {
    if (!drawing.additive || d <= 0) return;
    for (int j = 0; j < f.height && !only_doubly; ++j)
      for (int i = 0; i < f.width && !only_doubly; ++i) only_doubly = doubly_darkened(f, i, j, d);
  }
  bool operator()(int i, int j) const { return only_doubly ? doubly_darkened(f, i, j, d) : f.at(i, j) == 1; }
};

}  // namespace

bool glyph_shows_its_letter(const LetterMask& m, const GlyphDrawing& drawing, int x, int y) {
  if (m.on.empty()) return false;
  const int w = box_width(m, drawing), h = box_height(m, drawing);
  const Footprint f = footprint(m, w, h);
  int sure = 0;
  for (int j = 0; j < f.height; ++j)
    for (int i = 0; i < f.width; ++i) sure += f.at(i, j) == 1 && drawing.shown.has(x + i, y + j);
  // At least a quarter of the pixels the letter covers, scaled.
  const double covered = static_cast<double>(set_pixels(m)) * w * h / (m.glyph_width * m.glyph_height);
  return sure > 0 && sure * 4 >= covered;
}

bool glyph_drawn_at(const ScreenPicture& p, const LetterMask& m, int x, int y, const GlyphDrawing& drawing, int spill) {
  const int d = drawing.shadow, w = box_width(m, drawing), h = box_height(m, drawing);
  const bool unscaled = w == m.glyph_width && h == m.glyph_height;
  if (d <= 0 && unscaled) return glyph_at(p, m, x, y, nullptr, spill, drawing.shown);
  if (m.on.empty() || x < 0 || y < 0 || x + w > p.width || y + h > p.height) return false;
  const Footprint f = footprint(m, w, h);
  const ColourPixels shows_colour(f, drawing);
  // The letter's colour, from the pixels that show it whatever the background.
  u32 c = 0;
  bool first = true;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      if (!shows_colour(i, j) || !drawing.shown.has(x + i, y + j)) continue;
      const u32 here = p.at(x + i, y + j);
      if (first) c = here, first = false;
      if (!same_colour(here, c)) return false;
    }
  if (first || same_colour(c, 0)) return false;
  // An added letter's other pixels are lighter, or as light.
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      if (f.at(i, j) != 1 || shows_colour(i, j) || !drawing.shown.has(x + i, y + j)) continue;
      const u32 here = p.at(x + i, y + j);
      for (int shift = 0; shift < 24; shift += 8) {
        const int lit = static_cast<int>((here >> shift) & 0xFF), own = static_cast<int>((c >> shift) & 0xFF);
        if (lit < own - kDitherSpread) return false;
      }
    }
  // Not of the letter's colour: the shadow's pixels round the letter, or without a shadow, or
  // scaled (where the shadow's shift is within the span of pixels that may or may not show the
  // letter), the box's clear pixels and the ring round the box.
  const bool by_shadow = d > 0 && unscaled;
  const int reach = by_shadow ? d : 0;
  int others = 0, in_colour = 0;
  for (int j = -1; j <= h + reach; ++j)
    for (int i = -1; i <= w + reach; ++i) {
      const int px = x + i, py = y + j;
      if (px < 0 || py < 0 || px >= p.width || py >= p.height || f.at(i, j) != 0 || !drawing.shown.has(px, py)) continue;
      if (by_shadow ? f.at(i - d, j - d) != 1 : i >= w + 1 || j >= h + 1) continue;
      ++others;
      in_colour += same_colour(p.at(px, py), c);
    }
  return others > 0 && in_colour * 100 <= others * spill;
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
