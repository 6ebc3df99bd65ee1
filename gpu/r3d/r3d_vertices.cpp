// Float view-space positions per output record: recorded from the GTE capture around each game
// transform (shared vertices and line vertices included), or computed natively for items beyond
// the game's 16-bit view; checked against the game's results under ZEPT_R3D_VERIFY; and the
// outcodes widened by the widescreen margin.
#include <cmath>
#include <cstring>

#include "gpu/gte/gte.h"
#include "gpu/r3d/r3d_internal.h"
#include "runtime/log/log.h"

namespace r3d {

// Keeps a float view-space position beside each 8-byte vertex record the game writes, found again
// by the record's PS1 address. Two tables exist, one for the scratchpad and one for the current
// vertex block; moving to another block forgets the block's floats. r3d_transform runs the game's
// routine under GTE capture and deals the captures out to the records in vertex order, or computes
// everything itself when a model context is set. Line vertices, the optional check and the widened
// outcodes follow, in that order, because they build on the stored records.
R3dVertexRecord* record_at(u32 address, bool** stored) {
  State& s = state();
  if (address >= r3d_scratch_records && address < r3d_scratch_records + 8 * scratch_records) {
    const u32 d = address - r3d_scratch_records;
    // Only the start of a record counts: an address that points at its depth word finds nothing.
    if (d % 8) return nullptr;
    *stored = &s.scratch_stored[d / 8];
    return &s.scratch[d / 8];
  }
  if (s.block_base && address >= s.block_base && address < s.block_base + 8 * r3d_block_records) {
    const u32 d = address - s.block_base;
    if (d % 8) return nullptr;
    *stored = &s.block_stored[d / 8];
    return &s.block[d / 8];
  }
  return nullptr;
}

}  // namespace r3d

using namespace r3d;

// The word now at the address is kept with the floats, so the PS1 record has to be written before
// this call. Addresses outside both tables are ignored.
void r3d_store_vertex(u32 address, float x, float y, float z) {
  bool* stored;
  R3dVertexRecord* r = record_at(address, &stored);
  if (!r) return;
  *r = {x, y, z, psx_ref<u32>(address)};
  *stored = true;
}

// Gives null also for a record inside a table that has had nothing stored since the last clearing.
const R3dVertexRecord* r3d_find_vertex(u32 address) {
  bool* stored;
  const R3dVertexRecord* r = record_at(address, &stored);
  return r && *stored ? r : nullptr;
}

