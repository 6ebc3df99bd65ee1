// The few OpenGL calls the window makes itself (before or without the back end): clearing the
// window to black and reading the shown picture back for a screenshot. Entry points come from
// SDL_GL_GetProcAddress once the context exists.
#pragma once

#include "runtime/core/types.h"

void gl_minimal_load();
// The driver's version text, or null.
const char* gl_minimal_version();
void gl_minimal_clear_black(int width, int height);
// The picture last swapped to the window, top row first, as 0xAARRGGBB words at `width` a row;
// false when it cannot be read. It is read from the back buffer, which a copying swap (Mesa's,
// most drivers') leaves holding the frame just shown; the front buffer of a redirected window
// reads black there.
bool gl_minimal_read_shown(u32* pixels, int width, int height);
