// What the text module's files share: the current font, its glyphs, the sprite fonts' frames.
#pragma once

#include "game/engine/text/text.h"

// The current slot when it holds a font, else null (nothing is drawn or measured with it).
FontSlot* current_font_slot();

// Glyph `index` of a slot, or null for an index the font does not have (drawn as a space).
inline const FontGlyph* font_glyph(const FontSlot* slot, s32 index) {
  if (index < 0 || index >= slot->count) return nullptr;
  return psx_ptr<const FontGlyph>(slot->glyphs) + index;
}

// Frame `index` of a sprite font's animation (the frame count is the word before the first
// frame), or null when there is no such animation or frame.
inline const SpriteFontFrame* sprite_frame(u32 frames, u32 index) {
  if (frames == 0 || index >= psx_ref<u32>(frames - 4)) return nullptr;
  return psx_ptr<const SpriteFontFrame>(frames) + index;
}
inline const TextureBlock* sprite_block(const SpriteFontFrame* f) {
  return f->block ? psx_ptr<const TextureBlock>(f->block) : nullptr;
}
