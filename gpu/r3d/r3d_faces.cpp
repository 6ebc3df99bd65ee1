// The emitter overrides: a model's faces, as the game's emitter would have drawn them, become
// batches of float vertices of the current slot: outcode rejection, staleness, back faces in
// float, fog and fade, colours through the GTE, texture pages and coordinates, the water split
// and the ordering-table entry the game would have linked them at.
#include <algorithm>
#include <climits>
#include <cmath>

#include "gpu/gte/gte.h"
#include "gpu/r3d/r3d_internal.h"
#include "runtime/core/frame_state.h"
#include "runtime/log/log.h"

using namespace r3d;

namespace {

constexpr u32 IR0 = 8, IR1 = 9, IR2 = 10, IR3 = 11, RGBC = 6, RGB2 = 22;
constexpr u32 model_no_fade = 0x80000000u, model_game_fade = 1u << 25;

// Moves a colour toward the GTE's far colour by fog, where 0 leaves it as it is and 4096 reaches
// the far colour. The far colour registers must already be loaded. The result is read from the
// newest entry of the colour FIFO.
u32 dpcs(u32 colour, s32 fog) {
  gte_mtc2(IR0, static_cast<u32>(fog));
  gte_mtc2(RGBC, colour);
  gte_command(0x780010);
  return gte_mfc2(RGB2);
}

struct Vec {
  double x, y, z;
};
// The product a · (b × c). With the eye at the origin its sign tells which side of the triangle
// faces the eye, without projecting anything, so it also works for corners at or behind the near
// plane. For (0,0,1), (1,0,1), (0,1,1) it is 1.
double triple(const Vec& a, const Vec& b, const Vec& c) {
  return a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x);
}

struct FaceInput {
  u32 address;
  u32 flags;
  int n;  // 3 or 4 vertices drawn
  u32 rec[4];
  u32 screen[4];
  s32 sx[4], sy[4];
  u32 code[4];  // outcode low bytes (normal kinds)
};

void screens_of(FaceInput& f, bool fast) {
  // Four records are read for a triangle too: its fourth index is not drawn, but still counts in
  // the outcode test and in the greatest depth.
  for (int i = 0; i < 4; ++i) {
    const u32 w = psx_ref<u32>(f.rec[i]);
    f.screen[i] = w;
    if (fast) {
      // Sign-extends the 11-bit coordinates and drops the flag bits above them: 0x7FF becomes -1
      // and 0x400 becomes -1024.
      f.sx[i] = static_cast<s32>(w << 21) >> 21;
      f.sy[i] = static_cast<s32>((w >> 16) << 21) >> 21;
    } else {
      f.sx[i] = static_cast<s16>(w);
      f.sy[i] = static_cast<s16>(w >> 16);
    }
  }
}

void probe(const char* outcome, const FaceInput& f, bool fast, u32 key, u32 colour, s32 zmax) {
  if (probe_frame_on()) probe_face(outcome, f.flags, fast, f.screen, 4, key, colour, zmax);
}

// Outcode rejection; false when the face is rejected. Sets near and water.
bool outcodes_pass(FaceInput& f, bool fast, bool* near, bool* water) {
  *near = *water = false;
  if (fast) {
    const u32 all = f.screen[0] & f.screen[1] & f.screen[2] & f.screen[3];
    const int m = full_width_margin();
    // The face passes when bit 31 is set in all four words and none of the other tested bits is
    // shared by all four.
    if (m <= 0) return (all & 0xE000E000u) == 0x80000000u;
    // With a margin, bits 13 and 14 are left out of the test. The comparison of sx with the
    // widened viewport edges below takes their place, so faces within the margin survive.
    if ((all & 0xE0008000u) != 0x80000000u) return false;
    const R3dViewport& vp = psx_ref<R3dViewport>(psx_ref<u32>(r3d_word_viewport));
    bool all_left = true, all_right = true;
    for (int i = 0; i < 4; ++i) {
      all_left = all_left && f.sx[i] < vp.left - m;
      all_right = all_right && f.sx[i] >= vp.right + m;
    }
    return !all_left && !all_right;
  }
  u32 a = 0xFF, o = 0;
  for (int i = 0; i < 4; ++i) {
    f.code[i] = psx_ref<R3dOutRecord>(f.rec[i]).outcode & 0xFF;
    a &= f.code[i];
    o |= f.code[i];
  }
  // A bit left in `a` is shared by all four corners, so the face lies wholly beyond one limit.
  // This also drops a face with all four corners on the culled side of the water, so `water` below
  // means that some corners are culled but not all four. One far corner is enough to reject.
  if (a || (o & R3D_OUT_FAR)) return false;
  *near = (o & (R3D_OUT_NEAR | R3D_OUT_INVALID)) != 0;
  *water = (o & R3D_OUT_WATER) != 0;
  return true;
}

