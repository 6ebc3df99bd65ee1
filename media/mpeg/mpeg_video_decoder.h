// MPEG-1 video (ISO/IEC 11172-2) decoding from a bit buffer: pictures come out in display
// order with their presentation times. Main thread only.
#pragma once

#include "media/mpeg/mpeg_bit_buffer.h"
#include "media/mpeg/mpeg_frame.h"
#include "runtime/core/types.h"

// Pictures beyond this size are refused (the films are far smaller).
inline constexpr u32 MPEG_MAX_DIMENSION = 2048;

struct MpegMotion {
  bool full_pel;
  int r_size;
  int h, v;
};

struct MpegVideoDecoder {
  double picture_rate;
  double pixel_aspect;
  double time;               // of the next picture output
  u32 pictures_output;

  u32 width, height;
  u32 mb_width, mb_height, mb_count;
  u32 luma_width, luma_height, chroma_width, chroma_height;

  int start_code;            // last found; -1 = none
  int picture_type;          // 1 I, 2 P, 3 B

  MpegMotion forward, backward;

  int mb_address, mb_row, mb_col;
  int mb_type;               // MPEG_MB_* flags
  int quantiser_scale;
  bool slice_begin;
  int dc_predictor[3];       // Y, Cb, Cr

  bool has_header;
  bool has_reference;
  bool refused;              // a header was refused (logged once)
  u8 intra_matrix[64];
  u8 non_intra_matrix[64];
  s16 levels[64];            // a block's coded levels by position; zero between blocks
  // The quantiser times the matrix, for intra [0] and other blocks [1], made for the scale
  // beside it (-1: not made yet).
  int quantiser_matrix_scale[2];
  s16 quantiser_matrix[2][64];

  u8* frame_memory;
  MpegFrame current, forward_frame, backward_frame;

  MpegBitBuffer* buffer;
  bool destroy_buffer;
};

inline constexpr int MPEG_PICTURE_I = 1, MPEG_PICTURE_P = 2, MPEG_PICTURE_B = 3;

MpegVideoDecoder* mpeg_video_create(MpegBitBuffer* buffer, bool destroy_buffer);
void mpeg_video_destroy(MpegVideoDecoder* decoder);
bool mpeg_video_has_header(MpegVideoDecoder* decoder);
// The next picture in display order, valid until the next call; null when no whole picture is
// buffered yet or the stream has ended.
MpegFrame* mpeg_video_decode(MpegVideoDecoder* decoder);
