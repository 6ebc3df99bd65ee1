// BMP dumps of the debug aids: video memory and the displayed picture.
#pragma once

#include "runtime/core/types.h"

// A 24-bit bottom-up BMP of `width` x `height` pixels taken from 0x00RRGGBB words at `pitch`
// pixels a row. Written beside the target and moved over it; 0, or -1 on failure.
int bmp_write(const char* path, const u32* pixels, int pitch, int width, int height);
// The 1024 x 512 video memory, 5-bit channels widened to 8.
int video_dump_vram(const char* path);
// The displayed picture (and, for a 15-bit display at another size, the render surfaces' copy
// as "<name>_gl.bmp"); without the GPU module, the picture last swapped to the window.
int video_dump_display(const char* path);