s32 depth_of(u32 rec, bool fast) { return fast ? psx_ref<R3dFastRecord>(rec).depth : psx_ref<R3dOutRecord>(rec).depth; }

// Returns how far the face's colours move to the far colour. Without a context it measures from
// the integer zmax and the model's scratchpad words; with one it uses the float depths of the
// drawn corners, which are not bound to 16 bits.
s32 fog_of(s32 zmax, const float* z, int n) {
  const State& s = state();
  if (!s.context) {
    const s32 d = zmax - psx_ref<s16>(r3d_scratch_fog_start);
    if (d <= 0) return 0;
    const s32 shift = psx_ref<s16>(r3d_scratch_fog_shift);
    // A negative shift is a shift to the right: with start 1000, shift -2 and zmax 1800, the
    // distance 800 gives a fog of 200.
    return shift >= 0 ? static_cast<s32>(static_cast<u32>(d) << (shift & 31)) : d >> (-shift & 31);
  }
  if (s.context_fog_start == INT_MAX) return 0;
  float zf = z[0];
  for (int i = 1; i < n; ++i) zf = std::max(zf, z[i]);
  const s64 d = static_cast<s64>(static_cast<s32>(zf)) - s.context_fog_start;
  if (d < 1) return 0;
  const s32 shift = s.context_fog_shift;
  // Computed in 64 bits so that a large distance shifted left does not overflow before the limit
  // of 4096 is applied.
  const s64 fog = shift >= 0 ? d << (shift & 31) : d >> (-shift & 31);
  return static_cast<s32>(std::min<s64>(fog, 4096));
}

// The texture state of a face's vertices.
struct Texturing {
  bool textured = false;
  u16 clut = 0, info = GL_INFO_NATIVE_3D;
  int replacement = 0;
  float u[4] = {}, v[4] = {};
  u8 win[4] = {0xFF, 0xFF, 0, 0};
  u8 range[4] = {0, 0, 255, 255};
};

void register_texture_word(Slot& s, u32 word) {
  // Searches from the newest word, so a run of faces sharing a page and CLUT ends at the first
  // comparison.
  for (int i = s.texture_word_count - 1; i >= 0; --i)
    if (s.texture_words[i] == word) return;
  if (s.texture_word_count >= texture_word_max) {
    // Once in each frame it happens, for the first frames it happens in.
    static u32 reported_frame = ~0u;
    static int reports = 0;
    if (reported_frame != frame_number && reports < 20) {
      reported_frame = frame_number;
      ++reports;
      log_line("[r3d] f%u: more than %d texture pages in one frame's view: the later ones may show stale texels",
               frame_number, texture_word_max);
    }
    return;
  }
  s.texture_words[s.texture_word_count++] = word;
}

u32 table_word(u32 view, u32 index) {
  // Entries are 8 bytes apart and the wanted word is the second of each, so index 3 is read at
  // view + 28. An address outside PS1 memory reads as 0.
  const u32 a = view + 8 * index + 4;
  return in_psx(a, 4) ? psx_ref<u32>(a) : 0;
}

// A face whose corners have colours of their own: from the region's colour table, or lit by
// each corner's light.
bool gouraud(u32 flags) {
  return (flags & R3D_FACE_TABLE) || (flags & (R3D_FACE_LIT | R3D_FACE_TINT)) == (R3D_FACE_LIT | R3D_FACE_TINT);
}

