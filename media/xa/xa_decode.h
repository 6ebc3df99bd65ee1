// CD-ROM XA ADPCM audio sectors to interleaved stereo 16-bit frames at the sector's own rate.
// The prediction history carries from one sector to the next until xa_reset.
#pragma once

#include "runtime/core/types.h"

inline constexpr int XA_SECTOR_BYTES = 2352;
inline constexpr int XA_MAX_FRAMES = 4032;  // 18 groups of 224 (4-bit mono)

// Decodes one raw 2352-byte Mode 2 sector into `frames` (room for XA_MAX_FRAMES stereo frames).
// Returns the frame count and stores the rate (37800 or 18900); a sector that is not Mode 2
// audio gives 0 and touches neither the output nor the history.
int xa_decode_sector(const u8* sector, s16* frames, int* rate);
void xa_reset();
