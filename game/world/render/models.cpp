// The model renderers: one model whose transform the item renderer (or a super item's part)
// has loaded into the GTE is transformed by its kind, marked against the water, rejected on a
// shared outcode and handed to an emitter; and the part matrices of animated models.
#include <cstdio>
#include "runtime/core/env.h"

#include "game/engine/anim/anim.h"
#include "game/world/render/render_internal.h"
#include "gpu/geom/geom.h"
#include "runtime/core/frame_state.h"

namespace {

using namespace m3d_gte;

const char* verdict(bool drawn) { return drawn ? "drawn" : "CULLED"; }

// Loaded before each emit so that the faces fade towards M3d_FarColour rather than a colour left
// in the GTE by other code.
void set_far_colour() { SetFarColor(M3d_FarColour[0], M3d_FarColour[1], M3d_FarColour[2]); }

void emit(SModel* model) {
  set_far_colour();
  at::M3dAsm_ProcessPolys(model_faces(model), psx_addr(model_normals(model)), model->face_count);
}

// Runs between the transform and the emitter, as it marks the transformed vertices that the
// emitter then reads. M3d_WaterTintPass selects the side: 0xffff marks those below the water, 0
// those above.
void mark_water(const SModel* model) {
  if (M3d_WaterSplit) at::M3dAsm_MarkUnderwaterVertices(model->vertex_count, M3d_WaterTintPass);
}

// C (rotation and translation) and L loaded, then the part's columns through both.
void set_part_matrix(const MATRIX* c, const MATRIX* l, const PartTransform* part, s32 shift) {
  load_matrix(RT, c->m);
  load_vector(TR, c->t[0], c->t[1], c->t[2]);
  load_matrix(LLM, l->m);
  s16 rotation[3][3], light[3][3];
  for (u32 j = 0; j < 3; ++j) {
    // Each column of the part's matrix goes through the GTE as a vector, and the result is the
    // same column of the product. V0 stays loaded, so the light matrix can reuse it.
    set_v(0, part->m[0][j], part->m[1][j], part->m[2][j]);
    gte_command(mvmva(true, MX_RT, V_V0, CV_NONE));
    for (u32 i = 0; i < 3; ++i) rotation[i][j] = static_cast<s16>(ir(1 + i));
    gte_command(mvmva(true, MX_LLM, V_V0, CV_NONE));
    for (u32 i = 0; i < 3; ++i) light[i][j] = static_cast<s16>(ir(1 + i));
  }
  // The shift brings a finer translation to whole units: with a shift of 4, 160 becomes 10.
  set_v(0, part->t[0] >> shift, part->t[1] >> shift, part->t[2] >> shift);
  gte_command(mvmva(true, MX_RT, V_V0, CV_TR));
  const s32 tx = mac(1), ty = mac(2), tz = mac(3);
  // Loaded only once all products are done, since the multiplications above still read the old
  // rotation, light matrix and translation.
  load_matrix(RT, rotation);
  load_matrix(LLM, light);
  load_vector(TR, tx, ty, tz);
}

}  // namespace

bool m3d::trace_cull_present() { return env_present("ZEPT_TRACE_CULL"); }

// The transforms write one block entry per vertex, so a larger model would run past the block.
// Exactly 400 entries pass, 401 do not.
bool m3d::model_fits_blocks(const SModel* model) {
  if (model->vertex_count <= vertex_block_entries && model->normal_count <= vertex_block_entries) return true;
  LOG_ONCE("render: a model of %u vertices and %u normals is larger than the vertex blocks: not drawn",
           model->vertex_count, model->normal_count);
  return false;
}

SModel* m3d::region_model(const SpoolRegion* region, u32 index) { return spool_region_model(region, index); }

bool m3d::item_scaled(const Item* item) { return (item->flags & ITEM_SCALED) && !spool_region_item(item); }

// Relies on the caller having loaded rotation and translation into the GTE; no offset is passed.
void RenderModel(SModel* model) {
  const u32 r = at::M3dAsm_TransformItem(model_vertices(model), model->vertex_count, nullptr, 0);
  if (m3d::trace_cull_present())
    std::fprintf(stderr, "80084d18 f%u p=%p n=%d r=%08x %s\n", frame_number, static_cast<void*>(model),
                 model->vertex_count, r, verdict((r & 0xbf) == 0));
  mark_water(model);
  // The summary is the AND over all vertices, so a set bit means they all lie outside the same
  // edge. OUT_INVALID (0x40) is left out of the test.
  if ((r & 0xbf) == 0) emit(model);
}
PSX_C(0x80084d18, "RenderModel", RenderModel);