Texturing texturing(Slot& s, const R3dFace& face, const u8* index, u32 flags, bool fast, int n) {
  Texturing t;
  // Bits 7-8 are a blending mode only on semi-transparent faces.
  const u32 blend_bits = (flags & R3D_FACE_SEMI) ? flags & 0x180 : 0, face_mode = blend_bits >> 7;
  u32 bits = flags & R3D_FACE_TEXTURE_BITS;
  // The fast kinds know just the fully textured case; any other combination is drawn untextured.
  if (fast && bits != R3D_FACE_TEXTURE_BITS) bits = 0;
  u32 page = 0;
  const u32 view = psx_ref<u32>(r3d_word_view_array);
  // The sign bit chooses the layout. A PS1 address such as 0x80100000 has it set and so reads as
  // negative, which selects the texture record below; otherwise the coordinates, CLUT and page are
  // in the face itself.
  if (bits == R3D_FACE_TEXTURE_BITS && static_cast<s32>(face.texture0) >= 0) {
    // The shift moves the blending bits from 7-8 to 21-22, which are bits 5-6 of the page once the
    // word is shifted down: mode 1 (0x80) becomes 0x20.
    page = (face.texture1 | blend_bits << 14) >> 16;
    t.clut = static_cast<u16>(face.texture0 >> 16);
    const u32 uv[4] = {face.texture0 & 0xFFFF, face.texture1 & 0xFFFF, face.texture2 & 0xFFFF, face.texture2 >> 16};
    for (int i = 0; i < 4; ++i) {
      t.u[i] = static_cast<float>(uv[i] & 0xFF);
      t.v[i] = static_cast<float>(uv[i] >> 8);
    }
    t.textured = true;
  } else if (bits == R3D_FACE_TEXTURE_BITS) {
    if (!in_psx(face.texture0, sizeof(R3dTextureRecord))) return t;
    const R3dTextureRecord& r = psx_ref<R3dTextureRecord>(face.texture0);
    t.clut = r.clut;
    page = r.page | face_mode << 5;
    const u16* us = reinterpret_cast<const u16*>(&face.texture1);
    const u16* vs = reinterpret_cast<const u16*>(&face.texture3);
    for (int i = 0; i < 4; ++i) {
      // Corner 0 is wrapped to 512 half texels and the others keep their signed distance from it,
      // so a face does not tear where its coordinates pass the wrap. With us[0] = 0x210 and us[1]
      // = 0x250, the second corner is (64 + 16) * 0.5 = 40.
      t.u[i] = static_cast<float>(static_cast<s16>(us[i] - us[0]) + (us[0] & 0x1FF)) * 0.5f;
      t.v[i] = static_cast<float>(static_cast<s16>(vs[i] - vs[0]) + (vs[0] & 0x1FF)) * 0.5f;
    }
    // A depth field of 3 marks a replacement texture, and the record's clut is then the texture's
    // number instead of a palette.
    if (((page >> 7) & 3) == 3) {
      if (!r.clut) return t;  // drawn untextured
      t.replacement = r.clut;
      t.info = static_cast<u16>(0x4380 | face_mode << 5);
      t.textured = true;
    } else {
      for (int i = 0; i < 4; ++i) {
        // Maps the face's 0-256 range onto the record's rectangle: u = 128 with u0 = 64 and u1 =
        // 127 gives 0.5 * 63 + 64 = 95.5.
        t.u[i] = std::clamp(t.u[i] / 256.0f, 0.0f, 1.0f) * static_cast<float>(r.u1 - r.u0) + r.u0;
        t.v[i] = std::clamp(t.v[i] / 256.0f, 0.0f, 1.0f) * static_cast<float>(r.v1 - r.v0) + r.v0;
      }
      t.textured = true;
    }
  } else if (bits == 0x2 && !gouraud(flags)) {
    // As the game's emitter: only a flat face takes the reflection coordinates; a Gouraud one
    // (corner colours from the region's table, or lit by its corners) is drawn untextured.
    const u32 w0 = table_word(view, index[0]) | psx_ref<u32>(r3d_scratch_reflect_clut);
    // The clut comes from the high half of w0 and the page from the high half of w1; the low
    // halves are coordinates, which the loop below reads again for each corner.
    const u32 w1 = table_word(view, index[1]) | psx_ref<u32>(r3d_scratch_reflect_page);
    t.clut = static_cast<u16>(w0 >> 16);
    page = (w1 >> 16) | face_mode << 5;
    for (int i = 0; i < 4; ++i) {
      const u32 uv = table_word(view, index[i]) & 0xFFFF;
      t.u[i] = static_cast<float>(uv & 0xFF);
      t.v[i] = static_cast<float>(uv >> 8);
    }
    t.textured = true;
  }
  if (t.textured && !t.replacement) {
    // Depth 3 is passed on as 2, since replacement textures no longer reach this point.
    const u32 depth = (page >> 7) & 3;
    t.info = static_cast<u16>(GL_INFO_NATIVE_3D | GL_INFO_TEXTURED | (page & 0x1F) | (((page >> 5) & 3) | face_mode) << 5 |
                              (depth == 3 ? 2u : depth) << 7);
    // The mask leaves out the blending bits 5-6, so faces that differ only in blending share one
    // of the limited entries.
    register_texture_word(s, (page & 0x19F) << 16 | t.clut);
  } else if (!t.textured) {
    t.info = static_cast<u16>(GL_INFO_NATIVE_3D | face_mode << 5);
  }
  if ((flags & R3D_FACE_WINDOW) && !t.replacement) {
    const u32 w = face.texture3;
    // The window's mask and offset count in units of 8 texels. The mask is stored inverted, as the
    // coordinate bits to keep, and the offset is cut to the masked bits. Mask 24 with offset 8
    // stores 0x3F and 64: coordinates repeat every 64 texels, starting at 64.
    t.win[0] = static_cast<u8>(~(w << 3));
    t.win[1] = static_cast<u8>(~((w >> 5) << 3));
    t.win[2] = static_cast<u8>(((w >> 10) & w & 31) << 3);
    t.win[3] = static_cast<u8>(((w >> 15) & (w >> 5) & 31) << 3);
  }
  if (t.textured) {
    // The bounds cover the n drawn corners only, so a triangle's unused fourth coordinate cannot
    // widen them.
    float lu = t.u[0], hu = t.u[0], lv = t.v[0], hv = t.v[0];
    for (int i = 1; i < n; ++i) {
      lu = std::min(lu, t.u[i]), hu = std::max(hu, t.u[i]);
      lv = std::min(lv, t.v[i]), hv = std::max(hv, t.v[i]);
    }
    auto byte = [](float f) { return static_cast<u8>(std::clamp(static_cast<int>(f), 0, 255)); };
    t.range[0] = byte(lu), t.range[1] = byte(lv), t.range[2] = byte(hu), t.range[3] = byte(hv);
  }
  return t;
}

