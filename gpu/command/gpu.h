// The GPU command processor: the GP0 and GP1 ports, `Vram` (the CPU copy of video memory),
// the ordering-table walk and the display registers.
#pragma once

#include "gpu/command/gpu_types.h"
#include "runtime/core/hook.h"
#include "runtime/debug/drawn_text.h"

// ---- ports ----------------------------------------------------------------------------------
void gpu_write_gp0(u32 word);
// The same as gpu_write_gp0 for each word in turn.
void gpu_write_gp0_words(const u32* words, u32 count);
void gpu_write_gp1(u32 word);
// The next word of a pending store (two pixels, the first in the low half), or the latch.
u32 gpu_read_gpuread();
// What is unfinished on GP0, or null when idle; the text is overwritten by the next call.
const char* gpu_pending_transfer_text();

// ---- video memory ---------------------------------------------------------------------------
// 1024 x 512 pixels, row-major: red bits 0-4, green 5-9, blue 10-14, mask bit 15.
u16* gpu_vram();
// Zeroes `Vram`, resets the command state (as GP1 00) and clears the field bit.
void gpu_reset();
// GP1 00: ends a pending load, then every register takes its reset value.
void gpu_reset_command_state();
// Fills (x, y, w, h), clipped to video memory, through the back end; colour 0xBBGGRR.
void gpu_clear_image(s32 x, s32 y, s32 w, s32 h, u32 colour);

// ---- display --------------------------------------------------------------------------------
void gpu_display_geometry(DisplayGeometry* out);
// Converts the displayed area to 0xAARRGGBB words, clamped to max_w x max_h; the size written
// goes to out_w, out_h.
void gpu_display_to_rgba(u32* out, s32 pitch, s32 max_w, s32 max_h, s32* out_w, s32* out_h);
void gpu_toggle_field();
bool gpu_field();
// The current drawing offset and clip rectangle (mapped into a margin surface when one fits);
// returns that surface's number or 0.
s32 gpu_get_offset_clip(s32* offset_x, s32* offset_y, GpuClip* clip);
// For the notes of what is drawn (runtime/debug/drawn_text), while drawn_area_recording: the
// draw area in force as the packet at `packet` is drawn, in the coordinates of its vertices.
void gpu_note_drawn_packet_slow(const void* packet);
inline void gpu_note_drawn_packet(const void* packet) {
  if (drawn_area_recording) gpu_note_drawn_packet_slow(packet);
}

// ---- the ordering-table walk ----------------------------------------------------------------
// Walks one packet list from the PS1 address of its first packet.
void DrawChain(u32 first);
// For tests: the walk's once-per-process messages may come again.
void gpu_walk_forget_reports();
// True while frame_number lies in the ZEPT_GPUDUMP range.
bool gpu_dump_frame();

// ---- calls into modules built on top of this one --------------------------------------------
// Precise positions of the n (3 or 4) vertices of one polygon, given its raw vertex words;
// non-zero when all outputs are set (filled by the precise-vertex capture).
ZEPT_HOOK(int, gpu_hook_resolve_precise, const u32* keys, int n, float* x, float* y, float* z);
// Whether gpu_hook_resolve_precise may answer any polygon now. A walk asks it once, at its start
// (nothing a walk does records positions): while it says no, the walk's polygons do not ask
// (filled with gpu_hook_resolve_precise).
ZEPT_HOOK(bool, gpu_hook_precise_may_answer);
// Offered every packet of a walk, table entries (count 0) included; non-zero when the native
// 3D renderer consumed it, so that it is not decoded (filled by the native 3D renderer).
ZEPT_HOOK(int, gpu_hook_offer_packet, u32 packet, u32 count);
// Once at the end of every outermost walk (filled by the native 3D renderer).
ZEPT_HOOK(void, gpu_hook_end_chain);
