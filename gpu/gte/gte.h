// The GTE as the game sees it: the five coprocessor operations it calls in place of the
// instructions, plus reset and snapshot access. All results are the console's, bit for bit.
#pragma once

#include "gpu/gte/gte_registers.h"  // gte_mfc2, gte_mtc2 (data), gte_cfc2, gte_ctc2 (control)
#include "gpu/gte/gte_state.h"
#include "runtime/core/types.h"

void gte_command(u32 word);        // a full coprocessor instruction word is fine

void gte_reset();                  // every register zero
u32 gte_state_size();              // 212
void* gte_save_state(void* buffer);

// gte_divide(h, sz3): the coprocessor's reciprocal of h / sz3 (for h < 2 * sz3), at most 0x1FFFF.
#include "gpu/gte/gte_divide.h"

// True while frame_number lies in the ZEPT_GPUDUMP range ("first-last", read at the first
// test). Inline, so that a command pays one test of a byte while the traces are off.
extern s8 gte_dump_state;  // -1 not read yet, 0 off, 1 a range is set
bool gte_dump_frame_in_range();
inline bool gte_dump_frame() { return gte_dump_state != 0 && gte_dump_frame_in_range(); }

// Command words the geometry library issues.
namespace gte_op {
inline constexpr u32 rtps = 0x01, nclip = 0x06, op = 0x0C, dpcs = 0x10, intpl = 0x11, mvmva = 0x12,
                     ncds = 0x13, cdp = 0x14, ncdt = 0x16, nccs = 0x1B, cc = 0x1C, ncs = 0x1E,
                     nct = 0x20, sqr = 0x28, dcpl = 0x29, dpct = 0x2A, avsz3 = 0x2D, avsz4 = 0x2E,
                     rtpt = 0x30, gpf = 0x3D, gpl = 0x3E, ncct = 0x3F;
inline constexpr u32 sf = 1u << 19;
inline constexpr u32 lm = 1u << 10;
}  // namespace gte_op
