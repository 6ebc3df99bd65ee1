/*
 * Keeps three generations of notes: the frame being built, the last finished one and the one
 * before it. Each text or sprite note passes through note_frame, which decides from the buffer and
 * primitive address whether a new frame has begun, and then goes into the building lists. While
 * areas are recorded, a packet's address is also mapped to its glyph or slice, so that when the
 * GPU draws the packet later, its draw area and texels find their way back to the note. Glyphs
 * carry no string of their own: they belong to the text noted just before them.
 */
#include "runtime/debug/drawn_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

bool drawn_text_recording = false;
bool drawn_area_recording = false;
const char* drawn_text_hidden = nullptr;

const char* drawn_sprite_hidden = nullptr;

const char* drawn_text_clipped = nullptr;

bool drawn_text_hides(const char* text) { return drawn_text_hidden && std::strcmp(text, drawn_text_hidden) == 0; }
bool drawn_text_clips(const char* text) { return drawn_text_clipped && std::strcmp(text, drawn_text_clipped) == 0; }

namespace {

constexpr std::size_t FRAME_TEXTS_MAX = 256, TEXT_GLYPHS_MAX = DRAWN_TEXT_MAX, FRAME_SPRITES_MAX = 512;

u32 building_buffer = 0, last_primitives = 0;
u32 frames_finished = 0;
// The frame being built, the last finished one and the one finished before it.
std::vector<DrawnText> building, finished, before;
std::vector<DrawnSprite> building_sprites, finished_sprites, before_sprites;
std::map<u32, std::string> sprite_names;  // a sliced picture's file, by its address
bool last_kept = false;  // the string noted last was kept, so its glyphs go with it
// The noted packets of the frame being built and of the last finished one: a glyph's (its
// string's index << 8 | its own) or a slice's (kSpritePacket | its index).
constexpr u32 kSpritePacket = 0x80000000u;
std::unordered_map<u32, u32> building_packets, finished_packets;

// The swaps pass each list one generation on and reuse the oldest storage for the new frame.
// Packets have only two generations, so a packet drawn after its frame has become the one before
// last is no longer matched.
void finish() {
  ++frames_finished;
  before.swap(finished);
  finished.swap(building);
  building.clear();
  before_sprites.swap(finished_sprites);
  finished_sprites.swap(building_sprites);
  building_sprites.clear();
  finished_packets.swap(building_packets);
  building_packets.clear();
}

// A packet address used again within the frame points to its latest note.
void note_packet(u32 packet, u32 which) {
  if (drawn_area_recording && packet) building_packets[packet] = which;
}

// The texels and palette a slice is drawn from, as they lie in `vram` now.
void take_texels(DrawnSprite& s, const u16* vram) {
  // The texture page word gives the page's place in halfwords: 0x1A is x 640, y 256, mode 0.
  const int page_x = (s.tpage & 0xF) * 64, page_y = (s.tpage >> 4 & 1) * 256, mode = s.tpage >> 7 & 3;
  const int per_halfword = mode == 0 ? 4 : mode == 1 ? 2 : 1;
  // Counts the halfwords the row touches, not texels / per_halfword, as u may start inside one: in
  // mode 0, u 6 and 5 texels cover texels 6 to 10, which is halfwords 1 and 2. A width of 0 is
  // taken as 1.
  const int first = s.u / per_halfword, wide = (s.u + std::max<int>(s.texels_wide, 1) - 1) / per_halfword - first + 1;
  s.loaded_wide = static_cast<u16>(wide);
  s.loaded.resize(static_cast<std::size_t>(wide) * s.texels_high);
  for (int j = 0; j < s.texels_high; ++j)
    for (int i = 0; i < wide; ++i)
      s.loaded[static_cast<std::size_t>(j) * wide + i] = drawn_vram_at(vram, page_x + first + i, page_y + s.v + j);
  s.palette.clear();
  // The other modes hold colours directly and have no palette.
  if (mode > 1) return;
  const int clut_x = (s.clut & 0x3F) * 16, clut_y = s.clut >> 6 & 0x1FF;
  for (int i = 0; i < (mode == 0 ? 16 : 256); ++i) s.palette.push_back(drawn_vram_at(vram, clut_x + i, clut_y));
}

// The draw area of a noted packet of these notes; false when it is not one of them.
bool take_area(const std::unordered_map<u32, u32>& packets, std::vector<DrawnText>& texts,
               std::vector<DrawnSprite>& sprites, u32 packet, const DrawnArea& area, const u16* vram) {
  const auto it = packets.find(packet);
  // False sends the caller on to the finished frame's notes; a packet that is found gives true
  // even when its index no longer fits the lists.
  if (it == packets.end()) return false;
  const u32 which = it->second;
  if (which & kSpritePacket) {
    if ((which & ~kSpritePacket) >= sprites.size()) return true;
    DrawnSprite& s = sprites[which & ~kSpritePacket];
    s.clip = area;
    if (vram) take_texels(s, vram);
  } else if ((which >> 8) < texts.size() && (which & 0xFF) < texts[which >> 8].glyphs.size()) {
    texts[which >> 8].glyphs[which & 0xFF].area = area;
  }
  return true;
}

// Readers call this too, so asking for the last frame with a new buffer finishes the current one.
// The building buffer starts as 0, so the first note for another buffer finishes an empty frame
// and frames_finished becomes 1.
void finish_if_moved(u32 buffer) {
  if (buffer == building_buffer) return;
  finish();
  building_buffer = buffer;
  last_primitives = 0;
}

// A note of the frame built in `buffer`, its primitives from `primitives`.
void note_frame(u32 buffer, u32 primitives) {
  finish_if_moved(buffer);
  // Primitive addresses rise within a frame, so a lower one means a restart. After a move
  // last_primitives is 0, and one note can't finish two frames.
  if (primitives < last_primitives) finish();  // the same buffer built anew
  last_primitives = primitives;
}

const char* name_of(u32 image) {
  const auto it = sprite_names.find(image);
  return it == sprite_names.end() ? "(picture)" : it->second.c_str();
}

}  // namespace

