// OpenGL 3.3 core entry points through the loader generated from glcorearb.h: include this
// (never GL/gl.h or SDL_opengl.h) in the back end's sources.
#pragma once

#include "gpu/gl/gl_functions.h"

// Resolves every core entry point through SDL_GL_GetProcAddress for the current context;
// false (with one "[gl] " line naming the first missing one) when any is missing.
bool gl_load_functions();
