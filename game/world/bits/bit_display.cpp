// Drawing every bit list into the current view: the view's GTE set-up, the lists in their
// drawing order, the self-drawing kinds and the glows.
#include <algorithm>

#include "game/world/bits/bit_display_internal.h"
#include "game/world/geom/m3d_gte.h"
#include "game/world/render/render.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"
#include "runtime/vcall/psx_vcall.h"

namespace bit_display {

// Bit_DisplayAll fills this before it walks the lists, and the projection, slot and glow code read
// it without checks, so a projection made outside that walk uses the camera of the last view
// drawn.
View view;

namespace {

constexpr u32 kRtps = 0x0180001;

// SXY2 saturates at -1024 to 1023 per axis, while MAC1 to MAC3 keep the rotated point itself;
// draw_glow relies on both.
Point rtps(s32 x, s32 y, s32 z) {
  using namespace m3d_gte;
  set_v(0, x, y, z);
  gte_command(kRtps);
  return {gte_mfc2(SXY2), mac(3), mac(1), mac(2)};
}

}  // namespace

Point project(const CVector& world) {
  return rtps((world.x >> 12) - view.camera[0], (world.y >> 12) - view.camera[1], (world.z >> 12) - view.camera[2]);
}
Point project_units(const CVector& units) {
  return rtps(units.x - view.camera[0], units.y - view.camera[1], units.z - view.camera[2]);
}

bool room_for(u32 words) { return PrimPtr + 4 * words <= PrimLimit; }

// A plain bump of PrimPtr, in bytes. Since give_back moves PrimPtr to the block's start, it also
// releases whatever was taken after that block.
u32* take(u32 words) {
  if (!room_for(words)) {
    view.full = true;
    return nullptr;
  }
  u32* p = psx_ptr<u32>(PrimPtr);
  PrimPtr += 4 * words;
  return p;
}

// Row 3 of every bit, dead or not.
bool draw_special(CBit* first) {
  for (CBit* bit = first; bit; bit = next_bit(bit)) {
    // A bit's own routine reports nothing back; a failed take inside it shows only in view.full.
    // The next bit is read after the call, so this one must still be valid then.
    psx_vcall_Display_Bit_DisplayAll(bit);
    if (view.full) return false;
  }
  return true;
}

// ---- glows ------------------------------------------------------------------------------------

namespace {

constexpr s32 kFarthest = 20000;
constexpr s32 kFadeDepth = 700;   // nearer glows fade out
constexpr s32 kRadiusScale = 400;
constexpr s32 kCentreMin = -1024, kCentreMax = 1023;
constexpr s32 kPointMinX = -100, kPointMaxX = 612, kPointMinY = -100, kPointMaxY = 340;
constexpr u32 kMaxRings = 15;  // ring edges kept per point

constexpr u8 kPolyG3Words = 6, kPolyG4Words = 8;

// c x k >> 8 per channel, the code byte kept; k 0 = no fade.
u32 faded(u32 colour, s32 k) {
  // With k 128 a channel of 0x80 becomes 128 x 128 >> 8 = 64.
  if (!k) return colour;
  u32 out = colour & 0xff000000u;
  for (int shift = 0; shift < 24; shift += 8) out |= ((((colour >> shift) & 0xff) * static_cast<u32>(k)) >> 8) << shift;
  return out;
}

struct GlowFrame {
  s32 sx, sy;  // the centre on screen
  s32 depth;
};

// A world radius projects to radius x 400 / depth; across, the sine is stretched by 400 / 256
// for the screen's wide pixels.
u32 glow_point(const GlowFrame& f, s32 angle, s32 radius) {
  const s32 r = radius * kRadiusScale / f.depth;
  const SinCosEntry sc = sin_cos_of(angle);
  // Radius 100 at depth 800 gives r 50; a sine of 4096 (1.0) stretches to 6400, so x moves by 6400
  // x 50 / 4096 = 78 pixels, where a full cosine moves y by 50.
  const s32 x = std::clamp(f.sx + (sc.sin * kRadiusScale / 256) * r / 4096, kPointMinX, kPointMaxX);
  const s32 y = std::clamp(f.sy - sc.cos * r / 4096, kPointMinY, kPointMaxY);
  return screen_word(x, y);
}

// Point i's radial point and its ring edges.
void glow_row(const CGlow* g, const GlowFrame& f, u32 i, u32 rings, u32* row) {
  const SGlowEntry* radial = psx_ptr<SGlowEntry>(g->radial);
  const SGlowEntry* ring = psx_ptr<SGlowEntry>(g->rings);
  // Point i stands i + 1 steps round, so the last is back at the start angle. It takes that angle
  // directly, and the circle closes whatever rounding angle_step carries.
  const s32 angle = i + 1 == g->count ? g->start_angle : g->start_angle + static_cast<s32>(i + 1) * g->angle_step;
  s32 radius = radial[i].radius;
  row[0] = glow_point(f, angle, radius);
  for (u32 k = 0; k < rings; ++k) {
    // Ring radii are widths added outwards from the radial point. The table runs ring by ring:
    // with 8 points, ring 2 of point 3 is entry 19.
    radius += ring[k * g->count + i].radius;
    row[k + 1] = glow_point(f, angle, radius);
  }
}

// The cap keeps glow_row inside the rows of draw_glow, which hold the radial point and kMaxRings
// edges.
u32 ring_count(const CGlow* g) {
  if (g->ring_count <= kMaxRings) return g->ring_count;
  LOG_ONCE("bits: a glow with %u rings draws its first %u", g->ring_count, kMaxRings);
  return kMaxRings;
}

bool draw_glow(CGlow* g) {
  u32* page = take(2);
  if (!page) return false;
  copy_page(page);
  const Point c = project(g->position);
  // Depth 0 would divide by zero below: behind the camera as far as the glow is concerned.
  if (c.depth > kFarthest || c.depth <= 0 || g->count == 0) {
    give_back(page);
    return true;
  }
  GlowFrame f{screen_x(c.screen), screen_y(c.screen), c.depth};
  // This close the GTE's perspective divide overflows, so the centre is divided out from MAC1 and
  // MAC2: x 50, depth 100, h 320 and centre 256 give 416.
  if (c.depth < view.h / 2) {
    f.sx = std::clamp(c.x * view.h / c.depth + view.centre_x, kCentreMin, kCentreMax);
    f.sy = std::clamp(c.y * view.h / c.depth + view.centre_y, kCentreMin, kCentreMax);
  }
  // A coordinate at either limit counts as saturated, its true place unknown, and the glow is
  // dropped.
  if (f.sx == kCentreMin || f.sx == kCentreMax || f.sy == kCentreMin || f.sy == kCentreMax) {
    give_back(page);
    return true;
  }
  // The + 1 keeps k off 0, which means no fade: depth 1 gives 1, depth 699 gives 255.
  const s32 k = c.depth < kFadeDepth ? c.depth * 255 / kFadeDepth + 1 : 0;
  const u32 slot = slot_of(c.depth);
  const u32 centre = screen_word(f.sx, f.sy);
  const u32 rings = ring_count(g);
  const SGlowEntry* radial = psx_ptr<SGlowEntry>(g->radial);
  const SGlowEntry* ring = psx_ptr<SGlowEntry>(g->rings);

  u32 rows[2][kMaxRings + 1];
  u32* previous = rows[0];
  u32* current = rows[1];
  // The last point serves as the one before point 0, so segment 0 closes the circle.
  glow_row(g, f, g->count - 1, rings, previous);
  for (u32 i = 0; i < g->count; ++i) {
    glow_row(g, f, i, rings, current);
    // The mask repeats every 32 segments: segment 33 uses bit 1. A masked segment still swaps the
    // rows, as the next one needs its points.
    if (g->segment_mask & (1u << (i & 31))) {
      const u32 radial_colour = faded(radial[i].colour, k);
      if (!g->hide_centre) {
        u32* p = take(1 + kPolyG3Words);
        if (!p) return false;
        p[0] = tag(kPolyG3Words);
        // The top byte of the first colour word is the GPU command, so the glow's own colour has
        // to carry it; faded leaves it alone.
        p[1] = faded(g->centre_colour, k);
        p[2] = centre;
        p[3] = radial_colour;
        p[4] = previous[0];
        p[5] = radial_colour;
        p[6] = current[0];
        link(slot, p);
      }
      u32 inner = radial_colour;
      for (u32 r = 0; r < rings; ++r) {
        const u32 outer = faded(ring[r * g->count + i].colour, k);
        u32* p = take(1 + kPolyG4Words);
        if (!p) return false;
        p[0] = tag(kPolyG4Words);
        p[1] = outer;
        // The GPU takes a quad's corners in Z order: both outer points, then both inner ones.
        p[2] = previous[r + 1];
        p[3] = outer;
        p[4] = current[r + 1];
        p[5] = inner;
        p[6] = previous[r];
        p[7] = inner;
        p[8] = current[r];
        link(slot, p);
        inner = outer;
      }
    }
    std::swap(previous, current);
  }
  // Linked last to be drawn first: link puts a packet in front of its slot, so the page is set
  // before the glow's polygons.
  link(slot, page);
  return true;
}

}  // namespace

bool draw_glows(CBit* first) {
  for (CBit* bit = first; bit; bit = next_bit(bit))
    if (!draw_glow(static_cast<CGlow*>(bit))) return false;
  return true;
}

}  // namespace bit_display

