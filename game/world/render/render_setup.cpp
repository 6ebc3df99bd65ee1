// The per-view set-up: makes a view current for every later renderer call of the frame. It
// counts game-clock frames, puts a full-screen draw-area packet at the view's entry 0, derives
// the projection distance and screen centre, builds the ten view planes and the six world-space
// ones, loads the GTE's projection, builds the view matrices, finds the reflection map, runs the
// animated-texture passes and prepares the camera-space water plane.
#include "game/engine/game/game.h"
#include "game/engine/texture/texture.h"
#include "game/engine/trigger/trigger.h"
#include "game/world/geom/geom.h"
#include "game/world/render/render.h"
#include "gpu/geom/geom.h"
#include "gpu/gl/gl_backend.h"
#include "gpu/libgpu/libgpu.h"
#include "gpu/window/video_settings.h"
#include "runtime/core/mips_arith.h"

namespace {

void count_clock() {
  M3d_PreviousGameClock = M3d_LastGameClock;
  M3d_LastGameClock = GameClock;
  if (M3d_LastGameClock != M3d_PreviousGameClock) ++M3d_ClockFrameCount;
}

// A draw-area packet of the whole screen at the primitive pointer, linked at entry 0 (drawn
// last, so later overlays draw full-screen).
void link_full_screen_area(u32* ot) {
  const s16 y = CurDispBuf->draw.clip.y;
  const RECT area{0, y, static_cast<s16>(M3d_ScreenWidth), static_cast<s16>(M3d_ScreenHeight)};
  DR_AREA* packet = psx_ptr<DR_AREA>(PrimPtr);
  SetDrawArea(packet, &area);
  PrimPtr += sizeof(DR_AREA);
  packet->tag = (packet->tag & 0xFF000000u) | (ot[0] & 0x00FFFFFFu);
  ot[0] = (ot[0] & 0xFF000000u) | (psx_addr(packet) & 0x00FFFFFFu);
}

u32 root_of_squares(u32 a, u32 b) { return at::M3dAsm_SquareRoot(a * a + b * b); }

s16 quotient(u32 a, u32 b) { return static_cast<s16>(mips_divu(a, b)); }

void set_plane(u32 index, s32 nx, s32 ny, s32 nz, s32 distance) {
  M3d_ViewPlanes[index] = {static_cast<s16>(nx), static_cast<s16>(ny), static_cast<s16>(nz), static_cast<s16>(distance)};
}

// Planes 0-9 from the viewport (its H already computed). `width` is the viewport's width with
// the widescreen margins when it spans the screen.
void build_view_planes(const SViewport* vp, s32 width) {
  const s32 h_proj = vp->projection_distance;
  set_plane(PLANE_FAR, 0, 0, -4096, vp->far_z);
  set_plane(PLANE_NEAR, 0, 0, 4096, -vp->near_z);

  // The world test's top and bottom use the half width, not the half height.
  const u32 a = static_cast<u32>((vp->right - vp->left) * 2048), b = static_cast<u32>(h_proj * M3d_AspectY);
  const u32 l = root_of_squares(a >> 12, b >> 12);
  set_plane(PLANE_WORLD_TOP, 0, quotient(b, l), quotient(a, l), 0);
  set_plane(PLANE_WORLD_BOTTOM, 0, -quotient(b, l), quotient(a, l), 0);

  const u32 a2 = static_cast<u32>(width * 2048), b2 = static_cast<u32>(h_proj * M3d_AspectX);
  const u32 l2 = root_of_squares(a2 >> 12, b2 >> 12);
  set_plane(PLANE_WORLD_LEFT, quotient(b2, l2), 0, quotient(a2, l2), 0);
  set_plane(PLANE_WORLD_RIGHT, -quotient(b2, l2), 0, quotient(a2, l2), 0);

  const u32 hh = static_cast<u32>((vp->bottom - vp->top) >> 1), hp = static_cast<u32>(h_proj);
  const u32 l6 = root_of_squares(hh, hp);
  set_plane(PLANE_SCREEN_TOP, 0, quotient(hp * 4096, l6), quotient(hh * 4096, l6), 0);
  set_plane(PLANE_SCREEN_BOTTOM, 0, -quotient(hp * 4096, l6), quotient(hh * 4096, l6), 0);

  const u32 hw = static_cast<u32>(width >> 1);
  const u32 l8 = root_of_squares(hw, hp);
  set_plane(PLANE_SCREEN_LEFT, quotient(hp * 4096, l8), 0, quotient(hw * 4096, l8), 0);
  set_plane(PLANE_SCREEN_RIGHT, -quotient(hp * 4096, l8), 0, quotient(hw * 4096, l8), 0);
}

// Planes 0-2 and 3-5 rotated into world space by the camera's orientation, a row each.
void build_world_planes(SCamera* camera) {
  for (u32 i = 0; i < 3; ++i) {
    for (u32 half = 0; half < 2; ++half) {
      const ViewPlane& p = M3d_ViewPlanes[i + 3 * half];
      SVECTOR n{p.nx, p.ny, p.nz, 0}, w{};
      ApplyMatrixSV(&camera->view, &n, &w);
      s16(&row)[3] = half ? M3d_WorldPlanesB[i] : M3d_WorldPlanesA[i];
      row[0] = w.vx;
      row[1] = w.vy;
      row[2] = w.vz;
    }
  }
}

void build_view_matrices(SCamera* camera) {
  at::M3dAsm_TransposeMatrix(&camera->view, &camera->transposed);
  const s32 aspect[2] = {M3d_AspectX, M3d_AspectY};
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) {
      const s32 v = camera->transposed.m[i][j];
      camera->gte_rotation.m[i][j] = static_cast<s16>(i < 2 ? mips_mul(v, aspect[i]) >> 12 : v);
    }
}

