// The texts the game's font code drew, and the sprites the front end's pictures drew, frame by
// frame, for a run's trace of what the player sees and its check of the screen (tools/game_run).
// The text module notes each string it draws, with the display buffer it draws into, where its
// primitives start, the font and colour, and then each glyph's quadrilateral; the sliced
// pictures note each slice they link into the ordering table. A frame is finished once drawing
// moves to the other buffer, or starts again at the front of the same one. When the GPU draws a
// noted glyph or slice, the draw area in force is noted with it. Nothing is kept
// unless a program asks for it, and nothing of it feeds back into the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/types.h"

// Set by the program that wants the texts; off, a note costs one test.
extern bool drawn_text_recording;

// How a string is drawn.
struct DrawnTextStyle {
  char font[16];   // the .fnt font's slot name, or "Fontsmll" for the small sprite font
  s32 glyphs;      // the .fnt font's glyph count (0 for the sprite font)
  u32 colour;      // r | g << 8 | b << 16 of the text colour at its start
  u16 scale;       // 256 = 1.0
  bool falling;    // a falling-text effect moves its characters
  bool panel;      // handed to the panel's list rather than the ordering table
  s16 shadow = 0;  // how far down and right the darkening copy lies (0: none)
  bool additive = false;  // the letters added to what lies under their darkening copies
};

// A draw area in the coordinates of what is drawn in it (the GPU's drawing area less its drawing
// offset), right and bottom excluded: the whole plane until the GPU draws what it goes with. The
// drawing offset is where in video memory those coordinates start: the place of the buffer the
// GPU drew it into (its display buffer's at the time, which may since have been made anew).
struct DrawnArea {
  s16 left = -32768, top = -32768, right = 32767, bottom = 32767;
  s16 offset_x = 0, offset_y = 0;
  bool drawn = false;  // the GPU has drawn what it goes with: the area and offset are its
};

// One glyph's quadrilateral on the screen and its index in the font (a frame of the sprite font),
// the packet that draws its letter (a host pointer, 0: none) and the draw area it was drawn in.
struct DrawnGlyph {
  s16 left, top, right, bottom;
  s32 index;
  u32 packet = 0;
  DrawnArea area{};
};

struct DrawnText {
  u32 buffer;  // the display buffer drawn into
  std::string text;
  DrawnTextStyle style;
  std::vector<DrawnGlyph> glyphs;
};

// A string drawn into the frame being built in `buffer` (the PS1 address of the display
// buffer), its primitives starting at `primitives`: at most DRAWN_TEXT_MAX characters of it
// are kept.
inline constexpr u32 DRAWN_TEXT_MAX = 128;
void drawn_text_note_slow(u32 buffer, u32 primitives, const char* text, const DrawnTextStyle& style);
inline void drawn_text_note(u32 buffer, u32 primitives, const char* text, const DrawnTextStyle& style) {
  if (drawn_text_recording) drawn_text_note_slow(buffer, primitives, text, style);
}
// A glyph of the string noted last.
void drawn_text_glyph_slow(const DrawnGlyph& glyph);
inline void drawn_text_glyph(const DrawnGlyph& glyph) {
  if (drawn_text_recording) drawn_text_glyph_slow(glyph);
}

// For the test of a screen check: a string the font code notes as drawn but leaves off the
// screen (null: none).
extern const char* drawn_text_hidden;
bool drawn_text_hides(const char* text);
// For the test of a screen check: a string the font code draws inside a draw area of one pixel,
// in the corner of its buffer, that hides it (null: none).
extern const char* drawn_text_clipped;
bool drawn_text_clips(const char* text);

// The strings of the last finished frame, in the order they were drawn. `building` is the
// buffer the game builds into now: the frame of any other buffer is finished.
const std::vector<DrawnText>& drawn_text_last_frame(u32 building);
// The strings of the frame finished before the last one: a loop that shows a frame only once it
// has drawn the next (the credits') shows that one.
const std::vector<DrawnText>& drawn_text_frame_before();
// How many frames have been finished: it changes when the last finished frame is another one.
u32 drawn_frames_finished();

