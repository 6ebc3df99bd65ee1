#include "tools/game_run/sprite_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gpu/command/gpu_state.h"
#include "gpu/window/bmp_dump.h"
#include "runtime/core/env.h"
#include "runtime/host/host.h"

namespace {

const char* folder = nullptr;
u32 sprites_checked = 0, ticks_checked = 0, sprites_unseen = 0;
std::vector<DrawnSprite> previous;  // the frame sprite_check_changed saw last
constexpr u32 kReportsMax = 40;

// The halfword of the sprite's texture page at (x, y) of it: the one the GPU read when it drew
// the slice, or video memory's (a slice not drawn).
u16 page_at(const u16* vram, const DrawnSprite& s, int page_x, int page_y, int x, int y, int per_halfword) {
  if (!s.loaded.empty() && s.loaded_wide > 0) {
    const int i = x - s.u / per_halfword, j = y - s.v;
    if (i >= 0 && j >= 0 && i < s.loaded_wide && static_cast<std::size_t>(j + 1) * s.loaded_wide <= s.loaded.size())
      return s.loaded[static_cast<std::size_t>(j) * s.loaded_wide + i];
  }
  return drawn_vram_at(vram, page_x + x, page_y + y);
}

// Colour `index` of the sprite's palette: the one the GPU read, or video memory's.
u16 colour_at(const u16* vram, const DrawnSprite& s, int clut_x, int clut_y, int index) {
  if (static_cast<std::size_t>(index) < s.palette.size()) return s.palette[static_cast<std::size_t>(index)];
  return drawn_vram_at(vram, clut_x + index, clut_y);
}

// Texel (u, v) of the sprite's texture page through its palette, as a 15-bit colour (0: the
// transparency key).
u16 texel(const u16* vram, const DrawnSprite& s, int u, int v) {
  const int page_x = (s.tpage & 0xF) * 64, page_y = (s.tpage >> 4 & 1) * 256, mode = s.tpage >> 7 & 3;
  const int clut_x = (s.clut & 0x3F) * 16, clut_y = s.clut >> 6 & 0x1FF;
  u &= 255, v &= 255;
  switch (mode) {
    case 0: return colour_at(vram, s, clut_x, clut_y, page_at(vram, s, page_x, page_y, u / 4, v, 4) >> (u % 4 * 4) & 0xF);
    case 1: return colour_at(vram, s, clut_x, clut_y, page_at(vram, s, page_x, page_y, u / 2, v, 2) >> (u % 2 * 8) & 0xFF);
    default: return page_at(vram, s, page_x, page_y, u, v, 1);
  }
}

// A 15-bit texel multiplied by the sprite's colour (128 = as it is), as 0x00RRGGBB.
u32 drawn_colour(u16 c, const DrawnSprite& s) {
  u32 out = 0;
  const u8 colour[3] = {s.r, s.g, s.b};
  for (int ch = 0; ch < 3; ++ch) {
    int v = c >> (5 * ch) & 31;
    if (!s.raw) v = std::min(31, v * colour[ch] / 128);
    out |= static_cast<u32>(v << 3 | v >> 2) << (16 - 8 * ch);
  }
  return out;
}

void save_picture(const ScreenPicture& p, u32 tick) {
  char path[HOST_PATH_MAX + 32];
  std::snprintf(path, sizeof path, "%s/sprites%05u.bmp", folder, tick);
  bmp_write(path, p.pixels.data(), p.width, p.width, p.height);
}

}  // namespace

void sprite_check_open(const char* check_folder) {
  folder = check_folder;
  drawn_sprite_hidden = env_value("ZEPT_HIDE_SPRITE");
}

const char* sprite_check_exempt(const DrawnSprite& s, const ScreenPicture& p) {
  if (!std::strcmp(s.name, "(captured)")) return "it puts back what the screen held, under what is drawn next";
  if (s.semi) return "it is blended with what lies under it";
  if (s.right <= s.left || s.bottom <= s.top || s.left < 0 || s.top < 0 || s.right > p.width || s.bottom > p.height)
    return "it is not wholly on the picture";
  return nullptr;
}

namespace {

bool scaled(const DrawnSprite& s) { return s.right - s.left != s.texels_wide || s.bottom - s.top != s.texels_high; }

// The texel of a scaled sprite nearest to pixel `p` of its `pixels` along one side of `texels`.
int nearest_texel(int p, int pixels, int texels) { return (2 * p + 1) * texels / (2 * pixels); }

}  // namespace