// The front end's 3D screens have no reflection map loaded: the words keep their values.
void find_reflection_map() {
  const Texture* t = Spool_FindTextureEntry(texture_checksum_reflection);
  if (!t) return;
  M3d_ReflectClut = u32{t->clut} << 16;
  M3d_ReflectPage = u32{t->tpage} << 16;
  M3d_ReflectUV = u32{t->v0} << 8 | t->u0;
}

void advance_animated_textures() {
  // The byte holds 0xff while its region is not loaded; no slot of 40 or more exists.
  const s32 extra = ExtraAnimatedRegion < region_count ? ExtraAnimatedRegion : -1;
  at::M3d_PreprocessPulsingColours(EnvRegion[0]);
  at::M3d_PreprocessPulsingColours(EnvRegion[1]);
  at::M3d_PreprocessPulsingColours(extra);
  at::M3d_PreprocessWibblyTextures(extra);
}

void build_water_plane(const SCamera* camera) {
  const MATRIX& m = camera->view;
  M3d_WaterPlane[0] = static_cast<s16>(-m.m[1][0]);
  M3d_WaterPlane[1] = static_cast<s16>(-m.m[1][1]);
  M3d_WaterPlane[2] = static_cast<s16>(-m.m[1][2]);
  M3d_WaterPlane[3] = static_cast<s16>((WaterLevels[0] >> 12) - camera->position[1]);
}

}  // namespace

void M3d_RenderSetup(SCamera* camera, SViewport* viewport, u32* ot) {
  count_clock();
  M3d_CurrentCamera = camera;
  M3d_CurrentViewport = viewport;
  viewport->far_z = static_cast<s16>(video_scale_draw_distance(static_cast<s16>(M3d_FogEnd)));
  M3d_CurrentOT = ot;
  link_full_screen_area(ot);

  // A zero field-of-view factor (the engine always sets one) gives the MIPS quotient, not a trap.
  SViewport& vp = *viewport;
  const s32 half_width = (vp.right - vp.left) >> 1;
  vp.projection_distance = static_cast<s16>(mips_div(mips_div(half_width * 4096, vp.fov_factor) * 4096, M3d_AspectX));
  vp.centre_x = static_cast<s16>((vp.right + vp.left) >> 1);
  vp.centre_y = static_cast<s16>((vp.top + vp.bottom) >> 1);

  s32 width = vp.right - vp.left;
  if (vp.left == 0 && static_cast<u32>(vp.right) == M3d_ScreenWidth) width += 2 * gl_widescreen_margin();
  build_view_planes(&vp, width);
  build_world_planes(camera);

  SetGeomScreen(vp.projection_distance);
  SetGeomOffset(vp.centre_x, vp.centre_y);
  build_view_matrices(camera);
  find_reflection_map();
  advance_animated_textures();
  build_water_plane(camera);
}
PSX_C(0x800831f8, "M3d_RenderSetup", M3d_RenderSetup);