// Turns a depth into an ordering-table entry, four depth units to an entry: 10000 gives 2500. The
// sort offsets are added first, so they can push a face past either end, where it is held at entry
// 0 or 4095.
int key_of(s32 zmax, u32 flags) {
  s32 v = zmax;
  if (flags & R3D_FACE_SORT_A) v += psx_ref<s16>(r3d_scratch_sort_offset_a);
  if (flags & R3D_FACE_SORT_B) v += psx_ref<s16>(r3d_scratch_sort_offset_b);
  if (v < 0) return 0;
  return v < 0x4000 ? v >> 2 : 4095;
}

GlVertex lerp(const GlVertex& a, const GlVertex& b, float t) {
  // Starting from a copy of `a` keeps its CLUT, info, window and range, which are the same for all
  // corners of a face.
  GlVertex r = a;
  auto mix = [t](float p, float q) { return p + (q - p) * t; };
  auto mix8 = [t](u8 p, u8 q) { return static_cast<u8>(std::lround(p + (static_cast<float>(q) - p) * t)); };
  r.x = mix(a.x, b.x), r.y = mix(a.y, b.y), r.z = mix(a.z, b.z);
  r.r = mix8(a.r, b.r), r.g = mix8(a.g, b.g), r.b = mix8(a.b, b.b), r.a = mix8(a.a, b.a);
  r.u = mix(a.u, b.u), r.v = mix(a.v, b.v);
  return r;
}

