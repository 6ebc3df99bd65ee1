// The integer inverse DCT of 8 x 8 coefficients that were multiplied by the premultiplier
// matrix, so the butterfly needs no scaling: columns first, then rows, in place.
#pragma once

#include "runtime/core/types.h"

// Entry (u, v) = round(32 a(u) a(v)), a(0) = 1, a(k) = sqrt 2 cos(k pi / 16).
extern const int* const mpeg_premultiplier_table;
void mpeg_idct(int block[64]);
