/*
 * Fills the table of OpenGL function pointers through SDL, stopping at the first name the driver
 * lacks.
 */
#include <SDL.h>

#include "gpu/gl/gl_api.h"
#include "runtime/log/log.h"

bool gl_load_functions() {
  for (int i = 0; i < zgl_entry_count; ++i) {
    void* p = SDL_GL_GetProcAddress(zgl_entries[i].name);
    *zgl_entries[i].slot = p;
    if (!p) {
      log_line("[gl] no entry point %s in the OpenGL driver", zgl_entries[i].name);
      return false;
    }
  }
  return true;
}