namespace {

// Stored floats are tied to offsets from the base, so after a move they would answer for records
// of the wrong block.
void use_block_base(u32 block) {
  State& s = state();
  if (s.block_base == block) return;
  s.block_base = block;
  std::memset(s.block_stored, 0, sizeof s.block_stored);
}

// Screen words hold x in the low half and y in the high half, both signed: 0xFFF60014 is x 20, y
// -10.
s32 sx_of(u32 word) { return static_cast<s16>(word); }
s32 sy_of(u32 word) { return static_cast<s16>(word >> 16); }
// The 11-bit signed x of a fast record's word.
s32 fast_x(u32 word) { return static_cast<s32>(word << 21) >> 21; }

// The first slot of a kind's shared-vertex stack and where the next push goes.
u32 stack_first(int kind, u32 block) {
  // The fast kinds keep their stack in the scratchpad, the others in the vertex block.
  return kind == R3D_SUPERFAST || kind == R3D_SUPERFAST_DW ? r3d_fast_stack_top : block + r3d_block_stack_top;
}
u32 stack_start(int kind, u32 block) {
  const u32 first = stack_first(kind, block);
  const u32 lowest = first == r3d_fast_stack_top ? r3d_scratch_records : block;
  const u32 top = psx_ref<u32>(r3d_word_shared_top);
  // The stack grows downwards, so a valid top lies between the table's start and the first slot;
  // any other value means starting at the first slot.
  return top >= lowest && top <= first ? top : first;
}

// Line vertices of a block model: beside the segment between the two records they name.
void place_line_vertices(const R3dModelVertex* v, s32 count, u32 block) {
  s32 first = count;
  // Everything from the first line vertex on is treated as one; with none found, the loop below
  // does nothing.
  for (s32 i = 0; i < count; ++i)
    if (v[i].second & R3D_VERTEX_LINE) {
      first = i;
      break;
    }
  const Projection p = projection();
  for (s32 i = first; i < count; ++i) {
    const u32 out = block + 8 * static_cast<u32>(i);
    // The vertex's first word holds two byte offsets into the block, low half for one end and high
    // half for the other. Records are filled in order, so an end may itself be an earlier line
    // vertex.
    const R3dVertexRecord* a = r3d_find_vertex(block + (v[i].first & 0xFFFF));
    const R3dVertexRecord* b = r3d_find_vertex(block + (v[i].first >> 16));
    const float w = static_cast<float>(static_cast<s16>(v[i].second));
    // Both ends must lie at least 1 in front of the eye, or the divisions below would blow up or
    // mirror the point.
    if (a && b && a->z >= 1 && b->z >= 1) {
      const double ax = a->x / a->z, ay = a->y / a->z, bx = b->x / b->z, by = b->y / b->z;
      const double l = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
      if (l > 0.000001) {
        // The point moves from the first end at right angles to the projected segment and keeps
        // that end's depth. With w = 10 and a segment running straight along +y, x shifts by about
        // -25.6 and y not at all.
        r3d_store_vertex(out, static_cast<float>(a->x + 2.559814453125 * w * (ay - by) / l),
                         static_cast<float>(a->y + w * (bx - ax) / l), a->z);
        continue;
      }
    }
    // Without a usable segment the game's screen position is projected back. With x 200, centre
    // 160, depth 400 and H 200, the view x is (200 - 160) * 400 / 200 = 80.
    const float z = a ? a->z : static_cast<float>(psx_ref<R3dOutRecord>(out).depth);
    const u32 word = psx_ref<u32>(out);
    const float h = p.h != 0 ? p.h : 1.0f;
    r3d_store_vertex(out, (static_cast<float>(sx_of(word)) - p.ofx) * z / h, (static_cast<float>(sy_of(word)) - p.ofy) * z / h, z);
  }
}

void verify_off(int kind, u32 address, const R3dVertexRecord& r, int reason) {
  State& s = state();
  ++s.stats_block.kind_off[kind];
  // The limit of 20 lines is shared by all kinds and lasts until r3d_reset; the counters go on
  // regardless.
  if (s.verify_logged >= 20) return;
  ++s.verify_logged;
  log_line("r3d verify %s slot %08x: float %.2f %.2f %.2f, retail %08x %08x (%d)", r3d_kind_name(kind), address, r.x, r.y,
           r.z, psx_ref<u32>(address), psx_ref<u32>(address + 4), reason);
}

void verify(int kind, const R3dModelVertex* v, s32 count, u32 out_base) {
  State& s = state();
  const Projection p = projection();
  const u32 view = psx_ref<u32>(r3d_word_view_array);
  for (s32 i = 0; i < count; ++i) {
    if (kind == R3D_BLOCK && (v[i].second & R3D_VERTEX_LINE)) break;
    const u32 a = out_base + 8 * static_cast<u32>(i);
    const R3dVertexRecord* r = r3d_find_vertex(a);
    // Values this large come close to the 16-bit limits, where the game's result may be clamped
    // and a difference would mean nothing.
    if (!r || std::fabs(r->x) > 30000 || std::fabs(r->y) > 30000 || std::fabs(r->z) > 30000) continue;
    ++s.stats_block.kind_vertices[kind];
    if (kind == R3D_SUPERFAST || kind == R3D_SUPERFAST_DW || kind == R3D_FAST) {
      const R3dFastRecord& f = psx_ref<R3dFastRecord>(a);
      if (std::fabs(r->z - f.depth) > 1.5f) {
        verify_off(kind, a, *r, 1);
      } else if (r->z > 64) {
        const s32 x = fast_x(f.screen);
        // An 11-bit x ends at -1024 and 1023, so values near those ends may be clamped and are not
        // compared.
        if (x >= -999 && x <= 999 && std::fabs(p.h * r->x / r->z + p.ofx - static_cast<float>(x)) > 2.5f)
          verify_off(kind, a, *r, 2);
      }
    } else {
      // Normal kinds are compared in view space, with the x and y the game left in its view array.
      if (!in_psx(view + 8 * static_cast<u32>(i), 4)) continue;
      const u32 xy = psx_ref<u32>(view + 8 * static_cast<u32>(i));
      const R3dOutRecord& o = psx_ref<R3dOutRecord>(a);
      if (std::fabs(r->x - static_cast<float>(sx_of(xy))) > 1.5f || std::fabs(r->y - static_cast<float>(sy_of(xy))) > 1.5f ||
          std::fabs(r->z - static_cast<float>(o.depth)) > 1.5f)
        verify_off(kind, a, *r, 3);
    }
  }
}

// The screen bits 0 and 1 of a normal record against the view widened by m on both sides.
u32 widened_code(const R3dOutRecord& o, const R3dViewport& vp, int m) {
  // With a right edge of 320 and a margin of 53, x = 350 sets no bit and x = 374 sets the right
  // one.
  const s32 sx = sx_of(o.screen);
  u32 bits = (sx > vp.right + m ? R3D_OUT_RIGHT : 0u) | (sx < vp.left - m ? R3D_OUT_LEFT : 0u);
  if (o.depth < 0) bits ^= R3D_OUT_RIGHT | R3D_OUT_LEFT;  // behind the eye the screen bits flip
  return bits;
}

u32 widen_outcodes(int kind, s32 count, u32 out_base, u32 result) {
  const int m = full_width_margin();
  if (m <= 0 || count <= 0) return result;
  // The viewport pointer needs no check here: a margin above 0 means full_width_margin has already
  // found it in range.
  const R3dViewport& vp = psx_ref<R3dViewport>(psx_ref<u32>(r3d_word_viewport));
  if (kind == R3D_SUPERFAST || kind == R3D_SUPERFAST_DW || kind == R3D_FAST) {
    // Fast records carry no outcode of their own, so only the summary bits 13 (all left) and 14
    // (all right) are rebuilt.
    bool all_left = true, all_right = true;
    for (s32 i = 0; i < count; ++i) {
      const s32 x = fast_x(psx_ref<u32>(out_base + 8 * static_cast<u32>(i)));
      all_left = all_left && x < -m;
      all_right = all_right && x >= vp.right + m;
    }
    return (result & ~(3u << 13)) | (all_left ? 1u << 13 : all_right ? 2u << 13 : 0u);
  }
  u32 all = 0x0303;
  for (s32 i = 0; i < count; ++i) {
    R3dOutRecord& o = psx_ref<R3dOutRecord>(out_base + 8 * static_cast<u32>(i));
    const u32 bits = widened_code(o, vp, m);
    u32 code = (o.outcode & 0xFF & ~3u) | bits;
    // The high byte is the complement of the low one, so 0x05 is stored as 0xFA05. ANDing such
    // words shows both the bits set in every vertex and the bits clear in every vertex.
    o.outcode = static_cast<u16>(code | ((code ^ 0xFF) << 8));
    all &= o.outcode;
  }
  return (result & ~0x0303u) | (all & 0x0303);
}

// The native transform of an item beyond the game's 16-bit view, for at most the block's records.
u32 native_transform(const R3dModelVertex* v, s32 count) {
  State& s = state();
  const u32 block = psx_ref<u32>(r3d_word_vertex_block);
  const u32 view = psx_ref<u32>(r3d_word_view_array);
  use_block_base(block);
  if (count > static_cast<s32>(r3d_block_records)) count = static_cast<s32>(r3d_block_records);
  const Projection p = projection();
  const int m = full_width_margin();
  const u32 vp_addr = psx_ref<u32>(r3d_word_viewport);
  const R3dViewport vp = in_psx(vp_addr, sizeof(R3dViewport)) ? psx_ref<R3dViewport>(vp_addr) : R3dViewport{};
  auto clamp16 = [](double d) { return static_cast<s32>(d < -32768 ? -32768 : d > 32767 ? 32767 : std::nearbyint(d)); };
  // Results stay in the 11-bit range. Closer than 1 there is no division; the sign of q picks the
  // edge.
  auto screen = [&](double q, double pz, double centre) -> s32 {
    if (pz < 1) return q > 0 ? 1023 : -1024;
    const double v = p.h * q / pz + centre;
    return v < -1024 ? -1024 : v > 1023 ? 1023 : static_cast<s32>(std::nearbyint(v));
  };
  u32 result = 0xFFFF;
  for (s32 i = 0; i < count; ++i) {
    const double x = static_cast<s16>(v[i].first), y = static_cast<s16>(v[i].first >> 16), z = static_cast<s16>(v[i].second);
    const double* mm = s.matrix;
    const double px = mm[0] * x + mm[1] * y + mm[2] * z + s.translation[0];
    const double py = mm[3] * x + mm[4] * y + mm[5] * z + s.translation[1];
    const double pz = mm[6] * x + mm[7] * y + mm[8] * z + s.translation[2];
    const s32 sx = screen(px, pz, p.ofx), sy = screen(py, pz, p.ofy);
    u32 code = (sx > vp.right + m ? R3D_OUT_RIGHT : 0u) | (sx < vp.left - m ? R3D_OUT_LEFT : 0u) |
               (sy > vp.bottom ? R3D_OUT_BELOW : 0u) | (sy < vp.top ? R3D_OUT_ABOVE : 0u);
    // From 0 up to the near plane only the near bit is added. Behind the eye the low five bits
    // flip, so a vertex that looked inside gets 0x1F.
    if (pz < p.near_z) {
      if (pz >= 0)
        code |= R3D_OUT_NEAR;
      else
        code ^= 0x1F;
    }
    const u32 out = block + 8 * static_cast<u32>(i);
    R3dOutRecord& o = psx_ref<R3dOutRecord>(out);
    o.screen = static_cast<u16>(sx) | static_cast<u32>(static_cast<u16>(sy)) << 16;
    o.depth = static_cast<s16>(clamp16(pz));
    o.outcode = static_cast<u16>(code | (code ^ 0xFF) << 8);
    if (in_psx(view + 8 * static_cast<u32>(i), 4))
      psx_ref<u32>(view + 8 * static_cast<u32>(i)) =
          static_cast<u16>(clamp16(px)) | static_cast<u32>(static_cast<u16>(clamp16(py))) << 16;
    r3d_store_vertex(out, static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz));
    result &= o.outcode;
  }
  psx_ref<u32>(r3d_scratch_vertex_end) = block + 8 * static_cast<u32>(count);
  ++s.stats_block.beyond_16bit;
  s.current_kind = R3D_ITEM;
  // An empty item gives 0xFF, which the render trace counts as culled.
  return count > 0 ? result : 0xFF;
}

}  // namespace

