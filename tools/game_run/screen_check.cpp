#include "tools/game_run/screen_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "game/engine/display/display.h"
#include "gpu/r3d/r3d.h"
#include "gpu/window/bmp_dump.h"
#include "gpu/window/window_backend.h"
#include "runtime/core/env.h"
#include "runtime/host/host.h"
#include "tools/game_run/sprite_check.h"

namespace {

const char* folder = nullptr;
// A change of the texts or of the sprites still to check: the ticks left, and the first and the
// last frame (their serials, drawn_frames_finished) changed since the last check. A frame shown
// from the first on is checked; a later change then waits for its own frame, so that a sprite
// that changes at every frame (the credits' music video) is checked at every frame shown.
struct PendingCheck {
  u32 ticks_left = 0, first = 0, last = 0;
  void changed(u32 serial) {
    if (ticks_left == 0) first = serial;
    last = serial, ticks_left = 3;
  }
  bool due(bool shown, u32 serial) const { return ticks_left > 0 && shown && serial >= first; }
  // The end of a tick, at which the frame `serial` was checked or not.
  void tick_done(bool checked, u32 serial) {
    if (checked && last <= serial) {
      ticks_left = 0;
      return;
    }
    if (checked) first = last;
    if (ticks_left > 0) --ticks_left;
  }
};
PendingCheck text_check, sprite_check;
u32 strings_checked = 0, ticks_checked = 0, strings_unseen = 0;
// The display's size at the tick before.
int display_width = 0, display_height = 0;
constexpr u32 kReportsMax = 40;
// A glyph is looked for where it was drawn: the pixels round its letter may have its colour here
// and there, where the background has it (a fifth of them at most).
constexpr int kSpill = 20;

// The reader's font of a drawn string: the disc's font of its slot's name and glyph count.
const ReaderFont& font_of(const DrawnTextStyle& style) {
  static std::map<std::pair<std::string, s32>, ReaderFont> fnt_fonts;
  static const ReaderFont small = reader_small_font();
  if (!std::strcmp(style.font, "Fontsmll")) return small;
  const u32 glyphs = static_cast<u32>(style.glyphs > 0 ? style.glyphs : 0);
  const std::pair<std::string, s32> key{style.font, style.glyphs};
  auto it = fnt_fonts.find(key);
  if (it == fnt_fonts.end())
    it = fnt_fonts.emplace(key, reader_fnt_font(style.font, fnt_slot_font(style.font, glyphs))).first;
  return it->second;
}

// Where in video memory a frame was drawn: the drawing offset the GPU drew its first glyph with
// (the glyphs' packets are the frame's own), or, when it has drawn none yet, the place of the
// display buffer its texts or sprites were noted in. False for a frame without any.
bool frame_place(const std::vector<DrawnText>& texts, const std::vector<DrawnSprite>& sprites, int& x, int& y) {
  for (const DrawnText& t : texts)
    for (const DrawnGlyph& g : t.glyphs)
      if (g.area.drawn) return x = g.area.offset_x, y = g.area.offset_y, true;
  const u32 buffer = !texts.empty() ? texts[0].buffer : !sprites.empty() ? sprites[0].buffer : 0;
  const SDisplayBuffer* drawn = buffer ? psx_ptr<const SDisplayBuffer>(buffer) : nullptr;
  if (!drawn) return false;
  x = drawn->draw.clip.x, y = drawn->draw.clip.y;
  return true;
}

// The displayed picture at the game's resolution (the display starts at `area`); false when there
// is none.
bool displayed_picture(const VideoDisplayArea& area, ScreenPicture& out) {
  if (!window_gpu_display_to_rgba || area.width <= 0 || area.height <= 0) return false;
  out.pixels.assign(1024 * 512, 0);
  int width = 0, height = 0;
  window_gpu_display_to_rgba(out.pixels.data(), 1024, 1024, 512, &width, &height);
  if (width <= 0 || height <= 0) return false;
  // Packed at the picture's own width, without the alpha byte.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      out.pixels[static_cast<std::size_t>(y) * width + x] = out.pixels[static_cast<std::size_t>(y) * 1024 + x] & 0xFFFFFF;
  out.width = width, out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * height);
  if (!r3d_enabled() || area.is_24bit || !window_gl_capture_rect) return true;
  // The native 3D renderer draws into the render surfaces: their picture, each pixel of the
  // game's resolution taken at its centre.
  int gw = 0, gh = 0;
  u32* gl = window_gl_capture_rect(area.x, area.y, width, height, &gw, &gh);
  if (!gl) return true;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int sx = (2 * x + 1) * gw / (2 * width), sy = (2 * y + 1) * gh / (2 * height);
      out.pixels[static_cast<std::size_t>(y) * width + x] = gl[static_cast<std::size_t>(sy) * gw + sx] & 0xFFFFFF;
    }
  std::free(gl);
  return true;
}

