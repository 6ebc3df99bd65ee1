#include "runtime/debug/drawn_text.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

bool drawn_text_recording = false;
const char* drawn_text_hidden = nullptr;

const char* drawn_sprite_hidden = nullptr;

bool drawn_text_hides(const char* text) { return drawn_text_hidden && std::strcmp(text, drawn_text_hidden) == 0; }

namespace {

constexpr std::size_t FRAME_TEXTS_MAX = 256, TEXT_GLYPHS_MAX = DRAWN_TEXT_MAX, FRAME_SPRITES_MAX = 512;

u32 building_buffer = 0, last_primitives = 0;
std::vector<DrawnText> building, finished;
std::vector<DrawnSprite> building_sprites, finished_sprites;
std::map<u32, std::string> sprite_names;  // a sliced picture's file, by its address
bool last_kept = false;  // the string noted last was kept, so its glyphs go with it
// The front end's last clipping box (left, top, right, bottom) and the buffer it was set in.
u32 clip_buffer = 0;
s16 clip[4] = {0, 0, 0, 0};

void finish() {
  finished.swap(building);
  building.clear();
  finished_sprites.swap(building_sprites);
  building_sprites.clear();
}

void finish_if_moved(u32 buffer) {
  if (buffer == building_buffer) return;
  finish();
  building_buffer = buffer;
  last_primitives = 0;
}

// A note of the frame built in `buffer`, its primitives from `primitives`.
void note_frame(u32 buffer, u32 primitives) {
  finish_if_moved(buffer);
  if (primitives < last_primitives) finish();  // the same buffer built anew
  last_primitives = primitives;
}

const char* name_of(u32 image) {
  const auto it = sprite_names.find(image);
  return it == sprite_names.end() ? "(picture)" : it->second.c_str();
}

}  // namespace

void drawn_sprite_named(u32 image, const char* name) {
  if (drawn_text_recording) sprite_names[image] = std::string(name, strnlen(name, sizeof DrawnSprite::name - 1));
}

bool drawn_sprite_hides(u32 image) { return drawn_sprite_hidden && std::strcmp(name_of(image), drawn_sprite_hidden) == 0; }

void drawn_sprite_note_slow(u32 buffer, u32 primitives, u32 image, DrawnSprite sprite) {
  note_frame(buffer, primitives);
  if (building_sprites.size() >= FRAME_SPRITES_MAX) return;
  sprite.buffer = buffer;
  const bool clipped = clip_buffer == buffer;
  sprite.clip_left = clipped ? clip[0] : -32768, sprite.clip_top = clipped ? clip[1] : -32768;
  sprite.clip_right = clipped ? clip[2] : 32767, sprite.clip_bottom = clipped ? clip[3] : 32767;
  std::snprintf(sprite.name, sizeof sprite.name, "%s", name_of(image));
  building_sprites.push_back(sprite);
}

void drawn_sprite_clip_slow(u32 buffer, s16 x, s16 y, s16 w, s16 h) {
  clip_buffer = buffer;
  clip[0] = x, clip[1] = y, clip[2] = static_cast<s16>(x + w), clip[3] = static_cast<s16>(y + h);
}

const std::vector<DrawnSprite>& drawn_sprites_last_frame(u32 building_now) {
  finish_if_moved(building_now);
  return finished_sprites;
}

void drawn_text_note_slow(u32 buffer, u32 primitives, const char* text, const DrawnTextStyle& style) {
  note_frame(buffer, primitives);
  last_kept = building.size() < FRAME_TEXTS_MAX;  // a runaway frame keeps its first strings
  if (last_kept) building.push_back({buffer, std::string(text, strnlen(text, DRAWN_TEXT_MAX)), style, {}});
}

void drawn_text_glyph_slow(const DrawnGlyph& glyph) {
  if (last_kept && !building.empty() && building.back().glyphs.size() < TEXT_GLYPHS_MAX)
    building.back().glyphs.push_back(glyph);
}

const std::vector<DrawnText>& drawn_text_last_frame(u32 building_now) {
  finish_if_moved(building_now);
  return finished;
}

void drawn_text_forget() {
  building_buffer = last_primitives = 0;
  last_kept = false;
  building.clear();
  finished.clear();
  building_sprites.clear();
  finished_sprites.clear();
  sprite_names.clear();
  clip_buffer = 0;
}
