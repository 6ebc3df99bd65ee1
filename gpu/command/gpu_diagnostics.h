// The command processor's diagnostics switches: ZEPT_GPUTRACE, ZEPT_GPUDUMP, ZEPT_GPUSTATS,
// ZEPT_GPUBT and the precise-vertex counts of ZEPT_GLSTATS.
#pragma once

#include "gpu/command/gpu_types.h"
#include "runtime/core/frame_state.h"

// Whether any switch may want to see commands or polygons; the decoder asks these first, so
// that with every switch off a command costs one test.
extern bool gpu_trace_wanted;      // until ZEPT_GPUTRACE is found unset
extern bool gpu_polygon_notes_on;  // some polygon switch is on in gpu_polygon_notes_frame
extern u32 gpu_polygon_notes_frame;
extern bool gpu_polygon_notes_known;
inline bool gpu_polygon_notes_wanted() {
  return !gpu_polygon_notes_known || gpu_polygon_notes_frame != frame_number || gpu_polygon_notes_on;
}

// Before a command executes: the ZEPT_GPUTRACE lines and the history dump of 0x80008000.
void gpu_trace_command(const u32* words);
// One decoded polygon packet (all n vertices), before its triangles are emitted.
void gpu_note_polygon(const u32* words, const GpuVertex* v, int n, bool precise);
// A triangle dropped for its size.
void gpu_note_oversized(const GpuVertex& a, const GpuVertex& b, const GpuVertex& c);
// Forgets every switch read so far and every once-per-process mark (tests).
void gpu_diagnostics_reset();
