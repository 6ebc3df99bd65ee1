// Board bitmaps over level textures: an 8-bit paletted BMP file uploaded over the video-memory
// rectangle and the 256-colour palette row of a level texture found by its checksum.
#pragma once

#include "runtime/core/types.h"

// Offsets of the fields read in a BMP file image.
inline constexpr u32 bmp_width_at = 0x12;
inline constexpr u32 bmp_height_at = 0x16;
inline constexpr u32 bmp_bits_at = 0x1C;
inline constexpr u32 bmp_colours_at = 0x2E;
inline constexpr u32 bmp_palette_at = 0x36;

// The 15-bit colours of a BMP palette of `colours` 4-byte entries (blue, green, red, unused)
// into a 256-colour row, the rest 0: magenta (blue and red 248 or more, no green) is
// transparent (0), black (each component below 8) opaque black (0x8000). Gives the index of the
// magenta entry, which pads the rows (the last one; 0 without one).
u32 bmp_palette_15(const u8* entries, u32 colours, u16 row[256]);

void ReplaceTexture(u32 checksum, char* name);
void DownloadBMP(char* image, s32 x, s32 y, s32 palette_x, s32 palette_y);

// DownloadBMP of an image of `size` bytes into a rectangle of at most max_words x max_lines:
// false (with a log line, nothing uploaded) when the image does not fit its file or the rectangle.
bool bmp_download(const u8* image, u32 size, s32 x, s32 y, s32 palette_x, s32 palette_y, s32 max_words,
                  s32 max_lines);
