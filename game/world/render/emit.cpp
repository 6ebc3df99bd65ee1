// The polygon emitters: a model's faces, whose vertices the transforms have just projected,
// become GPU packets in the primitive buffer linked into the view's ordering table by depth.
// The full emitter rejects by outcodes and facing, splits faces at the water plane, subdivides
// large and near faces, fogs, lights, tints, textures and reflection-maps them, and draws the
// fade polygons; the fast one does the same for small models over packed screen words.
#include "game/engine/display/display.h"
#include "game/world/render/emit_internal.h"
#include "runtime/core/mips_arith.h"

namespace {

using namespace m3d;
using namespace m3d_gte;

enum : u32 {
  F_TEXTURE_BITS = 0x3, F_LIT = 0x4, F_TINT = 0x8, F_TRIANGLE = 0x10, F_WINDOW = 0x20, F_SEMI = 0x40,
  F_OPAQUE = 0x80, F_BLEND = 0x180, F_TABLE = 0x800, F_LARGE = 0x1000, F_SORT_A = 0x2000, F_SORT_B = 0x4000,
};
constexpr u32 fade_off_bit = 0x80000000u, fade_subtract_bit = 1u << 25;
constexpr u32 DQA = 27, DQB = 28, RGBC = 6, RGB2 = 22;

// Depth cueing through the GTE toward the far colour by IR0.
u32 cue(u32 rgb, s32 fog) {
  gte_mtc2(RGBC, rgb & 0x00ffffffu);
  gte_mtc2(IR0, static_cast<u32>(fog));
  gte_command(cmd(gte_op::dpcs, true));
  return gte_mfc2(RGB2) & 0x00ffffffu;
}
// A colour times an 11-11-10 lit or tint colour, depth-cued.
u32 cue_lit(u32 rgb, u32 light, s32 fog) {
  gte_mtc2(RGBC, rgb & 0x00ffffffu);
  gte_mtc2(IR1, static_cast<u32>(static_cast<s32>(static_cast<s16>(light << 5))));
  gte_mtc2(IR2, static_cast<u32>(static_cast<s32>(static_cast<s16>(light >> 6))));
  gte_mtc2(IR3, static_cast<u32>(static_cast<s32>(static_cast<s16>(light >> 17))));
  gte_mtc2(IR0, static_cast<u32>(fog));
  gte_command(cmd(gte_op::dcpl, true));
  return gte_mfc2(RGB2) & 0x00ffffffu;
}

u32 packet_code(bool gouraud, bool textured, bool triangle) {
  return 0x20u | (gouraud ? 0x10u : 0u) | (textured ? 0x04u : 0u) | (triangle ? 0u : 0x08u);
}

// Entry of a depth: the sort offsets of the face's flags added, clamped to the table.
u32 entry_of(s32 z, u32 flags) {
  s32 value = z;
  if (flags & F_SORT_A) value += Scratch_SortOffsetA;
  if (flags & F_SORT_B) value += Scratch_SortOffsetB;
  if (value < 0) value = 0;
  const u32 bytes = value >= 0x4000 ? 0x3ffcu : static_cast<u32>(value) & 0xfffcu;
  return bytes / 4;
}

// The fog factor of a face's largest depth (0: none), loaded as IR0.
s32 fog_of(s32 z) {
  const s32 d = z - Scratch_FogStart;
  if (d <= 0) return 0;
  const s32 shift = Scratch_FogShift;
  return shift >= 0 ? mips_sll(d, shift) : d >> -shift;
}

bool fade_mode() { return (Scratch_EmitterFlags & fade_off_bit) == 0; }

// A colour of the region's table (grey when the region has none, black for an entry past the
// table's end: a damaged face). The table is a chunk of the region's file, its size in bytes in
// the word before it.
u32 table_colour(u32 index) {
  const u32 table = M3d_RegionColours;
  if (!table) {
    LOG_ONCE("render: a face takes its corner colours from a region without a colour table");
    return 0x808080;
  }
  const u32 bytes = psx_ref<u32>(table - 4);
  if (4 * index + 4 > bytes) {
    LOG_ONCE("render: a face takes corner colour %u of a colour table of %u bytes: black", index, bytes);
    return 0;
  }
  return psx_ref<u32>(table + 4 * index);
}

u32 lit_colour(u32 index) { return index < vertex_block_entries ? extras()[index].colour : 0; }

// The packets that go in front of a face (drawn before it): the texture window, or the
// draw mode of an untextured semi-transparent face; then the fade polygon.
void link_prologue(Emitter& e, const FaceDraw& f) {
  if (f.has_window) {
    u32* p = e.take(1);
    p[1] = f.window;
    e.link(f.entry, p);
  } else if ((f.flags & 0x41) == F_SEMI) {
    u32* p = e.take(1);
    p[1] = 0xe1000200u | ((f.flags >> 2) & 0x60);
    e.link(f.entry, p);
  }
}

void link_fade(Emitter& e, const FaceDraw& f, s32 fog) {
  const u32 ef = Scratch_EmitterFlags;
  const bool subtract = (ef & fade_subtract_bit) != 0;
  const u32 colour = cue(ef, subtract ? fog : 4096 - fog);
  const u32 n = f.triangle ? 3 : 4;
  u32* p = e.take((subtract ? 1 : 0) + 1 + n);
  u32 w = 1;
  if (subtract) p[w++] = 0xe1000240u;
  p[w++] = (packet_code(false, false, f.triangle) | ((ef >> 24) & 0x02)) << 24 | colour;
  for (u32 i = 0; i < n; ++i) p[w++] = psx_ref<u32>(Scratch_FadeCorners_addr + 16 * i);
  e.link(f.entry, p);
}

// Texture words of a face (textured or reflection-mapped): false when it has none.
void texture_words(FaceDraw& f, const u8* face, const u8* corner) {
  const u32 bits = f.flags & F_TEXTURE_BITS;
  const u16 size = reinterpret_cast<const SFace*>(face)->size;
  f.has_window = false;
  if (bits == F_TEXTURE_BITS && size >= 28) {
    const u32 t0 = psx_ref<u32>(psx_addr(face) + 16), t1 = psx_ref<u32>(psx_addr(face) + 20);
    const u32 t2 = psx_ref<u32>(psx_addr(face) + 24);
    f.textured = true;
    f.clut_high = t0 & 0xffff0000u;
    f.page_high = (t1 & 0xffff0000u) | ((f.flags & F_BLEND) << 14);
    f.c[0].uv = t0 & 0xffff;
    f.c[1].uv = t1 & 0xffff;
    f.c[2].uv = t2 & 0xffff;
    f.c[3].uv = t2 >> 16;
    if ((f.flags & F_WINDOW) && size >= 32) {
      f.has_window = true;
      f.window = psx_ref<u32>(psx_addr(face) + 28);
    }
  } else if (bits == 0x2 && !f.gouraud) {
    // Only a flat face takes the reflection coordinates. A vertex's extras word holds its lit
    // colour or its reflection coordinates, never both, so the game draws a Gouraud face of a
    // reflection-mapped model (its corners from the region's colour table) Gouraud, untextured.
    f.textured = true;
    f.clut_high = Scratch_ReflectClut;
    f.page_high = Scratch_ReflectPage | ((f.flags & F_BLEND) << 14);
    for (u32 i = 0; i < 4; ++i) f.c[i].uv = lit_colour(corner[i]) & 0xffff;
  } else {
    f.textured = false;
  }
}

// The corners' colours of a face of the full emitter.
void face_colours(FaceDraw& f, const SFace* face, const u8* corner, s32 fog) {
  const u32 lit = f.flags & (F_LIT | F_TINT);
  const u32 normal_lit = lit_colour(face->normal / 8u);
  const u32 tint = Scratch_TintColour;
  if (f.flags & F_TABLE) {
    f.gouraud = true;
    for (u32 i = 0; i < 4; ++i) {
      const u32 base = table_colour((face->colour >> (8 * i)) & 0xff);
      f.c[i].colour = lit == (F_LIT | F_TINT) ? cue_lit(base, lit_colour(corner[i]), fog)
                      : lit == F_LIT          ? cue_lit(base, normal_lit, fog)
                      : lit == F_TINT         ? cue_lit(base, tint, fog)
                                              : cue(base, fog);
    }
    return;
  }
  const u32 base = face->colour;
  f.gouraud = lit == (F_LIT | F_TINT);
  if (f.gouraud) {
    for (u32 i = 0; i < 4; ++i) f.c[i].colour = cue_lit(base, lit_colour(corner[i]), fog);
    return;
  }
  const u32 c = lit == F_LIT ? cue_lit(base, normal_lit, fog) : lit == F_TINT ? cue_lit(base, tint, fog) : cue(base, fog);
  for (auto& k : f.c) k.colour = c;
}

// A face whose corner lies before the near plane faces the eye when the plane of its first
// three corners (in view space) does.
bool faces_eye(const u8* corner) {
  s64 p[3][3];
  for (u32 i = 0; i < 3; ++i) {
    const u32 xy = extras()[corner[i]].view_xy;
    p[i][0] = lo16(xy);
    p[i][1] = hi16(xy);
    p[i][2] = vertices()[corner[i]].z;
  }
  const s64 a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
  const s64 b[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
  const s64 n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  s64 facing = n[0] * p[0][0] + n[1] * p[0][1] + n[2] * p[0][2];
  if (Scratch_MirrorWinding) facing = -facing;
  return facing > 0;
}

// One face of the full emitter; false stops the call (the primitive buffer is full).
bool emit_face(Emitter& e, const u8* record) {
  const SFace* face = reinterpret_cast<const SFace*>(record);
  FaceDraw f{};
  f.flags = effective_flags(face->flags);
  if (!(f.flags & (F_SEMI | F_OPAQUE))) return true;
  const u8* c = face->vertex;
  const M3dVertex* v = vertices();
  f.triangle = (f.flags & F_TRIANGLE) != 0;
  const u32 all = v[c[0]].outcodes & v[c[1]].outcodes & v[c[2]].outcodes & v[c[3]].outcodes & 0xff;
  const u32 any = (v[c[0]].outcodes | v[c[1]].outcodes | v[c[2]].outcodes | v[c[3]].outcodes) & 0xff;
  if (all || (any & OUT_FAR)) return true;

  u32 wind;
  const bool near = (any & (OUT_NEAR | OUT_INVALID)) != 0;
  if (near) {
    if (!(f.flags & F_LARGE) || !faces_eye(c)) return true;
    wind = 0x7fff0000u;
  } else {
    s32 w1 = winding(v[c[0]].screen, v[c[1]].screen, v[c[2]].screen);
    s32 w2 = winding(v[c[1]].screen, v[c[2]].screen, v[c[3]].screen);
    if (Scratch_MirrorWinding) {
      w1 = -w1;
      w2 = -w2;
    }
    if (f.triangle) {
      if (w1 <= 0) return true;
      wind = static_cast<u32>(w1);
    } else {
      if (w1 <= 0 && -w2 <= 0) return true;
      wind = static_cast<u32>(w1 > -w2 ? w1 : -w2);
    }
  }
  if (!e.room()) return false;
  if ((any & OUT_WATER) && split_at_water(record, f.flags, c)) return true;

  s32 z = v[c[0]].z;
  for (u32 i = 1; i < 4; ++i)
    if (v[c[i]].z > z) z = v[c[i]].z;
  const s32 fog = fog_of(z);
  Scratch_FogValue = static_cast<s16>(fog);
  const bool fade = fog != 0 && fade_mode();
  if (fade) {
    f.flags = (f.flags | 0x1c0) & ~0x100u;
    for (u32 i = 0; i < 4; ++i) psx_ref<u32>(Scratch_FadeCorners_addr + 16 * i) = v[c[i]].screen;
  }
  for (u32 i = 0; i < 4; ++i) f.c[i].screen = v[c[i]].screen;
  face_colours(f, face, c, fog);
  texture_words(f, record, c);
  f.entry = entry_of(z, f.flags);

  bool whole = true;
  if ((f.flags & F_LARGE) && (near || wind > 0x800)) {
    s32 view[4][3];
    for (u32 i = 0; i < 4; ++i) {
      const u32 xy = extras()[c[i]].view_xy;
      view[i][0] = lo16(xy);
      view[i][1] = hi16(xy);
      view[i][2] = v[c[i]].z;
    }
    u32 pieces = 0;
    whole = emit_subdivided(e, f, view, wind, &pieces);
    if (!whole && !pieces) return false;
    if (!pieces) f.has_window = false;  // no piece carries the reset: open no window
  } else {
    emit_polygon(e, f, f.c, f.triangle);
  }
  // A face cut short by a full buffer still goes in front of the pieces already linked (the
  // room kept at the buffer's end holds it): they are drawn with its window and draw mode.
  link_prologue(e, f);
  if (fade) link_fade(e, f, fog);
  return whole;
}

bool face_size_ok(const u8* record) {
  const u16 size = reinterpret_cast<const SFace*>(record)->size;
  if (face_record_size(record)) return true;
  LOG_ONCE("render: a face of %u bytes ends its model's faces", size);
  return false;
}

Emitter start_emitter() {
  Emitter e{PrimPtr, PrimLimit - emitter_room, M3d_CurrentOT};
  if (!e.ot) e.full = true;
  return e;
}

}  // namespace

void m3d::emit_polygon(Emitter& e, const FaceDraw& f, const Corner* corners, bool triangle) {
  const u32 n = triangle ? 3 : 4;
  const u32 words = 1 + n + (f.gouraud ? n - 1 : 0) + (f.textured ? n : 0) + (f.has_window ? 3 : 0);
  u32* p = e.take(words);
  const u32 code = packet_code(f.gouraud, f.textured, triangle) | ((f.flags & F_SEMI) ? 0x02 : 0);
  u32 w = 1;
  for (u32 i = 0; i < n; ++i) {
    if (i == 0)
      p[w++] = code << 24 | (corners[0].colour & 0x00ffffffu);
    else if (f.gouraud)
      p[w++] = corners[i].colour & 0x00ffffffu;
    p[w++] = corners[i].screen;
    if (f.textured) p[w++] = i == 0 ? f.clut_high | corners[0].uv : i == 1 ? f.page_high | corners[1].uv : corners[i].uv;
  }
  if (f.has_window) {
    p[w++] = 0;
    p[w++] = 0xe2000000u;
    p[w++] = 0;
  }
  e.link(f.entry, p);
}

void M3dAsm_ProcessPolys(const u8* faces, u32, s32 count) {
  if (count <= 0) return;
  Emitter e = start_emitter();
  load_vector(TR, 0, 0, 0);
  gte_ctc2(DQA, 0);
  gte_ctc2(DQB, 0x10000000u);
  Scratch_GeneratedFaceEnd = M3d_GeneratedFaces_addr;
  Scratch_GeneratedFaceCount = 0;
  const u8* record = faces;
  for (s32 i = 0; i < count && !e.full; ++i) {
    if (!face_size_ok(record) || !emit_face(e, record)) break;
    record += reinterpret_cast<const SFace*>(record)->size;
  }
  // The kept parts of split faces, round by round until a round splits nothing.
  u32 begin = M3d_GeneratedFaces_addr;
  while (!e.full && Scratch_GeneratedFaceCount) {
    const u32 end = Scratch_GeneratedFaceEnd;
    Scratch_GeneratedFaceCount = 0;
    for (u32 a = begin; a < end && !e.full; a += reinterpret_cast<const SFace*>(psx_ptr<u8>(a))->size)
      if (!face_size_ok(psx_ptr<u8>(a)) || !emit_face(e, psx_ptr<u8>(a))) break;
    begin = end;
  }
  PrimPtr = e.prim;
}
PSX_C(0x80086f40, "M3dAsm_ProcessPolys", M3dAsm_ProcessPolys);

void M3dAsm_ProcessPolysFast(const u8* faces, u32, s32 count) {
  if (count <= 0) return;
  Emitter e = start_emitter();
  gte_ctc2(DQA, 0);
  gte_ctc2(DQB, 0x10000000u);
  const M3dFastVertex* v = fast_vertices();
  const u8* record = faces;
  for (s32 i = 0; i < count; ++i, record += reinterpret_cast<const SFace*>(record)->size) {
    if (!face_size_ok(record)) break;
    const SFace* face = reinterpret_cast<const SFace*>(record);
    const u8* c = face->vertex;
    const u32 w[4] = {v[c[0]].packed, v[c[1]].packed, v[c[2]].packed, v[c[3]].packed};
    if ((w[0] & w[1] & w[2] & w[3] & 0xe000e000u) != FAST_NEARER_THAN_FAR) continue;
    FaceDraw f{};
    f.flags = effective_flags(face->flags);
    const s32 w1 = winding(w[0] << 2, w[1] << 2, w[2] << 2), w2 = winding(w[1] << 2, w[2] << 2, w[3] << 2);
    if (!(f.flags & (F_SEMI | F_OPAQUE))) continue;
    const bool front = Scratch_MirrorWinding ? (w2 > 0 || w1 < 0) : (w1 > 0 || w2 < 0);
    if (!front) continue;
    if (!e.room()) break;
    f.triangle = (f.flags & F_TRIANGLE) != 0;
    s32 z = v[c[0]].z;
    for (u32 k = 1; k < 4; ++k)
      if (v[c[k]].z > z) z = v[c[k]].z;
    const s32 fog = fog_of(z);
    Scratch_FogValue = static_cast<s16>(fog);
    const bool fade = fog != 0 && fade_mode();
    if (fade) {
      f.flags = (f.flags | 0x1c0) & ~0x100u;
      for (u32 k = 0; k < 4; ++k) psx_ref<u32>(Scratch_FadeCorners_addr + 16 * k) = w[k];
    }
    for (u32 k = 0; k < 4; ++k) f.c[k].screen = w[k];
    f.gouraud = (f.flags & F_TABLE) != 0;
    for (u32 k = 0; k < 4; ++k) f.c[k].colour = f.gouraud ? cue(table_colour((face->colour >> (8 * k)) & 0xff), fog) : 0;
    if (!f.gouraud) {
      const u32 flat = cue(face->colour, fog);
      for (auto& k : f.c) k.colour = flat;
    }
    if ((f.flags & F_TEXTURE_BITS) != F_TEXTURE_BITS) f.flags &= ~F_TEXTURE_BITS;
    texture_words(f, record, c);
    f.entry = entry_of(z, f.flags);
    emit_polygon(e, f, f.c, f.triangle);
    link_prologue(e, f);
    if (fade) link_fade(e, f, fog);
  }
  PrimPtr = e.prim;
}
PSX_C(0x800898ac, "M3dAsm_ProcessPolysFast", M3dAsm_ProcessPolysFast);