// The kept side of a face crossing the water plane as a fan; the vertex count added (0: dropped).
int water_fan(Slot& s, const GlVertex* corner, const u32* code, int n, const R3dWaterPlane& w) {
  State& st = state();
  // A quad's corners are stored in strip order; 0, 1, 3, 2 walks its outline, which the edge loop
  // below needs.
  static const int quad_ring[4] = {0, 1, 3, 2};
  GlVertex ring[4], kept[8];
  float d[4];
  bool culled[4];
  for (int i = 0; i < n; ++i) {
    const int k = n == 4 ? quad_ring[i] : i;
    ring[i] = corner[k];
    // The normal is 4.12 fixed point, so the division by 4096 gives a distance in view units.
    d[i] = (w.nx * ring[i].x + w.ny * ring[i].y + w.nz * ring[i].z) / 4096.0f - w.offset;
    // The outcode decides which corners are kept; the float distance serves only to place the cut
    // and to check the outcode.
    culled[i] = (code[k] & R3D_OUT_WATER) != 0;
    if (st.verify && std::fabs(d[i]) >= 1) {
      ++st.stats_block.water_corners;
      // With `side` set, a corner at d >= 0 is expected to be kept, and without it one at d < 0.
      // Corners less than 1 from the plane are left out of the count, as rounding could put them
      // on either side.
      if (culled[i] == ((d[i] >= 0) == w.side)) ++st.stats_block.water_disagree;
    }
  }
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    if (!culled[i]) kept[m++] = ring[i];
    if (culled[i] != culled[j]) {
      // The cut lies where the distance reaches 0: with d = 3 and -1, t is 3 / 4. If the outcodes
      // differ but the distances have the same sign, t falls outside the edge, hence the clamp.
      float t = d[i] == d[j] ? 0.5f : d[i] / (d[i] - d[j]);
      t = std::clamp(t, 0.0f, 1.0f);
      kept[m++] = lerp(ring[i], ring[j], t);
    }
  }
  if (m < 3) return 0;
  // A kept outline of m corners becomes m - 2 triangles around kept[0], so 5 corners take 9
  // vertices.
  const int first = alloc_vertices(s, 3 * (m - 2));
  for (int i = 1; i + 1 < m; ++i) {
    s.vertices[static_cast<size_t>(first + 3 * (i - 1))] = kept[0];
    s.vertices[static_cast<size_t>(first + 3 * (i - 1) + 1)] = kept[i];
    s.vertices[static_cast<size_t>(first + 3 * (i - 1) + 2)] = kept[i + 1];
  }
  ++st.stats_block.water_clipped;
  return 3 * (m - 2);
}

bool face_size_ok(u32 size) {
  // The size is also the step to the next face, so a bad one makes the rest of the list unreadable
  // and the caller stops there. A size of 0 would otherwise repeat the same face.
  if (size >= 16 && size % 4 == 0) return true;
  LOG_ONCE("[r3d] a face of %u bytes ends its model's faces", size);
  return false;
}

}  // namespace

// Multiplies the colour by a light and then depth-cues the result. The fog is not a parameter: the
// caller must have put it in IR0 first.
u32 r3d_depth_cue(u32 colour, u32 light) {
  gte_mtc2(RGBC, colour);
  // The three light factors are packed in one word; the shifts bring its bits 0, 11 and 22 to bit
  // 5 of IR1, IR2 and IR3. The cast to s16 cuts off the higher fields and extends the sign.
  gte_mtc2(IR1, static_cast<u32>(static_cast<s32>(static_cast<s16>(light << 5))));
  gte_mtc2(IR2, static_cast<u32>(static_cast<s32>(static_cast<s16>(light >> 6))));
  gte_mtc2(IR3, static_cast<u32>(static_cast<s32>(static_cast<s16>(light >> 17))));
  gte_command(0x680029);
  return gte_mfc2(RGB2);
}