// One slice of a sprite linked into the ordering table or drawn at once: its quadrilateral on the
// screen, where its texels lie (texture page, palette, u v of its top left corner) and how they
// are drawn.
struct DrawnSprite {
  u32 buffer;     // the display buffer drawn into
  char name[24];  // the picture's file, or "(captured)" (from the screen), "(fixed)", "(picture)"
  s16 left, top, right, bottom;
  u16 tpage, clut;
  u8 u, v;
  u16 texels_wide, texels_high;  // the texels drawn into the quadrilateral
  u8 r, g, b;   // the colour the texels are multiplied by (128 = as they are)
  bool raw;     // drawn as they are, without the colour
  bool semi;    // blended with what lies under it
  u32 packet;   // the packet that draws it (a host pointer)
  DrawnArea clip{};  // the draw area it was drawn in
  // The texels as the GPU read them when it drew the slice (video memory changes after: a
  // picture drawn from a scratch place slice by slice, a preview loaded where another lay, a
  // palette turned grey): the halfwords of the texture page, `loaded_wide` a row, from (u, v),
  // and the palette's; empty until it is drawn.
  u16 loaded_wide = 0;
  std::vector<u16> loaded{};
  std::vector<u16> palette{};
};

// The file a sliced picture (its PS1 address) was made from, for the notes of its slices.
void drawn_sprite_named(u32 image, const char* name);
void drawn_sprite_note_slow(u32 buffer, u32 primitives, u32 image, DrawnSprite sprite);
inline void drawn_sprite_note(u32 buffer, u32 primitives, u32 image, const DrawnSprite& sprite) {
  if (drawn_text_recording) drawn_sprite_note_slow(buffer, primitives, image, sprite);
}

// Set by the program that checks the screen: the GPU then notes the draw area in force when it
// draws each packet, and a noted glyph's or slice's packet takes it (of the frame being built or
// the last finished one). It does not start or finish a frame.
extern bool drawn_area_recording;
// The key of a packet in the notes: its host address.
inline u32 drawn_packet(const void* packet) { return static_cast<u32>(reinterpret_cast<uintptr_t>(packet)); }
// The halfword of video memory (1024 x 512) at (x, y), wrapped as the GPU wraps its reads.
inline u16 drawn_vram_at(const u16* vram, int x, int y) {
  return vram[static_cast<std::size_t>(y & 511) * 1024 + (x & 1023)];
}
// `area` is the draw area in force and the drawing offset (its `drawn` is set here), `vram` video
// memory (1024 x 512 halfwords) as the GPU reads it for the packet.
void drawn_packet_drawn_slow(u32 packet, DrawnArea area, const u16* vram);
inline void drawn_packet_drawn(const void* packet, s32 left, s32 top, s32 right, s32 bottom, s32 offset_x,
                               s32 offset_y, const u16* vram) {
  if (drawn_area_recording)
    drawn_packet_drawn_slow(drawn_packet(packet),
                            {static_cast<s16>(left), static_cast<s16>(top), static_cast<s16>(right),
                             static_cast<s16>(bottom), static_cast<s16>(offset_x), static_cast<s16>(offset_y)},
                            vram);
}
// For the test of a screen check: the picture whose slices are noted as drawn but left off the
// screen (null: none).
extern const char* drawn_sprite_hidden;
bool drawn_sprite_hides(u32 image);
// The sprites of the last finished frame, in the order they were drawn (as
// drawn_text_last_frame), and of the frame finished before it.
const std::vector<DrawnSprite>& drawn_sprites_last_frame(u32 building);
const std::vector<DrawnSprite>& drawn_sprites_frame_before();
// The sprites noted so far in the frame being built (those drawn at once are already drawn).
const std::vector<DrawnSprite>& drawn_sprites_building();

// For tests: forget every note.
void drawn_text_forget();