void save_picture(const ScreenPicture& p, u32 tick) {
  char path[HOST_PATH_MAX + 32];
  std::snprintf(path, sizeof path, "%s/screen%05u.bmp", folder, tick);
  bmp_write(path, p.pixels.data(), p.width, p.width, p.height);
}

// The first character's glyph (drawn last) and its size.
std::string place_of(const DrawnText& t) {
  if (t.glyphs.empty()) return "(no glyph)";
  const DrawnGlyph& g = t.glyphs.back();
  return "(" + std::to_string(g.left) + "," + std::to_string(g.top) + ") " + std::to_string(g.right - g.left) + "x" +
         std::to_string(g.bottom - g.top);
}

}  // namespace

bool screen_check_open() {
  drawn_text_hidden = env_value("ZEPT_HIDE_TEXT");
  drawn_text_clipped = env_value("ZEPT_CLIP_TEXT");
  folder = env_value("ZEPT_SCREEN_CHECK");
  if (folder) make_directories(folder);
  drawn_area_recording = folder != nullptr;
  sprite_check_open(folder);
  return folder != nullptr;
}

const char* screen_check_exempt(const DrawnText& text) {
  if (text.style.falling) return "its letters fall";
  return nullptr;
}

namespace {

// Whether glyph g of one string overlaps a glyph of another string of the frame.
bool under_another_string(const DrawnGlyph& g, const std::vector<DrawnText>& frame, std::size_t which) {
  for (std::size_t t = 0; t < frame.size(); ++t) {
    if (t == which) continue;
    for (const DrawnGlyph& o : frame[t].glyphs)
      if (g.left < o.right && o.left < g.right && g.top < o.bottom && o.top < g.bottom) return true;
  }
  return false;
}

}  // namespace

PixelBox box_of(const DrawnArea& a) { return {a.left, a.top, a.right, a.bottom}; }

std::vector<std::size_t> glyphs_not_seen(const ScreenPicture& p, const std::vector<DrawnText>& frame, std::size_t which,
                                         std::size_t* looked_for, std::vector<std::size_t>* clipped) {
  const DrawnText& text = frame[which];
  const ReaderFont& font = font_of(text.style);
  std::vector<std::size_t> unseen;
  for (std::size_t i = 0; i < text.glyphs.size(); ++i) {
    const DrawnGlyph& g = text.glyphs[i];
    if (g.index < 0 || static_cast<std::size_t>(g.index) >= font.glyphs.size()) continue;
    if (g.bottom <= g.top || g.left < 0 || g.top < 0 || g.right > p.width || g.bottom > p.height) continue;
    // Which of two strings drawn over each other lies on top is the ordering table's (a string
    // drawn again in one frame, as the marquee while the intro catches up).
    if (under_another_string(g, frame, which)) continue;
    const LetterMask& m = font.glyphs[static_cast<std::size_t>(g.index)];
    const GlyphDrawing drawing{text.style.shadow, text.style.additive, g.right - g.left, g.bottom - g.top, box_of(g.area)};
    if (!glyph_shows_its_letter(m, drawing, g.left, g.top)) {
      // Too little of its letter inside the draw area it was drawn in.
      if (clipped && glyph_shows_its_letter(m, {drawing.shadow, drawing.additive, drawing.width, drawing.height}))
        clipped->push_back(i);
      continue;
    }
    if (looked_for) ++*looked_for;
    const bool seen = glyph_drawn_at(p, m, g.left, g.top, drawing, kSpill);
    if (!seen) unseen.push_back(i);
  }
  return unseen;
}