// Takes each face through rejection, the float record check, back-face culling, fog and colour,
// then texturing, and adds its triangles to the slot as a batch. A faded face adds a second one.
// The vertices must have been transformed beforehand, because the output records and float records
// are read here.
void r3d_process_faces(int slot_index, const u8* faces, s32 count, bool fast, const R3dWaterPlane* water) {
  State& st = state();
  Slot& s = st.slots[slot_index];
  R3dStats& stats = st.stats_block;
  const u32 base = fast ? r3d_scratch_records : psx_ref<u32>(r3d_word_vertex_block);
  const u32 mask = psx_ref<u32>(r3d_scratch_face_mask);
  const u32 and_mask = static_cast<u32>(static_cast<s32>(static_cast<s16>(mask >> 16)));
  const bool mirror = psx_ref<u16>(r3d_scratch_mirror) != 0;
  const u32 model_flags = psx_ref<u32>(r3d_scratch_model_flags);
  const u32 colours = psx_ref<u32>(r3d_word_colour_table);
  const u32 view = psx_ref<u32>(r3d_word_view_array);
  const bool background = st.current_kind == R3D_BG;
  u32 address = psx_addr(faces);
  for (s32 i = 0; i < count; ++i) {
    if (!in_psx(address, sizeof(R3dFace) - 4)) break;
    const R3dFace& face = psx_ref<R3dFace>(address);
    const u32 size = face.word0 >> 16;
    if (!face_size_ok(size)) break;
    const u32 face_address = address;
    // Advanced before any of the tests, so that a `continue` below still moves on to the next
    // face.
    address += size;
    FaceInput f{};
    f.address = face_address;
    // A mask of 0xFFBF0080 turns face flags 0x43 into 0x83: the high half clears the
    // semi-transparent bit and the low half sets the opaque one.
    f.flags = (mask & 0xFFFF) | (face.word0 & 0xFFFF & and_mask);
    if (!(f.flags & (R3D_FACE_SEMI | R3D_FACE_OPAQUE))) continue;
    f.n = f.flags & R3D_FACE_TRIANGLE ? 3 : 4;
    for (int k = 0; k < 4; ++k) f.rec[k] = base + 8u * face.index[k];
    screens_of(f, fast);
    bool near, crosses_water;
    if (!outcodes_pass(f, fast, &near, &crosses_water)) {
      probe("outcode", f, fast, fast ? 0 : ((f.code[0] & f.code[1] & f.code[2] & f.code[3]) | (f.code[0] | f.code[1] | f.code[2] | f.code[3]) << 8), 0, 0);
      continue;
    }
    // Without a plane the face cannot be cut. This check also ensures that `water` is not null
    // where water_fan is called.
    if (crosses_water && !water) continue;
    const R3dVertexRecord* r[4];
    bool stale = false;
    for (int k = 0; k < f.n && !stale; ++k) {
      r[k] = r3d_find_vertex(f.rec[k]);
      // A float position is valid only while the output record still holds the word it was stored
      // with. If the record has been rewritten since, the position belongs to another vertex.
      stale = !r[k] || r[k]->word != f.screen[k];
    }
    if (stale) {
      ++stats.stale;
      continue;
    }
    const Vec a{r[0]->x, r[0]->y, r[0]->z}, b{r[1]->x, r[1]->y, r[1]->z}, c{r[2]->x, r[2]->y, r[2]->z};
    const bool quad = f.n == 4;
    double p1 = triple(a, b, c), p2 = 0;
    // The second half is corners 1, 3, 2, the same winding as the triangles emitted below.
    if (quad) p2 = triple(b, Vec{r[3]->x, r[3]->y, r[3]->z}, c);
    if (near) {
      ++stats.near_faces;
      if (st.neardrop && !(f.flags & R3D_FACE_KEEP_NEAR)) continue;
      // The screen areas used below are not consulted for a face with a near corner. An edge-on
      // first half (p1 = 0) passes here, whereas the other branch requires more than 0.
      if (!(p1 >= 0 || p2 > 0)) {
        ++stats.back;
        probe("near-back", f, fast, 0, 0, 0);
        continue;
      }
    } else {
      if (mirror) p1 = -p1, p2 = -p2;
      bool front = p1 > 0 || (quad && p2 > 0);
      // Twice the signed screen area, the same sum as the GTE's NCLIP: (0,0), (10,0), (0,10) gives
      // 100, a front face. The products are 64-bit because three of them added together could
      // overflow 32 bits.
      const s64 a1 = static_cast<s64>(f.sx[1]) * f.sy[2] + static_cast<s64>(f.sx[0]) * f.sy[1] + static_cast<s64>(f.sx[2]) * f.sy[0] -
                     static_cast<s64>(f.sx[1]) * f.sy[0] - static_cast<s64>(f.sx[0]) * f.sy[2] - static_cast<s64>(f.sx[2]) * f.sy[1];
      if (st.nclip) {
        s64 m1 = a1, m2 = 0;
        if (quad)
          m2 = static_cast<s64>(f.sx[3]) * f.sy[2] + static_cast<s64>(f.sx[1]) * f.sy[3] + static_cast<s64>(f.sx[2]) * f.sy[1] -
               static_cast<s64>(f.sx[3]) * f.sy[1] - static_cast<s64>(f.sx[1]) * f.sy[2] - static_cast<s64>(f.sx[2]) * f.sy[3];
        if (mirror) m1 = -m1, m2 = -m2;
        // As the game's emitter: a quad is culled only when both its halves face away.
        front = m1 > 0 || m2 > 0;
      }
      // Small areas are not compared, since whole-pixel coordinates can flip the sign of a thin
      // face. p1 is already negated for a mirrored model, so a1 has to be as well.
      if (st.verify && (a1 > 64 || a1 < -64)) {
        ++stats.back_verified;
        if ((p1 > 0) != ((mirror ? -a1 : a1) > 0)) ++stats.back_disagree;
      }
      if (!front) {
        ++stats.back;
        probe("back", f, fast, 0, 0, 0);
        continue;
      }
    }
    s32 zmax = -32768;
    for (int k = 0; k < 4; ++k) zmax = std::max(zmax, depth_of(f.rec[k], fast));
    const float zs[4] = {r[0]->z, r[1]->z, r[2]->z, quad ? r[3]->z : r[2]->z};
    const s32 fog = fog_of(zmax, zs, f.n);
    bool fade = false;
    if (fog > 0 && !(model_flags & model_no_fade)) {
      ++stats.faded;
      fade = true;
      // Makes the face semi-transparent with blending mode 1, which adds it to what is behind.
      // This has to come before the texturing, info and blend steps, which read these flags.
      f.flags = (f.flags | 0xC0) & ~0x100u;
    }
    // Colours, depth-cued toward the far colour by the fog.
    u32 colour[4];
    const u32 lit = f.flags & (R3D_FACE_LIT | R3D_FACE_TINT);
    for (int k = 0; k < f.n; ++k) {
      u32 word = face.colour;
      if (f.flags & R3D_FACE_TABLE) {
        // The table's size in bytes is the word before it; an entry past its end (a damaged
        // face) is black, as the game's emitter draws it.
        const u32 index = (face.colour >> (8 * k)) & 0xFF, entry = colours + 4 * index;
        const u32 bytes = colours && in_psx(colours - 4, 4) ? psx_ref<u32>(colours - 4) : 0;
        // With no readable table the colour is the neutral 0x808080. With a table of 16 bytes,
        // index 3 is read and index 4 (20 > 16) gives black.
        word = !colours || !in_psx(entry, 4) ? 0x808080 : 4 * index + 4 > bytes ? 0 : psx_ref<u32>(entry);
      }
      word &= 0x00FFFFFF;
      // r3d_depth_cue relies on this value; dpcs loads the fog itself.
      gte_mtc2(IR0, static_cast<u32>(fog));
      if (!fast && lit) {
        // Both bits take the corner's own light, LIT alone one light for the whole face, and TINT
        // alone the model's light. The face's light is a byte offset, so 40 becomes entry 5.
        const u32 light = lit == (R3D_FACE_LIT | R3D_FACE_TINT) ? table_word(view, face.index[k])
                          : lit == R3D_FACE_LIT                 ? table_word(view, face.light / 8u)
                                                                : psx_ref<u32>(r3d_scratch_model_light);
        colour[k] = r3d_depth_cue(word, light);
      } else {
        colour[k] = dpcs(word, fog);
      }
    }
    Texturing t = texturing(s, face, face.index, f.flags, fast, f.n);
    u16 info = t.info;
    if (f.flags & R3D_FACE_SEMI) info |= GL_INFO_SEMI;
    if (background) info |= GL_INFO_BACKGROUND;
    const int key = key_of(zmax, f.flags);
    GlVertex corner[4];
    for (int k = 0; k < f.n; ++k) {
      GlVertex& v = corner[k];
      v = GlVertex{};
      v.x = r[k]->x, v.y = r[k]->y, v.z = r[k]->z;
      v.r = static_cast<u8>(colour[k]), v.g = static_cast<u8>(colour[k] >> 8), v.b = static_cast<u8>(colour[k] >> 16);
      v.u = t.u[k], v.v = t.v[k];
      v.clut = t.clut;
      v.info = info;
      v.win_mask_x = t.win[0], v.win_mask_y = t.win[1], v.win_offset_x = t.win[2], v.win_offset_y = t.win[3];
      v.lo_u = t.range[0], v.lo_v = t.range[1], v.hi_u = t.range[2], v.hi_v = t.range[3];
    }
    // water_fan returns a count but not a position, so the start is taken before the call. This
    // relies on alloc_vertices adding at the end.
    int first = static_cast<int>(s.vertices.size()), added;
    if (crosses_water) {
      added = water_fan(s, corner, f.code, f.n, *water);
      if (!added) continue;
    } else {
      // The two triangles share the edge between corners 1 and 2 and keep the same winding.
      static const int tri[3] = {0, 1, 2}, quad_order[6] = {0, 1, 2, 1, 3, 2};
      added = quad ? 6 : 3;
      first = alloc_vertices(s, added);
      for (int k = 0; k < added; ++k) s.vertices[static_cast<size_t>(first + k)] = corner[quad ? quad_order[k] : tri[k]];
    }
    // Flags 0x140 give mode 2, which is subtractive; the other modes share blend 1.
    const int blend = (f.flags & R3D_FACE_SEMI) ? (((f.flags >> 7) & 3) == 2 ? 2 : 1) : 0;
    add_batch(s, key, blend, added, first, t.replacement, face_address);
    ++stats.faces;
    if (fade) {
      // The complement of the fog is used: at fog 1024 the model's colour goes 3072/4096 of the
      // way to the far colour, and at 4096 it stays unchanged.
      const u32 fade_colour = dpcs(model_flags & 0x00FFFFFF, 4096 - fog);
      const int again = alloc_vertices(s, added);
      for (int k = 0; k < added; ++k) {
        // Copies the vertices already emitted, so the flat layer has exactly the outline of the
        // face, including a water cut.
        GlVertex v = s.vertices[static_cast<size_t>(first + k)];
        v.r = static_cast<u8>(fade_colour), v.g = static_cast<u8>(fade_colour >> 8), v.b = static_cast<u8>(fade_colour >> 16);
        v.u = v.v = 0;
        v.clut = 0;
        v.info = background ? 0xC000 : 0x4000;
        v.win_mask_x = v.win_mask_y = 0xFF, v.win_offset_x = v.win_offset_y = 0;
        v.lo_u = v.lo_v = 0, v.hi_u = v.hi_v = 0xFF;
        s.vertices[static_cast<size_t>(again + k)] = v;
      }
      add_batch(s, key, 0, added, again, 0, face_address);
    }
    probe(near ? "near" : "drawn", f, fast, static_cast<u32>(key), colour[0] & 0xFFFFFF, zmax);
  }
}

