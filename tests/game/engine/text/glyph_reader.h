// Reading drawn texts back: the character a glyph primitive shows, found by matching it with
// the glyphs of the loaded fonts, and the texts of a list of packets, row by row.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/engine/text/text.h"
#include "gpu/libgpu/libgpu_types.h"
#include "runtime/memory/psx_memory.h"

namespace text_test {

// The character of glyph `index` of a font of `count` glyphs.
inline char char_of(u32 count, s32 index) {
  if (count <= FONT_DIGIT_GLYPHS) return index < 10 ? static_cast<char>('0' + index) : index == 10 ? ':' : '?';
  if (index < 26) return static_cast<char>('A' + index);
  if (index < 36) return static_cast<char>('0' + index - 26);
  static const char others[] = "'!:.,-%+'#\"&@";
  return index - 36 < static_cast<s32>(sizeof others - 1) ? others[index - 36] : '?';
}

// The character a glyph primitive shows (0 when it is no glyph of a loaded font).
inline char glyph_char(const POLY_GT4& p) {
  for (s32 slot = 0; slot < FontSlotsUsed; ++slot) {
    const FontSlot& f = FontSlots[slot];
    if (!f.glyphs) continue;
    const FontGlyph* g = psx_ptr<const FontGlyph>(f.glyphs);
    for (s32 i = 0; i < f.count; ++i)
      if (g[i].block.u0 == p.u0 && g[i].block.v0 == p.v0 && g[i].block.clut == p.clut)
        return char_of(static_cast<u32>(f.count), i);
  }
  return 0;
}

inline bool is_glyph(u32 packet) {
  const u8 code = psx_ref<POLY_GT4>(packet).code;
  return code == 0x3C || code == 0x3E;
}

// One row of drawn text: its glyphs left to right, a space where two glyphs are more than `gap`
// pixels apart, with the left edge, the top and the colour of its first glyph.
struct ShownRow {
  std::string text;
  s32 x = 0, y = 0;
  u8 r = 0, g = 0, b = 0;
};
inline std::vector<ShownRow> shown_rows(const std::vector<u32>& packets, s32 gap) {
  std::map<s32, std::vector<const POLY_GT4*>> rows;
  for (u32 p : packets)
    if (is_glyph(p)) rows[psx_ref<POLY_GT4>(p).y0].push_back(&psx_ref<POLY_GT4>(p));
  std::vector<ShownRow> out;
  for (auto& [y, glyphs] : rows) {
    std::sort(glyphs.begin(), glyphs.end(), [](const POLY_GT4* a, const POLY_GT4* b) { return a->x0 < b->x0; });
    ShownRow row;
    row.y = y;
    row.x = glyphs.front()->x0;
    row.r = glyphs.front()->r0, row.g = glyphs.front()->g0, row.b = glyphs.front()->b0;
    s32 right = glyphs.front()->x0;
    for (const POLY_GT4* g : glyphs) {
      if (g->x0 - right > gap) row.text += ' ';
      row.text += glyph_char(*g);
      right = g->x1;
    }
    out.push_back(row);
  }
  return out;
}

}  // namespace text_test
