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

void ReplaceTexture(u32 checksum, char* name);
void DownloadBMP(char* image, s32 x, s32 y, s32 palette_x, s32 palette_y);

// DownloadBMP of an image of `size` bytes into a rectangle of at most max_words x max_lines:
// false (with a log line, nothing uploaded) when the image does not fit its file or the rectangle.
bool bmp_download(const u8* image, u32 size, s32 x, s32 y, s32 palette_x, s32 palette_y, s32 max_words,
                  s32 max_lines);