u32 r3d_process_polys(R3dEmitterFn* routine, int index, const u8* faces, u32 word, s32 count) {
  State& st = state();
  if (index == 0) trace_render_count('P', 0);
  if (!st.on) {
    routine(faces, word, count);
    return 1;
  }
  ++st.stats_block.calls;
  // The slot must belong to the table the game is linking into now; otherwise the batches would be
  // tied to the wrong view, so the game's routine draws the faces instead.
  const bool layer = st.current_slot >= 0 && st.slots[st.current_slot].valid &&
                     st.slots[st.current_slot].ot == psx_ref<u32>(r3d_word_current_ot);
  if (!layer) {
    ++st.stats_block.retail_no_layer;
    routine(faces, word, count);
    return 1;
  }
  const u32 model_flags = psx_ref<u32>(r3d_scratch_model_flags);
  // Models that fade go to the game's emitter when the switch or their own flag asks for it,
  // unless the no-fade bit is set.
  if (!(model_flags & model_no_fade) && (st.retailfade || (model_flags & model_game_fade))) {
    ++st.stats_block.retail_fade;
    routine(faces, word, count);
    return 1;
  }
  R3dWaterPlane plane{};
  bool with_water = false;
  if (index == 0) {
    if (psx_ref<u32>(r3d_word_water_split)) {
      const u32 camera = psx_ref<u32>(r3d_word_camera);
      if (in_psx(camera + r3d_camera_water_normal, 6)) {
        const s16* n = psx_ptr<s16>(camera + r3d_camera_water_normal);
        plane = {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]),
                 static_cast<float>(psx_ref<s16>(r3d_word_water_offset)), (psx_ref<u32>(r3d_word_tint_pass) & 0xFFFF) == 0};
        with_water = true;
      }
    }
    gte_ctc2(5, 0);
    gte_ctc2(6, 0);
    gte_ctc2(7, 0);
    // Empties the game's generated-face buffer, since the game's emitter does not run for this
    // call.
    psx_ref<u32>(r3d_scratch_generated_end) = r3d_generated_faces;
    psx_ref<u16>(r3d_scratch_generated_count) = 0;
  }
  gte_ctc2(27, 0);
  // With DQA 0 and this DQB, a later perspective transform gets IR0 = 4096 whatever the depth.
  gte_ctc2(28, 0x10000000);
  r3d_process_faces(st.current_slot, faces, count, index == 1, with_water ? &plane : nullptr);
  return 0;
}
