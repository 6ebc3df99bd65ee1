// Replacement textures: the Dreamcast edition's model textures, decoded on first use from its
// data registry, and the picture texture of full-colour images.
#include <cstdlib>

#include "gpu/gl/gl_internal.h"
#include "runtime/log/log.h"

namespace {
// Keeps one GL texture per replacement number and binds it to texture unit 1, leaving unit 0
// active again as the rest of the drawing expects. A slot is filled at its first bind and reused
// until gl_release_hd_texture or gl_delete_hd_textures zeroes it, after which the next bind
// decodes afresh. The full-colour picture lives in the same table, in slot GL_PICTURE_TEXTURE.
constexpr int TABLE_SIZE = 8192;
GLuint textures[TABLE_SIZE];
ReportedSites<64> fallback_reported;

void set_sampling(GLint wrap) {
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}
}  // namespace

void gl_bind_hd_texture(int number) {
  glActiveTexture(GL_TEXTURE1);
  if (number < 0 || number >= TABLE_SIZE) {
    LOG_ONCE("[gl] replacement texture %d lies past the table of %d; drawn without it", number, TABLE_SIZE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    return;
  }
  if (textures[number]) {
    glBindTexture(GL_TEXTURE_2D, textures[number]);
    glActiveTexture(GL_TEXTURE0);
    return;
  }
  glGenTextures(1, &textures[number]);
  glBindTexture(GL_TEXTURE_2D, textures[number]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  int w = 0, h = 0;
  u8* pixels = gl_hook_dc_texture_decode ? gl_hook_dc_texture_decode(number, &w, &h) : nullptr;
  if (pixels && w > 0 && h > 0 && w <= gl.max_texture && h <= gl.max_texture) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  } else {
    // The single magenta pixel fills the slot like a real texture, so a failed decode is not tried
    // again at every bind.
    static const u8 magenta[4] = {0xFF, 0x00, 0xFF, 0xFF};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, magenta);
    if (!fallback_reported.contains(static_cast<u32>(number)) && fallback_reported.add(static_cast<u32>(number)))
      log_line("[gl] replacement texture %d cannot be decoded; shown in magenta", number);
  }
  // The decoder's buffer must therefore come from malloc; a null one is harmless here.
  std::free(pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  set_sampling(GL_REPEAT);
  glActiveTexture(GL_TEXTURE0);
}

void gl_set_picture_texture(const u8* rgba, int width, int height) {
  glActiveTexture(GL_TEXTURE1);
  if (!textures[GL_PICTURE_TEXTURE]) glGenTextures(1, &textures[GL_PICTURE_TEXTURE]);
  glBindTexture(GL_TEXTURE_2D, textures[GL_PICTURE_TEXTURE]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Clamped so that filtering at the picture's border does not mix in the opposite edge.
  set_sampling(GL_CLAMP_TO_EDGE);
  glActiveTexture(GL_TEXTURE0);
}

void gl_release_hd_texture(int number) {
  if (!gl.on || number < 1 || number >= TABLE_SIZE || !textures[number]) return;
  // Primitives still in the batch sample this texture, so they are drawn before it goes.
  if (gl_batch.count > 0 && gl_batch.hd_texture == number) gl_flush();
  glDeleteTextures(1, &textures[number]);
  textures[number] = 0;
}

void gl_delete_hd_textures() {
  for (GLuint& t : textures)
    if (t) {
      glDeleteTextures(1, &t);
      t = 0;
    }
}
