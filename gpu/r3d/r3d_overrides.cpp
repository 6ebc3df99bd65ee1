// The twelve overrides over the game's renderer routines, and the hooks through which the GPU,
// the OpenGL back end, the window, start-up and the debug aids reach the renderer. Each
// override falls back on the game's own body, found at its first use; while that body is not
// written the call reports the missing function once and gives 0.
#include "gpu/command/gpu.h"
#include "gpu/r3d/r3d.h"
#include "gpu/window/window_backend.h"
#include "runtime/bind/psx_call.h"
#include "runtime/debug/frame_aids.h"
#include "runtime/startup/host_startup.h"

// Ties twelve PS1 addresses to the native renderer, each one bound both as the game's own body in
// the above namespace and as a hook that takes the calls. A hook adds only what its address
// implies, such as a transform kind or an emitter flag, and hands the body on, so that
// r3d_transform and its companions decide whether to run it. The setup hook has to run before a
// view's transforms, because it selects the slot whose projection they use. The last lines give
// other parts of the program their way in.
PSX_FN_ABOVE(0x800831F8, M3d_RenderSetup, void(void*, void*, u32*));
PSX_FN_ABOVE(0x80085D28, M3dAsm_TransformItem, R3dTransformFn);
PSX_FN_ABOVE(0x80085E98, M3dAsm_TransformSuperScaled, R3dTransformFn);
PSX_FN_ABOVE(0x800860CC, M3dAsm_TransformSuper, R3dTransformFn);
PSX_FN_ABOVE(0x800862D4, M3dAsm_TransformSuperFastScaled, R3dTransformFn);
PSX_FN_ABOVE(0x80086404, M3dAsm_TransformSuperFast, R3dTransformFn);
PSX_FN_ABOVE(0x80089790, M3dAsm_TransformFast, R3dTransformFn);
PSX_FN_ABOVE(0x80086D2C, M3dAsm_TransformBlock, R3dTransformFn);
PSX_FN_ABOVE(0x80086590, M3dAsm_TransformBackground, R3dTransformFn);
PSX_FN_ABOVE(0x80086F40, M3dAsm_ProcessPolys, R3dEmitterFn);
PSX_FN_ABOVE(0x800898AC, M3dAsm_ProcessPolysFast, R3dEmitterFn);
PSX_FN_ABOVE(0x80089DDC, M3dAsm_CompactOT, s32(u32*, s32));

void r3d_hook_render_setup(void* camera, void* viewport, u32* ot) {
  r3d_render_setup(c_implementation(above::M3d_RenderSetup), camera, viewport, ot);
}
PSX_OVERRIDE(0x800831F8, "M3d_RenderSetup", r3d_hook_render_setup);

// Alone among the transform hooks, this one feeds the render trace; the combined outcode goes
// along so that culled items can be counted.
u32 r3d_hook_transform_item(const void* v, s32 count, const void* offset, u32 word) {
  const u32 result = r3d_transform(c_implementation(above::M3dAsm_TransformItem), R3D_ITEM, v, count, offset, word);
  trace_render_count('T', result);
  return result;
}
PSX_OVERRIDE(0x80085D28, "M3dAsm_TransformItem", r3d_hook_transform_item);

// Inside r3d_transform the kind decides where the output records lie, whether the shared-vertex
// stack is used and how depth is scaled. An address paired with the wrong kind would attach the
// floats to the wrong records.
#define R3D_TRANSFORM_OVERRIDE(address, routine, kind, hook)                            \
  u32 hook(const void* v, s32 count, const void* offset, u32 word) {                    \
    return r3d_transform(c_implementation(above::routine), kind, v, count, offset, word); \
  }                                                                                      \
  PSX_OVERRIDE(address, #routine, hook)

R3D_TRANSFORM_OVERRIDE(0x80085E98, M3dAsm_TransformSuperScaled, R3D_SUPER, r3d_hook_transform_super);
R3D_TRANSFORM_OVERRIDE(0x800860CC, M3dAsm_TransformSuper, R3D_SUPER_DW, r3d_hook_transform_super_dw);
R3D_TRANSFORM_OVERRIDE(0x800862D4, M3dAsm_TransformSuperFastScaled, R3D_SUPERFAST, r3d_hook_transform_superfast);
R3D_TRANSFORM_OVERRIDE(0x80086404, M3dAsm_TransformSuperFast, R3D_SUPERFAST_DW, r3d_hook_transform_superfast_dw);
R3D_TRANSFORM_OVERRIDE(0x80089790, M3dAsm_TransformFast, R3D_FAST, r3d_hook_transform_fast);
R3D_TRANSFORM_OVERRIDE(0x80086D2C, M3dAsm_TransformBlock, R3D_BLOCK, r3d_hook_transform_block);
R3D_TRANSFORM_OVERRIDE(0x80086590, M3dAsm_TransformBackground, R3D_BG, r3d_hook_transform_bg);

// The 0 here and the 1 in the fast hook tell r3d_process_polys which of the two emitters was
// called.
void r3d_hook_process_polys(const u8* faces, u32 word, s32 count) {
  r3d_process_polys(c_implementation(above::M3dAsm_ProcessPolys), 0, faces, word, count);
}
PSX_OVERRIDE(0x80086F40, "M3dAsm_ProcessPolys", r3d_hook_process_polys);

void r3d_hook_process_polys_fast(const u8* faces, u32 word, s32 count) {
  r3d_process_polys(c_implementation(above::M3dAsm_ProcessPolysFast), 1, faces, word, count);
}
PSX_OVERRIDE(0x800898AC, "M3dAsm_ProcessPolysFast", r3d_hook_process_polys_fast);

// With the native 3D on, this gives 0 and leaves the table untouched.
s32 r3d_hook_compact_ot(u32* ot, s32 entries) {
  return r3d_compact_ot(c_implementation(above::M3dAsm_CompactOT), ot, entries);
}
PSX_OVERRIDE(0x80089DDC, "M3dAsm_CompactOT", r3d_hook_compact_ot);

ZEPT_FILL_HOOK(gl_hook_r3d_init, r3d_init);
ZEPT_FILL_HOOK(window_r3d_enabled, r3d_enabled);
ZEPT_FILL_HOOK(startup_native_3d_enabled, r3d_enabled);
ZEPT_FILL_HOOK(gpu_hook_end_chain, r3d_end_chain);
ZEPT_FILL_HOOK(debug_dump_r3d_faces, r3d_dump_faces);
