// A back end that draws nothing and records every call, in order, so that tests (and the
// walk benchmark) see exactly what the command processor asked for.
#pragma once

#include <vector>

#include "gpu/command/gpu_backend.h"

struct GpuCall {
  enum Kind : u8 {
    Triangle, Rect, Line, Fill, Picture, BeforeStore, BeforeLoad, AfterWrite, PrepareSurface
  };
  Kind kind;
  PrimState state;    // drawing calls
  GpuVertex v[3];     // triangle: three; line: two
  s32 x, y, w, h;     // rectangles of every other kind
  u8 r, g, b;         // rectangle colour
  s32 u, v0;          // rectangle texel origin
  bool x_flip, y_flip;
  u32 colour;         // fill colour word
};

class RecordingBackend : public GpuBackend {
 public:
  std::vector<GpuCall> calls;
  // Surfaces with margins that clip_in_surface knows: {screen area as a clip, margin edges}.
  struct MarginSurface {
    GpuClip screen;
    s32 left_edge, right_edge;
  };
  // Surfaces are numbered from 1 in the order added; the command processor is told of each
  // change, as a real back end tells it.
  void add_margin_surface(const MarginSurface& surface);
  void clear_margin_surfaces();

  // Only the drawing calls (triangles, rectangles, lines, fills, pictures).
  std::vector<GpuCall> drawn() const;
  size_t count(GpuCall::Kind kind) const;

  void emit_triangle(const PrimState& state, const GpuVertex& a, const GpuVertex& b, const GpuVertex& c) override;
  void emit_rect(const PrimState& state, s32 x, s32 y, s32 w, s32 h, u8 r, u8 g, u8 b, s32 u, s32 v, bool x_flip,
                 bool y_flip) override;
  void emit_line(const PrimState& state, const GpuVertex& a, const GpuVertex& b) override;
  void fill_rect(s32 x, s32 y, s32 w, s32 h, u32 colour) override;
  void draw_picture(s32 x, s32 y, s32 w, s32 h, const u16* pixels, s32 pw, s32 ph) override;
  void before_vram_store(s32 x, s32 y, s32 w, s32 h) override;
  void before_vram_load(s32 x, s32 y, s32 w, s32 h) override;
  void after_vram_write(s32 x, s32 y, s32 w, s32 h) override;
  s32 clip_in_surface(GpuClip& clip) override;
  void prepare_area_surface(s32 x, s32 y, s32 w, s32 h) override;

 private:
  std::vector<MarginSurface> margin_surfaces_;
  void area(GpuCall::Kind kind, s32 x, s32 y, s32 w, s32 h);
};

// Installs a recording back end for the life of a scope (a test) and restores the old one.
class ScopedRecordingBackend {
 public:
  ScopedRecordingBackend() : old_(gpu_set_backend(&recorder)) {}
  ~ScopedRecordingBackend() { gpu_set_backend(old_); }
  ScopedRecordingBackend(const ScopedRecordingBackend&) = delete;
  ScopedRecordingBackend& operator=(const ScopedRecordingBackend&) = delete;
  RecordingBackend recorder;

 private:
  GpuBackend* old_;
};