SpriteTexels sprite_texels_seen(const ScreenPicture& p, const DrawnSprite& s, const u16* vram, const std::vector<u8>* covered) {
  SpriteTexels t;
  // A scaled sprite's pixel may show any of the texels round the nearest one, as each renderer
  // picks its own; it is looked for where all of them are drawn (not transparent).
  const int reach = scaled(s) ? 1 : 0, w = s.right - s.left, h = s.bottom - s.top;
  const int texels_wide = std::max<int>(s.texels_wide, 1), texels_high = std::max<int>(s.texels_high, 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int px = s.left + x, py = s.top + y;
      if (px < s.clip.left || px >= s.clip.right || py < s.clip.top || py >= s.clip.bottom) continue;
      if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
      if (covered && (*covered)[static_cast<std::size_t>(py) * p.width + px]) continue;
      const int tx = reach ? nearest_texel(x, w, texels_wide) : x, ty = reach ? nearest_texel(y, h, texels_high) : y;
      bool drawn = true, seen = false;
      for (int dy = -reach; dy <= reach && drawn; ++dy)
        for (int dx = -reach; dx <= reach && drawn; ++dx) {
          const int u = std::clamp(tx + dx, 0, texels_wide - 1), v = std::clamp(ty + dy, 0, texels_high - 1);
          const u16 c = texel(vram, s, s.u + u, s.v + v);
          drawn = c != 0;
          seen = seen || (drawn && same_colour(p.at(px, py), drawn_colour(c, s)));
        }
      if (!drawn) continue;
      ++t.looked_for;
      if (seen) ++t.seen;
    }
  return t;
}

void sprite_covers(const ScreenPicture& p, const DrawnSprite& s, const u16* vram, std::vector<u8>& covered) {
  const int left = std::max<int>({s.left, s.clip.left, 0}), right = std::min<int>({s.right, s.clip.right, p.width});
  const int top = std::max<int>({s.top, s.clip.top, 0}), bottom = std::min<int>({s.bottom, s.clip.bottom, p.height});
  for (int py = top; py < bottom; ++py)
    for (int px = left; px < right; ++px)
      if (scaled(s) || texel(vram, s, s.u + px - s.left, s.v + py - s.top) != 0)
        covered[static_cast<std::size_t>(py) * p.width + px] = 1;
}

namespace {

// The same picture drawn the same way: the buffer, the packet and the draw area are the
// frame's own.
bool same_drawing(const DrawnSprite& a, const DrawnSprite& b) {
  return !std::strcmp(a.name, b.name) && a.left == b.left && a.top == b.top && a.right == b.right &&
         a.bottom == b.bottom && a.tpage == b.tpage && a.clut == b.clut && a.u == b.u && a.v == b.v &&
         a.texels_wide == b.texels_wide && a.texels_high == b.texels_high && a.r == b.r && a.g == b.g &&
         a.b == b.b && a.raw == b.raw && a.semi == b.semi && a.loaded == b.loaded;
}

}  // namespace

bool sprite_check_changed(const std::vector<DrawnSprite>& frame) {
  if (!folder) return false;
  const bool changed = !std::equal(frame.begin(), frame.end(), previous.begin(), previous.end(), same_drawing);
  if (changed) previous = frame;
  return changed;
}

bool sprite_seen(const SpriteTexels& t) { return 2 * t.seen >= t.looked_for; }

void sprite_check_picture(u32 tick, const ScreenPicture& picture, const std::vector<DrawnSprite>& frame, int x, int y) {
  if (!folder) return;
  ++ticks_checked;
  // From the last drawn to the first: what lies under a later sprite is not looked for. Last of
  // all come the sprites of the frame being built that are drawn at once (the front end's
  // captured pieces put back, a column while it changes) into the same place: they are on the
  // picture already.
  std::vector<u8> covered(static_cast<std::size_t>(picture.width) * picture.height, 0);
  for (const DrawnSprite& s : drawn_sprites_building())
    if (s.clip.drawn && s.clip.offset_x == x && s.clip.offset_y == y) sprite_covers(picture, s, Vram, covered);
  std::vector<SpriteTexels> found(frame.size());
  for (std::size_t i = frame.size(); i-- > 0;) {
    const DrawnSprite& s = frame[i];
    if (!sprite_check_exempt(s, picture)) found[i] = sprite_texels_seen(picture, s, Vram, &covered);
    sprite_covers(picture, s, Vram, covered);
  }
  bool saved = false;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const DrawnSprite& s = frame[i];
    const SpriteTexels& t = found[i];
    if (t.looked_for == 0) continue;
    ++sprites_checked;
    if (sprite_seen(t)) continue;
    ++sprites_unseen;
    if (sprites_unseen <= kReportsMax)
      std::printf("screen check: tick %u: sprite \"%s\" drawn at (%d,%d) %dx%d: %u of %u texels seen\n", tick, s.name,
                  s.left, s.top, s.right - s.left, s.bottom - s.top, t.seen, t.looked_for);
    if (!saved) save_picture(picture, tick), saved = true;
  }
  std::fflush(stdout);
}

std::string sprite_check_summary() {
  if (!folder) return "";
  return "game_run: sprite check: " + std::to_string(sprites_checked) + " sprites at " + std::to_string(ticks_checked) +
         " ticks, " + std::to_string(sprites_unseen) + " not seen";
}
