// The last two steps of a view: the background list (sky models that move with the camera,
// drawn centred on it, without fog, level of detail or culling, at the far depth so that they
// lie behind everything) and the view's rectangle as the drawing area, linked at the last
// ordering-table entry so that the GPU takes it before anything else of the view.
#include <cstdio>

#include "game/world/render/render_internal.h"
#include "gpu/libgpu/libgpu.h"
#include "gpu/window/video_settings.h"
#include "runtime/core/frame_state.h"

namespace {

using namespace m3d_gte;

constexpr u16 fog_off = 0x7fff;
constexpr u32 faces_unchanged = 0xffff0000u;
constexpr u32 last_entry = 4095;

void draw_background(SModel* model, const char* trace) {
  const u32 r = at::M3dAsm_TransformBackground(model_vertices(model), model->vertex_count, nullptr, 0);
  const bool drawn = (r & 0xbf) == 0;
  if (m3d::trace_cull_present())
    std::fprintf(stderr, "%s f%u p=%p n=%d r=%08x %s\n", trace, frame_number, static_cast<void*>(model),
                 model->vertex_count, r, drawn ? "drawn" : "CULLED");
  if (drawn) at::M3dAsm_ProcessPolys(model_faces(model), psx_addr(model_normals(model)), model->face_count);
}

}  // namespace

void RenderBackgroundModel(SModel* model) { draw_background(model, "bgmodel(rot)"); }
PSX_C(0x80084e50, "RenderBackgroundModel", RenderBackgroundModel);

void RenderBackgroundModelNonRotated(SModel* model) { draw_background(model, "bgmodel"); }
PSX_C(0x800850c4, "RenderBackgroundModelNonRotated", RenderBackgroundModelNonRotated);

void M3d_RenderBackground(Item* list) {
  const SCamera* camera = M3d_CurrentCamera;
  if (!list || !camera) return;
  Scratch_FogStart = static_cast<s16>(fog_off);
  Scratch_MirrorWinding = 0;
  u32 n = 0;
  for (Item* item = list; item; item = psx_ptr<Item>(item->next)) {
    if (++n > (1u << 16)) {
      LOG_ONCE("render: a background list of more than %u items loops: the rest is not drawn", 1u << 16);
      break;
    }
    if (item->flags & (ITEM_CULLED | ITEM_HIDDEN_VIEW1)) continue;
    const SpoolRegion* region = spool_region(item->region);
    if (!region || !region->processed) continue;
    SModel* model = m3d::region_model(region, item->model);
    if (!model || !m3d::model_fits_blocks(model)) continue;

    Scratch_FaceFlagMask = faces_unchanged;
    load_matrix(RT, camera->gte_rotation.m);
    const bool rotated = item->angles[0] || item->angles[1] || item->angles[2];
    if (rotated) {
      MATRIX m{};
      at::M3dAsm_RotMatrix(reinterpret_cast<const SVECTOR*>(item->angles), &m);
      at::M3dAsm_MulMatrix(&m, &m);
      load_matrix(RT, m.m);
    }
    M3d_RegionColours = region->vertex_colours;
    if (rotated)
      at::RenderBackgroundModel(model);
    else
      at::RenderBackgroundModelNonRotated(model);
  }
  Scratch_FogStart = static_cast<s16>(video_fog_start16(M3d_FogStart, M3d_FogEnd));
}
PSX_C(0x800844b4, "M3d_RenderBackground", M3d_RenderBackground);

void M3d_SetViewportDrawArea() {
  const SViewport* vp = M3d_CurrentViewport;
  u32* ot = M3d_CurrentOT;
  if (!vp || !ot) return;
  const RECT area{vp->left, static_cast<s16>(vp->top + CurDispBuf->draw.clip.y), static_cast<s16>(vp->right - vp->left),
                  static_cast<s16>(vp->bottom - vp->top)};
  DR_AREA* packet = psx_ptr<DR_AREA>(PrimPtr);
  at::SetDrawArea(packet, &area);
  PrimPtr += sizeof(DR_AREA);
  packet->tag = (packet->tag & 0xff000000u) | (ot[last_entry] & 0x00ffffffu);
  ot[last_entry] = (ot[last_entry] & 0xff000000u) | (psx_addr(packet) & 0x00ffffffu);
}
PSX_C(0x80083774, "M3d_SetViewportDrawArea", M3d_SetViewportDrawArea);
