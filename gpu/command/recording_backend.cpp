/*
 * Appends one GpuCall to `calls` for each drawing or coherence request, so the vector keeps the
 * order in which they came. Triangles, rectangles and lines fill their own records; requests that
 * are little more than an area go through area(), and a caller with more to store patches
 * calls.back() afterwards. The margin surfaces are separate state, added beforehand, from which
 * clip_in_surface answers without recording anything.
 */
#include "gpu/command/recording_backend.h"

// Depends on the order of GpuCall::Kind: a new drawing kind must stand before Picture, or it is
// left out here.
std::vector<GpuCall> RecordingBackend::drawn() const {
  std::vector<GpuCall> out;
  for (const GpuCall& c : calls)
    if (c.kind <= GpuCall::Picture) out.push_back(c);
  return out;
}

size_t RecordingBackend::count(GpuCall::Kind kind) const {
  size_t n = 0;
  for (const GpuCall& c : calls) n += c.kind == kind;
  return n;
}

void RecordingBackend::emit_triangle(const PrimState& state, const GpuVertex& a, const GpuVertex& b,
                                     const GpuVertex& c) {
  GpuCall call{};
  call.kind = GpuCall::Triangle;
  call.state = state;
  call.v[0] = a;
  call.v[1] = b;
  call.v[2] = c;
  calls.push_back(call);
}

void RecordingBackend::emit_rect(const PrimState& state, s32 x, s32 y, s32 w, s32 h, u8 r, u8 g, u8 b, s32 u,
                                 s32 v, bool x_flip, bool y_flip) {
  GpuCall call{};
  call.kind = GpuCall::Rect;
  call.state = state;
  call.x = x;
  call.y = y;
  call.w = w;
  call.h = h;
  call.r = r;
  call.g = g;
  call.b = b;
  call.u = u;
  // The texel row goes to v0 because `v` in GpuCall is the vertex array.
  call.v0 = v;
  call.x_flip = x_flip;
  call.y_flip = y_flip;
  calls.push_back(call);
}

void RecordingBackend::emit_line(const PrimState& state, const GpuVertex& a, const GpuVertex& b) {
  GpuCall call{};
  call.kind = GpuCall::Line;
  call.state = state;
  call.v[0] = a;
  call.v[1] = b;
  calls.push_back(call);
}

void RecordingBackend::fill_rect(s32 x, s32 y, s32 w, s32 h, u32 colour) {
  area(GpuCall::Fill, x, y, w, h);
  calls.back().colour = colour;
}

void RecordingBackend::draw_picture(s32 x, s32 y, s32 w, s32 h, const u16* pixels, s32 pw, s32 ph) {
  area(GpuCall::Picture, x, y, w, h);
  // A picture reuses the texel fields for its source size; the pixels themselves are not kept.
  calls.back().u = pw;
  calls.back().v0 = ph;
}

void RecordingBackend::before_vram_store(s32 x, s32 y, s32 w, s32 h) { area(GpuCall::BeforeStore, x, y, w, h); }
void RecordingBackend::before_vram_load(s32 x, s32 y, s32 w, s32 h) { area(GpuCall::BeforeLoad, x, y, w, h); }
void RecordingBackend::after_vram_write(s32 x, s32 y, s32 w, s32 h) { area(GpuCall::AfterWrite, x, y, w, h); }
void RecordingBackend::prepare_area_surface(s32 x, s32 y, s32 w, s32 h) {
  area(GpuCall::PrepareSurface, x, y, w, h);
}

void RecordingBackend::add_margin_surface(const MarginSurface& surface) {
  margin_surfaces_.push_back(surface);
  gpu_backend_surfaces_changed();
}

void RecordingBackend::clear_margin_surfaces() {
  margin_surfaces_.clear();
  gpu_backend_surfaces_changed();
}

// Matches only when all four edges are equal. Left and right are then replaced by the margin
// edges, top and bottom stay, and the first of two equal surfaces wins.
s32 RecordingBackend::clip_in_surface(GpuClip& clip) {
  for (size_t i = 0; i < margin_surfaces_.size(); ++i) {
    const MarginSurface& s = margin_surfaces_[i];
    if (clip.left == s.screen.left && clip.top == s.screen.top && clip.right == s.screen.right &&
        clip.bottom == s.screen.bottom) {
      clip.left = s.left_edge;
      clip.right = s.right_edge;
      return static_cast<s32>(i + 1);
    }
  }
  return 0;
}

void RecordingBackend::area(GpuCall::Kind kind, s32 x, s32 y, s32 w, s32 h) {
  GpuCall call{};
  call.kind = kind;
  call.x = x;
  call.y = y;
  call.w = w;
  call.h = h;
  calls.push_back(call);
}
