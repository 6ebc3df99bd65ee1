// Drawing the line lists: gouraud and flat poly-lines through the renderer's segment test, and
// the grind sparks' gouraud lines between two projected ends.
#include <algorithm>

#include "game/world/bits/bit_display_internal.h"
#include "game/world/geom/geom.h"

namespace bit_display {

namespace {

constexpr u8 kLineG2Words = 4, kLineF2Words = 3;

// The segment test's record lies in scratch memory while the lists are drawn.
constexpr u32 kSegmentScratch = 0x1f800000;
SSegmentTest& segment_test() { return psx_ref<SSegmentTest>(kSegmentScratch); }

// The segment's ordering-table slot, -1 when it is not seen; its clipped ends are left in the
// record.
s32 test_segment(const CVector& from, const CVector& to) {
  SSegmentTest& t = segment_test();
  t.a = from;
  t.b = to;
  return at::M3dAsm_SegmentVisibility(&t);
}

// A segment's words: a page copy in the first two (linked after the line when the colour that
// decides it is semi-transparent), then the line.
struct SegmentKind {
  u32 words;
  bool gouraud;  // LINE_G2, its page decided by colour 0; else LINE_F2 in point i's colour
};
constexpr SegmentKind kGouraud{2 + 1 + kLineG2Words, true}, kFlat{2 + 1 + kLineF2Words, false};

void write_line(u32* p, const SegmentKind& kind, u32 colour0, u32 colour1, const SSegmentTest& t) {
  if (kind.gouraud) {
    p[0] = tag(kLineG2Words);
    p[1] = colour0;
    p[2] = t.screen_start;
    p[3] = colour1;
    p[4] = t.screen_end;
  } else {
    p[0] = tag(kLineF2Words);
    p[1] = colour1;
    p[2] = t.screen_start;
    p[3] = t.screen_end;
  }
}

// Segment i runs from the previous point (the start point for the first) to point i. The words
// are taken before the test and given back when it fails.
template <class Line>
bool draw_segments(const Line* line, u32 start_colour, u32 fixed_slot, const SegmentKind& kind) {
  const SPolyPoint* points = psx_ptr<SPolyPoint>(line->points);
  if (!points) return true;
  const CVector* from = &line->start;
  u32 from_colour = start_colour;
  for (s32 i = 0; i < line->count; ++i) {
    u32* p = take(kind.words);
    if (!p) return false;
    const s32 slot = test_segment(*from, points[i].position);
    if (slot < 0) {
      give_back(p);
    } else {
      const u32 at = fixed_slot ? fixed_slot : static_cast<u32>(slot);
      write_line(p + 2, kind, from_colour, points[i].colour, segment_test());
      link(at, p + 2);
      if (semi_transparent(kind.gouraud ? from_colour : points[i].colour)) {
        copy_page(p);
        link(at, p);
      }
    }
    from = &points[i].position;
    from_colour = points[i].colour;
  }
  return true;
}

}  // namespace

bool draw_g_poly_lines(CBit* first) {
  for (CBit* bit = first; bit; bit = next_bit(bit)) {
    auto* line = static_cast<CGPolyLine*>(bit);
    if (!draw_segments(line, line->start_colour, line->fixed_slot, kGouraud)) return false;
  }
  return true;
}

bool draw_poly_lines(CBit* first) {
  for (CBit* bit = first; bit; bit = next_bit(bit)) {
    auto* line = static_cast<CPolyLine*>(bit);
    if (!draw_segments(line, 0, line->fixed_slot, kFlat)) return false;
  }
  return true;
}

bool draw_g_lines(CBit* first) {
  for (CBit* bit = first; bit; bit = next_bit(bit)) {
    auto* line = static_cast<CGLine*>(bit);
    u32* p = take(1 + kLineG2Words);
    if (!p) return false;
    const Point a = project(line->end1);
    if (!in_range(a.depth)) {
      give_back(p);
      continue;
    }
    const Point b = project(line->end2);
    if (!in_range(b.depth)) {
      give_back(p);
      continue;
    }
    p[0] = tag(kLineG2Words);
    p[1] = line->colour0;
    p[2] = a.screen;
    p[3] = line->colour1;
    p[4] = b.screen;
    link(slot_of(std::min(a.depth, b.depth)), p);
  }
  return true;
}

}  // namespace bit_display
