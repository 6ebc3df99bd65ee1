// A decoded picture: planar YCbCr 4:2:0 in whole macroblocks, and its conversion to RGB.
#pragma once

#include "runtime/core/types.h"

struct MpegPlane {
  u32 width;   // also the row stride
  u32 height;
  u8* bytes;
};

struct MpegFrame {
  double time;  // seconds
  u32 width, height;  // the picture's, from the sequence header
  MpegPlane y, cr, cb;
};

// Packed 24-bit R, G, B of the picture's even-sized area (BT.601 from the 16..235 range).
void mpeg_frame_to_rgb(const MpegFrame* frame, u8* destination, u32 stride);
