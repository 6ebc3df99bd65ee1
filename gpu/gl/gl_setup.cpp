// Start and stop of the back end, its OpenGL objects, and the small helpers every draw uses.
#include <cmath>
#include <cstring>
#include <string>

#include "gpu/gl/gl_internal.h"
#include "gpu/gte/precise_vertex.h"
#include "runtime/core/env.h"
#include "runtime/log/log.h"

// gl_init and gl_shutdown clear this with memset, so its members must stay plain data for which
// all zero bytes mean "off" or "not created".
GlState gl;
ZEPT_HOOK_DEFINE(gl_hook_r3d_init, r3d_init);
ZEPT_HOOK_DEFINE(gl_hook_dc_texture_decode, decode_for_the_back_end);

bool gl_is_on() { return gl.on; }

GLuint gl_create_texture(GLint internal_format, int width, int height, GLenum format, GLenum type, GLint filter) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // No pixels are given, so the contents are undefined until something is uploaded or drawn. The
  // texture stays bound on return.
  glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, format, type, nullptr);
  // There is only one mipmap level, so the filter has to be GL_NEAREST or GL_LINEAR; a mipmap
  // filter, OpenGL's default here, would make the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

// Returns 0 when the driver rejects the attachment. Either way the window's framebuffer is bound
// afterwards, so a caller has to bind the new one before drawing to it.
GLuint gl_create_framebuffer(GLuint colour_texture) {
  GLuint f = 0;
  glGenFramebuffers(1, &f);
  glBindFramebuffer(GL_FRAMEBUFFER, f);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_texture, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    glDeleteFramebuffers(1, &f);
    return 0;
  }
  return f;
}

// A failed compile is only logged and the shader is still returned; the link in gl_link_program
// then fails and yields the 0 that callers test.
GLuint gl_compile_shader(GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[2048] = {};
    glGetShaderInfoLog(s, sizeof text, nullptr, text);
    log_line("[gl] shader compile error:\n%s", text);
  }
  return s;
}

GLuint gl_link_program(const char* vertex_source, const char* fragment_source) {
  GLuint vs = gl_compile_shader(GL_VERTEX_SHADER, vertex_source);
  GLuint fs = gl_compile_shader(GL_FRAGMENT_SHADER, fragment_source);
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here and go away together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char text[2048] = {};
    glGetProgramInfoLog(p, sizeof text, nullptr, text);
    log_line("[gl] program link error:\n%s", text);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Describes GlVertex to attributes 0 to 5 of the bound vertex array, reading from the buffer bound
// to GL_ARRAY_BUFFER, so both must be bound first. The byte offsets are written out by hand and
// have to change with the struct.
void gl_vertex_layout() {
  const GLsizei stride = sizeof(GlVertex);
  auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
  for (GLuint i = 0; i < 6; ++i) glEnableVertexAttribArray(i);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(0));
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(12));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(16));
  glVertexAttribIPointer(3, 2, GL_UNSIGNED_SHORT, stride, at(24));
  glVertexAttribIPointer(4, 4, GL_UNSIGNED_BYTE, stride, at(28));
  glVertexAttribIPointer(5, 4, GL_UNSIGNED_BYTE, stride, at(32));
}

u16 gl_prim_info(const PrimState& s) {
  // The info word's depth 3 is the replacement texture.
  const u32 depth = s.depth == TEXEL_REPLACEMENT ? 3u : s.depth & 3u;
  // Bits 0-3 hold the page column, bit 4 the page row, bits 5-6 the blend mode and bits 7-8 the
  // depth. Page (640, 256) with abr 1 and depth 1 gives 10 + 16 + 32 + 128 = 186.
  u32 info = (static_cast<u32>(s.tpage_x) / 64 & 15) | (static_cast<u32>(s.tpage_y) / 256 & 1) << 4 |
             (s.abr & 3u) << 5 | depth << 7;
  if (s.textured) info |= GL_INFO_TEXTURED;
  if (s.raw) info |= GL_INFO_RAW;
  if (s.semi) info |= GL_INFO_SEMI;
  if (s.set_mask) info |= GL_INFO_SET_MASK;
  return static_cast<u16>(info);
}

// Has to come before gl_set_blend_pass and gl_surface_uniforms: both take uniform locations from
// main_in_use, and glUniform writes to the program in use. Only the address is kept, so `program`
// must outlive its use.
void gl_use_main_program(const GlMainProgram& program) {
  glUseProgram(program.id);
  gl.main_in_use = &program;
}