void drawn_sprite_named(u32 image, const char* name) {
  // Cut to the 23 characters that DrawnSprite::name can hold, so a hidden name is compared with
  // the cut form.
  if (drawn_text_recording) sprite_names[image] = std::string(name, strnlen(name, sizeof DrawnSprite::name - 1));
}

bool drawn_sprite_hides(u32 image) { return drawn_sprite_hidden && std::strcmp(name_of(image), drawn_sprite_hidden) == 0; }

void drawn_sprite_note_slow(u32 buffer, u32 primitives, u32 image, DrawnSprite sprite) {
  note_frame(buffer, primitives);
  if (building_sprites.size() >= FRAME_SPRITES_MAX) return;
  sprite.buffer = buffer;
  sprite.clip = DrawnArea{};
  std::snprintf(sprite.name, sizeof sprite.name, "%s", name_of(image));
  // The index is the size before the push, so this must come first.
  note_packet(sprite.packet, kSpritePacket | static_cast<u32>(building_sprites.size()));
  building_sprites.push_back(std::move(sprite));
}

void drawn_packet_drawn_slow(u32 packet, DrawnArea area, const u16* vram) {
  area.drawn = true;
  // The frame being built is asked first, as its note of a reused packet address is the newer one.
  if (!take_area(building_packets, building, building_sprites, packet, area, vram))
    take_area(finished_packets, finished, finished_sprites, packet, area, vram);
}

const std::vector<DrawnSprite>& drawn_sprites_building() { return building_sprites; }

const std::vector<DrawnSprite>& drawn_sprites_last_frame(u32 building_now) {
  finish_if_moved(building_now);
  return finished_sprites;
}

const std::vector<DrawnSprite>& drawn_sprites_frame_before() { return before_sprites; }

void drawn_text_note_slow(u32 buffer, u32 primitives, const char* text, const DrawnTextStyle& style) {
  note_frame(buffer, primitives);
  // When the string is dropped, its glyphs must be too, or they would join the string before it.
  last_kept = building.size() < FRAME_TEXTS_MAX;  // a runaway frame keeps its first strings
  if (last_kept) building.push_back({buffer, std::string(text, strnlen(text, DRAWN_TEXT_MAX)), style, {}});
}

void drawn_text_glyph_slow(const DrawnGlyph& glyph) {
  if (!last_kept || building.empty() || building.back().glyphs.size() >= TEXT_GLYPHS_MAX) return;
  // String 3, glyph 5 gives 0x305. The limits of 256 strings and 128 glyphs keep both parts apart
  // and clear of kSpritePacket.
  note_packet(glyph.packet, static_cast<u32>((building.size() - 1) << 8 | building.back().glyphs.size()));
  building.back().glyphs.push_back(glyph);
  building.back().glyphs.back().area = DrawnArea{};
}

// The reference is to the live list, whose contents change when the next frame finishes.
const std::vector<DrawnText>& drawn_text_last_frame(u32 building_now) {
  finish_if_moved(building_now);
  return finished;
}

const std::vector<DrawnText>& drawn_text_frame_before() { return before; }

u32 drawn_frames_finished() { return frames_finished; }

// The recording switches and the hidden and clipped names stay as they are.
void drawn_text_forget() {
  building_buffer = last_primitives = frames_finished = 0;
  last_kept = false;
  building.clear();
  finished.clear();
  before.clear();
  building_sprites.clear();
  finished_sprites.clear();
  before_sprites.clear();
  sprite_names.clear();
  building_packets.clear();
  finished_packets.clear();
}
