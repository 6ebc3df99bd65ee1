// Dreamcast asset adaptation: the Dreamcast edition's files turned, in memory, into what the
// game's code reads when the file module loads them.
// - Sound banks: a .kat bank of plain PCM samples becomes a VAB image whose sample bodies are
//   placeholders that make the sound processor play the samples as host PCM.
// - Models: a version-6 model's PowerVR texture records become 28-byte stubs; their pixels go
//   to a registry of textures that the level textures count and the OpenGL back end decodes.
// - Bitmaps: the file module marks front-end bitmaps of another layout size ("PCLS"), which
//   bmp_layout_size reads back for the front end's sprite code.
// Everything runs on the main thread; the bank cache and the registry live as long as the
// process (only a texture's OpenGL copy goes when its last user goes).
#pragma once

#include <vector>

#include "runtime/core/types.h"

// ---- sound banks ---------------------------------------------------------------------------------

// The VAB image built from the .kat bank of a requested ".vab" name (malloc'ed, the caller
// frees it), or null when there is no usable bank.
u8* kat_to_vab(const char* requested, u32* out_size);

inline constexpr int KAT_RECORD_SIZE = 44;
inline constexpr int KAT_BANKS_MAX = 32;
inline constexpr int VAB_PROGRAMS = 128;
inline constexpr int VAB_TONES = 16;
inline constexpr int VAB_SAMPLES_MAX = 254;  // sample 1 is the silent one; the size table has 256

// One sample of a .kat bank that has a place in a VAB, converted to 16 bits.
struct KatTake {
  int program, tone;
  u32 rate;
  bool loop;
  int loop_start, loop_end;  // in samples
  std::vector<s16> pcm;
};
// Reads a .kat file image: false when it is damaged (fewer records than it says). The samples
// that have a place in a VAB, first of each slot, at most VAB_SAMPLES_MAX; `bank` names it in
// the lines logged.
bool kat_read(const u8* data, u32 size, const char* bank, std::vector<KatTake>* takes);
// For tests: no bank cached (their host samples stay registered).
void kat_banks_forget();
// The VAB image of a bank whose tone slots hold host sample numbers + 1 (0: no sample).
u8* vab_build(const u16 (*slots)[VAB_TONES], u32* out_size);

// ---- models and their textures --------------------------------------------------------------------

// Size >= 12 and the first u16 is 6.
bool dc_is_model_v6(const u8* data, u32 size);
// The model with its PowerVR texture records as stubs (malloc'ed), or null when it does not
// parse; the textures are registered.
u8* dc_convert_model(const u8* data, u32 size, u32* out_size);

// A converted Dreamcast texture, numbered from 1.
struct DcTexture {
  u32 id;
  u16 width, height;
  u8 pixel_format;  // 0 ARGB1555, 1 RGB565, 2 ARGB4444
  u8 data_format;   // PowerVR: 1, 2, 13, 18 twiddled; 3, 4 VQ; 9 rectangle (2, 4, 18 with mipmaps)
  u32 size;         // bytes of pixel data
  u8* data;
  s32 references;
};
inline constexpr int DC_TEXTURES_MAX = 8190;

// The number of a registered id, 0 when none.
int dc_texture_find(u32 id);
// Registers a texture (a copy of the data); its number, or 0 when the registry is full.
int dc_texture_register(u32 id, u16 width, u16 height, u8 pixel_format, u8 data_format, const u8* data, u32 size);
const DcTexture* dc_texture_get(int number);
int dc_texture_count();
// Adds delta to the texture's users (numbers 0 or not registered are ignored); at 0 or less it
// is 0 and the OpenGL back end drops its copy.
void dc_texture_ref(int number, int delta);
// The texture as RGBA (4 bytes a pixel, rows top to bottom; malloc'ed, the caller frees it);
// false for number 0, an unknown number or data that cannot be decoded.
bool dc_texture_decode(int number, int* width, int* height, u8** pixels);
// The decoding itself, into width x height x 4 bytes.
bool dc_decode_pixels(u16 width, u16 height, u8 pixel_format, u8 data_format, const u8* data, u32 size, u8* rgba);
void dc_pixel_to_rgba(u8* out, u16 pixel, int pixel_format);
// The PowerVR twiddled index: column bits in the odd positions, row bits in the even ones.
u32 dc_twiddle(u32 x, u32 y);

// For tests: an empty registry (the data are freed).
void dc_textures_forget();

// ---- bitmaps -------------------------------------------------------------------------------------

// The layout size of a loaded BMP image of `size` bytes carrying the "PCLS" marker; false for
// null, unmarked, or an image too short to hold the marker and both words.
inline constexpr u32 BMP_LAYOUT_HEADER_BYTES = 46;  // the resolution words end at byte 46
bool bmp_layout_size(const u8* image, u32 size, int* width, int* height);