namespace {

// Each drawn string of `frame` looked for on `picture`, shown at `tick`.
void check_texts(u32 tick, const ScreenPicture& picture, const std::vector<DrawnText>& frame) {
  ++ticks_checked;
  bool saved = false;
  for (std::size_t which = 0; which < frame.size(); ++which) {
    const DrawnText& text = frame[which];
    if (screen_check_exempt(text)) continue;
    std::size_t looked_for = 0;
    std::vector<std::size_t> clipped;
    const std::vector<std::size_t> unseen = glyphs_not_seen(picture, frame, which, &looked_for, &clipped);
    if (looked_for == 0 && !clipped.empty()) {
      ++strings_checked;
      ++strings_unseen;
      const DrawnArea& a = text.glyphs[clipped.back()].area;
      if (strings_unseen <= kReportsMax)
        std::printf("screen check: tick %u: \"%s\" (%s) drawn at %s: clipped by the draw area (%d,%d)-(%d,%d)\n", tick,
                    text.text.c_str(), text.style.font, place_of(text).c_str(), a.left, a.top, a.right, a.bottom);
      if (!saved) save_picture(picture, tick), saved = true;
      continue;
    }
    if (looked_for == 0) continue;
    ++strings_checked;
    // A string is seen when a glyph of it is exactly where it was drawn: its other letters may lie
    // under a cursor or an icon, or over a background of their own colour.
    if (unseen.size() < looked_for) continue;
    ++strings_unseen;
    if (strings_unseen <= kReportsMax) {
      std::string which;
      const ReaderFont& font = font_of(text.style);
      for (const std::size_t i : unseen) {
        const s32 g = text.glyphs[i].index;
        which += g >= 0 && static_cast<std::size_t>(g) < font.glyphs.size() ? font.glyphs[static_cast<std::size_t>(g)].c : '?';
      }
      std::printf("screen check: tick %u: \"%s\" (%s) drawn at %s: %zu of %zu glyphs not seen (%s)\n", tick,
                  text.text.c_str(), text.style.font, place_of(text).c_str(), unseen.size(), text.glyphs.size(),
                  which.c_str());
    }
    if (!saved) save_picture(picture, tick), saved = true;
  }
  std::fflush(stdout);
}

}  // namespace

void screen_check_tick(u32 tick, bool texts_changed, const std::vector<DrawnText>& frame) {
  if (!folder) return;
  // A new frame of texts or of sprites is checked once, at the first of its three ticks at which
  // the screen shows it (the front end draws into the shown picture: at once, or never).
  const std::vector<DrawnSprite>& sprites = drawn_sprites_last_frame(psx_addr(CurDispBuf));
  const u32 serial = drawn_frames_finished();
  if (texts_changed) text_check.changed(serial);
  if (sprite_check_changed(sprites)) sprite_check.changed(serial);
  VideoDisplayArea area{0, 0, 0, 0, false, false};
  zept_call(window_gpu_display_geometry, &area);
  const bool same_mode = area.width == display_width && area.height == display_height;
  display_width = area.width, display_height = area.height;
  if (text_check.ticks_left == 0 && sprite_check.ticks_left == 0) return;
  // The screen shows the last finished frame when the display starts where it was drawn. A loop
  // that shows a frame only once it has drawn the next (the credits') shows the one finished
  // before, drawn in the other buffer, and that one only while the display keeps its size: a
  // display made anew (the front end's after the credits) shows nothing drawn before it.
  int x = 0, y = 0, before_x = 0, before_y = 0;
  const bool placed = frame_place(frame, sprites, x, y);
  const bool shows_last = placed && x == area.x && y == area.y;
  const std::vector<DrawnText>& texts_before = drawn_text_frame_before();
  const std::vector<DrawnSprite>& sprites_before = drawn_sprites_frame_before();
  const bool shows_before = !shows_last && same_mode && frame_place(texts_before, sprites_before, before_x, before_y) &&
                            before_x == area.x && before_y == area.y && (!placed || x != before_x || y != before_y);
  const bool shows = shows_last || shows_before;
  const u32 shown = shows_last ? serial : serial - 1;
  bool texts = text_check.due(shows, shown), sprites_changed = sprite_check.due(shows, shown);
  ScreenPicture picture;
  if ((texts || sprites_changed) && displayed_picture(area, picture)) {
    sprite_check_picture(tick, picture, shows_last ? sprites : sprites_before, area.x, area.y);
    if (texts) check_texts(tick, picture, shows_last ? frame : texts_before);
  } else {
    texts = sprites_changed = false;
  }
  text_check.tick_done(texts, shown);
  sprite_check.tick_done(sprites_changed, shown);
}

std::string screen_check_summary() {
  if (!folder) return "";
  return "game_run: screen check: " + std::to_string(strings_checked) + " strings at " + std::to_string(ticks_checked) +
         " ticks, " + std::to_string(strings_unseen) + " not seen";
}