void gl_set_blend_pass(int pass) {
  glEnable(GL_BLEND);
  if (pass == 2) {
    // Pass 2 computes destination minus source for the colours, while alpha is simply replaced by
    // the source's.
    glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD);
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ZERO);
  } else {
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // The fragment shader's second output decides how much of the destination stays: alpha 1 there
    // replaces it, alpha 0 adds the source to all of it, and values between mix the two.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC1_ALPHA, GL_ONE, GL_ZERO);
  }
  glUniform1i(gl.main_in_use->pass, pass);
}

void gl_surface_uniforms(const Surface& s) {
  const GlMainProgram& m = *gl.main_in_use;
  // The viewport reaches one surface beyond each of its edges (the scissor keeps the drawing
  // inside), so that primitives crossing an edge need no clipping: a software driver clips each
  // one, and every primitive near it, on a far slower path.
  const bool guard = 3 * s.gl_w <= gl.max_viewport[0] && 3 * s.gl_h <= gl.max_viewport[1];
  // The viewport and the view rectangle grow by the same proportion, so a vertex lands on the same
  // pixel with or without the guard band. A 1280 x 960 surface gets a 3840 x 2880 viewport
  // starting at (-1280, -960), provided the driver's limits allow it.
  const s32 gw = guard ? s.gl_w : 0, gh = guard ? s.gl_h : 0, vw = guard ? s.w : 0, vh = guard ? s.h : 0;
  glViewport(-gw, -gh, s.gl_w + 2 * gw, s.gl_h + 2 * gh);
  glUniform4f(m.view, static_cast<float>(s.x - vw), static_cast<float>(s.y - vh), static_cast<float>(s.w + 2 * vw),
              static_cast<float>(s.h + 2 * vh));
  glUniform4f(m.target, static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.w),
              static_cast<float>(s.h));
  glUniform2f(m.inverse_scale, 1.0f / s.scale_x, 1.0f / s.scale_y);
  if (s.scale_x == 1.0f && s.scale_y == 1.0f) {
    glUniform1f(m.shift, 0.5f);
    glUniform2f(m.uvfix, 0.0f, 0.0f);
    return;
  }
  // A fractional scale takes 1/64 off the half-scale offset: scale 3 gives 1.5, scale 2.5 gives
  // 1.25 - 0.015625 = 1.234375.
  const float cx = s.scale_x != std::floor(s.scale_x) ? 1.0f / 64 : 0.0f;
  const float cy = s.scale_y != std::floor(s.scale_y) ? 1.0f / 64 : 0.0f;
  glUniform1f(m.shift, 0.0f);
  glUniform2f(m.uvfix, s.scale_x / 2 - cx, s.scale_y / 2 - cy);
}