using namespace bit_display;

s32 Transform(const CVector& position, s32& screen) {
  const Point p = project(position);
  screen = static_cast<s32>(p.screen);
  return p.depth;
}

u32* Bit_TakePrimWords(u32 words) { return take(words); }
void Bit_LinkPrim(u32 slot, void* packet) { link(slot, static_cast<u32*>(packet)); }
void Bit_CopySemiTransPage(u32* two_words) { copy_page(two_words); }

void Bit_DisplayAll() {
  const SViewport* viewport = M3d_CurrentViewport;
  if (!viewport || !CurDispBuf) return;
  const SCamera& camera = SCameras[CurViewport & 1];  // the view being drawn, 0 or 1
  view.camera[0] = camera.position[0];
  view.camera[1] = camera.position[1];
  view.camera[2] = camera.position[2];
  view.near_z = viewport->near_z;
  view.far_z = viewport->far_z;
  view.h = viewport->projection_distance;
  view.centre_x = viewport->centre_x;
  view.centre_y = viewport->centre_y;
  view.ot = psx_ptr<u32>(CurDispBuf->view_ot);
  view.full = false;
  m3d_gte::load_matrix(m3d_gte::RT, camera.gte_rotation.m);
  // The translation is zero because the projections subtract the camera themselves. RTPS also uses
  // the GTE's projection distance and screen offset, which are not set here.
  m3d_gte::load_vector(m3d_gte::TR, 0, 0, 0);

  // The first list to fill the buffer ends the chain. Within one slot, later lists are linked in
  // front and so drawn earlier: a glow covers a pixel of the same slot.
  draw_special(SpecialDisplayBitList) && draw_glows(GlowBitList) && draw_g_poly_lines(GPolyLineBitList) &&
      draw_poly_lines(PolyLineBitList) && draw_glass(GlassBitList) && draw_g_lines(GLineBitList) &&
      draw_quads(QuadBitList) && draw_chunks(ChunkBitList) && draw_pixels(PixelBitList) &&
      draw_strips(Linked2EndedBitList);
}
PSX_C(0x8002ab20, "Bit_DisplayAll", Bit_DisplayAll);