void RenderModelFast(SModel* model, const CVector* offset) {
  const u32 r = at::M3dAsm_TransformFast(model_vertices(model), model->vertex_count, offset, 0);
  // The same shared-outcode test on the packed words: bits 13 to 15 and 29 to 30 reject a model
  // wholly off one side or beyond the far distance. Bit 31, nearer than far, is no reason to
  // reject.
  const bool drawn = (r & 0x6000e000u) == 0;
  if (m3d::trace_cull_present())
    std::fprintf(stderr, "80084dc0 f%u p=%p n=%d c=%d r=%08x %s\n", frame_number, static_cast<void*>(model),
                 model->vertex_count, model->face_count, r, verdict(drawn));
  if (!drawn) return;
  set_far_colour();
  at::M3dAsm_ProcessPolysFast(model_faces(model), psx_addr(model_normals(model)), model->face_count);
}
PSX_C(0x80084dc0, "RenderModelFast", RenderModelFast);

// For items with neither rotation nor scale: the view rotation stays in the GTE and the
// camera-relative position comes as the offset.
void RenderModelNonRotated(SModel* model, const CVector* offset) {
  const u32 r = at::M3dAsm_TransformBlock(model_vertices(model), model->vertex_count, offset, 0);
  if (m3d::trace_cull_present())
    std::fprintf(stderr, "80085018 f%u p=%p n=%d c=%d r=%08x %s\n", frame_number, static_cast<void*>(model),
                 model->vertex_count, model->face_count, r, verdict((r & 0xbf) == 0));
  mark_water(model);
  if ((r & 0xbf) == 0) emit(model);
}
PSX_C(0x80085018, "RenderModelNonRotated", RenderModelNonRotated);

u32 RenderModelInSuper(SModel* model) {
  const SVertex* v = model_vertices(model);
  // A hidden part is transformed all the same, because later parts may take shared vertices that
  // it pushes onto the stack.
  const u32 r = (M3d_ClosePrecision ? at::M3dAsm_TransformSuper(v, model->vertex_count, nullptr, 0)
                                    : at::M3dAsm_TransformSuperScaled(v, model->vertex_count, nullptr, 0)) & 0xff;
  mark_water(model);
  if ((r & 0xbf) == 0 && !M3d_PartHidden) emit(model);
  // Zero tells the caller that the part was emitted; an outcode bit or the hidden flag makes it
  // non-zero.
  return (r & 0xbf) | static_cast<u32>(M3d_PartHidden);
}
PSX_C(0x80084ebc, "RenderModelInSuper", RenderModelInSuper);

void RenderModelInSuperFast(SModel* model) {
  const SVertex* v = model_vertices(model);
  const u32 r = (M3d_ClosePrecision ? at::M3dAsm_TransformSuperFast(v, model->vertex_count, nullptr, 0)
                                    : at::M3dAsm_TransformSuperFastScaled(v, model->vertex_count, nullptr, 0)) &
                0x7fffffffu;
  // Unlike RenderModelFast this leaves out bit 15, so a part wholly beyond the far distance is not
  // rejected here.
  if ((r & 0x60006000u) != 0 || M3d_PartHidden) return;
  set_far_colour();
  at::M3dAsm_ProcessPolysFast(model_faces(model), psx_addr(model_normals(model)), model->face_count);
}
PSX_C(0x80084f78, "RenderModelInSuperFast", RenderModelInSuperFast);

void M3dAsm_SetPartMatrix(const MATRIX* c, const MATRIX* l, const PartTransform* part) { set_part_matrix(c, l, part, 0); }
PSX_C(0x80089fc8, "M3dAsm_SetPartMatrix", M3dAsm_SetPartMatrix);

// For part translations held in sixteenths of a unit; the rotation is treated as in the unscaled
// form.
void M3dAsm_SetPartMatrixScaled(const MATRIX* c, const MATRIX* l, const PartTransform* part) {
  set_part_matrix(c, l, part, 4);
}
PSX_C(0x8008a1c8, "M3dAsm_SetPartMatrixScaled", M3dAsm_SetPartMatrixScaled);