namespace {

// Each glVertexAttribPointer call records the array buffer bound at that moment in the bound
// vertex array, so every block binds its array, then its buffer, and only then describes the
// layout. The native-3D and view buffers get no storage here.
void make_vertex_arrays() {
  glGenVertexArrays(1, &gl.batch_vao);
  glGenBuffers(1, &gl.batch_vbo);
  glBindVertexArray(gl.batch_vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl.batch_vbo);
  glBufferData(GL_ARRAY_BUFFER, GL_BATCH_VERTICES * sizeof(GlVertex), nullptr, GL_STREAM_DRAW);
  gl_vertex_layout();
  // The planes beside each vertex: five attributes of three integers.
  glGenBuffers(1, &gl.batch_planes_vbo);
  glBindBuffer(GL_ARRAY_BUFFER, gl.batch_planes_vbo);
  glBufferData(GL_ARRAY_BUFFER, GL_BATCH_VERTICES * sizeof(GpuTrianglePlanes), nullptr, GL_STREAM_DRAW);
  for (GLuint i = 0; i < 5; ++i) {
    // The planes start at attribute 6 because gl_vertex_layout takes 0 to 5. They come from a
    // second buffer with its own stride, in step with the vertices.
    glEnableVertexAttribArray(6 + i);
    glVertexAttribIPointer(6 + i, 3, GL_INT, sizeof(GpuTrianglePlanes),
                           reinterpret_cast<const void*>(i * sizeof(GpuPlane)));
  }

  glGenVertexArrays(1, &gl.r3d_vao);
  glGenBuffers(1, &gl.r3d_vbo);
  glBindVertexArray(gl.r3d_vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl.r3d_vbo);
  gl_vertex_layout();

  glGenVertexArrays(1, &gl.view_vao);
  glGenBuffers(1, &gl.view_vbo);
  glBindVertexArray(gl.view_vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl.view_vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);

  glGenVertexArrays(1, &gl.blit_vao);
  glGenBuffers(1, &gl.blit_vbo);
  glBindVertexArray(gl.blit_vao);
  glBindBuffer(GL_ARRAY_BUFFER, gl.blit_vbo);
  // Room for the four 16-byte vertices that blit writes; glBufferSubData cannot enlarge a buffer.
  glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void set_sampler(GLuint program, const char* name, int unit) {
  glUseProgram(program);
  // Leaves `program` in use. A name the program lacks gives location -1, which glUniform1i
  // ignores, so a build without the sampler needs no special case.
  glUniform1i(glGetUniformLocation(program, name), unit);
}

// One build of the main program: its sources after the version line and the defines given.
GlMainProgram make_main_program(const char* defines) {
  // The version line has to come first in a GLSL source, so the defines are put between it and the
  // shared text.
  const std::string head = std::string("#version 330 core\n") + defines;
  GlMainProgram m{};
  m.id = gl_link_program((head + gl_main_vertex_source).c_str(), (head + gl_main_fragment_source).c_str());
  if (!m.id) return m;
  // A uniform that a build leaves out gets location -1, and setting it later does nothing.
  m.pass = glGetUniformLocation(m.id, "u_pass");
  m.proj = glGetUniformLocation(m.id, "u_proj");
  m.dpass = glGetUniformLocation(m.id, "u_dpass");
  m.target = glGetUniformLocation(m.id, "u_target");
  m.view = glGetUniformLocation(m.id, "u_view");
  m.shift = glGetUniformLocation(m.id, "u_shift");
  m.uvfix = glGetUniformLocation(m.id, "u_uvfix");
  m.inverse_scale = glGetUniformLocation(m.id, "u_inverse_scale");
  set_sampler(m.id, "u_vram", 0);
  set_sampler(m.id, "u_hd", 1);
  return m;
}

// Also serves a start that failed halfway: gl_init clears the state first, so objects not yet made
// have the name 0, which the glDelete calls ignore. It leaves the old names in gl, so callers
// clear the state afterwards.
void delete_objects() {
  const GLuint programs[] = {gl.main_full.id, gl.main_2d.id, gl.main_2d_float_texels.id, gl.view_program,
                             gl.blit_program};
  for (GLuint p : programs)
    if (p) glDeleteProgram(p);
  const GLuint arrays[] = {gl.batch_vao, gl.r3d_vao, gl.view_vao, gl.blit_vao};
  const GLuint buffers[] = {gl.batch_vbo, gl.batch_planes_vbo, gl.r3d_vbo, gl.view_vbo, gl.blit_vbo, gl.vram_buffer};
  glDeleteVertexArrays(4, arrays);
  glDeleteBuffers(6, buffers);
  const GLuint textures[] = {gl.vram_texture, gl.staging_texture, gl.display_texture};
  glDeleteTextures(3, textures);
  if (gl.staging_framebuffer) glDeleteFramebuffers(1, &gl.staging_framebuffer);
  gl_delete_hd_textures();
  gl_delete_all_surfaces();
  gl_delete_surface(&gl.vram_target);
}

}  // namespace

// Needs a current OpenGL context. Returns 0 on success and -1 on failure. Each failure after the
// state is cleared deletes what was made and clears it again, so gl.on stays false and gl_present
// and gl_shutdown do nothing.
int gl_init(int scale, int window_width, int window_height) {
  if (gl.on) gl_shutdown();
  if (!gl_load_functions()) {
    log_line("[gl] cannot load the OpenGL functions");
    return -1;
  }
  const bool widescreen = gl.widescreen;  // set by the window before the start
  std::memset(&gl, 0, sizeof gl);
  gl.widescreen = widescreen;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gl.max_texture);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, gl.max_viewport);
  // A negative scale counts as 0, which fits the window.
  gl.scale = scale < 0 ? 0 : scale;
  gl.window_w = window_width < 1 ? 640 : window_width;
  gl.window_h = window_height < 1 ? 480 : window_height;

  gl.main_full = make_main_program("");
  gl.main_2d = make_main_program("#define ZEPT_2D 1\n#define ZEPT_STEPPED_TEXELS 1\n");
  gl.main_2d_float_texels = make_main_program("#define ZEPT_2D 1\n");
  gl.view_program = gl_link_program(gl_view_vertex_source, gl_view_fragment_source);
  gl.blit_program = gl_link_program(gl_blit_vertex_source, gl_blit_fragment_source);
  // Tested once for all five programs, so that the log shows the errors of every build that
  // failed.
  if (!gl.main_full.id || !gl.main_2d.id || !gl.main_2d_float_texels.id || !gl.view_program || !gl.blit_program) {
    delete_objects();
    std::memset(&gl, 0, sizeof gl);
    return -1;
  }
  // Only gives the pointer a valid target; no program is in use after the glUseProgram(0) below,
  // so drawing still has to start with gl_use_main_program.
  gl.main_in_use = &gl.main_full;
  gl.view_target = glGetUniformLocation(gl.view_program, "u_target");
  gl.view_map = glGetUniformLocation(gl.view_program, "u_map");
  gl.blit_from_surface = glGetUniformLocation(gl.blit_program, "u_from_surface");
  set_sampler(gl.view_program, "u_vram", 0);
  set_sampler(gl.blit_program, "u_tex", 0);
  glUseProgram(0);

  make_vertex_arrays();
  gl.filter = env_value("ZEPT_FILTER") && env_value("ZEPT_FILTER")[0] == '1';

  // Video memory and the palette rows below it, one buffer texture (a driver may offer as few as
  // 65536 texels in one; common ones offer millions).
  GLint buffer_texels = 0;
  glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &buffer_texels);
  // 1024 x (512 + 64) is 589824 texels, well above the 65536 a driver has to offer.
  if (buffer_texels < 1024 * (512 + GL_PALETTE_ROWS)) {
    log_line("[gl] texture buffers of %d texels cannot hold video memory", buffer_texels);
    delete_objects();
    std::memset(&gl, 0, sizeof gl);
    return -1;
  }
  glGenBuffers(1, &gl.vram_buffer);
  glBindBuffer(GL_TEXTURE_BUFFER, gl.vram_buffer);
  // Two bytes a pixel, 1179648 bytes in all.
  glBufferData(GL_TEXTURE_BUFFER, 1024 * (512 + GL_PALETTE_ROWS) * 2, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_TEXTURE_BUFFER, 0);
  glGenTextures(1, &gl.vram_texture);
  glBindTexture(GL_TEXTURE_BUFFER, gl.vram_texture);
  // The shader reads GL_R16UI as whole 16-bit integers, without scaling or filtering, so every bit
  // of a pixel survives.
  glTexBuffer(GL_TEXTURE_BUFFER, GL_R16UI, gl.vram_buffer);
  glBindTexture(GL_TEXTURE_BUFFER, 0);
  gl.staging_texture = gl_create_texture(GL_RGBA8, 1024, 512, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
  gl.staging_framebuffer = gl_create_framebuffer(gl.staging_texture);
  gl.display_texture =
      gl_create_texture(GL_RGBA8, 1024, 512, GL_RGBA, GL_UNSIGNED_BYTE, gl.filter ? GL_LINEAR : GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);

  // This surface covers all of video memory at scale 1 without a margin. The staging framebuffer
  // is tested here too, since gl_create_framebuffer reports failure only by returning 0.
  if (!gl_create_surface(&gl.vram_target, 0, 0, 1024, 512, 0, 1024, 512) || !gl.staging_framebuffer) {
    log_line("[gl] framebuffer setup failed");
    delete_objects();
    std::memset(&gl, 0, sizeof gl);
    return -1;
  }
  // Catches what the steps above do not test one by one, such as a buffer or texture the driver
  // had no memory for.
  if (glGetError() != GL_NO_ERROR) {
    log_line("[gl] setup failed");
    delete_objects();
    std::memset(&gl, 0, sizeof gl);
    return -1;
  }

  // The buffer and textures hold nothing defined yet, so every cell starts stale and the first
  // gl_bring_up_to_date fills them from video memory.
  gl_reset_cells();
  gl_reset_batch();

  gl.stats = env_number_on("ZEPT_GLSTATS");
  // Precise positions and perspective are both on unless their variables turn them off.
  gl.precise = env_present("ZEPT_GL_PRECISE") ? env_number_on("ZEPT_GL_PRECISE") : true;
  gl.perspective = !(env_present("ZEPT_GL_PERSPECTIVE") && env_int("ZEPT_GL_PERSPECTIVE") == 0);
  // Either feature needs the precise vertices, so they are switched off only when both are.
  gte_set_precise(gl.perspective || gl.precise);

  // Set only once everything above has succeeded, and before the command processor can send work
  // to the back end.
  gl.on = true;
  gl_install_gpu_backend(true);
  zept_call(gl_hook_r3d_init, 1);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer) renderer = "?";
  if (gl.scale != 0)
    log_line("[gl] OpenGL renderer: %s, screens at %dx the PS1 resolution", renderer, gl.scale);
  else
    log_line("[gl] OpenGL renderer: %s, screens at %dx%d", renderer, gl.window_w, gl.window_h);
  return 0;
}

// Needs the context still current, for the deletes. The back end leaves the command processor
// before its objects go, so that no command draws with deleted names. The final memset also clears
// gl.on, so a second call returns at once.
void gl_shutdown() {
  if (!gl.on) return;
  gte_set_precise(false);
  gl_install_gpu_backend(false);
  delete_objects();
  std::memset(&gl, 0, sizeof gl);
}
