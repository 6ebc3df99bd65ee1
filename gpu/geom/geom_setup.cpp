// Geometry set-up: the GTE control registers the library's set functions write.
#include <cstring>

#include "gpu/geom/geom.h"
#include "gpu/gte/gte.h"
#include "runtime/bind/psx_bind.h"

namespace {
enum Control : u32 { rotation = 0, translation = 5, far_color = 21, ofx = 24, ofy = 25, h = 26, dqa = 27, dqb = 28,
                     zsf3 = 29, zsf4 = 30 };
}

void InitGeom() {
  // Only the projection and depth-cue registers: the rest keeps what it held.
  gte_ctc2(zsf3, 341);
  gte_ctc2(zsf4, 256);
  gte_ctc2(h, 1000);
  gte_ctc2(dqa, static_cast<u32>(-4194));
  gte_ctc2(dqb, 0x1400000);
  gte_ctc2(ofx, 0);
  gte_ctc2(ofy, 0);
}
PSX_HLE(0x800971a4, "InitGeom", InitGeom);
// A second PS1 address for the same host function.
PSX_HLE(0x800971bc, "InitGeom", InitGeom);

void SetRotMatrix(MATRIX* m) {
  // Five words take in the nine elements and the pad: the last has m[2][2] in its low half and the
  // pad in its high half.
  u32 words[5];
  std::memcpy(words, m->m, sizeof words);
  for (u32 i = 0; i < 5; ++i) gte_ctc2(rotation + i, words[i]);
}
PSX_HLE(0x8008f76c, "SetRotMatrix", SetRotMatrix);

void SetTransMatrix(MATRIX* m) {
  for (u32 i = 0; i < 3; ++i) gte_ctc2(translation + i, static_cast<u32>(m->t[i]));
}
PSX_HLE(0x800972bc, "SetTransMatrix", SetTransMatrix);

// The parameter is not called h because that name is the control register here.
void SetGeomScreen(s32 screen) { gte_ctc2(h, static_cast<u32>(screen)); }
PSX_HLE(0x800972dc, "SetGeomScreen", SetGeomScreen);

void SetGeomOffset(s32 x, s32 y) {
  // The offset registers are 16.16 fixed point, so 160 becomes 0x00A00000. The cast comes first so
  // that a negative offset shifts as unsigned.
  gte_ctc2(ofx, static_cast<u32>(x) << 16);
  gte_ctc2(ofy, static_cast<u32>(y) << 16);
}
PSX_HLE(0x800972ec, "SetGeomOffset", SetGeomOffset);

void SetFarColor(s32 r, s32 g, s32 b) {
  // The far colour has four fraction bits: 255 is stored as 4080.
  gte_ctc2(far_color, static_cast<u32>(r) << 4);
  gte_ctc2(far_color + 1, static_cast<u32>(g) << 4);
  gte_ctc2(far_color + 2, static_cast<u32>(b) << 4);
}
PSX_HLE(0x8009736c, "SetFarColor", SetFarColor);