u32 r3d_transform(R3dTransformFn* routine, int kind, const void* vertices, s32 count, const void* offset, u32 word) {
  State& s = state();
  if (!s.on) return routine(vertices, count, offset, word);
  const R3dModelVertex* v = static_cast<const R3dModelVertex*>(vertices);
  if (s.context && kind == R3D_ITEM) return native_transform(v, count);
  const bool fast = kind == R3D_SUPERFAST || kind == R3D_SUPERFAST_DW || kind == R3D_FAST;
  // This range test relies on the four stacked kinds having consecutive numbers.
  const bool stacked = kind >= R3D_SUPER && kind <= R3D_SUPERFAST_DW;
  const u32 block = psx_ref<u32>(r3d_word_vertex_block);
  const u32 out = fast ? r3d_scratch_records : block;
  // Read before the routine runs, so that it is the place of this call's first push.
  u32 push_at = stacked ? stack_start(kind, block) : 0;
  // The two DW kinds bring their captures down by 16: a captured 800 is stored as 50.
  const float scale = kind == R3D_SUPER_DW || kind == R3D_SUPERFAST_DW ? 0.0625f : 1.0f;
  gte_capture_begin(s.capture, capture_max);
  gte_set_depth_scale(scale);
  u32 result = routine(vertices, count, offset, word);
  gte_set_depth_scale(1.0f);
  const int captured = gte_capture_end();
  use_block_base(block);
  s.current_kind = kind;
  // Capture c belongs to the c-th vertex that was transformed: a vertex reused from the shared
  // stack is copied by the game, not transformed, and takes no capture.
  int c = 0;
  for (s32 i = 0; i < count; ++i) {
    const u32 at = out + 8 * static_cast<u32>(i);
    if (stacked && (v[i].second & R3D_VERTEX_REUSED)) {
      // A reused vertex names its source by the byte distance below the first stack slot: 16 means
      // two slots down. Without stored floats there, nothing is stored here either.
      const R3dVertexRecord* from = r3d_find_vertex(stack_first(kind, block) - v[i].first);
      if (from) r3d_store_vertex(at, from->x, from->y, from->z);
      continue;
    }
    // With no captures left, the remaining records get no new floats.
    if (c >= captured) break;
    const GteCaptureRecord& g = s.capture[c++];
    r3d_store_vertex(at, g.x * scale, g.y * scale, g.z * scale);
    if (stacked && (v[i].second & R3D_VERTEX_PUSHED)) {
      r3d_store_vertex(push_at, g.x * scale, g.y * scale, g.z * scale);
      push_at -= 8;
    }
  }
  // Must follow the loop, since the line vertices are placed from the records it stored.
  if (kind == R3D_BLOCK) place_line_vertices(v, count, block);
  if (s.verify && kind != R3D_BG) verify(kind, v, count, out);
  return widen_outcodes(kind, count, out, result);
}
